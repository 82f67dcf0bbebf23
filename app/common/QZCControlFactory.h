#pragma once
// Factories of simple controls shared by the application's views.

#include <memory>

#include "CoreGraphics/CGGeometry.h"
#include "UIKit/UIColor.h"
#include "UIKit/UIImageView.h"

class QZCControlFactory {
public:
    // A separator: an image view with the frame showing a solid image of the colour.
    static UIImageView::Ptr creatLineWithFrame(CGRect frame, const UIColor::Ptr& backgroundColor);
};
