/*
 * Builds and transforms bitmaps, either by drawing into off-screen contexts or by writing pixel
 * bytes directly. Functions with a completion capture their inputs by value, work on a global
 * queue and report on the main queue, nearly always through runInBackground; the rest return their
 * picture directly. Canvas drawing meets in drawImage, which keeps the begin, read and end order
 * of an image context, while QR codes and barcodes meet in moduleImage, which fills a cairo
 * surface. A null image is the usual sign of failure and is passed along the stages to the caller.
 * Nothing mutable is kept here between calls.
 */
#include "PLXUIKit/UIImage+LVImage.h"

#include <ZXing/BarcodeFormat.h>
#include <ZXing/BitMatrix.h>
#include <ZXing/CharacterSet.h>
#include <ZXing/MultiFormatWriter.h>
#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <exception>
#include <vector>

#include "CoreGraphics/CGBlur.h"
#include "Foundation/NSBundle.h"
#include "Foundation/NSDispatch.h"
#include "Foundation/NSLog.h"
#include "Foundation/NSThread.h"
#include "ImageIO/CGImageProperties.h"
#include "QuartzCore/CALayer.h"
#include "UIKit/NSStringDrawing.h"
#include "UIKit/UIGraphics.h"
#include "UIKit/UIScreen.h"

