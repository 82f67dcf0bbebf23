/*
 * Shows an image by handing a CGImage to the layer, and plays frames as a key-frame animation over
 * those contents. contentsFor turns a UIImage into layer contents, both for the still picture set
 * by updateContents and for each frame in startFrames. Two flags say who owns the running
 * animation: _animatingRequested for startAnimating, _playsAnimatedImage for an animated image
 * playing by itself. They are never both true, and a requested animation takes precedence until
 * stopAnimating gives the layer back to the image.
 */
#include "UIKit/UIImageView.h"

#include <cmath>

#include "CoreGraphics/CGBitmapContext.h"
#include "QuartzCore/CAKeyframeAnimation.h"
#include "QuartzCore/CATransaction.h"

namespace {
// Shared by requested animations and self-playing images, so starting one replaces the other on
// the layer.
const char* const kAnimationKey = "UIImageAnimation";

bool isResizable(const UIImage& image) {
    UIEdgeInsets c = image.capInsets();
    return c.top > 0 || c.left > 0 || c.bottom > 0 || c.right > 0;
}

bool needsTint(const UIImage& image) {
    return image.tintColor() || image.renderingMode() == UIImageRenderingModeAlwaysTemplate;
}

// The image drawn into a picture of the size (points) at the image's scale.
std::shared_ptr<const CGImage> drawnImage(const UIImage& image, CGSize size, const UIColor::Ptr& tint) {
    CGFloat scale = image.scale() > 0 ? image.scale() : 1;
    // The small subtraction absorbs floating-point error before rounding up: a product of
    // 100.0000001 gives 100 pixels, not 101, while 100.4 still gives 101. A zero side comes out as
    // 0 and is refused below.
    size_t pw = size_t(std::ceil(size.width * scale - 1e-6)), ph = size_t(std::ceil(size.height * scale - 1e-6));
    if (pw == 0 || ph == 0) return nullptr;
    auto bitmap = CGContext::makeBitmap(pw, ph, scale);
    if (!bitmap) return nullptr;
    image.drawInContext(bitmap.get(), CGRectMake(0, 0, size.width, size.height), tint);
    return CGBitmapContextCreateImage(bitmap.get());
}
}  // namespace

void UIImageView::initWithFrame(CGRect frame) {
    UIView::initWithFrame(frame);
    setUserInteractionEnabled(false);
    setOpaque(false);
}

void UIImageView::initWithImage(UIImage::Ptr image) { initWithImage(std::move(image), nullptr); }

void UIImageView::initWithImage(UIImage::Ptr image, UIImage::Ptr highlightedImage) {
    // Read before the pointer is moved into setImage, which leaves it null.
    CGSize size = image ? image->size() : CGSizeZero;
    initWithFrame(CGRectMake(0, 0, size.width, size.height));
    _highlightedImage = std::move(highlightedImage);
    setImage(std::move(image));
}

UIImageView::Ptr UIImageView::imageViewWithImage(UIImage::Ptr image) {
    auto view = NSAlloc<UIImageView>();
    view->initWithImage(std::move(image));
    return view;
}

UIImageView::~UIImageView() = default;

// Images.

void UIImageView::setImage(UIImage::Ptr image) {
    if (image == _image) return;
    // Compared while _image is still the old one; going to or from no image counts as a change.
    bool sizeChanged = !image || !_image || image->size() != _image->size();
    _image = std::move(image);
    // Only a self-playing animation is removed here. One started by startAnimating keeps running
    // over the new contents.
    if (_playsAnimatedImage) {
        layer()->removeAnimationForKey(kAnimationKey);
        _playsAnimatedImage = false;
    }
    updateContents();
    if (_image && !_image->images().empty() && !_animatingRequested) {
        _playsAnimatedImage = true;
        startFrames(_image->images(), _image->duration(), HUGE_VALF);
    }
    if (sizeChanged) invalidateIntrinsicContentSize();
}

void UIImageView::setHighlightedImage(UIImage::Ptr image) {
    if (image == _highlightedImage) return;
    _highlightedImage = std::move(image);
    if (_highlighted) updateContents();
}

void UIImageView::setHighlighted(bool highlighted) {
    if (highlighted == _highlighted) return;
    _highlighted = highlighted;
    updateContents();
    // A running animation switches to the other set of frames.
    if (_animatingRequested && isAnimating()) startAnimating();
}

UIImage::Ptr UIImageView::shownImage() const {
    if (_highlighted && _highlightedImage) return _highlightedImage;
    return _image;
}

// Without an image or pixels, scale is left untouched, so callers preset it to 1.
std::shared_ptr<const CGImage> UIImageView::contentsFor(const UIImage::Ptr& image, CGFloat* scale) const {
    if (!image || !image->CGImage()) return nullptr;
    *scale = image->scale() > 0 ? image->scale() : 1;
    const bool resizable = isResizable(*image);
    // The common case shares the image's own pixels and draws nothing.
    if (!resizable && !needsTint(*image) && image->imageOrientation() == UIImageOrientationUp) return image->CGImage();
    // Nine-part images stretch to the bounds when the content mode scales; others keep their size.
    CGSize size = image->size();
    UIViewContentMode mode = contentMode();
    if (resizable && (mode == UIViewContentModeScaleToFill || mode == UIViewContentModeRedraw)) size = bounds().size;
    return drawnImage(*image, size, tintColor());
}

