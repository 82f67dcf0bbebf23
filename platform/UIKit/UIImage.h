#pragma once
// Pictures of the view layer: a CGImage with a scale (pixels per point) and an orientation, or a
// sequence of them (animated images). Immutable and shared; safe to make and draw on any thread.
//
// Named images (imageNamed) come from a bundle's resources: the name as given or with ".png", ".jpg"
// or ".jpeg", looked for in the bundle's top folder, then in its "images" folder (and the .lproj
// folders, as NSBundle looks). On a screen of scale s the variant "name@<s>x" is preferred, then the
// higher ones, then the plain name (scale 1). A scale in the name ("icon@3x") is taken as it is.
// Found images are kept and handed out again for the same bundle, name and screen scale.

#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "CoreGraphics/CGContext.h"
#include "CoreGraphics/CGImage.h"
#include "Foundation/NSData.h"
#include "Foundation/NSObject.h"

#include "Foundation/Forward.h"
#include "UIKit/Forward.h"

enum UIImageOrientation : NSInteger {
    UIImageOrientationUp,
    UIImageOrientationDown,           // 180 degrees
    UIImageOrientationLeft,           // turned 90 degrees counter-clockwise to show
    UIImageOrientationRight,          // turned 90 degrees clockwise to show
    UIImageOrientationUpMirrored,
    UIImageOrientationDownMirrored,
    UIImageOrientationLeftMirrored,
    UIImageOrientationRightMirrored,
};

enum UIImageResizingMode : NSInteger { UIImageResizingModeTile, UIImageResizingModeStretch };

enum UIImageRenderingMode : NSInteger {
    UIImageRenderingModeAutomatic,
    UIImageRenderingModeAlwaysOriginal,
    UIImageRenderingModeAlwaysTemplate,
};

class UIImage : public NSObject {
public:
    using Ptr = std::shared_ptr<UIImage>;

    static Ptr imageNamed(const std::string& name);
    // traits: its display scale, when given, chooses the variant instead of the main screen's.
    static Ptr imageNamed(const std::string& name, const std::shared_ptr<NSBundle>& bundle,
                          const std::shared_ptr<UITraitCollection>& traits);
    // Drops the kept named images (the platform does this on memory warnings).
    static void purgeNamedImageCache();
    // The file's picture; its scale from an "@2x"/"@3x" in the name. On a screen of scale 2 or 3 the
    // "@<s>x" file beside it is preferred when it exists. nullptr when missing or not an image.
    static Ptr imageWithContentsOfFile(const std::string& path);
    // The first image of PNG, JPEG or GIF data, its orientation from EXIF; nullptr for anything else.
    static Ptr imageWithData(const NSData& data, CGFloat scale = 1);
    static Ptr imageWithCGImage(const CGImageRef& image, CGFloat scale = 1,
                                UIImageOrientation orientation = UIImageOrientationUp);
    // The images in order, shown for duration seconds in all; size and scale of the first. nullptr when empty.
    static Ptr animatedImageWithImages(const std::vector<Ptr>& images, NSTimeInterval duration);
    // The stand-in's own: every frame of a GIF as an animated image, each frame lasting its unclamped
    // delay, else its delay, else 0.1 s, and delays below 0.011 s lasting 0.1 s. One frame gives a
    // still image; nullptr when the data is no GIF that reads.
    static Ptr animatedImageWithGIFData(const NSData& data, CGFloat scale = 1);

    bool initWithData(const NSData& data, CGFloat scale = 1);
    bool initWithContentsOfFile(const std::string& path);
    void initWithCGImage(const CGImageRef& image, CGFloat scale = 1, UIImageOrientation orientation = UIImageOrientationUp);

    // Points: pixels / scale, width and height exchanged for the left and right orientations.
    CGSize size() const;
    CGFloat scale() const { return _scale; }
    UIImageOrientation imageOrientation() const { return _orientation; }
    const CGImageRef& CGImage() const { return _image; }
    // Empty for still images.
    const std::vector<Ptr>& images() const { return _images; }
    NSTimeInterval duration() const { return _duration; }

    UIEdgeInsets capInsets() const { return _capInsets; }
    UIImageResizingMode resizingMode() const { return _resizingMode; }
    NSInteger leftCapWidth() const { return _leftCapWidth; }
    NSInteger topCapHeight() const { return _topCapHeight; }
    UIImageRenderingMode renderingMode() const { return _renderingMode; }
    // The colour of imageWithTintColor, nullptr otherwise.
    const std::shared_ptr<UIColor>& tintColor() const { return _tintColor; }

    // Copies drawn in nine parts when stretched: corners as they are, edges and middle tiled (default)
    // or stretched. Insets in points.
    Ptr resizableImageWithCapInsets(UIEdgeInsets capInsets) const;
    Ptr resizableImageWithCapInsets(UIEdgeInsets capInsets, UIImageResizingMode mode) const;
    // Caps of left and top points; the stretched part is the one column and row after them (the whole
    // image along an axis whose cap is 0).
    Ptr stretchableImageWithLeftCapWidth(NSInteger leftCapWidth, NSInteger topCapHeight) const;
    Ptr imageWithRenderingMode(UIImageRenderingMode mode) const;
    // A template that always draws in the colour.
    Ptr imageWithTintColor(const std::shared_ptr<UIColor>& color) const;
    Ptr imageWithTintColor(const std::shared_ptr<UIColor>& color, UIImageRenderingMode mode) const;

    // Drawing into the current context (UIGraphicsGetCurrentContext), upright where y points down.
    // The plain forms use the normal blend mode at alpha 1.
    void drawAtPoint(CGPoint point) const;
    void drawAtPoint(CGPoint point, CGBlendMode mode, CGFloat alpha) const;
    void drawInRect(CGRect rect) const;
    void drawInRect(CGRect rect, CGBlendMode mode, CGFloat alpha) const;
    // The image tiled over the rectangle, tiles placed from the context's origin.
    void drawAsPatternInRect(CGRect rect) const;
    // For image views: as drawInRect, a template image (or one of automatic mode when templates are
    // asked for) filled with tintColor where it has alpha. The image's own tint colour wins.
    void drawInRect(CGRect rect, const std::shared_ptr<UIColor>& tintColor) const;
    // The general form on any context (the context's alpha and blend mode as they are).
    void drawInContext(CGContextRef context, CGRect rect, const std::shared_ptr<UIColor>& tintColor) const;

private:
    Ptr copy() const;
    // The pixels turned to the orientation shown (the image's own surface when up), made once.
    cairo_surface_t* displaySurface() const;
    void paint(cairo_t* cr, CGRect rect, const ::CGColor* tint) const;

    CGImageRef _image;
    CGFloat _scale = 1;
    UIImageOrientation _orientation = UIImageOrientationUp;
    std::vector<Ptr> _images;
    NSTimeInterval _duration = 0;
    UIEdgeInsets _capInsets{};
    UIImageResizingMode _resizingMode = UIImageResizingModeTile;
    NSInteger _leftCapWidth = 0, _topCapHeight = 0;
    UIImageRenderingMode _renderingMode = UIImageRenderingModeAutomatic;
    std::shared_ptr<UIColor> _tintColor;
    mutable std::mutex _displayMutex;
    mutable CGImageRef _display;  // the turned pixels for orientations other than up
};

// nullopt for nullptr or an image without pixels. PNG drops the orientation (the pixels as stored);
// JPEG keeps it as EXIF. Quality 0...1.
std::optional<NSData> UIImagePNGRepresentation(const UIImage::Ptr& image);
std::optional<NSData> UIImageJPEGRepresentation(const UIImage::Ptr& image, CGFloat compressionQuality);
