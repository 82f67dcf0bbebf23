/*
 * Produces one-setting closures for a progress HUD. Each Setter factory captures the HUD by shared
 * pointer and returns a function that applies its argument and hands the same HUD back, which is
 * what lets calls nest into a chain. With a nil HUD the setters change nothing and return nil, so
 * a chain begun on nil still runs to its end. Order matters inside a chain, because several
 * setters write the same colours: a content colour applied after a title colour replaces it.
 */
#include "PLXProgressHUD/MBProgressHUD+LVExtension.h"

#include "UIKit/UIImage.h"
#include "UIKit/UIImageView.h"

namespace LVExtension {

namespace {
const std::string kCancelationKey = "cancelation";
}  // namespace

Cancelation cancelation(const MBProgressHUD::Ptr& hud) {
    if (!hud) return nullptr;
    // A HUD with no stored block yields an empty function, so callers test the result before
    // invoking it.
    auto* block = hud->associatedValueAs<Cancelation>(kCancelationKey);
    return block ? *block : nullptr;
}

// The HUD owns the block, so a block that captures the HUD strongly keeps it alive in a cycle; use
// the HUD passed as its argument instead.
void setCancelation(const MBProgressHUD::Ptr& hud, Cancelation cancelation) {
    if (!hud) return;
    // An empty block is replaced by an empty std::any, so a later lookup finds no Cancelation
    // rather than one that throws when called.
    if (cancelation)
        hud->setAssociatedValue(kCancelationKey, std::move(cancelation));
    else
        hud->setAssociatedValue(kCancelationKey, std::any());
}

Setter<UIColor::Ptr> hudBackgroundColor(const MBProgressHUD::Ptr& hud) {
    return [hud](UIColor::Ptr color) {
        if (hud) hud->backgroundView()->setColor(std::move(color));
        return hud;
    };
}

Setter<UIView::Ptr> toView(const MBProgressHUD::Ptr& hud) {
    return [hud](UIView::Ptr) { return hud; };
}

Setter<std::string> title(const MBProgressHUD::Ptr& hud) {
    return [hud](std::string text) {
        if (hud) hud->label()->setText(text);
        return hud;
    };
}

Setter<std::string> details(const MBProgressHUD::Ptr& hud) {
    return [hud](std::string text) {
        if (hud) hud->detailsLabel()->setText(text);
        return hud;
    };
}

Setter<std::string> customIcon(const MBProgressHUD::Ptr& hud) {
    return [hud](std::string name) {
        if (!hud) return hud;
        UIImage::Ptr image = UIImage::imageNamed(name);
        // Template rendering keeps only the image's alpha as a mask, letting the tint colour it.
        // An unknown name skips this step, but the custom view is still replaced. The mode is not
        // touched, so the icon shows only in custom view mode.
        if (image) image = image->imageWithRenderingMode(UIImageRenderingModeAlwaysTemplate);
        hud->setCustomView(UIImageView::imageViewWithImage(image));
        return hud;
    };
}

Setter<UIColor::Ptr> titleColor(const MBProgressHUD::Ptr& hud) {
    return [hud](UIColor::Ptr color) {
        if (!hud) return hud;
        hud->label()->setTextColor(color);
        hud->detailsLabel()->setTextColor(color);
        return hud;
    };
}

Setter<UIColor::Ptr> progressColor(const MBProgressHUD::Ptr& hud) {
    return [hud](UIColor::Ptr color) {
        if (!hud) return hud;
        // Read before the content colour is set, because that call recolours the labels too. Only
        // the main label's colour is saved, so a different details colour does not survive.
        UIColor::Ptr previous = hud->label()->textColor();
        hud->setContentColor(std::move(color));
        hud->label()->setTextColor(previous);
        hud->detailsLabel()->setTextColor(previous);
        return hud;
    };
}

Setter<UIColor::Ptr> allContentColors(const MBProgressHUD::Ptr& hud) {
    return [hud](UIColor::Ptr color) {
        if (hud) hud->setContentColor(std::move(color));
        return hud;
    };
}

Setter<UIColor::Ptr> bezelBackgroundColor(const MBProgressHUD::Ptr& hud) {
    return [hud](UIColor::Ptr color) {
        if (hud) hud->bezelView()->setColor(std::move(color));
        return hud;
    };
}

Setter<NSInteger> hudContentStyle(const MBProgressHUD::Ptr& hud) {
    return [hud](NSInteger style) {
        if (!hud) return hud;
        UIColor::Ptr content, panel;
        switch (style) {
            case LVProgressHUDContentStyleLight:
                content = UIColor::blackColor();
                panel = UIColor::colorWithWhite(0.902, 1);
                break;
            case LVProgressHUDContentStyleDark:
                content = UIColor::whiteColor();
                panel = UIColor::blackColor();
                break;
            case LVProgressHUDContentStyleTranslucent:
                content = UIColor::colorWithWhite(1, 0.7);
                panel = UIColor::colorWithWhite(0, 0.7);
                break;
            // Leaves before the setters below run, since content and panel are still nil here.
            default: return hud;
        }
        hud->setContentColor(content);
        hud->setTintColor(content);
        hud->bezelView()->setColor(panel);
        hud->bezelView()->setStyle(MBProgressHUDBackgroundStyleBlur);
        return hud;
    };
}

Setter<NSInteger> hudPostion(const MBProgressHUD::Ptr& hud) {
    return [hud](NSInteger position) {
        if (!hud) return hud;
        // y grows downwards, so the negative offset means the top. The HUD's layout holds such an
        // extreme offset at the edge of the view. A position of 7 takes the last branch and lands
        // at the bottom.
        CGFloat y = position == LVProgressHUDPositionTop      ? -MBProgressMaxOffset
                    : position == LVProgressHUDPositionCenter ? 0
                                                              : MBProgressMaxOffset;
        hud->setOffset({0, y});
        return hud;
    };
}

Setter<NSInteger> hudProgressStyle(const MBProgressHUD::Ptr& hud) {
    return [hud](NSInteger style) {
        if (!hud) return hud;
        switch (style) {
            case LVProgressHUDProgressStyleDeterminate:
            case LVProgressHUDProgressStyleRound: hud->setMode(MBProgressHUDModeDeterminate); break;
            case LVProgressHUDProgressStyleHorizontalBar: hud->setMode(MBProgressHUDModeDeterminateHorizontalBar); break;
            case LVProgressHUDProgressStyleAnnularDeterminate: hud->setMode(MBProgressHUDModeAnnularDeterminate); break;
            default: break;
        }
        return hud;
    };
}

}  // namespace LVExtension
