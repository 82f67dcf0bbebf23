/*
 * Lets the user place a crop frame over a picture and cuts that part out of the image.
 * setToCropImage() obtains an upright picture, layoutPicture() fits it into the view and
 * resetCropFrame() centres a first frame on it; the order matters, as each step reads what the one
 * before left. Pans and pinches change _cropFrame through resized() and fitted(), which hold it
 * within limits(), and then have the overlay redrawn. currentCroppedImage() maps the frame from
 * view points to image pixels. initWithFrame() has to run before a picture is set, because it
 * creates the views.
 */
#include "TKImageView/TKImageView.h"

#include <algorithm>
#include <cmath>

#include "CoreGraphics/CGContext.h"
#include "UIKit/UIGraphics.h"
#include "UIKit/UIPanGestureRecognizer.h"
#include "UIKit/UIPinchGestureRecognizer.h"

// Draws the dimming outside the frame, its border, corners, mid-line markers and cross lines; takes
// the touches over the whole crop view.
class TKCropAreaView : public UIView {
public:
    // Clear and not opaque, because the picture lies beneath and has to show through.
    void initWithOwner(std::weak_ptr<TKImageView> owner) {
        initWithFrame(CGRectZero);
        _owner = std::move(owner);
        setBackgroundColor(UIColor::clearColor());
        setOpaque(false);
    }
    void drawRect(CGRect rect) override;

private:
    std::weak_ptr<TKImageView> _owner;  // the crop view, which owns this view
};

namespace {

void fillRect(CGContextRef c, CGRect rect, const UIColor::Ptr& color) {
    if (!color || CGRectIsEmpty(rect)) return;
    CGContextSetFillColorWithColor(c, color->CGColor());
    CGContextFillRect(c, rect);
}

}  // namespace

void TKCropAreaView::drawRect(CGRect) {
    CGContextRef c = UIGraphicsGetCurrentContext();
    auto owner = _owner.lock();
    if (!c || !owner || !owner->_toCropImage) return;
    const TKImageView& v = *owner;
    CGRect crop = v._cropFrame;
    CGRect all = bounds();
    auto dim = UIColor::colorWithWhite(0, 0.5);
    // Full-width bands above and below, then side bands only as high as the frame: where two bands
    // overlapped, the half-transparent black would come out darker.
    fillRect(c, CGRectMake(0, 0, all.size.width, CGRectGetMinY(crop)), dim);
    fillRect(c, CGRectMake(0, CGRectGetMaxY(crop), all.size.width, all.size.height - CGRectGetMaxY(crop)), dim);
    fillRect(c, CGRectMake(0, CGRectGetMinY(crop), CGRectGetMinX(crop), crop.size.height), dim);
    fillRect(c, CGRectMake(CGRectGetMaxX(crop), CGRectGetMinY(crop), all.size.width - CGRectGetMaxX(crop),
                           crop.size.height), dim);

    CGFloat x0 = CGRectGetMinX(crop), y0 = CGRectGetMinY(crop), x1 = CGRectGetMaxX(crop), y1 = CGRectGetMaxY(crop);
    if (v._showCrossLines) {
        CGFloat w = v._cropAreaCrossLineWidth;
        for (int i = 1; i <= 2; ++i) {
            // Lines at one and two thirds, centred on their position: a frame 300 wide from x 20
            // has them at 120 and 220.
            CGFloat x = x0 + crop.size.width * i / 3, y = y0 + crop.size.height * i / 3;
            fillRect(c, CGRectMake(x - w / 2, y0, w, crop.size.height), v._cropAreaCrossLineColor);
            fillRect(c, CGRectMake(x0, y - w / 2, crop.size.width, w), v._cropAreaCrossLineColor);
        }
    }
    // The border runs inside the frame.
    CGFloat b = v._cropAreaBorderLineWidth;
    fillRect(c, CGRectMake(x0, y0, crop.size.width, b), v._cropAreaBorderLineColor);
    fillRect(c, CGRectMake(x0, y1 - b, crop.size.width, b), v._cropAreaBorderLineColor);
    fillRect(c, CGRectMake(x0, y0, b, crop.size.height), v._cropAreaBorderLineColor);
    fillRect(c, CGRectMake(x1 - b, y0, b, crop.size.height), v._cropAreaBorderLineColor);

    if (v._showMidLines) {
        // Each marker lies centred across its edge. The width runs along the edge and the height
        // across it, so the two swap places on the left and right sides.
        CGFloat mw = v._cropAreaMidLineWidth, mh = v._cropAreaMidLineHeight;
        CGFloat mx = CGRectGetMidX(crop), my = CGRectGetMidY(crop);
        fillRect(c, CGRectMake(mx - mw / 2, y0 - mh / 2, mw, mh), v._cropAreaMidLineColor);
        fillRect(c, CGRectMake(mx - mw / 2, y1 - mh / 2, mw, mh), v._cropAreaMidLineColor);
        fillRect(c, CGRectMake(x0 - mh / 2, my - mw / 2, mh, mw), v._cropAreaMidLineColor);
        fillRect(c, CGRectMake(x1 - mh / 2, my - mw / 2, mh, mw), v._cropAreaMidLineColor);
    }

    // Corner marks: an L of the corner line width at each corner, half the handle long, outside the frame.
    CGFloat w = v._cropAreaCornerLineWidth;
    // Capped at half the side, so the marks of neighbouring corners at most meet in the middle of
    // a small frame.
    CGFloat lx = std::min(v._cropAreaCornerWidth / 2, crop.size.width / 2);
    CGFloat ly = std::min(v._cropAreaCornerHeight / 2, crop.size.height / 2);
    const auto& color = v._cropAreaCornerLineColor;
    fillRect(c, CGRectMake(x0 - w, y0 - w, lx + w, w), color);
    fillRect(c, CGRectMake(x0 - w, y0 - w, w, ly + w), color);
    fillRect(c, CGRectMake(x1 - lx, y0 - w, lx + w, w), color);
    fillRect(c, CGRectMake(x1, y0 - w, w, ly + w), color);
    fillRect(c, CGRectMake(x0 - w, y1, lx + w, w), color);
    fillRect(c, CGRectMake(x0 - w, y1 - ly, w, ly + w), color);
    fillRect(c, CGRectMake(x1 - lx, y1, lx + w, w), color);
    fillRect(c, CGRectMake(x1, y1 - ly, w, ly + w), color);
}