namespace LVImage {

namespace {

// Pixels a module of the codes measures.
constexpr int kCodeModuleScale = 20;
// The platform's QR generator leaves one module of white around the symbol.
constexpr int kQRQuietModules = 1;
// The platform's Code 128 generator draws bars 32 pixels high.
constexpr int kBarcodeHeight = 32;
// Measured in pixels, because the canvas that carries the logo has scale 1. The smallest QR symbol
// has 21 modules a side, so with its quiet zone it is 23 x 20 = 460 pixels wide and the logo
// covers 7.5 modules of it in each direction.
constexpr CGFloat kQRLogoSide = 150;

// The pattern every asynchronous operation follows: work on the default global queue, the result to
// the completion on the main queue.
void runInBackground(std::function<UIImage::Ptr()> work, LVImageCompletion completion) {
    // The lambda is mutable so that both captures can be moved on; in a const lambda std::move
    // would quietly copy them instead.
    dispatch_async(dispatch_get_global_queue(DISPATCH_QUEUE_PRIORITY_DEFAULT, 0),
                   [work = std::move(work), completion = std::move(completion)]() mutable {
                       // The work runs even when there is no completion; only the hand-over to the
                       // main queue is skipped then.
                       UIImage::Ptr result = work();
                       if (!completion) return;  // the result is dropped: nothing to tell the main thread
                       dispatch_async(dispatch_get_main_queue(),
                                      [result = std::move(result), completion = std::move(completion)] {
                                          // A null result is delivered like any other, so a
                                          // completion must expect nil.
                                          completion(result);
                                      });
                   });
}

// Draws into a fresh image context and answers its picture (nil when the size makes no context).
UIImage::Ptr drawImage(CGSize size, bool opaque, CGFloat scale, const std::function<void(CGContextRef)>& draw) {
    // The new context becomes the current one, which is what lets the callbacks use drawInRect and
    // similar calls without being given a context. The callback runs before this function returns,
    // so its captures by reference stay valid.
    UIGraphicsBeginImageContextWithOptions(size, opaque, scale);
    CGContextRef context = UIGraphicsGetCurrentContext();
    UIImage::Ptr image;
    if (context) {
        draw(context);
        // The picture has to be read before the context is ended, since afterwards it is no longer
        // the current one.
        image = UIGraphicsGetImageFromCurrentImageContext();
    }
    // Runs on the path without a context too, so that each begin has its matching end.
    UIGraphicsEndImageContext();
    return image;
}

// Through JPEG at the best quality and back: opaque, scale 1.
UIImage::Ptr opaqueCopy(const UIImage::Ptr& image) {
    // JPEG carries no alpha channel, and an image decoded from bare data has scale 1; both
    // properties of the result come from this round trip. A failure to encode gives nil.
    auto jpeg = UIImageJPEGRepresentation(image, 1.0);
    return jpeg ? UIImage::imageWithData(*jpeg) : nullptr;
}

// The canvas and the filled rect are separate, so a fill that does not start at zero covers only
// part of the canvas: size 100 x 50 with a fill at x = 10 leaves the first 10 columns unpainted
// before the JPEG step.
UIImage::Ptr colorImage(const CGColor& color, CGSize size, CGRect fill) {
    auto image = drawImage(size, false, 1, [&](CGContextRef context) {
        CGContextSetFillColorWithColor(context, color);
        CGContextFillRect(context, fill);
    });
    return image ? opaqueCopy(image) : nullptr;
}

// A missing colour counts as clear. Callers resolve before they dispatch, so the background block
// holds plain components and does not touch the UIColor object.
CGColor resolved(const UIColor::Ptr& color) { return color ? color->CGColor() : CGColor::clear(); }

// The image, then the mark image, then the text, on a canvas of the image's size at screen scale.
UIImage::Ptr waterMarked(const UIImage::Ptr& image, const UIImage::Ptr& mark, const std::function<void()>& drawMark,
                         const std::function<void()>& drawText) {
    // Without a base image there is no canvas size to take, so the whole operation gives nil; a
    // missing mark only skips its own step.
    if (!image) return nullptr;
    CGSize size = image->size();
    // Scale 0 asks UIKit for the main screen's scale, so the result can have more pixels than an
    // image of scale 1 had.
    return drawImage(size, false, 0, [&](CGContextRef) {
        image->drawInRect({CGPointZero, size}, kCGBlendModeNormal, 1.0);
        // This test is what allows the drawMark callbacks to dereference the mark image without
        // checking it themselves.
        if (mark) drawMark();
        drawText();
    });
}

// Corners named as shown, for a path built in a context flipped to y up.
UIRectCorner flippedCorners(UIRectCorner corners) {
    // The full set is its own mirror image, and returning it untouched keeps it equal to
    // UIRectCornerAllCorners instead of reducing it to four single bits.
    if (corners == UIRectCornerAllCorners) return corners;
    UIRectCorner flipped = 0;
    if (corners & UIRectCornerTopLeft) flipped |= UIRectCornerBottomLeft;
    if (corners & UIRectCornerTopRight) flipped |= UIRectCornerBottomRight;
    if (corners & UIRectCornerBottomLeft) flipped |= UIRectCornerTopLeft;
    if (corners & UIRectCornerBottomRight) flipped |= UIRectCornerTopRight;
    return flipped;
}

// Works in two passes over a flipped context: first the picture clipped to a rounded path, then an
// optional stroked border. The result keeps the size and scale of the source, and areas outside
// both passes stay transparent.
UIImage::Ptr cornerImage(CGFloat radius, const UIImage::Ptr& image, UIRectCorner corners, CGFloat borderWidth,
                         const std::optional<CGColor>& borderColor, CGLineJoin join) {
    if (!image || !image->CGImage()) return nullptr;
    const CGSize size = image->size();
    const CGFloat scale = image->scale();
    const CGRect rect{CGPointZero, size};
    const CGFloat half = std::min(size.width, size.height) / 2;
    const UIRectCorner shown = flippedCorners(corners);
    return drawImage(size, false, scale, [&](CGContextRef context) {
        // Together the two transforms map y to height - y. CGContextDrawImage expects y to grow
        // upwards, and without the flip the picture would come out upside down; the flip is also
        // why the corners are mirrored beforehand.
        CGContextScaleCTM(context, 1, -1);
        CGContextTranslateCTM(context, 0, -size.height);
        // An inset of half the shorter side would leave no area to clip to, so the picture is
        // skipped. For 100 x 60 the limit is a border of 30.
        if (borderWidth < half) {
            auto path = UIBezierPath::bezierPathWithRoundedRect(CGRectInset(rect, borderWidth, borderWidth), shown,
                                                                CGSizeMake(radius, borderWidth));
            path->closePath();
            CGContextSaveGState(context);
            path->addClip();
            // The image is drawn over the full rect and only the clip is inset, so a border hides
            // the picture's edge instead of shrinking it: with a border of 5 on 100 x 100, the
            // part from 5 to 95 shows.
            CGContextDrawImage(context, rect, image->CGImage());
            // Drops the clip again; otherwise the stroke below would be cut off at the inset path.
            CGContextRestoreGState(context);
        }
        if (borderColor && borderWidth > 0 && borderWidth < half) {
            // Takes the border's whole pixels, adds half a pixel and converts back to points, so
            // that the path runs through pixel centres. A border of 5 at scale 2 gives (10 + 0.5)
            // / 2 = 5.25.
            CGFloat strokeInset = (std::floor(borderWidth * scale) + 0.5) / scale;
            // Reduces the radius by half the scale but stops at zero: at scale 2 a radius of 10
            // becomes 9, and a radius of 1 or less gives square corners.
            CGFloat strokeRadius = radius > scale / 2 ? radius - scale / 2 : 0;
            auto path = UIBezierPath::bezierPathWithRoundedRect(CGRectInset(rect, strokeInset, strokeInset), shown,
                                                                CGSizeMake(strokeRadius, borderWidth));
            path->closePath();
            path->setLineWidth(borderWidth);
            path->setLineJoinStyle(join);
            CGContextSetStrokeColorWithColor(context, *borderColor);
            path->stroke();
        }
    });
}

// The first image of GIF (or other image) data; every frame with its duration when there are more.
UIImage::Ptr decodeAnimated(const NSData& data) {
    auto source = CGImageSourceCreateWithData(data);
    size_t count = CGImageSourceGetCount(source);
    // Covers a source with no frames as well as a still image; in both cases the ordinary decoder
    // decides whether the data is an image at all.
    if (count <= 1) return UIImage::imageWithData(data);
    const CGFloat scale = UIGraphicsGetMainScreenScale();
    std::vector<UIImage::Ptr> frames;
    frames.reserve(count);
    NSTimeInterval duration = 0;
    for (size_t i = 0; i < count; ++i) {
        CGImageRef frame = CGImageSourceCreateImageAtIndex(source, i);
        // Skipping comes before the duration is added, so the time of a lost frame is left out of
        // the total as well.
        if (!frame) continue;  // a frame that does not decode is left out
        duration += lv_frameDurationAtIndex(i, source);
        frames.push_back(UIImage::imageWithCGImage(frame, scale, UIImageOrientationUp));
    }
    // Only the sum of the delays is passed on: two frames of 0.1 s and 0.3 s become one animation
    // of 0.4 s.
    return UIImage::animatedImageWithImages(frames, duration);
}

// Gives nil for an empty path and for a file that cannot be read; otherwise decodes exactly as for
// data already in memory.
UIImage::Ptr decodeResource(const std::string& path) {
    if (path.empty()) return nullptr;
    auto data = NSData::dataWithContentsOfFile(path);
    return data ? decodeAnimated(*data) : nullptr;
}

// A matrix of modules with quiet modules around (left/right and top/bottom as given), drawn over
// width x height pixels: each pixel takes the colour of the module it falls in, so whole multiples of
// the module count give square modules and other sizes the platform's nearest-module scaling.
UIImage::Ptr moduleImage(const ZXing::BitMatrix& modules, int rows, int quietX, int quietY, long width, long height,
                         const CGColor& color, const CGColor& backgroundColor) {
    const int columns = modules.width();
    // The quiet modules count as part of the grid here and are subtracted again for each pixel, so
    // a negative index, or one past the end, means background.
    const long totalColumns = columns + 2L * quietX, totalRows = rows + 2L * quietY;
    // The size check must come before the casts to int below, which would otherwise cut off a very
    // large width or height.
    if (columns <= 0 || rows <= 0 || width <= 0 || height <= 0 ||
        !CGImageSizeIsAcceptable(size_t(width), size_t(height)))
        return nullptr;
    // One translucent colour is enough to need the alpha format. The storage given to CGImage at
    // the end follows the same flag and has to agree with the surface format.
    const bool opaque = color.alpha >= 1 && backgroundColor.alpha >= 1;
    cairo_surface_t* surface =
        cairo_image_surface_create(opaque ? CAIRO_FORMAT_RGB24 : CAIRO_FORMAT_ARGB32, int(width), int(height));
    if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(surface);
        return nullptr;
    }
    // Packs alpha into the top byte, then red, green and blue, each channel multiplied by alpha
    // first. White at alpha 0.5 becomes 0x80808080, since 127.5 rounds to 128. Components outside
    // 0...1 are clamped.
    auto pixel = [](const CGColor& c) {  // premultiplied, as cairo keeps it
        auto byte = [&](CGFloat v) { return uint32_t(std::lround(std::clamp<CGFloat>(v, 0, 1) * 255)); };
        const CGFloat a = std::clamp<CGFloat>(c.alpha, 0, 1);
        return byte(a) << 24 | byte(c.red * a) << 16 | byte(c.green * a) << 8 | byte(c.blue * a);
    };
    const uint32_t foreground = pixel(color), background = pixel(backgroundColor);
    // cairo requires a flush before its pixels are accessed directly, and the matching mark_dirty
    // once they have been written.
    cairo_surface_flush(surface);
    uint8_t* bytes = cairo_image_surface_get_data(surface);
    const size_t stride = size_t(cairo_image_surface_get_stride(surface));
    std::vector<uint32_t> line(static_cast<size_t>(width));
    // The start value must differ from the first real row, which is -quietY. With quiet zones of 0
    // or 1 that is 0 or -1; a quietY of 2 would match at y = 0, where there is no line above to
    // copy.
    long previousRow = -2;  // the module row of the line above (-2: none yet)
    for (long y = 0; y < height; ++y) {
        const long row = y * totalRows / height - quietY;
        // Lines are addressed by the stride, because cairo may pad them beyond width x 4 bytes.
        uint32_t* out = reinterpret_cast<uint32_t*>(bytes + size_t(y) * stride);
        if (row == previousRow) {  // same module row as the line above
            std::memcpy(out, bytes + size_t(y - 1) * stride, size_t(width) * 4);
            continue;
        }
        previousRow = row;
        std::fill(line.begin(), line.end(), background);
        if (row >= 0 && row < rows) {
            // A barcode's matrix has a single row, which is repeated for all the rows asked for; a
            // QR matrix is read row by row.
            const int matrixRow = modules.height() == 1 ? 0 : int(row);
            for (long x = 0; x < width; ++x) {
                const long column = x * totalColumns / width - quietX;
                if (column >= 0 && column < columns && modules.get(int(column), matrixRow)) line[size_t(x)] = foreground;
            }
        }
        std::memcpy(out, line.data(), size_t(width) * 4);
    }
    cairo_surface_mark_dirty(surface);
    auto image = CGImage::makeWithSurface(surface, opaque ? CGImage::Storage::RGB : CGImage::Storage::ARGB);
    cairo_surface_destroy(surface);
    return image ? UIImage::imageWithCGImage(image, 1) : nullptr;
}

const CGColor kBlack = CGColorCreateGenericRGB(0, 0, 0, 1);
const CGColor kWhite = CGColorCreateGenericRGB(1, 1, 1, 1);

// The QR symbol of the text at error correction H; nothing for an empty text or one too long.
std::optional<ZXing::BitMatrix> qrModules(const std::string& text) {
    // Keeps the empty text away from the writer, so the callers see the same empty result as for a
    // text that does not fit.
    if (text.empty()) return std::nullopt;  // the platform's generator makes nothing of no message
    try {
        ZXing::MultiFormatWriter writer(ZXing::BarcodeFormat::QRCode);
        // Level 8 of the writer's 0...8 is error correction H.
        writer.setEncoding(ZXing::CharacterSet::UTF8).setEccLevel(8).setMargin(0);
        // Size 0 x 0 asks for the symbol at one matrix cell a module with nothing scaled; margin
        // and scaling are left to moduleImage.
        return writer.encode(text, 0, 0);
    } catch (const std::exception&) {
        return std::nullopt;  // a text too long for any version
    }
}

UIImage::Ptr qrCodeImage(const std::string& text) {
    auto modules = qrModules(text);
    if (!modules) return nullptr;
    // Being a whole multiple of the module count, the side gives square modules of equal size: 21
    // modules make (21 + 2) x 20 = 460 pixels.
    const long side = long(modules->width() + 2 * kQRQuietModules) * kCodeModuleScale;
    return moduleImage(*modules, modules->height(), kQRQuietModules, kQRQuietModules, side, side, kBlack, kWhite);
}

UIImage::Ptr barcodeImage(const std::string& text, CGFloat quietSpace) {
    if (text.empty()) return nullptr;
    // The quiet space is in modules, not final pixels. NaN, infinity, zero and negative values
    // mean none, and the cap of 1000 bounds the value before it is rounded to an integer: 7.4
    // gives 7, and 5000 gives 1000.
    int quiet = std::isfinite(quietSpace) && quietSpace > 0 ? int(std::lround(std::min<CGFloat>(quietSpace, 1000))) : 0;
    try {
        ZXing::MultiFormatWriter writer(ZXing::BarcodeFormat::Code128);
        writer.setMargin(0);
        // Height 1 gives a one-row matrix, which moduleImage stretches over the kBarcodeHeight
        // rows. The image is therefore 32 x 20 = 640 pixels high whatever the text.
        ZXing::BitMatrix modules = writer.encode(text, 0, 1);
        return moduleImage(modules, kBarcodeHeight, quiet, 0, long(modules.width() + 2 * quiet) * kCodeModuleScale,
                           long(kBarcodeHeight) * kCodeModuleScale, kBlack, kWhite);
    } catch (const std::exception&) {
        return nullptr;  // characters Code 128 cannot carry
    }
}

}  // namespace

