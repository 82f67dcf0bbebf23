/*
 * Builds one row of the remembered-account list: a centred label with the masked account and a
 * delete button above it at the right. The raw account and its masked text are kept side by side,
 * and both go to the handler. Row taps and button taps end in that one handler and differ only in
 * its last argument.
 */
#include "account/SAUserLisetCell.h"

#include "UIKit/UIFont.h"
#include "UIKit/UIImage.h"
#include "common/categories/UIColor+Extension.h"
#include "common/tools/SACommonTools.h"

void SAUserLisetCell::initWithStyle(UITableViewCellStyle style, const std::string& reuseIdentifier) {
    UITableViewCell::initWithStyle(style, reuseIdentifier);
    setBackgroundColor(UIColorExtension::colorWithHexString("#F1F2F5"));
    contentView()->setBackgroundColor(UIColorExtension::colorWithHexString("#F1F2F5"));
    setSelectionStyle(UITableViewCellSelectionStyleNone);
    _accountLabel = UILabel::labelWithFrame(CGRectZero);
    _accountLabel->setTextColor(UIColor::blackColor());
    _accountLabel->setFont(UIFont::systemFontOfSize(16));
    _accountLabel->setTextAlignment(NSTextAlignmentCenter);
    contentView()->addSubview(_accountLabel);
    _deleteButton = UIButton::buttonWithType(UIButtonTypeCustom);
    _deleteButton->setBackgroundImage(UIImage::imageNamed("field_clear"), UIControlStateNormal);
    _deleteButton->setAccessibilityIdentifier("userListDelete");
    // The cell owns the button and the button keeps this closure, so a strong capture would be a
    // cycle that never frees the cell.
    auto weak = NSWeak(this);
    _deleteButton->addTarget(
        nullptr,
        [weak](const std::shared_ptr<UIControl>&, UIEvent*) {
            auto cell = weak.lock();
            if (cell && cell->_handler) cell->_handler(cell->_account, cell->_sAccount, true);
        },
        UIControlEventTouchUpInside, "deleteClick:");
    contentView()->addSubview(_deleteButton);
}

void SAUserLisetCell::setAccount(const std::string& account) {
    _account = account;
    _sAccount = SACommonTools::lv_getSecrectString(account);
    _accountLabel->setText(_sAccount);
}

void SAUserLisetCell::layoutSubviews() {
    UITableViewCell::layoutSubviews();
    CGRect bounds = contentView()->bounds();
    _accountLabel->setFrame(bounds);
    // In a 300 by 40 cell this gives x = 300 - 31 = 269 and y = 22 / 2 = 11.
    _deleteButton->setFrame(CGRectMake(bounds.size.width - 13 - 18, (bounds.size.height - 18) / 2, 18, 18));
}

void SAUserLisetCell::rowTapped() {
    // Keeps the cell alive until the handler returns, whatever the handler does to the list.
    auto self = shared_from_this();
    if (_handler) _handler(_account, _sAccount, false);
}