void TKImageView::initWithFrame(CGRect frame) {
    UIView::initWithFrame(frame);
    setClipsToBounds(true);
    _scrollView = NSAlloc<UIScrollView>();
    _scrollView->initWithFrame(bounds());
    // The scroll view only carries the picture; the crop area above it takes the touches, so
    // scrolling and bouncing stay off, and automatic insets must not shift the picture.
    _scrollView->setScrollEnabled(false);
    _scrollView->setBounces(false);
    _scrollView->setContentInsetAdjustmentBehavior(UIScrollViewContentInsetAdjustmentNever);
    _scrollView->setShowsHorizontalScrollIndicator(false);
    _scrollView->setShowsVerticalScrollIndicator(false);
    _scrollView->setBackgroundColor(UIColor::clearColor());
    addSubview(_scrollView);
    _imageView = NSAlloc<UIImageView>();
    _imageView->initWithFrame(CGRectZero);
    _scrollView->addSubview(_imageView);

    // Weak for the overlay and both gesture closures, which this view owns through its subviews;
    // strong references would form a cycle.
    auto weakSelf = NSWeak(this);
    _cropAreaView = NSAlloc<TKCropAreaView>();
    _cropAreaView->initWithOwner(weakSelf);
    addSubview(_cropAreaView);

    auto pan = NSAlloc<UIPanGestureRecognizer>();
    pan->initWithTarget(nullptr, [weakSelf](UIGestureRecognizer& recognizer) {
        if (auto self = weakSelf.lock()) self->handlePan(static_cast<UIPanGestureRecognizer&>(recognizer));
    });
    _cropAreaView->addGestureRecognizer(pan);
    _pinch = NSAlloc<UIPinchGestureRecognizer>();
    _pinch->initWithTarget(nullptr, [weakSelf](UIGestureRecognizer& recognizer) {
        if (auto self = weakSelf.lock()) self->handlePinch(static_cast<UIPinchGestureRecognizer&>(recognizer));
    });
    // setNeedScaleCrop() may have run before _pinch existed, so the stored flag is applied here.
    _pinch->setEnabled(_needScaleCrop);
    _cropAreaView->addGestureRecognizer(_pinch);
}