void lv_asyncGetImageWithColor(const UIColor::Ptr& color, LVImageCompletion completion) {
    CGColor fill = resolved(color);
    runInBackground([fill] { return colorImage(fill, CGSizeMake(1, 1), CGRectMake(0, 0, 1, 1)); },
                    std::move(completion));
}

void lv_asyncGetImageWithColor(const UIColor::Ptr& color, CGRect rect, LVImageCompletion completion) {
    CGColor fill = resolved(color);
    runInBackground([fill, rect] { return colorImage(fill, rect.size, rect); }, std::move(completion));
}

UIImage::Ptr mergeWithImage1(const UIImage::Ptr& image1, const UIImage::Ptr& image2, CGRect frame1, CGRect frame2,
                             CGSize size) {
    // Either image may be missing and is then skipped. The order matters, because the second one
    // is blended with what the first has already painted.
    return drawImage(size, false, 1, [&](CGContextRef) {
        if (image1) image1->drawInRect(frame1, kCGBlendModeLuminosity, 1.0);
        if (image2) image2->drawInRect(frame2, kCGBlendModeLuminosity, 0.2);
    });
}

UIImage::Ptr maskImage(const UIImage::Ptr& image, const UIImage::Ptr& mask) {
    if (!image || !mask) return nullptr;
    const CGImageRef& maskRef = mask->CGImage();
    // The mask is described by the bitmap's own width, depth and row length, since these must fit
    // the bytes its data provider delivers. The null decode array leaves the samples as they are,
    // so 0 paints and the highest value hides.
    CGImageRef imageMask = CGImageMaskCreate(CGImageGetWidth(maskRef), CGImageGetHeight(maskRef),
                                             CGImageGetBitsPerComponent(maskRef), CGImageGetBitsPerPixel(maskRef),
                                             CGImageGetBytesPerRow(maskRef), CGImageGetDataProvider(maskRef), nullptr,
                                             true);
    CGImageRef masked = CGImageCreateWithMask(image->CGImage(), imageMask);
    return masked ? UIImage::imageWithCGImage(masked, 1) : nullptr;
}

