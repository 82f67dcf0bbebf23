/*
 * Keeps a button's content per control state and shows what applies to the current state in
 * subviews made when first needed. Setters of content, state changes and tint changes all lead to
 * updateContent, which looks up the current values, fills the label and image views, and then asks
 * for a layout. layoutSubviews places the subviews that exist, using the overridable rectangle
 * methods. Measuring and layout read the label that updateContent made, so content has to pass
 * through updateContent before sizes are right.
 */
#include "UIKit/UIButton.h"

#include <algorithm>

#include "QuartzCore/CATransaction.h"
#include "UIKit/UIBezierPath.h"
#include "UIKit/UIGraphics.h"
#include "UIKit/UIImageView.h"
#include "UIKit/UILabel.h"

namespace {
// Used for measuring when the image leaves the title no width: the label still gives a height,
// while titleSizeForContentRect cuts the width back to 0.
constexpr CGFloat kUnlimitedTitleWidth = 1e6;
constexpr CGFloat kTitlePadding = 6;  // above and below a title, in sizeThatFits
// For system styles only; custom buttons show the highlight through adjustedImage instead.
constexpr CGFloat kHighlightedContentAlpha = 0.2;

// A function-local static is built on first use, so a hook can be installed even while other
// globals are still being initialised.
UIButton::PointInsideHook& installedPointInsideHook() {
    static UIButton::PointInsideHook hook;
    return hook;
}

UIColor::Ptr systemDisabledColor() {
    static const auto color = UIColor::colorWithRed(0.56, 0.56, 0.58, 1);
    return color;
}

// The glyphs of the system button types, as template images (close: as it is).
UIImage::Ptr glyph(UIButtonType type) {
    const bool close = type == UIButtonTypeClose;
    const CGFloat side = close ? 30 : 22;
    // Scale 0 asks for the screen's own scale, so the glyph is drawn at device resolution.
    UIGraphicsBeginImageContextWithOptions({side, side}, false, 0);
    UIColor::blackColor()->set();
    CGRect circle = CGRectMake(1, 1, side - 2, side - 2);
    if (close) {
        UIColor::colorWithRed(0.46, 0.46, 0.5, 0.12)->setFill();
        UIBezierPath::bezierPathWithOvalInRect(CGRectMake(0, 0, side, side))->fill();
        auto cross = UIBezierPath::bezierPath();
        // The two strokes run from 10.5 to 19.5 and so cross at 15, the middle of the 30 point
        // side.
        cross->moveToPoint({10.5, 10.5});
        cross->addLineToPoint({19.5, 19.5});
        cross->moveToPoint({19.5, 10.5});
        cross->addLineToPoint({10.5, 19.5});
        cross->setLineWidth(2.5);
        cross->setLineCapStyle(kCGLineCapRound);
        UIColor::colorWithRed(0.24, 0.24, 0.26, 0.6)->setStroke();
        cross->stroke();
    } else {
        // With side 22 the circle is 20 wide from 1; inset by 0.5 it runs from 1.5 to 20.5. The
        // 1.5 wide stroke reaches 0.75 further out, to 0.75 and 21.25, and so stays uncut by the
        // image's edge.
        auto ring = UIBezierPath::bezierPathWithOvalInRect(CGRectInset(circle, 0.5, 0.5));
        ring->setLineWidth(1.5);
        ring->stroke();
        if (type == UIButtonTypeContactAdd) {
            auto plus = UIBezierPath::bezierPath();
            plus->moveToPoint({side / 2, 6});
            plus->addLineToPoint({side / 2, side - 6});
            plus->moveToPoint({6, side / 2});
            plus->addLineToPoint({side - 6, side / 2});
            plus->setLineWidth(1.5);
            plus->stroke();
        } else {
            // The dot covers y 5.5 to 8 and the stem 9.5 to 17, both centred on x 11, which leaves
            // a gap of 1.5 between them.
            UIBezierPath::bezierPathWithOvalInRect(CGRectMake(side / 2 - 1.25, 5.5, 2.5, 2.5))->fill();
            UIBezierPath::bezierPathWithRoundedRect(CGRectMake(side / 2 - 1, 9.5, 2, 7.5), 1)->fill();
        }
    }
    auto image = UIGraphicsGetImageFromCurrentImageContext();
    UIGraphicsEndImageContext();
    if (!image) return nullptr;
    // Set explicitly because updateContent turns images of automatic mode into templates on system
    // styles; the close glyph would lose its own greys that way.
    return image->imageWithRenderingMode(close ? UIImageRenderingModeAlwaysOriginal : UIImageRenderingModeAlwaysTemplate);
}

// The image drawn again with a colour laid over where it has alpha (highlight and disabled looks).
UIImage::Ptr overlaid(const UIImage::Ptr& image, const UIColor::Ptr& color) {
    CGSize size = image->size();
    // Nothing to draw on, so the image goes back as it came; the failure paths below do the same,
    // so a caller loses the effect but not the picture.
    if (size.width <= 0 || size.height <= 0) return image;
    UIGraphicsBeginImageContextWithOptions(size, false, image->scale());
    CGContextRef c = UIGraphicsGetCurrentContext();
    if (!c) {
        // The begin call is balanced on this path too, or the image context stack would stay one
        // level too deep.
        UIGraphicsEndImageContext();
        return image;
    }
    image->drawInRect(CGRectMake(0, 0, size.width, size.height));
    // Must follow drawInRect: source-atop paints only where the destination already has alpha and
    // keeps that alpha, so transparent parts stay clear under the full-size fill.
    CGContextSetBlendMode(c, kCGBlendModeSourceAtop);
    CGContextSetFillColorWithColor(c, color->CGColor());
    CGContextFillRect(c, CGRectMake(0, 0, size.width, size.height));
    auto result = UIGraphicsGetImageFromCurrentImageContext();
    UIGraphicsEndImageContext();
    if (!result) return image;
    if (!image->capInsets().top && !image->capInsets().left && !image->capInsets().bottom && !image->capInsets().right)
        return result;
    // The redrawn picture is a plain image, so the cap insets and resizing mode are put back;
    // otherwise a stretchable background would stretch its corners while highlighted or disabled.
    return result->resizableImageWithCapInsets(image->capInsets(), image->resizingMode());
}

// Places a size (of a pair member starting `before` points into the pair of width `pair`) in a rectangle.
CGRect place(CGRect r, CGSize size, CGFloat before, CGFloat pair, UIControlContentHorizontalAlignment horizontal,
             UIControlContentVerticalAlignment vertical, bool fillWidth) {
    // Only the position of the whole pair is aligned, and `before` then shifts the member inside
    // it. In a rectangle 100 wide from 0, an image of 20 and a title of 30 make a pair of 50:
    // centred, the image starts at 25 (before 0) and the title at 45 (before 20); right-aligned,
    // they start at 50 and 70.
    CGRect out{{0, 0}, size};
    switch (horizontal) {
        case UIControlContentHorizontalAlignmentLeft: out.origin.x = r.origin.x + before; break;
        case UIControlContentHorizontalAlignmentRight: out.origin.x = CGRectGetMaxX(r) - pair + before; break;
        case UIControlContentHorizontalAlignmentFill:
            out.origin.x = r.origin.x + before;
            // The member takes what is left after `before`: a title behind an image of 20 in a
            // width of 100 gets 80. The maximum keeps the width from going negative.
            if (fillWidth) out.size.width = std::max<CGFloat>(0, r.size.width - before);
            break;
        default: out.origin.x = r.origin.x + (r.size.width - pair) / 2 + before; break;
    }
    switch (vertical) {
        case UIControlContentVerticalAlignmentTop: out.origin.y = r.origin.y; break;
        case UIControlContentVerticalAlignmentBottom: out.origin.y = CGRectGetMaxY(r) - size.height; break;
        case UIControlContentVerticalAlignmentFill:
            out.origin.y = r.origin.y;
            out.size.height = std::max<CGFloat>(0, r.size.height);
            break;
        default: out.origin.y = r.origin.y + (r.size.height - size.height) / 2; break;
    }
    return out;
}
}  // namespace

