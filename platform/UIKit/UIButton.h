#pragma once
// A button: a control that shows a title and an image over a background image, per control state.
//
// Per-state content: titles, attributed titles, title colours, title shadow colours, images and
// background images are kept per state; a state without its own value shows the normal state's, as on
// the platform (a combined state such as highlighted | selected falls back to normal, not to selected).
// An attributed title, when one applies, wins over the plain title.
//
// Types: custom (white titles, images as they are, darkened while highlighted when
// adjustsImageWhenHighlighted, paler while disabled when adjustsImageWhenDisabled); system (titles
// and template images in the tint colour, the content fading while highlighted, grey while
// disabled); detail disclosure, info light and dark, contact add and close (system buttons with the
// platform's glyph as image).
//
// Layout (layoutSubviews, by the virtuals below): the content rectangle is the bounds inset by
// contentEdgeInsets. The image and the title sit side by side, image left, aligned together in it by
// the content alignments. The image is placed in the content rectangle inset by imageEdgeInsets, the
// title in the content rectangle inset by titleEdgeInsets; in each, the pair (image width + title
// width) is aligned, so a centred pair moves by (left - right) / 2 and (top - bottom) / 2 of its
// insets. The title's width is its label's size, at most the width its rectangle leaves beside the
// image; the image's size is its own, at most its rectangle's.
//
// Sizes: sizeThatFits is image width + title width + the content insets' left and right, by the
// larger of image height and title height (a title gets 6 points above and below) + top and bottom,
// at least the background image's size; an empty button is 30 x 34. Title and image insets do not count,
// as on the platform.
//
// Hit testing: the process-wide point-inside hook, when installed, answers for every button (the
// application installs its 44 x 44 point rule); it may answer nullopt to leave the decision to the
// bounds. Main thread only.

#include <functional>
#include <map>
#include <optional>
#include <string>

#include "UIKit/NSAttributedString.h"
#include "UIKit/UIControl.h"
#include "UIKit/UIImage.h"

#include "UIKit/Forward.h"

enum UIButtonType : NSInteger {
    UIButtonTypeCustom = 0,
    UIButtonTypeSystem = 1,
    UIButtonTypeDetailDisclosure = 2,
    UIButtonTypeInfoLight = 3,
    UIButtonTypeInfoDark = 4,
    UIButtonTypeContactAdd = 5,
    UIButtonTypePlain = 6,
    UIButtonTypeClose = 7,
    UIButtonTypeRoundedRect = UIButtonTypeSystem,
};

class UIButton : public UIControl {
public:
    using Ptr = std::shared_ptr<UIButton>;
    using PointInsideHook = std::function<std::optional<bool>(UIButton& button, CGPoint point, UIEvent* event)>;

    // The process-wide hit-test rule of buttons (point in the button's bounds coordinates): its answer,
    // when it gives one, replaces the bounds test for every button and button subclass.
    static void setPointInsideHook(PointInsideHook hook);
    static const PointInsideHook& pointInsideHook();

    static Ptr buttonWithType(UIButtonType type);
    // A custom button.
    void initWithFrame(CGRect frame) override;
    void initWithType(UIButtonType type, CGRect frame = CGRectZero);
    ~UIButton() override;
    UIButtonType buttonType() const { return _type; }

    // Per-state content; nil (nullopt / nullptr) removes the state's own value.
    void setTitle(std::optional<std::string> title, UIControlState state);
    std::string titleForState(UIControlState state) const;  // empty when none applies
    void setAttributedTitle(std::optional<NSAttributedString> title, UIControlState state);
    std::optional<NSAttributedString> attributedTitleForState(UIControlState state) const;
    void setTitleColor(UIColor::Ptr color, UIControlState state);
    UIColor::Ptr titleColorForState(UIControlState state) const;
    void setTitleShadowColor(UIColor::Ptr color, UIControlState state);
    UIColor::Ptr titleShadowColorForState(UIControlState state) const;
    void setImage(UIImage::Ptr image, UIControlState state);
    UIImage::Ptr imageForState(UIControlState state) const;
    void setBackgroundImage(UIImage::Ptr image, UIControlState state);
    UIImage::Ptr backgroundImageForState(UIControlState state) const;

