#pragma once
// Drawing into a new image with a block, the modern way to make pictures: the renderer opens an image
// context of its size and format, makes it current while the actions run, and hands back the picture.

#include <functional>
#include <memory>
#include <optional>

#include "CoreGraphics/CGContext.h"
#include "Foundation/NSData.h"
#include "Foundation/NSObject.h"

#include "UIKit/Forward.h"

enum UIGraphicsImageRendererFormatRange : NSInteger {
    UIGraphicsImageRendererFormatRangeUnspecified = -1,
    UIGraphicsImageRendererFormatRangeAutomatic = 0,
    UIGraphicsImageRendererFormatRangeExtended,
    UIGraphicsImageRendererFormatRangeStandard,
};

class UIGraphicsImageRendererFormat : public NSObject {
public:
    using Ptr = std::shared_ptr<UIGraphicsImageRendererFormat>;
    // Scale of the main screen, not opaque.
    static Ptr defaultFormat();
    static Ptr preferredFormat() { return defaultFormat(); }

    CGFloat scale() const { return _scale; }
    void setScale(CGFloat scale) { _scale = scale; }  // 0: the main screen's
    bool opaque() const { return _opaque; }
    void setOpaque(bool opaque) { _opaque = opaque; }
    // Kept but not used: pictures are 8 bits a component.
    UIGraphicsImageRendererFormatRange preferredRange() const { return _range; }
    void setPreferredRange(UIGraphicsImageRendererFormatRange range) { _range = range; }

private:
    CGFloat _scale = 0;
    bool _opaque = false;
    UIGraphicsImageRendererFormatRange _range = UIGraphicsImageRendererFormatRangeAutomatic;
};

class UIGraphicsImageRendererContext : public NSObject {
public:
    using Ptr = std::shared_ptr<UIGraphicsImageRendererContext>;

    CGContextRef CGContext() const { return _context.get(); }
    const UIGraphicsImageRendererFormat::Ptr& format() const { return _format; }
    // The picture drawn so far.
    std::shared_ptr<UIImage> currentImage() const;
    void fillRect(CGRect rect);
    void fillRect(CGRect rect, CGBlendMode mode);
    void strokeRect(CGRect rect);
    void strokeRect(CGRect rect, CGBlendMode mode);
    void clipToRect(CGRect rect);

    void initWithContext(std::shared_ptr<::CGContext> context, UIGraphicsImageRendererFormat::Ptr format);

private:
    std::shared_ptr<::CGContext> _context;
    UIGraphicsImageRendererFormat::Ptr _format;
};

class UIGraphicsImageRenderer : public NSObject {
public:
    using Ptr = std::shared_ptr<UIGraphicsImageRenderer>;
    using Actions = std::function<void(UIGraphicsImageRendererContext& context)>;

    static Ptr rendererWithSize(CGSize size, UIGraphicsImageRendererFormat::Ptr format = nullptr);
    void initWithSize(CGSize size) { initWithBounds(CGRectMake(0, 0, size.width, size.height), nullptr); }
    void initWithSize(CGSize size, UIGraphicsImageRendererFormat::Ptr format) {
        initWithBounds(CGRectMake(0, 0, size.width, size.height), std::move(format));
    }
    // The bounds' origin is the top left of the picture.
    void initWithBounds(CGRect bounds, UIGraphicsImageRendererFormat::Ptr format = nullptr);

    const UIGraphicsImageRendererFormat::Ptr& format() const { return _format; }
    // nullptr (empty data) when the size has no pixels.
    std::shared_ptr<UIImage> imageWithActions(const Actions& actions);
    std::optional<NSData> PNGDataWithActions(const Actions& actions);
    std::optional<NSData> JPEGDataWithCompressionQuality(CGFloat quality, const Actions& actions);

private:
    std::shared_ptr<::CGContext> render(const Actions& actions);
    CGRect _bounds{};
    UIGraphicsImageRendererFormat::Ptr _format;
};