// Replaces the hook installed before; an empty function brings back the plain bounds test.
void UIButton::setPointInsideHook(PointInsideHook hook) { installedPointInsideHook() = std::move(hook); }
const UIButton::PointInsideHook& UIButton::pointInsideHook() { return installedPointInsideHook(); }

UIButton::Ptr UIButton::buttonWithType(UIButtonType type) {
    auto button = NSAlloc<UIButton>();
    button->initWithType(type);
    return button;
}

void UIButton::initWithFrame(CGRect frame) { initWithType(UIButtonTypeCustom, frame); }

void UIButton::initWithType(UIButtonType type, CGRect frame) {
    // The qualified call matters: UIButton's own initWithFrame calls initWithType, so a virtual
    // call here would never end.
    UIControl::initWithFrame(frame);
    // Set before any content, since updateContent chooses between custom and system looks by the
    // type.
    _type = type;
    setOpaque(false);
    switch (type) {
        case UIButtonTypeDetailDisclosure:
        case UIButtonTypeInfoLight:
        case UIButtonTypeInfoDark:
        case UIButtonTypeContactAdd:
        case UIButtonTypeClose:
            _content[UIControlStateNormal].image = glyph(type);
            updateContent();
            break;
        default: break;
    }
}

UIButton::~UIButton() = default;