UIImage::Ptr waterImageWithBg(const UIImage::Ptr& bg, const UIImage::Ptr& logo) {
    if (!bg) return nullptr;
    const CGSize size = bg->size();
    return drawImage(size, false, 0, [&](CGContextRef) {
        bg->drawInRect({CGPointZero, size});
        if (!logo) return;
        // A 100 x 50 logo on a 300 x 200 background is drawn 20 x 10 with its origin at (275,
        // 185). Without a logo the result is just the background redrawn at screen scale.
        const CGFloat width = logo->size().width * 0.2, height = logo->size().height * 0.2;
        logo->drawInRect(CGRectMake(size.width - width - 5, size.height - height - 5, width, height));
    });
}

UIImage::Ptr imageWaterMarkOptionsWithString(const UIImage::Ptr& image, const std::string& str, CGRect strRect,
                                             const NSAttributes& attri, const UIImage::Ptr& markImage,
                                             CGRect imageRect, CGFloat alpha) {
    return waterMarked(
        image, markImage, [&] { markImage->drawInRect(imageRect, kCGBlendModeNormal, alpha); },
        [&] {
            if (!str.empty()) NSStringDrawing::drawInRect(str, strRect, attri);
        });
}

UIImage::Ptr imageWaterMarkWithString(const UIImage::Ptr& image, const std::string& str, CGRect rect,
                                      const NSAttributes& attri) {
    // With no mark image the callback that uses the rect and the alpha is not run, so the zeros
    // passed here have no effect.
    return imageWaterMarkOptionsWithString(image, str, rect, attri, nullptr, CGRectZero, 0);
}

