/*
 * Loads, describes and draws images: a bitmap with a scale, an orientation, and optional caps,
 * tint and animation frames. Loading ends in initWithCGImage, which makes scale and orientation
 * valid, and variants are changed copies that share the bitmap. Drawing goes from the drawIn
 * functions through drawInContext to paint, which takes an upright surface from displaySurface and
 * draws it whole or in nine parts. Two things are shared between threads, each behind its own
 * mutex: the cache of named images and each image's turned surface.
 */
#include "UIKit/UIImage.h"

#include <algorithm>
#include <cairo.h>
#include <cmath>
#include <map>
#include <sys/stat.h>

#include "Foundation/NSBundle.h"
#include "ImageIO/CGImageDestination.h"
#include "ImageIO/CGImageSource.h"
#include "UIKit/NSTextAttachment.h"
#include "UIKit/UIColor.h"
#include "UIKit/UIGraphics.h"
#include "UIKit/UITraitCollection.h"

namespace {

// Guards namedImages. It is held for lookups, inserts and the purge, but not while a file is read.
std::mutex namedMutex;
// Found images stay here until purgeNamedImageCache. Failed lookups are not stored, so a file
// added later can still be found.
std::map<std::string, UIImage::Ptr> namedImages;

bool fileExists(const std::string& path) {
    struct stat st;
    // Requires a regular file, so a folder with a matching name does not count.
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

std::string lower(std::string text) {
    // tolower is undefined for negative values, so bytes above 127 have to pass as unsigned char.
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return text;
}

// "icon@2x" -> 2; 0 without a scale suffix.
int scaleSuffix(const std::string& stem) {
    // In "icon@2x" the last three characters are '@', '2' and 'x'. The stem must be longer than
    // the suffix, so a bare "@2x" counts as a plain name.
    if (stem.size() > 3 && stem[stem.size() - 3] == '@' && stem.back() == 'x') {
        char digit = stem[stem.size() - 2];
        if (digit == '2' || digit == '3') return digit - '0';
    }
    return 0;
}

// Values outside 2 to 8, including 0, count as upright. exifFromOrientation is the inverse, and
// the two tables have to stay in step or a saved JPEG loads turned.
UIImageOrientation orientationFromEXIF(int exif) {
    switch (exif) {
    case 2: return UIImageOrientationUpMirrored;
    case 3: return UIImageOrientationDown;
    case 4: return UIImageOrientationDownMirrored;
    case 5: return UIImageOrientationLeftMirrored;
    case 6: return UIImageOrientationRight;
    case 7: return UIImageOrientationRightMirrored;
    case 8: return UIImageOrientationLeft;
    default: return UIImageOrientationUp;
    }
}

int exifFromOrientation(UIImageOrientation o) {
    switch (o) {
    case UIImageOrientationUpMirrored: return 2;
    case UIImageOrientationDown: return 3;
    case UIImageOrientationDownMirrored: return 4;
    case UIImageOrientationLeftMirrored: return 5;
    case UIImageOrientationRight: return 6;
    case UIImageOrientationRightMirrored: return 7;
    case UIImageOrientationLeft: return 8;
    default: return 1;
    }
}

// In these four orientations the shown width is the stored height, and the other way round.
bool turnsSideways(UIImageOrientation o) {
    return o == UIImageOrientationLeft || o == UIImageOrientationRight || o == UIImageOrientationLeftMirrored ||
           o == UIImageOrientationRightMirrored;
}

UIImage::Ptr loadFile(const std::string& path, CGFloat scale) {
    auto data = NSData::dataWithContentsOfFile(path);
    return data ? UIImage::imageWithData(*data, scale) : nullptr;
}

}  // namespace

// ---------------------------------------------------------------------------------------------------
// Making images

UIImage::Ptr UIImage::imageNamed(const std::string& name) { return imageNamed(name, NSBundle::mainBundle(), nullptr); }

UIImage::Ptr UIImage::imageNamed(const std::string& name, const std::shared_ptr<NSBundle>& bundle,
                                 const std::shared_ptr<UITraitCollection>& traits) {
    if (name.empty() || !bundle) return nullptr;
    CGFloat screen = traits && traits->displayScale() > 0 ? traits->displayScale() : UIGraphicsGetMainScreenScale();
    // Files exist for scales 1 to 3, so a screen scale of 2.6 looks for 3 first and one of 4 also
    // starts at 3.
    int preferred = std::clamp(int(std::lround(screen)), 1, 3);
    // The name goes in as given, so "icon" and "icon.png" are cached apart even when they lead to
    // the same file. The scale is part of the key because it decides which file is preferred.
    std::string key = bundle->bundlePath() + '\n' + name + '\n' + std::to_string(preferred);
    {
        std::lock_guard lock(namedMutex);
        auto it = namedImages.find(key);
        if (it != namedImages.end()) return it->second;
    }
    std::string stem = name;
    std::vector<std::string> types = {"png", "jpg", "jpeg"};
    size_t dot = name.rfind('.');
    // A known extension limits the search to that type, in the letter case given. Other dots
    // belong to the name: "icon.v2" is searched as "icon.v2.png" and so on. A dot in first place
    // does not start an extension.
    if (dot != std::string::npos && dot > 0) {
        std::string ext = lower(name.substr(dot + 1));
        if (ext == "png" || ext == "jpg" || ext == "jpeg" || ext == "gif") {
            stem = name.substr(0, dot);
            types = {name.substr(dot + 1)};
        }
    }
    std::vector<std::pair<std::string, int>> candidates;
    // A name that brings its own suffix is looked up at that scale alone.
    if (int fixed = scaleSuffix(stem)) {
        candidates.push_back({stem, fixed});
    } else {
        // The preferred scale comes first, then larger ones, then smaller ones in falling order: 2
        // gives 2, 3, 1. A larger picture is thus scaled down before a smaller one is scaled up.
        std::vector<int> order = {preferred};
        for (int s = preferred + 1; s <= 3; ++s) order.push_back(s);
        for (int s = preferred - 1; s >= 1; --s) order.push_back(s);
        for (int s : order) candidates.push_back({s == 1 ? stem : stem + "@" + std::to_string(s) + "x", s});
    }
    for (const auto& [file, scale] : candidates) {
        for (const auto& type : types) {
            for (const char* folder : {"", "images"}) {
                std::string path = *folder ? bundle->pathForResource(file, type, folder) : bundle->pathForResource(file, type);
                if (path.empty()) continue;
                if (auto image = loadFile(path, scale)) {
                    std::lock_guard lock(namedMutex);
                    // Another thread may have loaded the same image meanwhile. emplace then keeps
                    // the earlier entry, and both callers get the same object.
                    return namedImages.emplace(key, image).first->second;
                }
            }
        }
    }
    return nullptr;
}

void UIImage::purgeNamedImageCache() {
    std::lock_guard lock(namedMutex);
    // Images still in use live on through their own pointers; the next lookup makes a new object.
    namedImages.clear();
}

UIImage::Ptr UIImage::imageWithContentsOfFile(const std::string& path) {
    auto image = NSAlloc<UIImage>();
    return image->initWithContentsOfFile(path) ? image : nullptr;
}

UIImage::Ptr UIImage::imageWithData(const NSData& data, CGFloat scale) {
    auto image = NSAlloc<UIImage>();
    return image->initWithData(data, scale) ? image : nullptr;
}

UIImage::Ptr UIImage::imageWithCGImage(const CGImageRef& cgImage, CGFloat scale, UIImageOrientation orientation) {
    if (!cgImage) return nullptr;
    auto image = NSAlloc<UIImage>();
    image->initWithCGImage(cgImage, scale, orientation);
    return image;
}

UIImage::Ptr UIImage::animatedImageWithImages(const std::vector<Ptr>& images, NSTimeInterval duration) {
    std::vector<Ptr> frames;
    for (const auto& image : images)
        if (image && image->_image) frames.push_back(image);
    if (frames.empty()) return nullptr;
    auto image = NSAlloc<UIImage>();
    // The animated image takes bitmap, scale and orientation from its first frame, so it can be
    // drawn as a still image. This has to come before frames is moved from. Null entries and
    // images without a bitmap were dropped above.
    image->initWithCGImage(frames.front()->_image, frames.front()->_scale, frames.front()->_orientation);
    image->_images = std::move(frames);
    // An invalid or negative duration is stored as 0.
    image->_duration = std::isfinite(duration) && duration > 0 ? duration : 0;
    return image;
}

UIImage::Ptr UIImage::animatedImageWithGIFData(const NSData& data, CGFloat scale) {
    auto source = CGImageSourceCreateWithData(data);
    if (CGImageSourceGetType(source) != kUTTypeGIF) return nullptr;
    size_t count = CGImageSourceGetCount(source);
    if (count == 0) return nullptr;
    // A single frame gives a plain image without frames or duration.
    if (count == 1) return imageWithCGImage(CGImageSourceCreateImageAtIndex(source, 0), scale);
    std::vector<Ptr> frames;
    NSTimeInterval total = 0;
    for (size_t i = 0; i < count; ++i) {
        auto frame = imageWithCGImage(CGImageSourceCreateImageAtIndex(source, i), scale);
        // One undecodable frame gives up the whole animation rather than shortening it.
        if (!frame) return nullptr;
        frames.push_back(frame);
        double seconds = 0.1;
        if (auto properties = CGImageSourceCopyPropertiesAtIndex(source, i)) {
            const PlistValue all(std::move(*properties));
            const PlistValue& gif = all[kCGImagePropertyGIFDictionary];
            // The unclamped delay is preferred to the clamped one; without either, the frame
            // counts 0.1 seconds.
            if (gif.contains(kCGImagePropertyGIFUnclampedDelayTime)) seconds = gif[kCGImagePropertyGIFUnclampedDelayTime].floatValue();
            else if (gif.contains(kCGImagePropertyGIFDelayTime)) seconds = gif[kCGImagePropertyGIFDelayTime].floatValue();
        }
        // Delays of about a hundredth of a second or less count as 0.1. Frames with 0, 0.05 and
        // 0.01 seconds add up to 0.1 + 0.05 + 0.1 = 0.25. Just this sum is passed on, not the
        // single delays.
        if (seconds < 0.011) seconds = 0.1;
        total += seconds;
    }
    return animatedImageWithImages(frames, total);
}

bool UIImage::initWithData(const NSData& data, CGFloat scale) {
    auto source = CGImageSourceCreateWithData(data);
    // Takes the first picture in the data, so a GIF loaded this way is a still image. On failure
    // the object is left unchanged.
    auto image = CGImageSourceCreateImageAtIndex(source, 0);
    if (!image) return false;
    int exif = 1;
    if (auto properties = CGImageSourceCopyPropertiesAtIndex(source, 0))
        exif = PlistValue(*properties)[kCGImagePropertyOrientation].intValue();
    // The pixels stay as stored; the orientation is applied when drawing.
    initWithCGImage(image, scale, orientationFromEXIF(exif));
    return true;
}

bool UIImage::initWithContentsOfFile(const std::string& path) {
    size_t slash = path.rfind('/');
    size_t dot = path.rfind('.');
    // A dot before the last slash belongs to a folder: "/a.b/icon" has no extension. dot then
    // points to the end, which leaves ext empty.
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) dot = path.size();
    std::string stem = path.substr(0, dot), ext = path.substr(dot);
    int scale = scaleSuffix(stem);
    std::string chosen = path;
    if (!scale) {
        int screen = std::clamp(int(std::lround(UIGraphicsGetMainScreenScale())), 1, 3);
        std::string variant = stem + "@" + std::to_string(screen) + "x" + ext;
        if (screen > 1 && fileExists(variant)) chosen = variant, scale = screen;
    }
    auto data = NSData::dataWithContentsOfFile(chosen);
    return data && initWithData(*data, scale ? scale : 1);
}

