/*
 * Builds image views and the pictures they show, and converts points and rects between image and
 * view coordinates. Water marks and letter images are drawn alike: a bitmap context is opened at
 * the view's size, drawn into while it is current, read out as an image and closed. The
 * conversions rest on one scale and offset per axis, worked out from the content mode and applied
 * forwards or inverted. The shorter letter-image overloads fill in defaults and end in the one
 * taking optional attributes, which picks the initials and passes them to the snapshot.
 */
#include "PLXUIKit/UIImageView+LVAdd.h"

#include <cmath>
#include <cstdlib>

#include "Foundation/NSCharacterSet.h"
#include "Foundation/NSString.h"
#include "QuartzCore/CAGradientLayer.h"
#include "UIKit/NSStringDrawing.h"
#include "UIKit/UIGraphics.h"
#include "UIKit/UIScreen.h"

namespace UIImageViewLVAdd {

namespace {

// The letter font's size as a share of the view's width (a single-precision constant).
constexpr float kLetterFontSizeFactor = 0.42f;

// Halving and truncating leaves a single point in the middle to stretch: a 21 pt wide image gets a
// left cap of 10, one stretched column and a right cap of 10.
UIImage::Ptr stretchable(const std::string& imageName) {
    auto image = UIImage::imageNamed(imageName);
    if (!image) return nullptr;
    CGSize size = image->size();
    return image->stretchableImageWithLeftCapWidth(NSInteger(size.width * 0.5), NSInteger(size.height * 0.5));
}

// The view's image drawn into its bounds and the mark over it, as the view's new image.
void setWaterMarked(const UIImageView::Ptr& imageView, const UIImage::Ptr& image, const std::function<void()>& mark) {
    if (!imageView) return;
    // Not opaque, so parts the image and the mark leave uncovered stay transparent; scale 0 stands
    // for the main screen's scale.
    UIGraphicsBeginImageContextWithOptions(imageView->frame().size, false, 0);
    UIImage::Ptr marked;
    if (UIGraphicsGetCurrentContext()) {
        // The image is scaled to fill the bounds whatever the content mode: a 100 x 50 image in a
        // 40 x 40 view comes out squeezed to a square.
        if (image) image->drawInRect(imageView->bounds());
        mark();
        marked = UIGraphicsGetImageFromCurrentImageContext();
    }
    // Closes the context opened above even when none was current, so begin and end stay paired. In
    // that case marked is still null and the view loses its image.
    UIGraphicsEndImageContext();
    imageView->setImage(marked);
}

// A null font or colour gets no entry, which leaves the text drawing to its own default for that
// attribute.
NSAttributes markAttributes(const UIColor::Ptr& color, const UIFont::Ptr& font) {
    NSAttributes attributes;
    if (font) attributes[NSFontAttributeName] = font;
    if (color) attributes[NSForegroundColorAttributeName] = color;
    return attributes;
}

// How the content mode places the image: view = image x scale + offset, per axis. False when the
// placement cannot be inverted (no image, no size).
struct Placement {
    // The defaults are the identity: a point passes through unchanged.
    CGFloat sx = 1, sy = 1, dx = 0, dy = 0;
};

// Fills p from the content mode. A mode outside the cases below leaves p as the caller passed it,
// which for the callers here is the identity.
bool placementOf(const UIImageView::Ptr& imageView, Placement& p) {
    if (!imageView || !imageView->image()) return false;
    const CGSize image = imageView->image()->size();
    const CGSize view = imageView->bounds().size;
    // Written as negated comparisons so that a NaN size is refused along with zero and negative
    // ones. Past this line the scales are positive, which the division in lv_convertPointFromView
    // relies on.
    if (!(image.width > 0) || !(image.height > 0) || !(view.width > 0) || !(view.height > 0)) return false;
    const CGFloat sx = view.width / image.width, sy = view.height / image.height;
    // Negative when the image is larger than the view: a 100 pt image centred in a 40 pt view has
    // -60 free and starts at -30.
    const CGFloat freeX = view.width - image.width, freeY = view.height - image.height;
    switch (imageView->contentMode()) {
    case UIViewContentModeScaleToFill:
    case UIViewContentModeRedraw:
        p = {sx, sy, 0, 0};
        break;
    case UIViewContentModeScaleAspectFit:
    case UIViewContentModeScaleAspectFill: {
        // For a 100 x 50 image in a 200 x 200 view, sx is 2 and sy is 4. Fit takes 2 and leaves
        // bands of 50 above and below; fill takes 4 and runs 100 over on the left and right.
        CGFloat s = imageView->contentMode() == UIViewContentModeScaleAspectFit ? std::min(sx, sy) : std::max(sx, sy);
        p = {s, s, (view.width - image.width * s) / 2, (view.height - image.height * s) / 2};
        break;
    }
    case UIViewContentModeCenter: p = {1, 1, freeX / 2, freeY / 2}; break;
    case UIViewContentModeTop: p = {1, 1, freeX / 2, 0}; break;
    case UIViewContentModeBottom: p = {1, 1, freeX / 2, freeY}; break;
    case UIViewContentModeLeft: p = {1, 1, 0, freeY / 2}; break;
    case UIViewContentModeRight: p = {1, 1, freeX, freeY / 2}; break;
    case UIViewContentModeTopLeft: p = {1, 1, 0, 0}; break;
    case UIViewContentModeTopRight: p = {1, 1, freeX, 0}; break;
    case UIViewContentModeBottomLeft: p = {1, 1, 0, freeY}; break;
    case UIViewContentModeBottomRight: p = {1, 1, freeX, freeY}; break;
    }
    return true;
}

// The rect of two converted corners.
CGRect rectBetween(CGPoint a, CGPoint b) {
    // The first corner becomes the origin as it stands, so it has to be the one with the smaller x
    // and y. Positive scales keep that order through the conversion.
    return CGRectMake(a.x, a.y, std::fabs(b.x - a.x), std::fabs(b.y - a.y));
}

// One component in 0.1...0.84, drawn again until it lands there.
CGFloat letterComponent() {
    // Compared as a float, against float limits. About three draws in four are accepted, so the
    // loop rarely runs more than a few times.
    float value;
    do {
        value = float(drand48());
    } while (value < 0.1f || value > 0.84f);
    return value;
}

// The first composed character of a text.
std::string firstCharacter(const std::string& text) {
    // Taking the composed sequence keeps a base letter together with its combining accents, where
    // a single code unit would cut it apart. The text must not be empty, as index 0 has to exist;
    // the callers test for that.
    NSRange range = NSString::rangeOfComposedCharacterSequenceAtIndex(text, 0);
    return NSString::substringWithRange(text, range);
}

}  // namespace

UIImageView::Ptr lv_imageViewWithImageNamed(const std::string& imageName) {
    auto view = NSAlloc<UIImageView>();
    view->initWithImage(UIImage::imageNamed(imageName));
    return view;
}

UIImageView::Ptr lv_imageViewWithFrame(CGRect frame) {
    auto view = NSAlloc<UIImageView>();
    view->initWithFrame(frame);
    return view;
}

UIImageView::Ptr lv_imageViewWithStretchableImage(const std::string& imageName, CGRect Frame) {
    auto view = lv_imageViewWithFrame(Frame);
    view->setImage(stretchable(imageName));
    return view;
}

void lv_setImageWithStretchableImage(const UIImageView::Ptr& imageView, const std::string& imageName) {
    if (imageView) imageView->setImage(stretchable(imageName));
}

UIImageView::Ptr lv_imageViewWithImageArray(const std::vector<std::string>& imageArray, NSTimeInterval duration) {
    if (imageArray.empty()) return nullptr;
    // The view takes its size from the first name, even if that name has no image and a later one
    // supplies the picture.
    auto view = lv_imageViewWithImageNamed(imageArray.front());
    std::vector<UIImage::Ptr> images;
    for (const auto& name : imageArray)
        if (auto image = UIImage::imageNamed(name)) images.push_back(image);
    // Has to come before the move below, which empties the list. If no name gave an image, the
    // view ends up with an empty animation list.
    if (!images.empty()) view->setImage(images.front());
    view->setAnimationImages(std::move(images));
    view->setAnimationDuration(duration);
    view->setAnimationRepeatCount(0);
    return view;
}

void lv_setImage(const UIImageView::Ptr& imageView, const UIImage::Ptr& image, const UIImage::Ptr& waterMark,
                 CGRect rect) {
    // The mark may capture by reference because setWaterMarked runs it before returning and does
    // not keep it. Its rect is in the view's points, not the image's.
    setWaterMarked(imageView, image, [&] {
        if (waterMark) waterMark->drawInRect(rect);
    });
}

void lv_setImage(const UIImageView::Ptr& imageView, const UIImage::Ptr& image, const std::string& markString,
                 CGRect rect, const UIColor::Ptr& color, const UIFont::Ptr& font) {
    setWaterMarked(imageView, image,
                   [&] { NSStringDrawing::drawInRect(markString, rect, markAttributes(color, font)); });
}

void lv_setImage(const UIImageView::Ptr& imageView, const UIImage::Ptr& image, const std::string& markString,
                 CGPoint point, const UIColor::Ptr& color, const UIFont::Ptr& font) {
    setWaterMarked(imageView, image,
                   [&] { NSStringDrawing::drawAtPoint(markString, point, markAttributes(color, font)); });
}

CGPoint lv_convertPointFromImage(const UIImageView::Ptr& imageView, CGPoint imagePoint) {
    Placement p;
    if (!placementOf(imageView, p)) return imagePoint;
    return CGPointMake(imagePoint.x * p.sx + p.dx, imagePoint.y * p.sy + p.dy);
}

CGRect lv_convertRectFromImage(const UIImageView::Ptr& imageView, CGRect imageRect) {
    CGPoint origin = lv_convertPointFromImage(imageView, imageRect.origin);
    // Converting two opposite corners carries scale and offset together. With the 100 x 50 image
    // fitted into 200 x 200, the rect (10, 10, 20, 20) has corners at (20, 70) and (60, 110),
    // giving a size of 40 x 40.
    CGPoint corner = lv_convertPointFromImage(imageView, CGPointMake(CGRectGetMaxX(imageRect), CGRectGetMaxY(imageRect)));
    return rectBetween(origin, corner);
}

CGPoint lv_convertPointFromView(const UIImageView::Ptr& imageView, CGPoint viewPoint) {
    Placement p;
    if (!placementOf(imageView, p)) return viewPoint;
    // The inverse of lv_convertPointFromImage, without clamping: in the same fitted view, the
    // point (100, 20) lies in the upper band and gives (50, -15), outside the image.
    return CGPointMake((viewPoint.x - p.dx) / p.sx, (viewPoint.y - p.dy) / p.sy);
}

CGRect lv_convertRectFromView(const UIImageView::Ptr& imageView, CGRect viewRect) {
    CGPoint origin = lv_convertPointFromView(imageView, viewRect.origin);
    CGPoint corner = lv_convertPointFromView(imageView, CGPointMake(CGRectGetMaxX(viewRect), CGRectGetMaxY(viewRect)));
    return rectBetween(origin, corner);
}

void lv_setImageWithString(const UIImageView::Ptr& imageView, const std::string& string) {
    // The empty optional is spelled out with its type because a bare {} would fit the font name
    // overload just as well.
    lv_setImageWithString(imageView, string, nullptr, false, std::optional<NSAttributes>());
}

void lv_setImageWithString(const UIImageView::Ptr& imageView, const std::string& string, const UIColor::Ptr& color) {
    lv_setImageWithString(imageView, string, color, false, std::optional<NSAttributes>());
}

void lv_setImageWithString(const UIImageView::Ptr& imageView, const std::string& string, const UIColor::Ptr& color,
                           bool isCircular) {
    lv_setImageWithString(imageView, string, color, isCircular, std::optional<NSAttributes>());
}

void lv_setImageWithString(const UIImageView::Ptr& imageView, const std::string& string, const UIColor::Ptr& color,
                           bool isCircular, const std::string& fontName) {
    // Runs before the view has been checked for null, so lv_fontForFontName has to cope with a
    // missing view.
    NSAttributes attributes{{NSFontAttributeName, lv_fontForFontName(imageView, fontName)},
                            {NSForegroundColorAttributeName, UIColor::whiteColor()}};
    lv_setImageWithString(imageView, string, color, isCircular, std::optional<NSAttributes>(std::move(attributes)));
}

void lv_setImageWithString(const UIImageView::Ptr& imageView, const std::string& string, const UIColor::Ptr& color,
                           bool isCircular, const std::optional<NSAttributes>& textAttributes) {
    if (!imageView) return;
    // Given attributes replace the defaults as a whole; nothing is merged, so a set without a font
    // does not get the one chosen here.
    NSAttributes attributes = textAttributes ? *textAttributes
                                             : NSAttributes{{NSFontAttributeName, lv_fontForFontName(imageView, "")},
                                                            {NSForegroundColorAttributeName, UIColor::whiteColor()}};
    std::string initials;
    // Separators next to each other or at an end yield empty strings, which the steps below have
    // to allow for: "Ann Lee " splits into "Ann", "Lee" and "".
    auto words = NSString::componentsSeparatedByCharactersInSet(string, NSCharacterSet::whitespaceAndNewlineCharacterSet());
    if (!words.empty()) {
        if (!words.front().empty()) initials += firstCharacter(words.front());
        if (words.size() >= 2) {
            while (words.back().empty() && words.size() > 1) words.pop_back();
            // Checked again because trimming may have left one word. "Ann " shrinks to "Ann" and
            // gives "A", not "AA", while "Ann Lee " gives "AL".
            if (words.size() >= 2) initials += firstCharacter(words.back());
        }
    }
    UIColor::Ptr background = color ? color : lv_letter_randomColor(imageView);
    imageView->setImage(lv_imageSnapshotFromText(imageView, NSString::uppercaseString(initials), background, isCircular,
                                                 attributes));
}

UIFont::Ptr lv_fontForFontName(const UIImageView::Ptr& imageView, const std::string& fontName) {
    // A view 100 pt wide gives a 42 pt font; without a view the size is 0.
    const CGFloat size = imageView ? CGFloat(kLetterFontSizeFactor * imageView->bounds().size.width) : 0;
    UIFont::Ptr font = fontName.empty() ? nullptr : UIFont::fontWithName(fontName, size);
    return font ? font : UIFont::systemFontOfSize(size);
}

UIColor::Ptr lv_letter_randomColor(const UIImageView::Ptr&) {
    // Drawn in separate statements because the order in which C++ evaluates function arguments is
    // not fixed; this way the drand48 sequence maps to red, green, blue.
    CGFloat red = letterComponent();
    CGFloat green = letterComponent();
    CGFloat blue = letterComponent();
    return UIColor::colorWithRed(red, green, blue, 1.0);
}

UIImage::Ptr lv_imageSnapshotFromText(const UIImageView::Ptr& imageView, const std::string& text,
                                      const UIColor::Ptr& color, bool isCircular, const NSAttributes& textAttributes) {
    if (!imageView) return nullptr;
    const CGFloat scale = UIScreen::mainScreen()->scale();
    const CGRect bounds = imageView->bounds();
    CGSize size = bounds.size;
    // The size is trimmed just for the modes that scale the image; the positioning modes show it
    // at its own size and keep the bounds' size.
    switch (imageView->contentMode()) {
    case UIViewContentModeScaleToFill:
    case UIViewContentModeScaleAspectFit:
    case UIViewContentModeScaleAspectFill:
    case UIViewContentModeRedraw:
        // Whole pixels, so the picture is not stretched by a fraction.
        size.width = std::floor(float(scale * size.width)) / scale;
        size.height = std::floor(float(scale * size.height)) / scale;
        break;
    default:
        break;
    }
    UIGraphicsBeginImageContextWithOptions(size, false, scale);
    CGContextRef context = UIGraphicsGetCurrentContext();
    UIImage::Ptr snapshot;
    if (context) {
        if (isCircular) {
            // The clip has to be in place before the fill and the text, since it affects later
            // drawing only. Outside the ellipse the picture stays transparent.
            CGContextAddEllipseInRect(context, bounds);
            CGContextClip(context);
        }
        CGContextSetFillColorWithColor(context, color ? color->CGColor() : CGColor::clear());
        CGContextFillRect(context, CGRectMake(0, 0, size.width, size.height));
        CGSize textSize = NSStringDrawing::sizeWithAttributes(text, textAttributes);
        // The text is centred at its natural size and is not shrunk: if it is wider than the
        // bounds, x turns negative and both ends are cut off.
        NSStringDrawing::drawInRect(text,
                                    CGRectMake(bounds.size.width / 2 - textSize.width / 2,
                                               bounds.size.height / 2 - textSize.height / 2, textSize.width,
                                               textSize.height),
                                    textAttributes);
        snapshot = UIGraphicsGetImageFromCurrentImageContext();
    }
    UIGraphicsEndImageContext();
    return snapshot;
}

void lv_reflect(const UIImageView::Ptr& imageView) {
    if (!imageView) return;
    const CGRect frame = imageView->frame();
    auto reflection = lv_imageViewWithFrame(
        CGRectMake(frame.origin.x, frame.origin.y + frame.size.height + 1, frame.size.width, frame.size.height));
    imageView->setClipsToBounds(true);
    reflection->setContentMode(imageView->contentMode());
    reflection->setImage(imageView->image());
    // Set after the frame was given, since a frame is not reliable once a transform is in place.
    // The flip is about the centre, so the reflection keeps its place.
    reflection->setTransform(CGAffineTransformMakeScale(1, -1));

    const CALayer::Ptr& layer = reflection->layer();
    auto gradient = CAGradientLayer::layer();
    CGRect bounds = layer->bounds();
    gradient->setBounds(bounds);
    gradient->setPosition(CGPointMake(bounds.size.width / 2, bounds.size.height / 2));
    gradient->setColors({CGColor::clear(), CGColor::white(1, 0.3)});
    // The mask is flipped with its layer, so the layer's bottom edge appears on top, next to the
    // original. At a height of 100 the reflection starts there at 0.3 opacity and is gone 50 pt
    // further down.
    gradient->setStartPoint(CGPointMake(0.5, 0.5));
    gradient->setEndPoint(CGPointMake(0.5, 1.0));
    layer->setMask(gradient);

    // Without a superview the reflection is dropped on return, though the view's clipping stays
    // on.
    if (auto superview = imageView->superview()) superview->addSubview(reflection);
}

}  // namespace UIImageViewLVAdd
