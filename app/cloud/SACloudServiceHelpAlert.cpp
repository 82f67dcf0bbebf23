/*
 * Builds a dimmed overlay that covers the screen, with a white panel centred on it. init puts the
 * tree together from getters that create each view on first call, and layoutSubviews then measures
 * the two texts and derives the panel's height from them, so longer translations simply make it
 * taller. show attaches the alert to the key window and lets the panel settle into place, and the
 * close button leads to hideAlertview, which detaches it.
 */
#include "cloud/SACloudServiceHelpAlert.h"
#include "cloud/SACloudUnits.h"

#include <cmath>

#include "Foundation/NSBundle.h"
#include "PLXMacros/LVCGCommon.h"
#include "PLXUIKit/UIColor+LVColor.h"
#include "UIKit/UIApplication.h"
#include "UIKit/UIWindow.h"
#include "cloud/SACloudServiceComboBoxCell.h"
#include "common/categories/UILabel+HBExtension.h"

void SACloudServiceHelpAlert::init() {
    // The frame comes first because maskView() takes its starting frame from bounds().
    UIView::initWithFrame(CGRectMake(0, 0, lvScreenWidth(), lvScreenHeight()));
    setAccessibilityIdentifier("cloudHelpAlert");
    addSubview(maskView());
    maskView()->addSubview(containerView());
    // The element type is spelled out so that the label and button pointers convert to
    // UIView::Ptr; a bare braced list of mixed pointer types would not compile.
    for (const UIView::Ptr& view : std::initializer_list<UIView::Ptr>{titleLab(), contentLab(), closeBtn()})
        containerView()->addSubview(view);
    // Unlike the other views, the line has no creating getter: it is null until this point, and
    // layoutSubviews dereferences it, so a layout needs init to have run.
    _lineView = NSNew<UIView>();
    _lineView->setBackgroundColor(LVColor::lv_colorWithHexString("#F7F7F8"));
    containerView()->addSubview(_lineView);
    setNeedsLayout();
}

void SACloudServiceHelpAlert::layoutSubviews() {
    UIView::layoutSubviews();
    maskView()->setFrame(bounds());
    // The panel is as tall as its text: placed top down.
    const CGFloat width = lvAdaptedWidth(300);
    // Rounding the measured size up keeps a fractional width from cutting the last glyph. With a
    // panel 300 wide, a title of 100.4 gets 101 and starts at 99.5.
    const CGSize title = titleLab()->sizeThatFits(CGSizeMake(width, 1000));
    titleLab()->setFrame(CGRectMake((width - std::ceil(title.width)) / 2, lvAdaptedWidth(30), std::ceil(title.width),
                                    std::ceil(title.height)));
    // The text is measured at the very width it is given below; with different widths the line
    // breaks, and so the height, would not match. The height limit of 1e5 only has to exceed any
    // real text.
    const CGFloat textWidth = width - 2 * lvAdaptedWidth(30);
    const CGFloat textHeight = std::ceil(contentLab()->sizeThatFits(CGSizeMake(textWidth, 1e5)).height);
    contentLab()->setFrame(CGRectMake(lvAdaptedWidth(30), CGRectGetMaxY(titleLab()->frame()) + lvAdaptedWidth(16),
                                      textWidth, textHeight));
    const CGFloat buttonTop = CGRectGetMaxY(contentLab()->frame()) + lvAdaptedWidth(40);
    closeBtn()->setFrame(CGRectMake(0, buttonTop, width, lvAdaptedWidth(40)));
    const CGFloat line = lvAdaptedWidth(1);
    // The line lies in the gap between text and button: unscaled, a button top of 200 puts it from
    // 195 to 196, with 4 left beneath it.
    _lineView->setFrame(CGRectMake(0, buttonTop - lvAdaptedWidth(4) - line, width, line));
    // The panel's height is known only once the button is placed, so its own frame is set last.
    // The children are positioned in the panel's coordinates and don't depend on where it lands.
    const CGFloat height = CGRectGetMaxY(closeBtn()->frame()) + lvAdaptedWidth(4);
    containerView()->setFrame(CGRectMake((bounds().size.width - width) / 2, (bounds().size.height - height) / 2, width, height));
}