void UIImage::initWithCGImage(const CGImageRef& image, CGFloat scale, UIImageOrientation orientation) {
    _image = image;
    // size() and paint() divide by the scale, so it has to be finite and above zero.
    _scale = std::isfinite(scale) && scale > 0 ? scale : 1;
    // The range check relies on Up being the first and RightMirrored the last value of the enum.
    _orientation = orientation >= UIImageOrientationUp && orientation <= UIImageOrientationRightMirrored ? orientation
                                                                                                          : UIImageOrientationUp;
}

UIImage::Ptr UIImage::copy() const {
    auto image = NSAlloc<UIImage>();
    image->_image = _image;
    image->_scale = _scale;
    image->_orientation = _orientation;
    image->_images = _images;
    image->_duration = _duration;
    image->_capInsets = _capInsets;
    image->_resizingMode = _resizingMode;
    image->_leftCapWidth = _leftCapWidth;
    image->_topCapHeight = _topCapHeight;
    image->_renderingMode = _renderingMode;
    image->_tintColor = _tintColor;
    // Another thread may be filling _display in displaySurface(). The new image is not yet visible
    // to others and needs no lock of its own. The turned surface can be shared because the copy
    // has the same bitmap and orientation; code that changes either on a copy would have to clear
    // _display.
    std::lock_guard lock(_displayMutex);
    image->_display = _display;
    return image;
}