UIImage::Ptr imageWaterMarkWithString(const UIImage::Ptr& image, const std::string& str, CGPoint strPoint,
                                      const NSAttributes& attri, const UIImage::Ptr& markImage, CGPoint imagePoint,
                                      CGFloat alpha) {
    // Differs from the rect form in placing both mark and text by a point: the mark keeps its
    // natural size instead of being stretched into a rect.
    return waterMarked(
        image, markImage, [&] { markImage->drawAtPoint(imagePoint, kCGBlendModeNormal, alpha); },
        [&] {
            if (!str.empty()) NSStringDrawing::drawAtPoint(str, strPoint, attri);
        });
}

UIImage::Ptr imageWaterMarkWithString(const UIImage::Ptr& image, const std::string& str, CGPoint point,
                                      const NSAttributes& attri) {
    return imageWaterMarkWithString(image, str, point, attri, nullptr, CGPointZero, 0);
}

UIImage::Ptr imageWaterMarkWithAttributedString(const UIImage::Ptr& image, const NSAttributedString& attributedString,
                                                CGPoint strPoint, const UIImage::Ptr& markImage, CGPoint imagePoint,
                                                CGFloat alpha) {
    return waterMarked(
        image, markImage, [&] { markImage->drawAtPoint(imagePoint, kCGBlendModeNormal, alpha); },
        [&] {
            if (attributedString.length() > 0) NSStringDrawing::drawAtPoint(attributedString, strPoint);
        });
}

