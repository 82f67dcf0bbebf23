/*
 * Builds, fills and lays out one row for a share offered to this account. The subviews are created
 * once in initWithStyle; setModel then chooses between the two buttons and the state label and
 * writes the texts, and layoutSubviews places everything from the content view's current size. A
 * tap goes out through the weakly held delegate together with the index path stored on the cell,
 * so a list has to set the index path and the delegate as well as the model when it gives the cell
 * to a row.
 */
#include "share/SAShareMeTableViewCell.h"

#include <vector>

#include "Foundation/NSBundle.h"
#include "Foundation/NSDate.h"
#include "Foundation/NSDateFormatter.h"
#include "Foundation/NSString.h"
#include "PLXUIKit/UIColor+LVColor.h"
#include "UIKit/UIFont.h"
#include "UIKit/UIImage.h"
#include "share/SAShareRowParts.h"
#include "share/SAShareUnits.h"
#include "share/SharePermission.h"

namespace {

UIButton::Ptr makeShareMeButton(const char* titleKey, const char* colour) {
    auto button = UIButton::buttonWithType(UIButtonTypeCustom);
    button->setTitle(NSLocalizedString(titleKey, ""), UIControlStateNormal);
    button->setTitleColor(UIColor::whiteColor(), UIControlStateNormal);
    button->titleLabel()->setFont(UIFont::systemFontOfSize(13));
    button->setBackgroundColor(LVColor::lv_colorWithHexString(colour));
    // The radius of 28 units is half the 56-unit height layoutSubviews gives both buttons, which
    // rounds their ends fully; change the two together.
    button->layer()->setCornerRadius(shareUnit(28));
    return button;
}

}  // namespace

void SAShareMeTableViewCell::initWithStyle(UITableViewCellStyle style, const std::string& reuseIdentifier) {
    UITableViewCell::initWithStyle(style, reuseIdentifier);
    const auto& content = contentView();
    _headImageView = NSNew<UIImageView>();
    _headImageView->setImage(UIImage::imageNamed("share_head_image_icon"));
    _headImageView->layer()->setCornerRadius(shareUnit(50));
    _nameLabel = SAShareRowParts::label(15, "#191F25");
    _accountLabel = SAShareRowParts::label(13, "#666666");
    _timeLabel = SAShareRowParts::label(13, "#999999");
    _stateLabel = SAShareRowParts::label(13, "#666666");
    _sureButton = makeShareMeButton("Login_Agree", "#46B2FF");
    _sureButton->setAccessibilityIdentifier("shareMeAccept");
    _cancelButton = makeShareMeButton("tvm_ignore", "#999999");
    _cancelButton->setAccessibilityIdentifier("shareMeIgnore");
    // The cell owns the buttons and the buttons own their handlers, so a strong capture here would
    // keep the cell alive for good.
    auto weak = NSWeak<SAShareMeTableViewCell>(this);
    for (const auto& button : {_sureButton, _cancelButton})
        button->addTarget(nullptr, [weak](const std::shared_ptr<UIControl>& sender, UIEvent*) {
            if (auto cell = weak.lock()) cell->buttonClick(sender);
        }, UIControlEventTouchUpInside, "buttonClick:");
    _lineView = SAShareRowParts::line();
    for (const UIView::Ptr& view : std::vector<UIView::Ptr>{_headImageView, _nameLabel, _accountLabel, _timeLabel,
                                                             _stateLabel, _cancelButton, _sureButton, _lineView})
        content->addSubview(view);
}

SAShareMeTableViewCell::StateLook SAShareMeTableViewCell::stateLookOf(const std::string& shareStatus) {
    const std::string key = ShareStatus::myShareLabelKey(shareStatus);
    if (key.empty()) return {};
    return {key, shareStatus == ShareStatus::ACCEPT ? "#46B2FF" : "#666666"};
}

std::string SAShareMeTableViewCell::accountTail(const std::string& account) {
    // Characters, not bytes: an account is not always ASCII.
    std::vector<size_t> starts;
    // UTF-8 continuation bytes have the form 10xxxxxx and are skipped, so starts holds the byte
    // offset of each character's first byte.
    for (size_t i = 0; i < account.size(); ++i)
        if ((static_cast<unsigned char>(account[i]) & 0xC0) != 0x80) starts.push_back(i);
    if (starts.size() < 6) return account;
    // Cutting at a recorded start never splits a character: for "1234567" the fifth start from the
    // end is offset 2, which gives "34567".
    return account.substr(starts[starts.size() - 5]);
}