// ---------------------------------------------------------------------------------------------------
// Properties and variants

CGSize UIImage::size() const {
    if (!_image) return CGSizeZero;
    CGSize pixels{CGFloat(_image->width()) / _scale, CGFloat(_image->height()) / _scale};
    // 200 x 100 pixels at scale 2 are 100 x 50 points upright and 50 x 100 when turned sideways.
    return turnsSideways(_orientation) ? CGSize{pixels.height, pixels.width} : pixels;
}

UIImage::Ptr UIImage::resizableImageWithCapInsets(UIEdgeInsets capInsets) const {
    return resizableImageWithCapInsets(capInsets, UIImageResizingModeTile);
}

UIImage::Ptr UIImage::resizableImageWithCapInsets(UIEdgeInsets capInsets, UIImageResizingMode mode) const {
    auto image = copy();
    // Negative, NaN and infinite insets become 0, so paint() can round them without further
    // checks.
    auto clean = [](CGFloat v) { return std::isfinite(v) && v > 0 ? v : 0; };
    image->_capInsets = {clean(capInsets.top), clean(capInsets.left), clean(capInsets.bottom), clean(capInsets.right)};
    image->_resizingMode = mode;
    // The integer cap widths drop the fraction: an inset of 7.5 gives 7.
    image->_leftCapWidth = NSInteger(image->_capInsets.left);
    image->_topCapHeight = NSInteger(image->_capInsets.top);
    return image;
}

