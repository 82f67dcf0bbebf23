#pragma once

#include "UIKit/UIViewController.h"

namespace SAOrientationTools {

// Turns the phone for `page`: from system 16 a geometry request for landscape-right or portrait on the first scene,
// once the page's navigation controller has read its supported orientations again; before 16 the device's own
// orientation (landscape-left, which shows the page landscape-right).
void turnPage(UIViewController& page, bool landscape);

}  // namespace SAOrientationTools
