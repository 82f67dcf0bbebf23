#pragma once
// The login page; made with a plain initialiser and shown as the root of a SANavigationController.

#include "UIKit/UIViewController.h"

class SALoginViewController : public UIViewController {};