UIImage::Ptr UIImage::stretchableImageWithLeftCapWidth(NSInteger left, NSInteger top) const {
    CGSize s = size();
    left = std::max<NSInteger>(left, 0), top = std::max<NSInteger>(top, 0);
    // Leaves a middle column one point wide to stretch: width 20 with a left cap of 8 gives a
    // right cap of 20 - 8 - 1 = 11. A cap wider than the image gives 0. With left 0 there are no
    // caps across, and the full width stretches.
    CGFloat right = left > 0 ? std::max(0.0, s.width - CGFloat(left) - 1) : 0;
    CGFloat bottom = top > 0 ? std::max(0.0, s.height - CGFloat(top) - 1) : 0;
    auto image = resizableImageWithCapInsets(UIEdgeInsetsMake(CGFloat(top), CGFloat(left), bottom, right), UIImageResizingModeStretch);
    image->_leftCapWidth = left;
    image->_topCapHeight = top;
    return image;
}

UIImage::Ptr UIImage::imageWithRenderingMode(UIImageRenderingMode mode) const {
    auto image = copy();
    image->_renderingMode = mode;
    return image;
}

UIImage::Ptr UIImage::imageWithTintColor(const std::shared_ptr<UIColor>& color) const {
    // The colour still applies in this mode, because drawInContext looks at the image's own tint
    // before the rendering mode.
    return imageWithTintColor(color, UIImageRenderingModeAlwaysOriginal);
}