void TKImageView::setToCropImage(UIImage::Ptr image) {
    _toCropImage = std::move(image);
    _upright = nullptr;
    if (_toCropImage && _toCropImage->CGImage()) {
        if (_toCropImage->imageOrientation() == UIImageOrientationUp) {
            _upright = _toCropImage;
        } else {
            // The cut works on raw pixels, which ignore the orientation flag, so a turned picture
            // is redrawn upright first. Passing on its size and scale keeps the resolution, and
            // false keeps transparency.
            UIGraphicsBeginImageContextWithOptions(_toCropImage->size(), false, _toCropImage->scale());
            _toCropImage->drawInRect(CGRectMake(0, 0, _toCropImage->size().width, _toCropImage->size().height));
            _upright = UIGraphicsGetImageFromCurrentImageContext();
            UIGraphicsEndImageContext();
        }
    }
    _imageView->setImage(_upright);
    layoutPicture();
    resetCropFrame();
}

void TKImageView::setShowMidLines(bool show) { _showMidLines = show, redraw(); }
void TKImageView::setNeedScaleCrop(bool need) {
    _needScaleCrop = need;
    if (_pinch) _pinch->setEnabled(need);
}
void TKImageView::setShowCrossLines(bool show) { _showCrossLines = show, redraw(); }
void TKImageView::setCornerBorderInImage(bool inImage) {
    _cornerBorderInImage = inImage;
    // The switch changes the limits, so the present frame is fitted into the new ones.
    setCropAreaFrame(_cropFrame);
}
void TKImageView::setCropAreaCornerWidth(CGFloat width) { _cropAreaCornerWidth = width, redraw(); }
void TKImageView::setCropAreaCornerHeight(CGFloat height) { _cropAreaCornerHeight = height, redraw(); }
void TKImageView::setCropAreaCornerLineColor(UIColor::Ptr color) { _cropAreaCornerLineColor = std::move(color), redraw(); }
void TKImageView::setCropAreaCornerLineWidth(CGFloat width) { _cropAreaCornerLineWidth = width, redraw(); }
void TKImageView::setCropAreaBorderLineColor(UIColor::Ptr color) { _cropAreaBorderLineColor = std::move(color), redraw(); }
void TKImageView::setCropAreaBorderLineWidth(CGFloat width) { _cropAreaBorderLineWidth = width, redraw(); }
void TKImageView::setCropAreaMidLineWidth(CGFloat width) { _cropAreaMidLineWidth = width, redraw(); }
void TKImageView::setCropAreaMidLineHeight(CGFloat height) { _cropAreaMidLineHeight = height, redraw(); }
void TKImageView::setCropAreaMidLineColor(UIColor::Ptr color) { _cropAreaMidLineColor = std::move(color), redraw(); }
void TKImageView::setCropAreaCrossLineColor(UIColor::Ptr color) { _cropAreaCrossLineColor = std::move(color), redraw(); }
void TKImageView::setCropAreaCrossLineWidth(CGFloat width) { _cropAreaCrossLineWidth = width, redraw(); }
void TKImageView::setInitialScaleFactor(CGFloat factor) {
    // Tested for finite first, because std::clamp would let a NaN through.
    _initialScaleFactor = std::clamp<CGFloat>(std::isfinite(factor) ? factor : 1, 0, 1);
    resetCropFrame();
}
void TKImageView::setCropAspectRatio(CGFloat ratio) {
    // 0 stands for a free ratio; values that are not finite or not positive end up there.
    _cropAspectRatio = std::isfinite(ratio) && ratio > 0 ? ratio : 0;
    resetCropFrame();
}

void TKImageView::redraw() {
    if (_cropAreaView) _cropAreaView->setNeedsDisplay();
}

// The picture in this view's coordinates. Without one the result is empty, which resetCropFrame()
// and fitted() answer with a zero frame.
CGRect TKImageView::imageFrame() const {
    if (!_imageView || !_imageView->image()) return CGRectZero;
    // The picture's frame in the scroll view's content (zoom included), moved by the scrolling.
    CGRect picture = _imageView->frame();
    CGPoint offset = _scrollView->contentOffset();
    CGRect scroller = _scrollView->frame();
    return CGRectOffset(picture, scroller.origin.x - offset.x, scroller.origin.y - offset.y);
}