const UIView::Ptr& SACloudServiceHelpAlert::maskView() {
    if (_maskView) return _maskView;
    _maskView = UIView::viewWithFrame(bounds());
    // The transparency is in the colour, not in the view's alpha, which would fade the panel
    // inside it too.
    _maskView->setBackgroundColor(UIColor::colorWithRed(0, 0, 0, 0.5));
    _maskView->setAccessibilityIdentifier("cloudHelpMask");
    return _maskView;
}

const UIView::Ptr& SACloudServiceHelpAlert::containerView() {
    if (_containerView) return _containerView;
    _containerView = NSNew<UIView>();
    _containerView->setBackgroundColor(UIColor::whiteColor());
    _containerView->layer()->setCornerRadius(lvAdaptedWidth(14));
    // The separator and the close button span the full panel width; clipping keeps them inside the
    // rounded corners.
    _containerView->setClipsToBounds(true);
    return _containerView;
}

const UILabel::Ptr& SACloudServiceHelpAlert::titleLab() {
    if (_titleLab) return _titleLab;
    _titleLab = NSNew<UILabel>();
    _titleLab->setText(NSLocalizedString("cloud_service_alert_title", ""));
    _titleLab->setFont(UIFont::systemFontOfSize(17));
    _titleLab->setTextColor(LVColor::lv_colorWithHexString("#000000"));
    _titleLab->setTextAlignment(NSTextAlignmentCenter);
    return _titleLab;
}

const UILabel::Ptr& SACloudServiceHelpAlert::contentLab() {
    if (_contentLab) return _contentLab;
    _contentLab = NSNew<UILabel>();
    _contentLab->setFont(UIFont::systemFontOfSize(17));
    _contentLab->setTextColor(LVColor::lv_colorWithHexString("#000000"));
    // Zero means no limit on lines; the height measured in layoutSubviews relies on the text being
    // free to wrap.
    _contentLab->setNumberOfLines(0);
    _contentLab->setText(NSLocalizedString("cloud_service_alert_tips", ""));
    UILabelHBExtension::hb_lineSpaceWithSpacing(*_contentLab, 4);
    return _contentLab;
}

const UIButton::Ptr& SACloudServiceHelpAlert::closeBtn() {
    if (_closeBtn) return _closeBtn;
    _closeBtn = UIButton::buttonWithType(UIButtonTypeCustom);
    _closeBtn->setTitle(NSLocalizedString("cloud_service_alert_sub", ""), UIControlStateNormal);
    _closeBtn->setTitleColor(LVColor::lv_colorWithHexString("#46B2FF"), UIControlStateNormal);
    _closeBtn->titleLabel()->setFont(cloudScaledFont(16, UIFontWeightRegular));
    _closeBtn->setAccessibilityIdentifier("cloudHelpClose");
    // The alert owns the button and the button owns this action, so a strong capture would be a
    // cycle that keeps the alert alive.
    auto weak = NSWeak<SACloudServiceHelpAlert>(this);
    _closeBtn->addTarget(nullptr, [weak](const std::shared_ptr<UIControl>&, UIEvent*) {
        if (auto alert = weak.lock()) alert->hideAlertview();
    }, UIControlEventTouchUpInside, "hideAlertview");
    return _closeBtn;
}

void SACloudServiceHelpAlert::show() {
    auto window = UIApplication::sharedApplication()->keyWindow();
    // With no key window nothing takes a reference, so the alert lives only as long as the caller
    // holds it.
    if (!window) return;
    window->addSubview(self<UIView>());
    auto panel = containerView();
    // Set outside the animation block to be the starting value; the block holds the end value. It
    // captures the panel alone, not the alert.
    panel->setTransform(CGAffineTransformMakeScale(1.1, 1.1));
    UIView::animateWithDuration(0.2, [panel] { panel->setTransform(CGAffineTransformIdentity); });
}

void SACloudServiceHelpAlert::hideAlertview() {
    // Held: the window's reference is the last one, and this runs inside the close button's action.
    auto held = shared_from_this();
    removeFromSuperview();
}