UIImage::Ptr UIImage::imageWithTintColor(const std::shared_ptr<UIColor>& color, UIImageRenderingMode mode) const {
    auto image = copy();
    image->_tintColor = color;
    image->_renderingMode = mode;
    return image;
}

// ---------------------------------------------------------------------------------------------------
// Drawing

cairo_surface_t* UIImage::displaySurface() const {
    // Gives the surface in shown orientation. The caller borrows it and must not destroy it: it
    // belongs to the bitmap or to _display, so it lasts as long as they do. Images without colour
    // pixels give their alpha mask.
    if (!_image) return nullptr;
    cairo_surface_t* raw = _image->colorSurface() ? _image->colorSurface() : _image->alphaSurface();
    if (_orientation == UIImageOrientationUp || !raw) return raw;
    // Held from the check to the assignment, so that threads drawing the same image build the
    // turned surface once.
    std::lock_guard lock(_displayMutex);
    if (_display) return _display->surface();
    double W = double(_image->width()), H = double(_image->height());
    bool sideways = turnsSideways(_orientation);
    int dw = int(sideways ? H : W), dh = int(sideways ? W : H);
    cairo_format_t format = cairo_image_surface_get_format(raw);
    cairo_surface_t* turned = cairo_image_surface_create(format, dw, dh);
    if (cairo_surface_status(turned) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(turned);
        // _display stays empty after a failure, so the next drawing tries again.
        return nullptr;
    }
    // Shown pixel -> stored pixel.
    cairo_matrix_t m;
    // Cairo's pattern matrix goes from target to source. For Right, shown (x, y) reads stored (y,
    // H - x): with 4 x 2 stored pixels, the shown pixel centre (0.5, 0.5) reads (0.5, 1.5), so the
    // stored bottom left corner becomes the shown top left.
    switch (_orientation) {
    case UIImageOrientationDown: cairo_matrix_init(&m, -1, 0, 0, -1, W, H); break;
    case UIImageOrientationLeft: cairo_matrix_init(&m, 0, 1, -1, 0, W, 0); break;
    case UIImageOrientationRight: cairo_matrix_init(&m, 0, -1, 1, 0, 0, H); break;
    case UIImageOrientationUpMirrored: cairo_matrix_init(&m, -1, 0, 0, 1, W, 0); break;
    case UIImageOrientationDownMirrored: cairo_matrix_init(&m, 1, 0, 0, -1, 0, H); break;
    case UIImageOrientationLeftMirrored: cairo_matrix_init(&m, 0, 1, 1, 0, 0, 0); break;
    case UIImageOrientationRightMirrored: cairo_matrix_init(&m, 0, -1, -1, 0, W, H); break;
    default: cairo_matrix_init_identity(&m); break;
    }
    cairo_t* cr = cairo_create(turned);
    cairo_pattern_t* pattern = cairo_pattern_create_for_surface(raw);
    cairo_pattern_set_matrix(pattern, &m);
    // Pixel centres fall on pixel centres, so nearest copies each pixel exactly, without blurring.
    cairo_pattern_set_filter(pattern, CAIRO_FILTER_NEAREST);
    cairo_set_source(cr, pattern);
    // SOURCE writes colour and alpha as they are instead of blending them over the empty surface.
    cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    cairo_paint(cr);
    cairo_pattern_destroy(pattern);
    cairo_destroy(cr);
    // The storage kind must match the surface format, so that a turned alpha mask is still treated
    // as a mask.
    CGImage::Storage storage = format == CAIRO_FORMAT_A8 ? CGImage::Storage::Alpha
                             : format == CAIRO_FORMAT_RGB24 ? CGImage::Storage::RGB : CGImage::Storage::ARGB;
    _display = CGImage::makeWithSurface(turned, storage, _image->shouldInterpolate());
    // Gives up the reference from creation; the surface returned below is the one _display holds.
    cairo_surface_destroy(turned);
    return _display ? _display->surface() : nullptr;
}

