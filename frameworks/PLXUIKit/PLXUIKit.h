#pragma once
// Umbrella header of the PLXUIKit library: the library's version, then every public header of the library.

extern "C" {
extern double PLXUIKitVersionNumber;
extern const unsigned char PLXUIKitVersionString[];
}

#include "PLXUIKit/UIBarButtonItem+LVBarItem.h"
#include "PLXUIKit/UIButton+LVButton.h"
#include "PLXUIKit/UIColor+LVColor.h"
#include "PLXUIKit/UIControl+FixMultiClick.h"
#include "PLXUIKit/UIControl+LVSound.h"
#include "PLXUIKit/UIFont+LVFont.h"
#include "PLXUIKit/UIImage+LVImage.h"
#include "PLXUIKit/UIImageView+LVAdd.h"
#include "PLXUIKit/UIView+LVAdd.h"
#include "PLXUIKit/UIView+LVAnimation.h"
#include "PLXUIKit/UIView+LVBorders.h"
#include "PLXUIKit/UIView+LVGesture.h"
#include "PLXUIKit/UIView+LVLine.h"
#include "PLXUIKit/UIView+LVTransition.h"
#include "PLXUIKit/UIView+RectCorners.h"
#include "PLXUIKit/UIView+Shadow.h"
