#pragma once
// Colours of the view layer. Immutable and shared: make them with the class operations.

#include <memory>

#include "CoreGraphics/CGColor.h"
#include "Foundation/NSObject.h"

class UIColor : public NSObject {
public:
    using Ptr = std::shared_ptr<UIColor>;

    static Ptr colorWithRed(CGFloat red, CGFloat green, CGFloat blue, CGFloat alpha);
    static Ptr colorWithWhite(CGFloat white, CGFloat alpha);
    static Ptr colorWithCGColor(const ::CGColor& color);

    static Ptr blackColor();
    static Ptr darkGrayColor();
    static Ptr lightGrayColor();
    static Ptr whiteColor();
    static Ptr grayColor();
    static Ptr redColor();
    static Ptr greenColor();
    static Ptr blueColor();
    static Ptr cyanColor();
    static Ptr yellowColor();
    static Ptr magentaColor();
    static Ptr orangeColor();
    static Ptr purpleColor();
    static Ptr brownColor();
    static Ptr clearColor();

    void initWithCGColor(const ::CGColor& color) { _color = color; }

    // The core colour (for dynamic colours: resolved for the current appearance).
    virtual ::CGColor CGColor() const { return _color; }
    Ptr colorWithAlphaComponent(CGFloat alpha) const;
    bool getRed(CGFloat* red, CGFloat* green, CGFloat* blue, CGFloat* alpha) const;
    bool getWhite(CGFloat* white, CGFloat* alpha) const;

    bool isEqual(const std::shared_ptr<const NSObject>& other) const override;
    std::string description() const override;

private:
    ::CGColor _color;
};