    // For the current state.
    std::string currentTitle() const { return titleForState(state()); }
    std::optional<NSAttributedString> currentAttributedTitle() const { return attributedTitleForState(state()); }
    UIColor::Ptr currentTitleColor() const { return titleColorForState(state()); }
    UIColor::Ptr currentTitleShadowColor() const { return titleShadowColorForState(state()); }
    UIImage::Ptr currentImage() const { return imageForState(state()); }
    UIImage::Ptr currentBackgroundImage() const { return backgroundImageForState(state()); }

    // Made on first use; the button sets their content, frames and visibility.
    std::shared_ptr<UILabel> titleLabel();
    std::shared_ptr<UIImageView> imageView();

    UIEdgeInsets contentEdgeInsets() const { return _contentEdgeInsets; }
    void setContentEdgeInsets(UIEdgeInsets insets);
    UIEdgeInsets titleEdgeInsets() const { return _titleEdgeInsets; }
    void setTitleEdgeInsets(UIEdgeInsets insets);
    UIEdgeInsets imageEdgeInsets() const { return _imageEdgeInsets; }
    void setImageEdgeInsets(UIEdgeInsets insets);

    bool adjustsImageWhenHighlighted() const { return _adjustsImageWhenHighlighted; }
    void setAdjustsImageWhenHighlighted(bool adjusts);
    bool adjustsImageWhenDisabled() const { return _adjustsImageWhenDisabled; }
    void setAdjustsImageWhenDisabled(bool adjusts);
    // A soft white glow at the centre while highlighted.
    bool showsTouchWhenHighlighted() const { return _showsTouchWhenHighlighted; }
    void setShowsTouchWhenHighlighted(bool shows);
    bool reversesTitleShadowWhenHighlighted() const { return _reversesTitleShadowWhenHighlighted; }
    void setReversesTitleShadowWhenHighlighted(bool reverses);

    // Layout, overridable as on the platform.
    virtual CGRect backgroundRectForBounds(CGRect bounds) const;
    virtual CGRect contentRectForBounds(CGRect bounds) const;
    virtual CGRect titleRectForContentRect(CGRect contentRect) const;
    virtual CGRect imageRectForContentRect(CGRect contentRect) const;

    void layoutSubviews() override;
    CGSize sizeThatFits(CGSize size) const override;
    CGSize intrinsicContentSize() const override;
    bool pointInside(CGPoint point, UIEvent* event) const override;
    std::string textForFinding() const override;
    void tintColorDidChange() override;

protected:
    void stateDidChange() override;
    bool claimsSingleTaps() const override { return true; }
    UIControlEvents eventsWithTouchUpInside() const override { return UIControlEventPrimaryActionTriggered; }

private:
    struct StateContent {
        std::optional<std::string> title;
        std::optional<NSAttributedString> attributedTitle;
        UIColor::Ptr titleColor;
        UIColor::Ptr titleShadowColor;
        UIImage::Ptr image;
        UIImage::Ptr backgroundImage;
    };
    template <class T> T lookUp(UIControlState state, T StateContent::*member) const;
    bool isSystemStyle() const { return _type != UIButtonTypeCustom; }
    void updateContent();
    UIImage::Ptr adjustedImage(const UIImage::Ptr& image, bool background) const;
    // What the layout places: the image's size within its rectangle, the title's within its own.
    CGSize imageSizeForContentRect(CGRect contentRect) const;
    CGSize titleSizeForContentRect(CGRect contentRect) const;
    bool hasTitle() const;
    std::shared_ptr<UIImageView> backgroundView();

    UIButtonType _type = UIButtonTypeCustom;
    std::map<UIControlState, StateContent> _content;
    std::shared_ptr<UILabel> _titleLabel;
    std::shared_ptr<UIImageView> _imageView;
    std::shared_ptr<UIImageView> _backgroundView;
    std::shared_ptr<UIView> _glow;
    UIEdgeInsets _contentEdgeInsets{};
    UIEdgeInsets _titleEdgeInsets{};
    UIEdgeInsets _imageEdgeInsets{};
    bool _adjustsImageWhenHighlighted = true;
    bool _adjustsImageWhenDisabled = true;
    bool _showsTouchWhenHighlighted = false;
    bool _reversesTitleShadowWhenHighlighted = false;
    bool _updating = false;
};