// Content.

template <class T> T UIButton::lookUp(UIControlState state, T StateContent::*member) const {
    // Tests whether a value is set, not what it holds: an empty string given for a state is that
    // state's own title and hides the normal one, while nullopt or a null pointer falls through to
    // normal.
    if (auto it = _content.find(state); it != _content.end() && it->second.*member) return it->second.*member;
    if (auto it = _content.find(UIControlStateNormal); it != _content.end()) return it->second.*member;
    return T{};
}

void UIButton::setTitle(std::optional<std::string> title, UIControlState state) {
    _content[state].title = std::move(title);
    updateContent();
}

std::string UIButton::titleForState(UIControlState state) const {
    return lookUp(state, &StateContent::title).value_or(std::string());
}

void UIButton::setAttributedTitle(std::optional<NSAttributedString> title, UIControlState state) {
    _content[state].attributedTitle = std::move(title);
    updateContent();
}

std::optional<NSAttributedString> UIButton::attributedTitleForState(UIControlState state) const {
    return lookUp(state, &StateContent::attributedTitle);
}

void UIButton::setTitleColor(UIColor::Ptr color, UIControlState state) {
    _content[state].titleColor = std::move(color);
    updateContent();
}

UIColor::Ptr UIButton::titleColorForState(UIControlState state) const {
    // Not done by lookUp, because the disabled grey has to come between the state's own colour and
    // the normal one. The own colour must be set for exactly this state: one set for disabled does
    // not apply to disabled | selected, which turns grey on a system button.
    if (auto it = _content.find(state); it != _content.end() && it->second.titleColor) return it->second.titleColor;
    // A system button greys its title while disabled, whatever its normal colour.
    if (isSystemStyle() && (state & UIControlStateDisabled)) return systemDisabledColor();
    if (auto it = _content.find(UIControlStateNormal); it != _content.end() && it->second.titleColor)
        return it->second.titleColor;
    return isSystemStyle() ? tintColor() : UIColor::whiteColor();
}

void UIButton::setTitleShadowColor(UIColor::Ptr color, UIControlState state) {
    _content[state].titleShadowColor = std::move(color);
    updateContent();
}

UIColor::Ptr UIButton::titleShadowColorForState(UIControlState state) const {
    return lookUp(state, &StateContent::titleShadowColor);
}

void UIButton::setImage(UIImage::Ptr image, UIControlState state) {
    _content[state].image = std::move(image);
    updateContent();
}

UIImage::Ptr UIButton::imageForState(UIControlState state) const { return lookUp(state, &StateContent::image); }

void UIButton::setBackgroundImage(UIImage::Ptr image, UIControlState state) {
    _content[state].backgroundImage = std::move(image);
    updateContent();
}

UIImage::Ptr UIButton::backgroundImageForState(UIControlState state) const {
    return lookUp(state, &StateContent::backgroundImage);
}

// Subviews.

std::shared_ptr<UILabel> UIButton::titleLabel() {
    if (!_titleLabel) {
        _titleLabel = NSAlloc<UILabel>();
        _titleLabel->initWithFrame(CGRectZero);
        _titleLabel->setFont(UIFont::systemFontOfSize(15));
        _titleLabel->setLineBreakMode(NSLineBreakByTruncatingMiddle);
        _titleLabel->setHidden(true);
        addSubview(_titleLabel);
        // Fills the new label when a caller asked for it. When updateContent itself made it, the
        // _updating guard returns at once and the outer run does the filling.
        updateContent();
    }
    return _titleLabel;
}

