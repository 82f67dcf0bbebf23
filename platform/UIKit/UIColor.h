#pragma once
// Colours of the view layer. Immutable and shared: make them with the class operations.
//
// Dynamic colours (colorWithDynamicProvider, and the system colours below) resolve to another colour
// for a trait collection: CGColor() and the component queries resolve them against the calling
// thread's current trait collection (UITraitCollection::currentTraitCollection()); an unspecified
// appearance resolves as light.

#include <functional>
#include <memory>

#include "CoreGraphics/CGColor.h"
#include "Foundation/NSObject.h"

#include "UIKit/Forward.h"

class UIColor : public NSObject {
public:
    using Ptr = std::shared_ptr<UIColor>;
    using DynamicProvider = std::function<Ptr(UITraitCollection&)>;

    static Ptr colorWithRed(CGFloat red, CGFloat green, CGFloat blue, CGFloat alpha);
    static Ptr colorWithWhite(CGFloat white, CGFloat alpha);
    // Hue, saturation and brightness 0...1 (hue 1 is hue 0).
    static Ptr colorWithHue(CGFloat hue, CGFloat saturation, CGFloat brightness, CGFloat alpha);
    // Display P3 components, converted to the nearest sRGB colour (clamped to the sRGB range).
    static Ptr colorWithDisplayP3Red(CGFloat red, CGFloat green, CGFloat blue, CGFloat alpha);
    static Ptr colorWithCGColor(const ::CGColor& color);
    // A colour that paints the image tiled, one tile per image size in points, from the origin of the
    // space it is drawn in. nullptr for a nullptr image.
    static Ptr colorWithPatternImage(const std::shared_ptr<UIImage>& image);
    static Ptr colorWithDynamicProvider(DynamicProvider provider);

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
    static Ptr lightTextColor();
    static Ptr darkTextColor();

    // The system's semantic colours: dynamic, with the platform's light and dark values.
    static Ptr systemBackgroundColor();
    static Ptr secondarySystemBackgroundColor();
    static Ptr tertiarySystemBackgroundColor();
    static Ptr systemGroupedBackgroundColor();
    static Ptr secondarySystemGroupedBackgroundColor();
    static Ptr tertiarySystemGroupedBackgroundColor();
    static Ptr groupTableViewBackgroundColor();  // the grouped background colour
    static Ptr labelColor();
    static Ptr secondaryLabelColor();
    static Ptr tertiaryLabelColor();
    static Ptr quaternaryLabelColor();
    static Ptr placeholderTextColor();
    static Ptr linkColor();
    static Ptr separatorColor();
    static Ptr opaqueSeparatorColor();
    static Ptr systemFillColor();
    static Ptr secondarySystemFillColor();
    static Ptr tertiarySystemFillColor();
    static Ptr quaternarySystemFillColor();
    static Ptr systemGrayColor();
    static Ptr systemGray2Color();
    static Ptr systemGray3Color();
    static Ptr systemGray4Color();
    static Ptr systemGray5Color();
    static Ptr systemGray6Color();
    static Ptr systemRedColor();
    static Ptr systemGreenColor();
    static Ptr systemBlueColor();
    static Ptr systemOrangeColor();
    static Ptr systemYellowColor();
    static Ptr systemPinkColor();
    static Ptr systemPurpleColor();
    static Ptr systemTealColor();
    static Ptr systemIndigoColor();

    void initWithCGColor(const ::CGColor& color) { _color = color; }
    void initWithDynamicProvider(DynamicProvider provider) { _provider = std::move(provider); }

    // The core colour (for dynamic colours: resolved for the current trait collection).
    virtual ::CGColor CGColor() const;
    bool isDynamic() const { return bool(_provider); }
    // The colour for the traits: itself unless dynamic; a provider answering nil gives clear.
    Ptr resolvedColorWithTraitCollection(const std::shared_ptr<UITraitCollection>& traits) const;
    // A dynamic colour stays dynamic, each resolution taking the alpha.
    Ptr colorWithAlphaComponent(CGFloat alpha) const;
    // False for pattern colours.
    bool getRed(CGFloat* red, CGFloat* green, CGFloat* blue, CGFloat* alpha) const;
    bool getWhite(CGFloat* white, CGFloat* alpha) const;
    bool getHue(CGFloat* hue, CGFloat* saturation, CGFloat* brightness, CGFloat* alpha) const;

    // Make the colour the fill and/or stroke colour of the current context (UIGraphicsGetCurrentContext).
    void set() const;
    void setFill() const;
    void setStroke() const;

    bool isEqual(const std::shared_ptr<const NSObject>& other) const override;
    std::string description() const override;

private:
    ::CGColor resolvedCGColor(UITraitCollection& traits, int depth) const;

    ::CGColor _color;
    DynamicProvider _provider;
};