void TKImageView::layoutPicture() {
    CGRect all = bounds();
    _scrollView->setFrame(all);
    _scrollView->setContentSize(all.size);
    _cropAreaView->setFrame(all);
    CGSize size = _upright ? _upright->size() : CGSizeZero;
    if (size.width <= 0 || size.height <= 0 || all.size.width <= 0 || all.size.height <= 0) {
        _imageView->setFrame(CGRectZero);
        return;
    }
    // The smaller factor shows the whole picture: 1200 by 800 in a view of 300 by 400 gives
    // min(0.25, 0.5), so 300 by 200 at y 100.
    CGFloat scale = std::min(all.size.width / size.width, all.size.height / size.height);
    CGSize shown = CGSizeMake(size.width * scale, size.height * scale);
    _imageView->setFrame(CGRectMake((all.size.width - shown.width) / 2, (all.size.height - shown.height) / 2,
                                    shown.width, shown.height));
}

void TKImageView::layoutSubviews() {
    UIView::layoutSubviews();
    // Layout can run again without a change of size; going on then would throw away the frame the
    // user has set.
    if (CGSizeEqualToSize(bounds().size, _laidOutSize)) return;
    _laidOutSize = bounds().size;
    layoutPicture();
    resetCropFrame();
}

// The area the frame may cover. Corner marks are drawn outside the frame, so keeping them on the
// picture takes an inset of their line width.
CGRect TKImageView::limits() const {
    CGRect picture = imageFrame();
    if (_cornerBorderInImage) picture = CGRectInset(picture, _cropAreaCornerLineWidth, _cropAreaCornerLineWidth);
    return picture;
}

void TKImageView::resetCropFrame() {
    CGRect picture = limits();
    if (CGRectIsEmpty(picture)) {
        _cropFrame = CGRectZero;
        redraw();
        return;
    }
    CGSize largest = picture.size;
    // The side that is too long for the ratio is cut down: 300 by 200 at ratio 1 becomes 200 by
    // 200. An initial factor of 0.5 then gives 100 by 100 around the picture's centre.
    if (_cropAspectRatio > 0) {
        if (largest.width / largest.height > _cropAspectRatio)
            largest.width = largest.height * _cropAspectRatio;
        else
            largest.height = largest.width / _cropAspectRatio;
    }
    CGSize size = CGSizeMake(largest.width * _initialScaleFactor, largest.height * _initialScaleFactor);
    _cropFrame = CGRectMake(CGRectGetMidX(picture) - size.width / 2, CGRectGetMidY(picture) - size.height / 2,
                            size.width, size.height);
    redraw();
}

// The frame kept within the limits and above the smallest size, its aspect ratio kept.
CGRect TKImageView::fitted(CGRect frame) const {
    CGRect picture = limits();
    if (CGRectIsEmpty(picture)) return CGRectZero;
    CGFloat w = std::min(frame.size.width, picture.size.width);
    CGFloat h = std::min(frame.size.height, picture.size.height);
    if (_cropAspectRatio > 0) {
        // Shrink to the tighter side, then grow to the smallest size where the picture allows.
        if (w / h > _cropAspectRatio) w = h * _cropAspectRatio; else h = w / _cropAspectRatio;
        // The smallest width that gives both sides at least _minSpace: with 30 and ratio 2 it is
        // 60, so 40 by 20 grows to 60 by 30. The picture's size still wins over the minimum: one
        // only 50 wide brings that back to 50 by 25.
        CGFloat minW = std::max(_minSpace, _minSpace * _cropAspectRatio);
        if (w < minW) w = minW, h = w / _cropAspectRatio;
        if (h < _minSpace) h = _minSpace, w = h * _cropAspectRatio;
        if (w > picture.size.width) w = picture.size.width, h = w / _cropAspectRatio;
        if (h > picture.size.height) h = picture.size.height, w = h * _cropAspectRatio;
    } else {
        // The lower bound drops to the picture's size when that is less than _minSpace, so
        // std::clamp gets ordered bounds.
        w = std::clamp(w, std::min(_minSpace, picture.size.width), picture.size.width);
        h = std::clamp(h, std::min(_minSpace, picture.size.height), picture.size.height);
    }
    // The size is settled by now, so only the origin gives way: a frame 100 wide pushed to x 250
    // in a picture ending at 300 stops at 200.
    CGFloat x = std::clamp(frame.origin.x, CGRectGetMinX(picture), CGRectGetMaxX(picture) - w);
    CGFloat y = std::clamp(frame.origin.y, CGRectGetMinY(picture), CGRectGetMaxY(picture) - h);
    return CGRectMake(x, y, w, h);
}