std::shared_ptr<UIImageView> UIButton::imageView() {
    if (!_imageView) {
        _imageView = NSAlloc<UIImageView>();
        _imageView->initWithFrame(CGRectZero);
        _imageView->setContentMode(UIViewContentModeCenter);
        _imageView->setHidden(true);
        // Below the title, above the background.
        if (_titleLabel) insertSubviewBelow(_imageView, _titleLabel);
        else addSubview(_imageView);
        updateContent();
    }
    return _imageView;
}

std::shared_ptr<UIImageView> UIButton::backgroundView() {
    if (!_backgroundView) {
        _backgroundView = NSAlloc<UIImageView>();
        _backgroundView->initWithFrame(CGRectZero);
        // Index 0 puts it behind the image and title, whichever was made first. No updateContent
        // here: its one caller is updateContent, which sets the image straight afterwards.
        insertSubview(_backgroundView, 0);
    }
    return _backgroundView;
}

bool UIButton::hasTitle() const {
    // An attributed title that applies decides alone, so an empty one hides the title even when a
    // plain title is set.
    if (auto attributed = currentAttributedTitle()) return attributed->length() > 0;
    return !currentTitle().empty();
}

UIImage::Ptr UIButton::adjustedImage(const UIImage::Ptr& image, bool background) const {
    if (!image || isSystemStyle()) return image;
    UIControlState s = state();
    // True when the exact state has its own picture. Such a picture already shows the state, so it
    // is not darkened or paled on top.
    auto own = [&](UIControlState st) {
        auto it = _content.find(st);
        return it != _content.end() && (background ? it->second.backgroundImage : it->second.image);
    };
    // Checked before disabled, so a state with both bits gets one overlay, the dark one, unless
    // that adjustment is off or the state has its own picture.
    if ((s & UIControlStateHighlighted) && _adjustsImageWhenHighlighted && !own(s))
        return overlaid(image, UIColor::colorWithWhite(0, 0.3));
    if ((s & UIControlStateDisabled) && _adjustsImageWhenDisabled && !own(s))
        return overlaid(image, UIColor::colorWithWhite(1, 0.4));
    return image;
}

void UIButton::updateContent() {
    // titleLabel and imageView call back into this method when they create their view; without the
    // guard that run would nest inside this one.
    if (_updating) return;
    _updating = true;
    UIControlState s = state();
    const bool highlighted = s & UIControlStateHighlighted;
    CATransaction::begin();
    // Keeps the layer changes below from starting implicit animations, so a press shows at once.
    CATransaction::setDisableActions(true);

    // Title.
    bool title = hasTitle();
    // A title creates the label; without one, an existing label is still visited so that it gets
    // hidden. Image and background follow the same rule.
    if (title || _titleLabel) {
        auto label = titleLabel();
        if (auto attributed = currentAttributedTitle()) {
            // The button's title colour is not applied here; the attributed string brings its own
            // attributes.
            label->setAttributedText(*attributed);
        } else {
            label->setTextColor(currentTitleColor());
            label->setText(currentTitle());
        }
        auto shadow = currentTitleShadowColor();
        label->setShadowColor(shadow);
        if (shadow && _reversesTitleShadowWhenHighlighted) {
            CGSize o = label->shadowOffset();
            // Starting from absolute values makes repeated updates harmless: an offset of (1, 1)
            // becomes (-1, -1) while highlighted, stays so on a second update, and returns to (1,
            // 1) afterwards.
            CGSize base{std::fabs(o.width), std::fabs(o.height)};
            label->setShadowOffset(highlighted ? CGSize{-base.width, -base.height} : base);
        }
        label->setHidden(!title);
        label->setAlpha(isSystemStyle() && highlighted ? kHighlightedContentAlpha : 1);
    }

    // Image.
    auto image = currentImage();
    if (image || _imageView) {
        auto view = imageView();
        // Only automatic images become templates; one with an explicit mode keeps it, so original
        // colours can be had on a system button.
        if (isSystemStyle() && image && image->renderingMode() == UIImageRenderingModeAutomatic)
            image = image->imageWithRenderingMode(UIImageRenderingModeAlwaysTemplate);
        view->setImage(adjustedImage(image, false));
        // Set on every update, so that the grey goes away once the button is enabled again.
        view->setTintColor((s & UIControlStateDisabled) && isSystemStyle() ? systemDisabledColor() : nullptr);
        view->setHidden(!image);
        view->setAlpha(isSystemStyle() && highlighted ? kHighlightedContentAlpha : 1);
    }

    // Background.
    auto background = currentBackgroundImage();
    if (background || _backgroundView) {
        auto view = backgroundView();
        view->setImage(adjustedImage(background, true));
        view->setHidden(!background);
    }

    // The touch glow.
    if (_showsTouchWhenHighlighted && highlighted) {
        if (!_glow) {
            _glow = UIView::viewWithFrame(CGRectMake(0, 0, 40, 40));
            _glow->setBackgroundColor(UIColor::colorWithWhite(1, 0.55));
            _glow->layer()->setCornerRadius(20);
            _glow->layer()->setShadowColor(CGColor::white(1));
            _glow->layer()->setShadowOpacity(0.9);
            _glow->layer()->setShadowRadius(8);
            _glow->layer()->setShadowOffset({0, 0});
            // It lies over the button's centre and must not take the touches meant for the button.
            _glow->setUserInteractionEnabled(false);
        }
        if (!_glow->superview()) addSubview(_glow);
        CGRect b = bounds();
        _glow->setCenter({CGRectGetMidX(b), CGRectGetMidY(b)});
    } else if (_glow) {
        // Only taken out of the view tree; the same view is added again at the next highlight.
        _glow->removeFromSuperview();
    }
    CATransaction::commit();
    _updating = false;
    // New content can change both the frames and the size the button asks for, so both are
    // invalidated each time.
    setNeedsLayout();
    invalidateIntrinsicContentSize();
}