UIImage::Ptr imageWaterMarkWithAttributedString(const UIImage::Ptr& image, const NSAttributedString& attributedString,
                                                CGPoint point) {
    return imageWaterMarkWithAttributedString(image, attributedString, point, nullptr, CGPointZero, 0);
}

UIImage::Ptr lv_getImageForView(const UIView::Ptr& view) {
    if (!view) return nullptr;
    UIImage::Ptr image;
    // Writes to the local image by reference, which holds because both ways of running it below
    // finish before this function returns.
    auto render = [&] {
        image = drawImage(view->frame().size, false, 0,
                          [&](CGContextRef context) { view->layer()->renderInContext(context); });
    };
    // The main thread must render directly: a dispatch_sync to its own queue would wait for itself
    // forever.
    if (NSThread::isMainThread()) render();
    else dispatch_sync(dispatch_get_main_queue(), render);
    return image;
}

void lv_asyncDrawImageToSize(CGSize size, const UIImage::Ptr& image, LVImageCompletion completion) {
    runInBackground(
        [size, image] {
            // A missing image still gives a picture, an empty transparent one of the requested
            // size; only a size that makes no context gives nil.
            return drawImage(size, false, 1, [&](CGContextRef) {
                if (image) image->drawInRect({CGPointZero, size});
            });
        },
        std::move(completion));
}

void lv_asyncBlurImageWithBlur(CGFloat blur, const UIImage::Ptr& image, LVImageCompletion completion) {
    runInBackground(
        [blur, image]() -> UIImage::Ptr {
            // The copy has scale 1 and no transparency, so the box size below counts the bitmap's
            // own pixels and no alpha is involved in the blur.
            UIImage::Ptr opaque = image ? opaqueCopy(image) : nullptr;
            if (!opaque) return nullptr;
            CGFloat level = blur >= 0 && blur <= 1 ? blur : 0.5;  // NaN too
            // Setting the lowest bit makes the size odd, so the box has a centre pixel. A level of
            // 0.5 gives 20, then 21, and a radius of 10; a level of 0 gives 1 and a radius of 0.
            int boxSize = int(level * 40) | 1;
            // The box of the platform's convolution spans boxSize pixels: radius (boxSize - 1) / 2.
            CGImageRef blurred = CGImageCreateByBoxBlurring(opaque->CGImage(), boxSize / 2, 3, CGBlurEdge::Extend);
            if (!blurred) {
                NSLog("No pixelbuffer");
                return nullptr;
            }
            return UIImage::imageWithCGImage(blurred, 1);
        },
        std::move(completion));
}

void lv_asyncCornerImageWithRadius(CGFloat radius, const UIImage::Ptr& image, LVImageCompletion completion) {
    lv_asyncCornerImageWithRadius(radius, image, UIRectCornerAllCorners, 0, nullptr, kCGLineJoinMiter,
                                  std::move(completion));
}

void lv_asyncCornerImageWithRadius(CGFloat radius, const UIImage::Ptr& image, CGFloat borderWidth,
                                   const UIColor::Ptr& borderColor, LVImageCompletion completion) {
    lv_asyncCornerImageWithRadius(radius, image, UIRectCornerAllCorners, borderWidth, borderColor, kCGLineJoinMiter,
                                  std::move(completion));
}

void lv_asyncCornerImageWithRadius(CGFloat radius, const UIImage::Ptr& image, UIRectCorner corners,
                                   CGFloat borderWidth, const UIColor::Ptr& borderColor, CGLineJoin borderLineJoin,
                                   LVImageCompletion completion) {
    // The border colour is resolved here, on the calling thread. An unset optional means no border
    // stroke, though a positive borderWidth still insets the picture.
    std::optional<CGColor> stroke;
    if (borderColor) stroke = borderColor->CGColor();
    runInBackground(
        [=] { return cornerImage(radius, image, corners, borderWidth, stroke, borderLineJoin); },
        std::move(completion));
}

