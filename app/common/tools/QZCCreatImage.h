#pragma once
// The application's gradient painter: an image, a pattern colour or a gradient layer from colours and
// a gradient type. Types (w × h the frame's size): 0 top to bottom, 1 left to right, 2 top-left to
// bottom-right, 3 top-right to bottom-left, any other top to bottom. Main thread only.

#include <memory>
#include <vector>

#include "QuartzCore/CAGradientLayer.h"
#include "UIKit/UIColor.h"
#include "UIKit/UIImage.h"

class QZCCreatImage {
public:
    // An opaque image of the frame's size at scale 1: the colours evenly spread along the type's line,
    // the end colours filling beyond both ends. nil without colours or for an empty size.
    static UIImage::Ptr creatImageFromColors(const std::vector<UIColor::Ptr>& colors, NSInteger gradientType,
                                             CGRect frame);
    // The pattern colour of that image; nil when there is no image.
    static UIColor::Ptr creatColorFromColors(const std::vector<UIColor::Ptr>& colors, NSInteger gradientType,
                                             CGRect frame);
    // A gradient layer over the frame: locations 0.5 and 1 (the first colour fills the first half),
    // from (0, 0) to (1, 0) for type 1 and to (0, 1) for every other type.
    static CAGradientLayer::Ptr creatLayerFromColors(const std::vector<CGColor>& colors, NSInteger gradientType,
                                                     CGRect frame);

    // The line's ends for a type within a size.
    static void gradientPoints(NSInteger gradientType, CGSize size, CGPoint& start, CGPoint& end);
};
