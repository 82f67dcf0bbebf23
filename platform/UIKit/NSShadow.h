#pragma once
// A text shadow (NSShadowAttributeName). The offset is in points, y down as the view layer draws.
// Text layout draws the shadow without blur.

#include <memory>

#include "CoreGraphics/CGGeometry.h"
#include "Foundation/NSObject.h"
#include "UIKit/UIColor.h"

class NSShadow : public NSObject {
public:
    using Ptr = std::shared_ptr<NSShadow>;

    void init();  // the platform's defaults: offset (0, -3), no blur, black at a third

    CGSize shadowOffset() const { return _offset; }
    void setShadowOffset(CGSize offset) { _offset = offset; }
    CGFloat shadowBlurRadius() const { return _blurRadius; }
    void setShadowBlurRadius(CGFloat radius) { _blurRadius = radius; }
    UIColor::Ptr shadowColor() const { return _color; }
    void setShadowColor(UIColor::Ptr color) { _color = std::move(color); }

    bool isEqual(const std::shared_ptr<const NSObject>& other) const override;

private:
    CGSize _offset{0, -3};
    CGFloat _blurRadius = 0;
    UIColor::Ptr _color;
};