namespace {
// One rectangle of the picture and where it goes. With tile set the source repeats at its natural
// size, otherwise it is stretched to fill dst.
struct Part {
    int sx, sy, sw, sh;  // source pixels
    CGRect dst;          // user space
    bool tile;
};

void paintPart(cairo_t* cr, cairo_surface_t* surface, const Part& part, CGFloat scale, const CGColor* tint) {
    // Empty parts are normal: a cap of 0 or a middle squeezed to nothing gives one. It also keeps
    // the divisions below from dividing by zero.
    if (part.sw <= 0 || part.sh <= 0 || part.dst.size.width <= 0 || part.dst.size.height <= 0) return;
    cairo_save(cr);
    cairo_rectangle(cr, part.dst.origin.x, part.dst.origin.y, part.dst.size.width, part.dst.size.height);
    cairo_clip(cr);
    // A surface of its own for the piece makes repeat and pad work at the piece's edges, so
    // neighbouring parts of the picture do not bleed in.
    cairo_surface_t* piece = cairo_surface_create_for_rectangle(surface, part.sx, part.sy, part.sw, part.sh);
    cairo_pattern_t* pattern = cairo_pattern_create_for_surface(piece);
    cairo_matrix_t m;
    if (part.tile) {
        // Maps points to source pixels, counted from the part's corner. At scale 2 a piece 20
        // pixels wide repeats every 10 points, starting at the left edge of dst.
        cairo_matrix_init(&m, scale, 0, 0, scale, -part.dst.origin.x * scale, -part.dst.origin.y * scale);
        cairo_pattern_set_extend(pattern, CAIRO_EXTEND_REPEAT);
    } else {
        // Source pixels per point: 40 pixels over 80 points give 0.5, which doubles the size at
        // scale 1.
        double fx = part.sw / part.dst.size.width, fy = part.sh / part.dst.size.height;
        cairo_matrix_init(&m, fx, 0, 0, fy, -part.dst.origin.x * fx, -part.dst.origin.y * fy);
        cairo_pattern_set_extend(pattern, CAIRO_EXTEND_PAD);
    }
    cairo_pattern_set_matrix(pattern, &m);
    cairo_pattern_set_filter(pattern, CAIRO_FILTER_GOOD);
    if (tint) {
        cairo_set_source_rgba(cr, tint->red, tint->green, tint->blue, std::clamp(tint->alpha, 0.0, 1.0));
        // With a tint just the picture's alpha counts: it masks the flat colour, and the picture's
        // own colours are ignored.
        cairo_mask(cr, pattern);
    } else {
        cairo_set_source(cr, pattern);
        cairo_paint(cr);
    }
    cairo_pattern_destroy(pattern);
    cairo_surface_destroy(piece);
    cairo_restore(cr);
}
}  // namespace

