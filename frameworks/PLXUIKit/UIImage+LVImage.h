#pragma once
// Bitmaps made and transformed: plain colour images, merges, masks, water-marks, view snapshots,
// redrawn, blurred, rounded and recoloured copies, animated GIFs, QR codes and Code 128 barcodes.
//
// Results are new images owned by the caller; unless an operation says otherwise they have scale 1.
// Operations named lv_async... return at once: the drawing runs on the global default-priority queue
// and the completion, when not nil, is called on the main queue with the result (nil for missing or
// bad input). A nil completion drops the result. Arguments are taken as they are at the call
// (colours resolved against the caller's traits).

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "CoreGraphics/CGContext.h"
#include "Foundation/NSData.h"
#include "ImageIO/CGImageSource.h"
#include "UIKit/NSAttributedString.h"
#include "UIKit/UIBezierPath.h"
#include "UIKit/UIColor.h"
#include "UIKit/UIImage.h"
#include "UIKit/UIView.h"

namespace LVImage {

using LVImageCompletion = std::function<void(UIImage::Ptr image)>;

// Colour images: opaque (they go through JPEG), so transparency of the colour or of the canvas outside
// the filled rect does not survive. The rect form fills the rect at its own origin on a canvas of its
// size; a rect of no size gives nil.
void lv_asyncGetImageWithColor(const UIColor::Ptr& color, LVImageCompletion completion);
void lv_asyncGetImageWithColor(const UIColor::Ptr& color, CGRect rect, LVImageCompletion completion);

// The first image in frame1 at alpha 1 and the second in frame2 at alpha 0.2, both in the luminosity
// blend mode, on a canvas of the size.
UIImage::Ptr mergeWithImage1(const UIImage::Ptr& image1, const UIImage::Ptr& image2, CGRect frame1, CGRect frame2,
                             CGSize size);
// The image masked by an image mask built from the mask's bitmap (dark samples paint, light ones hide).
UIImage::Ptr maskImage(const UIImage::Ptr& image, const UIImage::Ptr& mask);
// The background (screen scale) with the logo at a fifth of its size, 5 pt inside the lower right.
UIImage::Ptr waterImageWithBg(const UIImage::Ptr& bg, const UIImage::Ptr& logo);

// Water-marks on the receiver, at screen scale: the receiver, then the mark image at the alpha, then
// the text over it. The short forms draw no mark image.
UIImage::Ptr imageWaterMarkOptionsWithString(const UIImage::Ptr& image, const std::string& str, CGRect strRect,
                                             const NSAttributes& attri, const UIImage::Ptr& markImage,
                                             CGRect imageRect, CGFloat alpha);
UIImage::Ptr imageWaterMarkWithString(const UIImage::Ptr& image, const std::string& str, CGRect rect,
                                      const NSAttributes& attri);
UIImage::Ptr imageWaterMarkWithString(const UIImage::Ptr& image, const std::string& str, CGPoint strPoint,
                                      const NSAttributes& attri, const UIImage::Ptr& markImage, CGPoint imagePoint,
                                      CGFloat alpha);
UIImage::Ptr imageWaterMarkWithString(const UIImage::Ptr& image, const std::string& str, CGPoint point,
                                      const NSAttributes& attri);
UIImage::Ptr imageWaterMarkWithAttributedString(const UIImage::Ptr& image, const NSAttributedString& attributedString,
                                                CGPoint strPoint, const UIImage::Ptr& markImage, CGPoint imagePoint,
                                                CGFloat alpha);
UIImage::Ptr imageWaterMarkWithAttributedString(const UIImage::Ptr& image, const NSAttributedString& attributedString,
                                                CGPoint point);

// The view's layer rendered at screen scale, on the main thread (a call from another thread waits for
// it; the main thread must be running its run loop then).
UIImage::Ptr lv_getImageForView(const UIView::Ptr& view);

// The image stretched into the size (no aspect fitting).
void lv_asyncDrawImageToSize(CGSize size, const UIImage::Ptr& image, LVImageCompletion completion);
// A box-blurred, opaque copy: blur 0...1 (others mean 0.5) gives a box of blur x 40 pixels made odd
// (0.5: 21, 1: 41, 0: 1, no blur), run three times with the edges extended.
void lv_asyncBlurImageWithBlur(CGFloat blur, const UIImage::Ptr& image, LVImageCompletion completion);
// Rounded copies at the image's scale; the corners named are the ones rounded in the picture as shown.
// A border of half the shorter side or more leaves the picture transparent.
void lv_asyncCornerImageWithRadius(CGFloat radius, const UIImage::Ptr& image, LVImageCompletion completion);
void lv_asyncCornerImageWithRadius(CGFloat radius, const UIImage::Ptr& image, CGFloat borderWidth,
                                   const UIColor::Ptr& borderColor, LVImageCompletion completion);
void lv_asyncCornerImageWithRadius(CGFloat radius, const UIImage::Ptr& image, UIRectCorner corners,
                                   CGFloat borderWidth, const UIColor::Ptr& borderColor, CGLineJoin borderLineJoin,
                                   LVImageCompletion completion);

// Recoloured copy over the pixel bytes (first three bytes of each 4-byte pixel, the fourth kept):
// 1 grey, 2 tint (second byte x 0.7, third x 0.4), 3 negative; any other type an unchanged copy.
UIImage::Ptr grayscale(const UIImage::Ptr& anImage, int type);

// Animated images. The data form decodes every frame (screen scale) with its duration; one frame or
// none gives the still image of the data (nil when it is no image). nil data: the completion is not
// called.
void lv_asyncLoadGIFImageWithData(const std::optional<NSData>& data, LVImageCompletion completion);
// Seconds: the unclamped delay, else the delay, else 0.1; below 0.011 s (and without properties) 0.1.
double lv_frameDurationAtIndex(size_t index, const CGImageSourceRef& source);
// The main bundle's "<name>@2x.gif" (on screens of scale above 1), else "<name>.gif", else the named
// image of the name (may be nil). The completion is called once.
void lv_asyncLoadGIFImageForName(const std::string& name, LVImageCompletion completion);

// QR codes: UTF-8 bytes at error correction H, a quiet zone of one module, each module 20 x 20 pixels,
// black on white. The logo form draws the logo 150 x 150 in the centre. nil for an empty text or one
// that does not fit.
void lv_asyncCreateQRCodeImageWithString(const std::string& string, LVImageCompletion completion);
// The same symbol and quiet zone drawn at once, side x side pixels (the side rounded) at scale 1, in the
// two colours: each pixel takes the colour of the module it falls in (nearest-module scaling). Opaque
// when both colours are. nil for an empty text, one that does not fit, or a side below 1 or too large.
UIImage::Ptr lv_QRCodeImageWithString(const std::string& string, CGFloat side, const CGColor& color,
                                      const CGColor& backgroundColor);
void lv_asyncCreateQRCodeImageWithString(const std::string& string, const UIImage::Ptr& logoImage,
                                         LVImageCompletion completion);
// Code 128 barcodes: one module a pixel, 32 pixels high, imageSpace white pixels on the left and right,
// all scaled by 20. nil for an empty text or one Code 128 cannot carry. The short form uses the quiet
// space lv_fitScreen(14) (taken on the calling thread, the main thread).
void lv_asyncCreate128BarcodeImageWithString(const std::string& string, CGFloat imageSpace,
                                             LVImageCompletion completion);
void lv_asyncCreate128BarcodeImageWithString(const std::string& string, LVImageCompletion completion);
// value x 0.5 x (main screen width / 375), rounded up. Main thread.
double lv_fitScreen(double value);

// The image of the name in the resource bundle "<bundleName>.bundle" of the main bundle (which holds
// every class here), or in the main bundle when there is no such resource bundle; nil when missing.
UIImage::Ptr lv_getImageWithBundleName(const std::string& bundleName, const std::string& imageName);

}  // namespace LVImage
