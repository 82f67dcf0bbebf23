/*
 * Rebuilds a table row from its model instead of updating it in place. initContentCells throws
 * away the former subviews, makes the title and then the one right-hand view that the model's type
 * calls for. The pointers of the kinds not built stay null, so a caller can test them to learn
 * what the row holds.
 */
#include "alarm/settings/QZCAlarmSettingCell.h"

#include "PLXMacros/LVCGCommon.h"
#include "UIKit/UIFont.h"
#include "UIKit/UIImage.h"

namespace {

UIColor::Ptr alarmCellRowText() { return UIColor::colorWithRed(57 / 255.0, 57 / 255.0, 67 / 255.0, 1); }

}  // namespace

void QZCAlarmSettingCell::initWithStyle(UITableViewCellStyle style, const std::string& reuseIdentifier) {
    UITableViewCell::initWithStyle(style, reuseIdentifier);
    setSelectionStyle(UITableViewCellSelectionStyleNone);
}

void QZCAlarmSettingCell::initContentCells(const GYNMoreSetting::Ptr& model, CGFloat height) {
    // Walks a copy of the list, because each removal changes the parent's own list of subviews.
    for (const auto& view : std::vector<UIView::Ptr>(contentView()->subviews())) view->removeFromSuperview();
    setAccessoryType(UITableViewCellAccessoryNone);
    _timeLabel.reset();
    _desLabelTitle.reset();
    _checkBtn.reset();
    if (!model) return;
    const CGFloat width = lvScreenWidth();

    _labelTitle = NSNew<UILabel>();
    _labelTitle->setFrame(CGRectMake(15, 0, 200, height));
    _labelTitle->setFont(UIFont::systemFontOfSize(16));
    _labelTitle->setTextColor(alarmCellRowText());
    _labelTitle->setText(model->itemName);
    contentView()->addSubview(_labelTitle);

    // The icon and line views are never shown: they are made, with their pictures, only when asked for.
    _iconName = model->iconName;
    // Dropped so that the next call of iconImageView loads the new row's picture; the two line
    // views use a fixed picture and outlive a rebuild.
    _iconImageView.reset();

    // Ends 35 before the screen's right edge to leave space for the arrow: on a screen 375 wide it
    // runs from 190 to 340.
    const CGRect rightText = CGRectMake(width - 35 - 150, 0, 150, height);
    switch (model->type) {
    case GYNMoreSetting::kTime:
        setAccessoryType(UITableViewCellAccessoryDisclosureIndicator);
        // Font and alignment are left to the page, which sets them together with the text.
        _timeLabel = NSNew<UILabel>();
        _timeLabel->setFrame(rightText);
        _timeLabel->setTextColor(alarmCellRowText());
        contentView()->addSubview(_timeLabel);
        break;
    case GYNMoreSetting::kValue:
        setAccessoryType(UITableViewCellAccessoryDisclosureIndicator);
        _desLabelTitle = NSNew<UILabel>();
        _desLabelTitle->setFrame(rightText);
        _desLabelTitle->setFont(UIFont::systemFontOfSize(16));
        _desLabelTitle->setTextAlignment(NSTextAlignmentRight);
        _desLabelTitle->setTextColor(alarmCellRowText());
        contentView()->addSubview(_desLabelTitle);
        break;
    case GYNMoreSetting::kSwitch: {
        _checkBtn = UIButton::buttonWithType(UIButtonTypeCustom);
        _checkBtn->setFrame(CGRectMake(width - 60, 7, 45, 25));
        const auto off = UIImage::imageNamed("device_off"), on = UIImage::imageNamed("device_on");
        _checkBtn->setBackgroundImage(off, UIControlStateNormal);
        _checkBtn->setBackgroundImage(off, UIControlStateHighlighted);
        _checkBtn->setBackgroundImage(on, UIControlStateSelected);
        // UIButton falls back to the normal picture for a state that has none, so without this
        // line a button that is on would show "device_off" while pressed.
        _checkBtn->setBackgroundImage(on, UIControlState(UIControlStateSelected | UIControlStateHighlighted));
        contentView()->addSubview(_checkBtn);
        break;
    }
    // Any other type, such as the model's initial 0, gives a row with a title alone.
    default: break;
    }
}

const UIImageView::Ptr& QZCAlarmSettingCell::iconImageView() {
    if (!_iconImageView) {
        _iconImageView = NSNew<UIImageView>();
        _iconImageView->setImage(UIImage::imageNamed(_iconName));
    }
    return _iconImageView;
}

const UIImageView::Ptr& QZCAlarmSettingCell::HeadlineImageView() {
    if (!_HeadlineImageView) {
        _HeadlineImageView = NSNew<UIImageView>();
        _HeadlineImageView->setImage(UIImage::imageNamed("tag_line_Icon"));
    }
    return _HeadlineImageView;
}

const UIImageView::Ptr& QZCAlarmSettingCell::BlineImageView() {
    if (!_BlineImageView) {
        _BlineImageView = NSNew<UIImageView>();
        _BlineImageView->setImage(UIImage::imageNamed("tag_line_Icon"));
    }
    return _BlineImageView;
}
