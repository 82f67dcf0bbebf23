/*
 * Builds one row of the mode switch and shows either a label or a button at the card's right.
 * initWithStyle creates the subviews, setModel decides what they show, and layoutSubviews places
 * them according to which of the two is visible. A button tap ends in buttonDidClicked, which
 * passes the type of the present model to the handler.
 */
#include "contractor/SAAccountSwitchTableViewCell.h"

#include <string>

#include "Foundation/NSBundle.h"
#include "PLXMacros/LVSystemCommon.h"
#include "PLXUIKit/UIColor+LVColor.h"
#include "UIKit/UIFont.h"

namespace {
constexpr CGFloat kCardInset = 15;
constexpr CGFloat kCardGap = 8;
constexpr CGFloat kIconSide = 40;
constexpr CGFloat kButtonWidth = 76;
constexpr CGFloat kButtonHeight = 30;
}  // namespace

void SAAccountSwitchTableViewCell::initWithStyle(UITableViewCellStyle style, const std::string& reuseIdentifier) {
    UITableViewCell::initWithStyle(style, reuseIdentifier);
    setSelectionStyle(UITableViewCellSelectionStyleNone);
    // Both backgrounds are clear so that the table shows around the card; this is what separates
    // the rows visually.
    setBackgroundColor(UIColor::clearColor());
    contentView()->setBackgroundColor(UIColor::clearColor());

    auto card = NSNew<UIView>();
    card->setBackgroundColor(UIColor::whiteColor());
    card->layer()->setCornerRadius(8);
    card->setClipsToBounds(true);
    contentView()->addSubview(card);

    auto picture = NSNew<UIImageView>();
    picture->setContentMode(UIViewContentModeScaleAspectFit);
    card->addSubview(picture);

    auto title = NSNew<UILabel>();
    title->setFont(UIFont::systemFontOfSize(16, UIFontWeightMedium));
    title->setTextColor(LVColor::lv_colorWithHexString("#333333"));
    card->addSubview(title);

    auto button = UIButton::buttonWithType(UIButtonTypeCustom);
    button->setTitle(NSLocalizedString("switch", ""), UIControlStateNormal);
    button->setTitleColor(UIColor::whiteColor(), UIControlStateNormal);
    button->titleLabel()->setFont(UIFont::systemFontOfSize(14));
    button->setBackgroundColor(LVColor::lv_colorWithHexString("#46B2FF"));
    button->layer()->setCornerRadius(kButtonHeight / 2);
    button->setClipsToBounds(true);
    // The button belongs to the cell, so a strong capture in its action would keep the cell alive
    // through its own subview.
    std::weak_ptr<SAAccountSwitchTableViewCell> weak = self<SAAccountSwitchTableViewCell>();
    button->addTarget(
        nullptr,
        [weak](const std::shared_ptr<UIControl>&, UIEvent*) {
            if (auto cell = weak.lock()) cell->buttonDidClicked();
        },
        UIControlEventTouchUpInside, "buttonDidClicked:");
    card->addSubview(button);

    auto current = NSNew<UILabel>();
    current->setText(NSLocalizedString("currentUse", ""));
    current->setFont(UIFont::systemFontOfSize(14));
    current->setTextColor(LVColor::lv_colorWithHexString("#999999"));
    current->setTextAlignment(NSTextAlignmentRight);
    card->addSubview(current);

    // Until here the locals own the views; from now on their superviews do. Each view therefore
    // had to be added before the weak members take over.
    bgView = card;
    icon = picture;
    titleLabel = title;
    changeButton = button;
    currentLabel = current;
    // Starts as an empty row. This must follow the assignments above, because setModel reaches the
    // views through those weak members.
    setModel(nullptr);
}

void SAAccountSwitchTableViewCell::layoutSubviews() {
    UITableViewCell::layoutSubviews();
    auto card = bgView.lock();
    auto picture = icon.lock();
    auto title = titleLabel.lock();
    auto button = changeButton.lock();
    auto current = currentLabel.lock();
    if (!card || !picture || !title || !button || !current) return;
    const CGSize size = contentView()->bounds().size;
    // For content of 375 by 102 the card is 345 by 86, placed at 15, 8. The lower limit of 0
    // prevents negative sizes while the content is still small.
    card->setFrame(CGRectMake(kCardInset, kCardGap, std::max<CGFloat>(0, size.width - 2 * kCardInset),
                              std::max<CGFloat>(0, size.height - 2 * kCardGap)));
    const CGSize inner = card->bounds().size;
    const CGFloat middle = inner.height / 2;
    picture->setFrame(CGRectMake(20, middle - kIconSide / 2, kIconSide, kIconSide));
    // In a 345-wide card this is 329, so the button runs from 253 to 329; the label ends at the
    // same edge.
    const CGFloat right = inner.width - 16;
    button->setFrame(CGRectMake(right - kButtonWidth, middle - kButtonHeight / 2, kButtonWidth, kButtonHeight));
    current->sizeToFit();
    // sizeToFit has just given the label its text's width. The cap of a third of the card, 115 of
    // 345, leaves room for the title when a translation is long.
    const CGFloat currentWidth = std::min(current->frame().size.width, inner.width / 3);
    current->setFrame(CGRectMake(right - currentWidth, middle - 10, currentWidth, 20));
    const CGFloat left = CGRectGetMaxX(picture->frame()) + 12;
    // The title ends 8 points before whichever view is shown. With the button at 253, end is 245;
    // left is 20 + 40 + 12 = 72, so the title is 173 wide.
    const CGFloat end = (button->isHidden() ? current->frame().origin.x : button->frame().origin.x) - 8;
    title->setFrame(CGRectMake(left, middle - 12, std::max<CGFloat>(0, end - left), 24));
}

void SAAccountSwitchTableViewCell::setModel(SAAccountSwitchModel::Ptr model) {
    // Each view below is set with or without a model, so a reused cell shows nothing of the row it
    // held before.
    _model = std::move(model);
    auto title = titleLabel.lock();
    auto picture = icon.lock();
    auto button = changeButton.lock();
    auto current = currentLabel.lock();
    if (title) title->setText(_model ? _model->title : std::string());
    if (picture) picture->setImage(_model ? lvImageNamed(_model->icon) : nullptr);
    // The mode in use says so; the other offers the switch. An empty row shows neither.
    if (button) {
        button->setHidden(!_model || _model->isInUse);
        // The identifier carries the mode type, for example "accountSwitch2" on the contractor
        // row.
        button->setAccessibilityIdentifier(_model ? "accountSwitch" + std::to_string(_model->type) : std::string());
    }
    if (current) current->setHidden(!_model || !_model->isInUse);
    // The title's width depends on whether the button is hidden, so a new model needs a new layout
    // pass.
    setNeedsLayout();
}

void SAAccountSwitchTableViewCell::buttonDidClicked() {
    // The type is read at the moment of the tap, so a reused cell reports its present row. Without
    // a handler or a model the tap does nothing.
    if (_handler && _model) _handler(_model->type);
}