void TKImageView::setCropAreaFrame(CGRect frame) {
    _cropFrame = fitted(frame);
    redraw();
}

// Works from the frame at the start of the drag. (ax, ay) is the fixed corner and (sx, sy) the
// direction away from it. With a free ratio and enough room, 100 by 100 at (100, 100) with TopLeft
// moved by (-20, 10) has its fixed corner at (200, 200), becomes 120 by 90 and starts at (80,
// 110).
CGRect TKImageView::resized(CGRect from, Drag corner, CGPoint t) const {
    // The corner opposite the dragged one stays; the dragged one follows the finger.
    CGFloat ax = (corner == Drag::TopLeft || corner == Drag::BottomLeft) ? CGRectGetMaxX(from) : CGRectGetMinX(from);
    CGFloat ay = (corner == Drag::TopLeft || corner == Drag::TopRight) ? CGRectGetMaxY(from) : CGRectGetMinY(from);
    CGFloat sx = (corner == Drag::TopLeft || corner == Drag::BottomLeft) ? -1 : 1;
    CGFloat sy = (corner == Drag::TopLeft || corner == Drag::TopRight) ? -1 : 1;
    CGFloat w = from.size.width + sx * t.x, h = from.size.height + sy * t.y;
    CGRect picture = limits();
    // Room towards the dragged corner.
    CGFloat roomW = sx > 0 ? CGRectGetMaxX(picture) - ax : ax - CGRectGetMinX(picture);
    CGFloat roomH = sy > 0 ? CGRectGetMaxY(picture) - ay : ay - CGRectGetMinY(picture);
    // Dragging past the fixed corner gives 0, not a negative size, so the frame does not flip
    // over.
    w = std::min(std::max(w, 0.0), roomW);
    h = std::min(std::max(h, 0.0), roomH);
    if (_cropAspectRatio > 0) {
        // The axis with the larger relative movement leads: t.x / width against t.y / height,
        // multiplied out to avoid dividing. The other side follows from the ratio, and a side that
        // then exceeds its room pulls both back.
        if (std::abs(t.x) * from.size.height >= std::abs(t.y) * from.size.width) h = w / _cropAspectRatio;
        else w = h * _cropAspectRatio;
        if (h > roomH) h = roomH, w = h * _cropAspectRatio;
        if (w > roomW) w = roomW, h = w / _cropAspectRatio;
    }
    // Both sides should get at least _minSpace: 30 at ratio 2 gives 60 by 30, at ratio 0.5 it
    // gives 30 by 60. Where there is less room than that, the room becomes the minimum, so the
    // frame does not grow off the picture.
    CGFloat minH = _cropAspectRatio > 0 ? std::max(_minSpace, _minSpace / _cropAspectRatio) : _minSpace;
    CGFloat minW = _cropAspectRatio > 0 ? minH * _cropAspectRatio : _minSpace;
    w = std::max(w, std::min(minW, roomW));
    h = std::max(h, std::min(minH, roomH));
    return CGRectMake(sx > 0 ? ax : ax - w, sy > 0 ? ay : ay - h, w, h);
}

void TKImageView::handlePan(UIPanGestureRecognizer& pan) {
    auto self = std::static_pointer_cast<UIView>(shared_from_this());
    if (pan.state() == UIGestureRecognizerStateBegan) {
        // A pan begins only after the finger has travelled a little, so the current point may
        // already be off the corner that was touched.
        CGPoint start = pan.locationInView(self);
        CGPoint t = pan.translationInView(self);
        start = CGPointMake(start.x - t.x, start.y - t.y);  // where the finger came down
        CGRect f = _cropFrame;
        auto nearCorner = [&](CGFloat x, CGFloat y) {
            return std::abs(start.x - x) <= _cropAreaCornerWidth / 2 && std::abs(start.y - y) <= _cropAreaCornerHeight / 2;
        };
        _drag = Drag::None;
        // Corners come before the move test, since their zones reach into the frame; where the
        // zones of a small frame overlap, the first match wins.
        if (nearCorner(CGRectGetMinX(f), CGRectGetMinY(f))) _drag = Drag::TopLeft;
        else if (nearCorner(CGRectGetMaxX(f), CGRectGetMinY(f))) _drag = Drag::TopRight;
        else if (nearCorner(CGRectGetMinX(f), CGRectGetMaxY(f))) _drag = Drag::BottomLeft;
        else if (nearCorner(CGRectGetMaxX(f), CGRectGetMaxY(f))) _drag = Drag::BottomRight;
        else if (CGRectContainsPoint(f, start)) _drag = Drag::Move;
        // The translation counts from the start of the pan, so each change is applied to this
        // frame; applying it to _cropFrame would add the same distance again and again.
        _dragStart = f;
    }
    if (_drag == Drag::None) return;
    if (pan.state() == UIGestureRecognizerStateBegan || pan.state() == UIGestureRecognizerStateChanged) {
        CGPoint t = pan.translationInView(self);
        if (_drag == Drag::Move)
            _cropFrame = fitted(CGRectOffset(_dragStart, t.x, t.y));
        else
            _cropFrame = resized(_dragStart, _drag, t);
        redraw();
    } else {
        _drag = Drag::None;
    }
}