void UIImage::paint(cairo_t* cr, CGRect rect, const ::CGColor* tint) const {
    cairo_surface_t* surface = displaySurface();
    if (!surface) return;
    int dw = cairo_image_surface_get_width(surface), dh = cairo_image_surface_get_height(surface);
    CGSize own = size();
    const UIEdgeInsets& caps = _capInsets;
    // Caps matter when the target size differs from the image's own. The tolerance keeps rounding
    // errors from starting the nine-part path.
    bool nine = (caps.top > 0 || caps.left > 0 || caps.bottom > 0 || caps.right > 0) &&
                (std::fabs(rect.size.width - own.width) > 1e-9 || std::fabs(rect.size.height - own.height) > 1e-9);
    if (!nine) {
        paintPart(cr, surface, {0, 0, dw, dh, rect, false}, _scale, tint);
        return;
    }
    // Source edges in pixels, never crossing.
    int l = std::clamp(int(std::lround(caps.left * _scale)), 0, dw), r = std::clamp(int(std::lround(caps.right * _scale)), 0, dw - l);
    // The second cap gets at most what the first leaves: 20 rows at scale 2 with caps of 6 and 7
    // points give t = 12 and b = 8 instead of 14. The middle then has no rows and is skipped.
    int t = std::clamp(int(std::lround(caps.top * _scale)), 0, dh), b = std::clamp(int(std::lround(caps.bottom * _scale)), 0, dh - t);
    int xs[4] = {0, l, dw - r, dw}, ys[4] = {0, t, dh - b, dh};
    // Destination edges: caps keep their size unless the rectangle is smaller than both together.
    CGFloat L = l / _scale, R = r / _scale, T = t / _scale, B = b / _scale;
    if (L + R > rect.size.width && L + R > 0) {
        // Both caps shrink by the same factor: caps of 10 and 30 points in a width of 20 become 5
        // and 15, with no middle left.
        CGFloat f = rect.size.width / (L + R);
        L *= f, R *= f;
    }
    if (T + B > rect.size.height && T + B > 0) {
        CGFloat f = rect.size.height / (T + B);
        T *= f, B *= f;
    }
    CGFloat x0 = rect.origin.x, y0 = rect.origin.y, x3 = CGRectGetMaxX(rect), y3 = CGRectGetMaxY(rect);
    // The right and bottom caps are measured back from the far edges, so the middle takes up the
    // difference: width 100 with caps of 10 gives 0, 10, 90, 100.
    CGFloat xd[4] = {x0, x0 + L, x3 - R, x3}, yd[4] = {y0, y0 + T, y3 - B, y3};
    // Parts meet without antialiased seams.
    cairo_save(cr);
    cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
    for (int j = 0; j < 3; ++j) {
        for (int i = 0; i < 3; ++i) {
            // Corners keep their shape, so they are not tiled; edges and centre follow the
            // resizing mode.
            bool corner = i != 1 && j != 1;
            Part part{xs[i], ys[j], xs[i + 1] - xs[i], ys[j + 1] - ys[j],
                      CGRectMake(xd[i], yd[j], xd[i + 1] - xd[i], yd[j + 1] - yd[j]),
                      !corner && _resizingMode == UIImageResizingModeTile};
            paintPart(cr, surface, part, _scale, tint);
        }
    }
    cairo_restore(cr);
}

void UIImage::drawInContext(CGContextRef context, CGRect rect, const std::shared_ptr<UIColor>& tintColor) const {
    if (!context || !_image) return;
    rect = CGRectStandardize(rect);
    // Checked after standardizing, so a rectangle with negative sides is still drawn, while empty
    // or non-finite ones draw nothing.
    if (CGRectIsEmpty(rect) || !std::isfinite(rect.origin.x) || !std::isfinite(rect.origin.y) ||
        !std::isfinite(rect.size.width) || !std::isfinite(rect.size.height))
        return;
    std::optional<::CGColor> tint;
    // The image's own tint wins in every rendering mode. The caller's colour counts just for
    // template images; without either, the picture keeps its colours.
    if (_tintColor) tint = _tintColor->CGColor();
    else if (tintColor && _renderingMode == UIImageRenderingModeAlwaysTemplate) tint = tintColor->CGColor();
    // The drawing function holds a shared pointer, so the image outlives it, and a copy of the
    // tint. The image itself must therefore be owned by a shared_ptr.
    auto self = std::static_pointer_cast<const UIImage>(shared_from_this());
    context->drawWithState([self, rect, tint](cairo_t* cr) { self->paint(cr, rect, tint ? &*tint : nullptr); }, rect);
}