void UIButton::stateDidChange() { updateContent(); }
void UIButton::tintColorDidChange() { updateContent(); }

void UIButton::setContentEdgeInsets(UIEdgeInsets insets) {
    _contentEdgeInsets = insets;
    setNeedsLayout();
    invalidateIntrinsicContentSize();
}

void UIButton::setTitleEdgeInsets(UIEdgeInsets insets) {
    _titleEdgeInsets = insets;
    // The intrinsic size is left alone, since sizeThatFits does not read the title insets; the
    // same holds for the image insets.
    setNeedsLayout();
}

void UIButton::setImageEdgeInsets(UIEdgeInsets insets) {
    _imageEdgeInsets = insets;
    setNeedsLayout();
}

void UIButton::setAdjustsImageWhenHighlighted(bool adjusts) {
    _adjustsImageWhenHighlighted = adjusts;
    updateContent();
}

void UIButton::setAdjustsImageWhenDisabled(bool adjusts) {
    _adjustsImageWhenDisabled = adjusts;
    updateContent();
}

void UIButton::setShowsTouchWhenHighlighted(bool shows) {
    _showsTouchWhenHighlighted = shows;
    updateContent();
}

void UIButton::setReversesTitleShadowWhenHighlighted(bool reverses) {
    _reversesTitleShadowWhenHighlighted = reverses;
    updateContent();
}

// Layout.

CGRect UIButton::backgroundRectForBounds(CGRect bounds) const { return bounds; }

CGRect UIButton::contentRectForBounds(CGRect bounds) const { return UIEdgeInsetsInsetRect(bounds, _contentEdgeInsets); }

CGSize UIButton::imageSizeForContentRect(CGRect contentRect) const {
    auto image = currentImage();
    if (!image) return CGSizeZero;
    CGRect r = UIEdgeInsetsInsetRect(contentRect, _imageEdgeInsets);
    CGSize size = image->size();
    // Each side is limited on its own, so proportions may change: a 40 x 40 image in a 30 x 50
    // rectangle gets 30 x 40. The inner maximum matters because std::clamp is undefined when the
    // upper bound lies below the lower, as with insets larger than the rectangle.
    return {std::clamp<CGFloat>(size.width, 0, std::max<CGFloat>(0, r.size.width)),
            std::clamp<CGFloat>(size.height, 0, std::max<CGFloat>(0, r.size.height))};
}