void TKImageView::handlePinch(UIPinchGestureRecognizer& pinch) {
    // The scale also counts from the start of its gesture, so it is applied to the frame saved
    // here.
    if (pinch.state() == UIGestureRecognizerStateBegan) _dragStart = _cropFrame;
    if (pinch.state() != UIGestureRecognizerStateBegan && pinch.state() != UIGestureRecognizerStateChanged) return;
    CGFloat scale = pinch.scale() > 0 ? pinch.scale() : 1;
    CGSize size = CGSizeMake(_dragStart.size.width * scale, _dragStart.size.height * scale);
    CGRect picture = limits();
    // A start of 200 by 100 at ratio 2, pinched by 2, wants 400 by 200; in a picture of 300 by 300
    // fit is 0.75 and leaves 300 by 150. Done before the origin is computed, so that the reduced
    // frame is centred on the starting one.
    if (_cropAspectRatio > 0) {
        // Keep the ratio when the picture stops one side.
        CGFloat fit = std::min({1.0, picture.size.width / std::max(size.width, 1e-9),
                                picture.size.height / std::max(size.height, 1e-9)});
        size = CGSizeMake(size.width * fit, size.height * fit);
    }
    CGRect scaled = CGRectMake(CGRectGetMidX(_dragStart) - size.width / 2, CGRectGetMidY(_dragStart) - size.height / 2,
                               size.width, size.height);
    _cropFrame = fitted(scaled);
    redraw();
}

UIImage::Ptr TKImageView::currentCroppedImage() {
    if (!_upright || !_upright->CGImage() || CGRectIsEmpty(_cropFrame)) return nullptr;
    auto self = std::static_pointer_cast<UIView>(shared_from_this());
    CGRect inPicture = _imageView->convertRectFromView(_cropFrame, self);
    CGSize shown = _imageView->bounds().size;
    size_t pw = CGImageGetWidth(_upright->CGImage()), ph = CGImageGetHeight(_upright->CGImage());
    if (shown.width <= 0 || shown.height <= 0 || pw == 0 || ph == 0) return nullptr;
    // Pixels for each shown point: 1200 pixels shown 300 wide make 4, so a frame of 100 by 100 at
    // (100, 50) in the picture becomes 400 by 400 pixels at (400, 200).
    CGFloat kx = CGFloat(pw) / shown.width, ky = CGFloat(ph) / shown.height;
    // Rounded, not grown outwards: a frame that lies on whole pixels gives exactly those pixels.
    CGRect pixels = CGRectMake(std::round(inPicture.origin.x * kx), std::round(inPicture.origin.y * ky),
                               std::round(inPicture.size.width * kx), std::round(inPicture.size.height * ky));
    // Origin and size are rounded separately, which together can reach a pixel past the edge.
    pixels = CGRectIntersection(pixels, CGRectMake(0, 0, CGFloat(pw), CGFloat(ph)));
    if (CGRectIsEmpty(pixels)) return nullptr;
    // A square frame stays square in pixels, whatever the rounding did.
    if (_cropAspectRatio == 1) {
        CGFloat side = std::min(pixels.size.width, pixels.size.height);
        pixels.size = CGSizeMake(side, side);
    }
    auto cut = CGImageCreateWithImageInRect(_upright->CGImage(), pixels);
    // The pixels are upright already, so only the scale has to be carried over; a failed cut gives
    // nil.
    return cut ? UIImage::imageWithCGImage(cut, _upright->scale()) : nullptr;
}