std::string SAShareMeTableViewCell::getTimeFromTimestamp(double milliseconds) {
    auto formatter = NSNew<NSDateFormatter>();
    // Case matters in the pattern: MM is the month, mm the minutes and HH the 24-hour clock.
    formatter->setDateFormat("MM/dd HH:mm:ss");
    // The date takes seconds, and dividing as a double keeps the fraction: 1500 becomes 1.5.
    return formatter->stringFromDate(NSDate::dateWithTimeIntervalSince1970(milliseconds / 1000));
}

void SAShareMeTableViewCell::setModel(SAShareMeModel::Ptr model) {
    _model = std::move(model);
    // A reused cell still has the last row's look, so all three are hidden before one case shows
    // its own. A state without a label therefore shows neither buttons nor text.
    _sureButton->setHidden(true);
    _cancelButton->setHidden(true);
    _stateLabel->setHidden(true);
    if (!_model) return;
    const SAShareMeModel& share = *_model;
    if (share.shareStatus == ShareStatus::INIT) {
        _sureButton->setHidden(false);
        _cancelButton->setHidden(false);
    } else if (const StateLook look = stateLookOf(share.shareStatus); !look.key.empty()) {
        _stateLabel->setHidden(false);
        _stateLabel->setText(NSLocalizedString(look.key, ""));
        _stateLabel->setTextColor(LVColor::lv_colorWithHexString(look.colour));
    }
    _nameLabel->setText(share.deviceName.empty() ? share.deviceSn : share.deviceName);
    // Nickname "Ann" with account "1234567" reads "Ann-34567"; the dash stays even when the
    // nickname is empty.
    _accountLabel->setText(NSString::stringWithFormat("%@-%@", share.nickname, accountTail(share.account)));
    _timeLabel->setText(getTimeFromTimestamp(share.createTime));
    // The state label's frame depends on the width of its text, so new text needs a new layout
    // pass.
    setNeedsLayout();
}

void SAShareMeTableViewCell::buttonClick(const std::shared_ptr<UIControl>& sender) {
    // Locking once keeps the delegate alive through the call; when it is already gone the tap does
    // nothing.
    auto delegate = shareMeClickDelegate();
    if (!delegate) return;
    delegate->shareMeClickDelegateCallBackStatus(sender == _sureButton ? 1 : 0, _indexPath);
}

void SAShareMeTableViewCell::layoutSubviews() {
    UITableViewCell::layoutSubviews();
    const CGSize size = contentView()->bounds().size;
    _headImageView->setFrame(CGRectMake(shareUnit(30), shareUnit(46), shareUnit(100), shareUnit(100)));
    const CGFloat textX = CGRectGetMaxX(_headImageView->frame()) + shareUnit(20);
    const CGFloat nameWidth = size.width - shareUnit(140);
    _nameLabel->setFrame(CGRectMake(textX, shareUnit(36), nameWidth, shareUnit(36)));
    _accountLabel->setFrame(CGRectMake(textX, CGRectGetMaxY(_nameLabel->frame()) + shareUnit(8), 150, shareUnit(40)));
    _timeLabel->setFrame(CGRectMake(textX, CGRectGetMaxY(_accountLabel->frame()) + shareUnit(6), nameWidth, shareUnit(36)));
    // The text is measured first so that the label can end 30 units from the right edge whatever
    // its length.
    const CGFloat stateWidth = _stateLabel->sizeThatFits(CGSizeMake(size.width, shareUnit(40))).width;
    _stateLabel->setFrame(CGRectMake(size.width - shareUnit(30) - stateWidth, shareUnit(76), stateWidth, shareUnit(40)));
    _sureButton->setFrame(CGRectMake(size.width - shareUnit(150), shareUnit(68), shareUnit(120), shareUnit(56)));
    // The ignore button is placed from the accept button's left edge: 140 units back with a width
    // of 120 leaves a gap of 20 units between them.
    _cancelButton->setFrame(CGRectMake(_sureButton->frame().origin.x - shareUnit(140), shareUnit(68), shareUnit(120), shareUnit(56)));
    _lineView->setFrame(CGRectMake(shareUnit(30), size.height - shareUnit(1), size.width - shareUnit(30), shareUnit(1)));
}