void UIImageView::updateContents() {
    CGFloat scale = 1;
    auto contents = contentsFor(shownImage(), &scale);
    // Actions are disabled so that the new scale and contents apply at once instead of fading in.
    CATransaction::begin();
    CATransaction::setDisableActions(true);
    layer()->setContentsScale(scale);
    layer()->setContents(contents);
    CATransaction::commit();
}

void UIImageView::tintColorDidChange() {
    auto image = shownImage();
    if (image && needsTint(*image)) updateContents();
}

void UIImageView::boundsSizeDidChange(CGSize) {
    auto image = shownImage();
    if (image && isResizable(*image)) updateContents();
}

// Frame animation.

void UIImageView::setAnimationImages(std::vector<UIImage::Ptr> images) {
    // A running animation keeps the frames it was built from; a new list shows at the next start.
    _animationImages = std::move(images);
    if (_animationImages.empty()) stopAnimating();
}

void UIImageView::setHighlightedAnimationImages(std::vector<UIImage::Ptr> images) {
    _highlightedAnimationImages = std::move(images);
}

NSTimeInterval UIImageView::animationDuration() const {
    if (_animationDuration > 0) return _animationDuration;
    const auto& frames = _highlighted && !_highlightedAnimationImages.empty() ? _highlightedAnimationImages : _animationImages;
    // Fifteen frames with no duration set give 0.5 s.
    return double(frames.size()) / 30.0;
}

void UIImageView::startAnimating() {
    const auto& frames = _highlighted && !_highlightedAnimationImages.empty() ? _highlightedAnimationImages : _animationImages;
    if (frames.empty()) return;
    _animatingRequested = true;
    // Ownership passes to the request, so a later setImage will not remove this animation.
    _playsAnimatedImage = false;
    startFrames(frames, animationDuration(), _animationRepeatCount <= 0 ? HUGE_VALF : float(_animationRepeatCount));
}

void UIImageView::startFrames(const std::vector<UIImage::Ptr>& frames, NSTimeInterval duration, float repeatCount) {
    std::vector<CAValue> values;
    CGFloat scale = 1;
    for (auto& frame : frames) {
        CGFloat s = 1;
        auto contents = contentsFor(frame, &s);
        // The layer has one contentsScale for the whole animation, and the first frame decides it.
        if (values.empty()) scale = s;
        values.emplace_back(contents);
    }
    auto animation = CAKeyframeAnimation::animationWithKeyPath("contents");
    animation->setValues(std::move(values));
    // Discrete mode holds each frame for an equal share without blending: 10 frames over 1 s show
    // for 0.1 s each.
    animation->setCalculationMode(kCAAnimationDiscrete);
    // Covers animated images whose own duration is 0; startAnimating already passes a positive
    // one.
    animation->setDuration(duration > 0 ? duration : double(frames.size()) / 30.0);
    animation->setRepeatCount(repeatCount);
    CATransaction::begin();
    CATransaction::setDisableActions(true);
    layer()->setContentsScale(scale);
    CATransaction::commit();
    layer()->addAnimation(animation, kAnimationKey);
}

void UIImageView::stopAnimating() {
    bool wasRequested = _animatingRequested;
    _animatingRequested = false;
    // Without a request there is nothing to stop, and a self-playing image is left running.
    if (!wasRequested) return;
    layer()->removeAnimationForKey(kAnimationKey);
    // Also restores the still image's scale, which startFrames may have changed.
    updateContents();
    // An animated image goes on playing by itself.
    if (_image && !_image->images().empty()) {
        _playsAnimatedImage = true;
        startFrames(_image->images(), _image->duration(), HUGE_VALF);
    }
}

bool UIImageView::isAnimating() const {
    if (!_animatingRequested && !_playsAnimatedImage) return false;
    // The flags alone are not enough: _animatingRequested stays true after the last repetition, so
    // the layer is asked whether it still holds the animation.
    return layer()->animationForKey(kAnimationKey) != nullptr;
}

std::shared_ptr<const CGImage> UIImageView::displayedContents() const {
    // Falls back to the model's contents when the layer has no presentation layer yet.
    if (layer()->animationForKey(kAnimationKey))
        if (auto presented = layer()->presentationLayer()) return presented->contents();
    return layer()->contents();
}

// Sizes.

CGSize UIImageView::sizeThatFits(CGSize) const {
    auto image = shownImage();
    return image ? image->size() : CGSizeZero;
}

CGSize UIImageView::intrinsicContentSize() const {
    auto image = shownImage();
    // No image means no preferred size for layout, whereas sizeThatFits answers zero.
    if (!image) return {UIViewNoIntrinsicMetric, UIViewNoIntrinsicMetric};
    return image->size();
}
