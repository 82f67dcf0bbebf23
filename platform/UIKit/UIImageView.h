#pragma once
// An image view: shows an image through its layer's contents, placed by the content mode (the layer's
// gravity), so showing, moving and resizing it never redraws a backing store.
//
// The image shown: highlightedImage while highlighted (when set), else image. Images that need their
// pixels changed first (templates tinted by tintColor, orientations other than up, nine-part
// resizable images, which are stretched to the bounds) are drawn once into a picture of their own,
// drawn again when the tint or, for resizable images, the size changes.
//
// Frame animation: startAnimating plays animationImages (highlightedAnimationImages while highlighted)
// as a discrete key-frame animation of the layer's contents on the animation clock, so frames advance
// with the run loop's clock (the manual clock in tests): each frame lasts animationDuration / count
// (default duration: count / 30 s), repeated animationRepeatCount times (0: for ever). isAnimating is
// true until stopAnimating or the last repetition ends. An animated image (UIImage::images) set as the
// image plays at once, for ever, over its own duration.
//
// intrinsicContentSize is the image's size. Main thread only.

#include <memory>
#include <vector>

#include "UIKit/UIImage.h"
#include "UIKit/UIView.h"

class UIImageView : public UIView {
public:
    using Ptr = std::shared_ptr<UIImageView>;

    void initWithFrame(CGRect frame) override;
    // The frame is the image's size at the origin.
    void initWithImage(UIImage::Ptr image);
    void initWithImage(UIImage::Ptr image, UIImage::Ptr highlightedImage);
    static Ptr imageViewWithImage(UIImage::Ptr image);
    ~UIImageView() override;

    const UIImage::Ptr& image() const { return _image; }
    void setImage(UIImage::Ptr image);
    const UIImage::Ptr& highlightedImage() const { return _highlightedImage; }
    void setHighlightedImage(UIImage::Ptr image);
    bool isHighlighted() const { return _highlighted; }
    void setHighlighted(bool highlighted);

    const std::vector<UIImage::Ptr>& animationImages() const { return _animationImages; }
    void setAnimationImages(std::vector<UIImage::Ptr> images);
    const std::vector<UIImage::Ptr>& highlightedAnimationImages() const { return _highlightedAnimationImages; }
    void setHighlightedAnimationImages(std::vector<UIImage::Ptr> images);
    // 0: one thirtieth of a second a frame.
    NSTimeInterval animationDuration() const;
    void setAnimationDuration(NSTimeInterval duration) { _animationDuration = duration; }
    NSInteger animationRepeatCount() const { return _animationRepeatCount; }
    void setAnimationRepeatCount(NSInteger count) { _animationRepeatCount = count; }
    void startAnimating();
    void stopAnimating();
    bool isAnimating() const;

    // The picture the layer shows now (for tests): the model's contents, or the presented frame
    // while animating.
    std::shared_ptr<const CGImage> displayedContents() const;

    CGSize sizeThatFits(CGSize size) const override;
    CGSize intrinsicContentSize() const override;
    void tintColorDidChange() override;

protected:
    void boundsSizeDidChange(CGSize oldSize) override;

private:
    UIImage::Ptr shownImage() const;
    void updateContents();
    // The picture of an image for the layer, and the scale of its pixels.
    std::shared_ptr<const CGImage> contentsFor(const UIImage::Ptr& image, CGFloat* scale) const;
    void startFrames(const std::vector<UIImage::Ptr>& frames, NSTimeInterval duration, float repeatCount);

    UIImage::Ptr _image;
    UIImage::Ptr _highlightedImage;
    bool _highlighted = false;
    std::vector<UIImage::Ptr> _animationImages;
    std::vector<UIImage::Ptr> _highlightedAnimationImages;
    NSTimeInterval _animationDuration = 0;
    NSInteger _animationRepeatCount = 0;
    bool _animatingRequested = false;  // startAnimating was called (and no stop since)
    bool _playsAnimatedImage = false;
};