CGSize UIButton::titleSizeForContentRect(CGRect contentRect) const {
    // A const method cannot make the label, so a title counts only once updateContent has created
    // it.
    if (!_titleLabel || !hasTitle()) return CGSizeZero;
    CGRect r = UIEdgeInsetsInsetRect(contentRect, _titleEdgeInsets);
    // With 100 points of width and an image of 20, 80 are left; a label wanting 95 is cut to 80.
    CGFloat available = std::max<CGFloat>(0, r.size.width - imageSizeForContentRect(contentRect).width);
    CGSize size = _titleLabel->sizeThatFits({available > 0 ? available : kUnlimitedTitleWidth, 0});
    return {std::min(size.width, available), std::clamp<CGFloat>(size.height, 0, std::max<CGFloat>(0, r.size.height))};
}

CGRect UIButton::imageRectForContentRect(CGRect contentRect) const {
    CGSize image = imageSizeForContentRect(contentRect);
    CGFloat pair = image.width + titleSizeForContentRect(contentRect).width;
    CGRect r = UIEdgeInsetsInsetRect(contentRect, _imageEdgeInsets);
    // Under fill alignment the image widens only when there is no title; otherwise the title takes
    // the remaining width.
    return place(r, image, 0, pair, effectiveContentHorizontalAlignment(), contentVerticalAlignment(), !hasTitle());
}

CGRect UIButton::titleRectForContentRect(CGRect contentRect) const {
    CGSize title = titleSizeForContentRect(contentRect);
    // Taken from the image's size, not from imageRectForContentRect, so a subclass that overrides
    // the image's rectangle does not move the title by it.
    CGFloat imageWidth = imageSizeForContentRect(contentRect).width;
    CGRect r = UIEdgeInsetsInsetRect(contentRect, _titleEdgeInsets);
    return place(r, title, imageWidth, imageWidth + title.width, effectiveContentHorizontalAlignment(),
                 contentVerticalAlignment(), true);
}

void UIButton::layoutSubviews() {
    CGRect b = bounds();
    CGRect content = contentRectForBounds(b);
    // Goes through the virtual rectangle methods, so overrides take effect; subviews not made yet
    // are skipped, and making one through updateContent asks for another layout.
    if (_backgroundView) _backgroundView->setFrame(backgroundRectForBounds(b));
    if (_imageView) _imageView->setFrame(imageRectForContentRect(content));
    if (_titleLabel) _titleLabel->setFrame(titleRectForContentRect(content));
    if (_glow && _glow->superview()) _glow->setCenter({CGRectGetMidX(b), CGRectGetMidY(b)});
}

CGSize UIButton::sizeThatFits(CGSize) const {
    auto image = currentImage();
    auto background = currentBackgroundImage();
    bool title = _titleLabel && hasTitle();
    // Returned as it stands, without the content insets.
    if (!image && !title && !background) return {30, 34};
    CGSize i = image ? image->size() : CGSizeZero;
    CGSize t = title ? _titleLabel->sizeThatFits(CGSizeZero) : CGSizeZero;
    CGFloat width = i.width + t.width + _contentEdgeInsets.left + _contentEdgeInsets.right;
    // With an image of 20 x 20, a title of 50 x 18 and content insets of 8 left and right, the
    // width is 20 + 50 + 16 = 86 and the height max(20, 18 + 12) = 30.
    CGFloat height = std::max(i.height, title ? t.height + 2 * kTitlePadding : 0) + _contentEdgeInsets.top +
                     _contentEdgeInsets.bottom;
    if (background) {
        width = std::max(width, background->size().width);
        height = std::max(height, background->size().height);
    }
    return {width, height};
}

CGSize UIButton::intrinsicContentSize() const { return sizeThatFits(CGSizeZero); }

bool UIButton::pointInside(CGPoint point, UIEvent* event) const {
    if (const auto& hook = installedPointInsideHook()) {
        // Tests whether the hook gave an answer, not what it was: an answer of false rejects the
        // point, and only nullopt goes on to the test of UIControl.
        if (auto answer = hook(const_cast<UIButton&>(*this), point, event)) return *answer;
    }
    return UIControl::pointInside(point, event);
}

std::string UIButton::textForFinding() const {
    // Same precedence as on screen, so a search matches the title that is shown.
    if (auto attributed = currentAttributedTitle()) return attributed->string();
    return currentTitle();
}