// Edits a copy of the pixel bytes in place and wraps them in a new image with the source's layout.
// Source pixels narrower or wider than 32 bits go through a bitmap context first, because the loop
// steps four bytes at a time.
UIImage::Ptr grayscale(const UIImage::Ptr& anImage, int type) {
    if (!anImage || !anImage->CGImage()) return nullptr;
    CGImageRef source = anImage->CGImage();
    if (CGImageGetBitsPerPixel(source) != 32) {
        // One-byte images (grey, alpha only) are widened to 32-bit pixels first.
        auto context = CGContext::makeBitmap(CGImageGetWidth(source), CGImageGetHeight(source), 1, !source->hasAlpha());
        if (!context) return nullptr;
        CGContextDrawImage(context, CGRectMake(0, 0, CGFloat(context->pixelWidth()), CGFloat(context->pixelHeight())),
                           source);
        // From here on source is the converted image, so the width, row length and bitmap info
        // read below describe the new pixels. The storage kind follows the original's alpha, as
        // the context's opacity does.
        source = CGImage::makeWithCopyOfSurface(context->surface(), source->hasAlpha() ? CGImage::Storage::ARGB
                                                                                       : CGImage::Storage::RGB);
        if (!source) return nullptr;
    }
    const size_t width = CGImageGetWidth(source), height = CGImageGetHeight(source);
    const size_t bytesPerRow = CGImageGetBytesPerRow(source);
    NSData data = CGDataProviderCopyData(CGImageGetDataProvider(source));
    std::vector<uint8_t> bytes(data.bytes(), data.bytes() + data.length());
    const CGImageAlphaInfo alphaInfo = CGImageGetAlphaInfo(source);
    const bool premultiplied = alphaInfo == kCGImageAlphaPremultipliedFirst || alphaInfo == kCGImageAlphaPremultipliedLast;
    // Skips the recolouring when the provider delivers fewer bytes than the layout promises, which
    // would otherwise make the loop read past the end.
    if (bytes.size() >= bytesPerRow * height) {
        for (size_t y = 0; y < height; ++y) {
            uint8_t* pixel = bytes.data() + y * bytesPerRow;
            for (size_t x = 0; x < width; ++x, pixel += 4) {
                switch (type) {
                case 1: {
                    // The weights add up to 256, so the shift by 8 divides by their sum and the
                    // result fits a byte: 200, 100, 50 gives 25750 >> 8 = 100.
                    uint8_t grey = uint8_t((77 * pixel[0] + 28 * pixel[1] + 151 * pixel[2]) >> 8);
                    pixel[0] = pixel[1] = pixel[2] = grey;
                    break;
                }
                case 2:
                    // Both factors are below 1, so a premultiplied colour byte cannot rise above
                    // its alpha; the fraction is cut off, as in 255 x 0.7 = 178.
                    pixel[1] = uint8_t(pixel[1] * 0.7);
                    pixel[2] = uint8_t(pixel[2] * 0.4);
                    break;
                case 3: {
                    // Premultiplied colours are inverted under their alpha, so that they stay valid
                    // (and opaque pixels read 255 - value as ever).
                    const uint8_t top = premultiplied ? pixel[3] : 255;
                    // The min keeps the subtraction from going below zero. Under an alpha of 128,
                    // a byte of 100 becomes 28 and a byte of 200 becomes 0.
                    for (int c = 0; c < 3; ++c) pixel[c] = uint8_t(top - std::min(pixel[c], top));
                    break;
                }
                default:
                    break;
                }
            }
        }
    }
    CGImageRef result = CGImageCreate(width, height, CGImageGetBitsPerComponent(source), CGImageGetBitsPerPixel(source),
                                      bytesPerRow, CGImageGetColorSpace(source), CGImageGetBitmapInfo(source),
                                      CGDataProviderCreateWithData(bytes.data(), bytes.size()), nullptr,
                                      CGImageGetShouldInterpolate(source), kCGRenderingIntentDefault);
    return result ? UIImage::imageWithCGImage(result, 1) : nullptr;
}

void lv_asyncLoadGIFImageWithData(const std::optional<NSData>& data, LVImageCompletion completion) {
    if (!data) return;
    runInBackground([data = *data] { return decodeAnimated(data); }, std::move(completion));
}

double lv_frameDurationAtIndex(size_t index, const CGImageSourceRef& source) {
    auto properties = CGImageSourceCopyPropertiesAtIndex(source, index);
    if (!properties) return 0.1;
    const PlistValue all(std::move(*properties));
    const PlistValue& gif = all[kCGImagePropertyGIFDictionary];
    float duration = 0.1f;
    // The unclamped delay goes first, as the other key may hold a value already raised by the
    // decoder.
    if (gif.contains(kCGImagePropertyGIFUnclampedDelayTime)) duration = gif[kCGImagePropertyGIFUnclampedDelayTime].floatValue();
    else if (gif.contains(kCGImagePropertyGIFDelayTime)) duration = gif[kCGImagePropertyGIFDelayTime].floatValue();
    // Delays this short mean "as fast as possible", which players show at 0.1 s.
    if (duration < 0.011f) duration = 0.1f;
    return duration;
}