void UIImage::drawInRect(CGRect rect, CGBlendMode mode, CGFloat alpha) const {
    CGContextRef context = UIGraphicsGetCurrentContext();
    if (!context) return;
    // Blend mode and alpha apply to this one drawing. No tint is passed, so a template image
    // without its own tint is drawn in its own colours.
    CGContextSaveGState(context);
    CGContextSetBlendMode(context, mode);
    CGContextSetAlpha(context, alpha);
    drawInContext(context, rect, nullptr);
    CGContextRestoreGState(context);
}

void UIImage::drawInRect(CGRect rect) const { drawInRect(rect, kCGBlendModeNormal, 1); }
void UIImage::drawInRect(CGRect rect, const std::shared_ptr<UIColor>& tintColor) const {
    // Leaves blend mode and alpha as the context has them, unlike the overload without a tint
    // colour.
    drawInContext(UIGraphicsGetCurrentContext(), rect, tintColor);
}
// Drawing at the image's own size takes the direct path in paint(), so caps have no effect.
void UIImage::drawAtPoint(CGPoint point) const { drawInRect({point, size()}); }
void UIImage::drawAtPoint(CGPoint point, CGBlendMode mode, CGFloat alpha) const { drawInRect({point, size()}, mode, alpha); }

void UIImage::drawAsPatternInRect(CGRect rect) const {
    CGContextRef context = UIGraphicsGetCurrentContext();
    cairo_surface_t* surface = displaySurface();
    if (!context || !surface) return;
    rect = CGRectStandardize(rect);
    if (CGRectIsEmpty(rect)) return;
    CGFloat scale = _scale;
    auto self = std::static_pointer_cast<const UIImage>(shared_from_this());
    // surface is a borrowed pointer; capturing self keeps its owner alive while the function
    // exists.
    context->drawWithState([self, surface, rect, scale](cairo_t* cr) {
        cairo_rectangle(cr, rect.origin.x, rect.origin.y, rect.size.width, rect.size.height);
        cairo_clip(cr);
        cairo_pattern_t* pattern = cairo_pattern_create_for_surface(surface);
        cairo_matrix_t m;
        // The pattern is anchored at the origin of user space, not at rect, so neighbouring
        // rectangles filled separately line up. 40 pixels at scale 2 repeat at 0, 20 and 40
        // points. Caps and tint play no part here.
        cairo_matrix_init_scale(&m, scale, scale);
        cairo_pattern_set_matrix(pattern, &m);
        cairo_pattern_set_extend(pattern, CAIRO_EXTEND_REPEAT);
        cairo_set_source(cr, pattern);
        cairo_paint(cr);
        cairo_pattern_destroy(pattern);
    });
}

// ---------------------------------------------------------------------------------------------------
// Data

std::optional<NSData> UIImagePNGRepresentation(const UIImage::Ptr& image) {
    // A null image is accepted, so the result of a failed render can be passed straight in.
    if (!image || !image->CGImage()) return std::nullopt;
    return CGImageEncodePNG(image->CGImage());
}

std::optional<NSData> UIImageJPEGRepresentation(const UIImage::Ptr& image, CGFloat quality) {
    if (!image || !image->CGImage()) return std::nullopt;
    // The orientation goes along as its EXIF number, Right as 6 for example, so the pixels need
    // not be turned and initWithData can read it back.
    return CGImageEncodeJPEG(image->CGImage(), quality, exifFromOrientation(image->imageOrientation()));
}