void lv_asyncLoadGIFImageForName(const std::string& name, LVImageCompletion completion) {
    auto bundle = NSBundle::mainBundle();
    // Does its own dispatching instead of using runInBackground, because the fallback to a named
    // image has to run inside the main-queue block.
    dispatch_async(dispatch_get_global_queue(DISPATCH_QUEUE_PRIORITY_DEFAULT, 0),
                   [name, bundle, completion = std::move(completion)]() mutable {
                       UIImage::Ptr image;
                       bool found = false;
                       if (UIGraphicsGetMainScreenScale() > 1) {
                           std::string path = bundle ? bundle->pathForResource(name + "@2x", "gif") : "";
                           // found records that the file exists, not that it decoded. A damaged
                           // file therefore gives nil and stops the search, with neither the plain
                           // file nor the named image tried.
                           if (!path.empty()) found = true, image = decodeResource(path);
                       }
                       if (!found) {
                           std::string path = bundle ? bundle->pathForResource(name, "gif") : "";
                           if (!path.empty()) found = true, image = decodeResource(path);
                       }
                       if (!completion) return;
                       dispatch_async(dispatch_get_main_queue(), [name, found, image, completion = std::move(completion)] {
                           completion(found ? image : UIImage::imageNamed(name));
                       });
                   });
}

UIImage::Ptr lv_QRCodeImageWithString(const std::string& string, CGFloat side, const CGColor& color,
                                      const CGColor& backgroundColor) {
    // Rejects NaN and infinity before lround, which has no meaningful result for them.
    if (!std::isfinite(side) || side < 1) return nullptr;
    auto modules = qrModules(string);
    if (!modules) return nullptr;
    const long pixels = std::lround(side);
    // A side that is no multiple of the module count gives uneven modules: 100 pixels over 23
    // modules makes some 4 and some 5 pixels wide.
    return moduleImage(*modules, modules->height(), kQRQuietModules, kQRQuietModules, pixels, pixels, color,
                       backgroundColor);
}

void lv_asyncCreateQRCodeImageWithString(const std::string& string, LVImageCompletion completion) {
    runInBackground([string] { return qrCodeImage(string); }, std::move(completion));
}

void lv_asyncCreateQRCodeImageWithString(const std::string& string, const UIImage::Ptr& logoImage,
                                         LVImageCompletion completion) {
    // Chains two background rounds: the plain symbol arrives on the main queue, and from there the
    // logo is drawn on the global queue again. Error correction H is what lets a reader recover
    // the modules under the logo.
    lv_asyncCreateQRCodeImageWithString(string, [logoImage, completion = std::move(completion)](UIImage::Ptr qr) mutable {
        runInBackground(
            [qr, logoImage]() -> UIImage::Ptr {
                // A text that made no symbol ends here, and the caller's completion still receives
                // its nil.
                if (!qr) return nullptr;
                const CGSize size = qr->size();
                return drawImage(size, false, 1, [&](CGContextRef) {
                    qr->drawInRect({CGPointZero, size});
                    if (logoImage)
                        logoImage->drawInRect(CGRectMake((size.width - kQRLogoSide) / 2, (size.height - kQRLogoSide) / 2,
                                                         kQRLogoSide, kQRLogoSide));
                });
            },
            std::move(completion));
    });
}

void lv_asyncCreate128BarcodeImageWithString(const std::string& string, CGFloat imageSpace,
                                             LVImageCompletion completion) {
    runInBackground([string, imageSpace] { return barcodeImage(string, imageSpace); }, std::move(completion));
}

void lv_asyncCreate128BarcodeImageWithString(const std::string& string, LVImageCompletion completion) {
    // The quiet space is worked out before anything is dispatched, since it reads the main screen.
    // At a width of 375 it is 7 modules, at 414 it is 8.
    lv_asyncCreate128BarcodeImageWithString(string, lv_fitScreen(14), std::move(completion));
}

double lv_fitScreen(double value) {
    double scaled = value * 0.5 * (UIScreen::mainScreen()->bounds().size.width / 375);
    // The narrowing to float removes tiny errors of the double arithmetic, so that a value a hair
    // above 7 is not rounded up to 8. At a width of 414, 14 gives 7.728 and then 8.
    return std::ceil(float(scaled));
}

UIImage::Ptr lv_getImageWithBundleName(const std::string& bundleName, const std::string& imageName) {
    if (imageName.empty()) return nullptr;
    auto classBundle = NSBundle::mainBundle();
    if (!classBundle) return nullptr;
    std::shared_ptr<NSBundle> bundle;
    if (!bundleName.empty()) {
        std::string path = classBundle->pathForResource(bundleName, "bundle");
        if (!path.empty()) bundle = NSBundle::bundleWithPath(path);
    }
    // The main bundle is used when no bundle name is given, the resource is not found or it cannot
    // be opened.
    return UIImage::imageNamed(imageName, bundle ? bundle : classBundle, nullptr);
}

}  // namespace LVImage
