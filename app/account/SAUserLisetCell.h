#pragma once
// One remembered account in the drop-down: the account masked, centred, and a delete button at the right.
// A tap on the row hands (account, masked, NO) to the handler, a tap on the delete button (..., YES).

#include <functional>
#include <memory>
#include <string>

#include "UIKit/UIButton.h"
#include "UIKit/UILabel.h"
#include "UIKit/UITableViewCell.h"

class SAUserLisetCell : public UITableViewCell {
public:
    using Ptr = std::shared_ptr<SAUserLisetCell>;
    using Handler = std::function<void(const std::string& account, const std::string& sAccount, bool isDelete)>;

    void initWithStyle(UITableViewCellStyle style, const std::string& reuseIdentifier) override;

    const std::string& account() const { return _account; }
    // Stores the account and shows its masked form.
    void setAccount(const std::string& account);
    const std::string& sAccount() const { return _sAccount; }
    const UILabel::Ptr& accountLabel() const { return _accountLabel; }
    const UIButton::Ptr& deleteButton() const { return _deleteButton; }
    void setUserLisetCellHandler(Handler handler) { _handler = std::move(handler); }

    void layoutSubviews() override;
    // A tap on the row (the list's selection): the handler with NO.
    void rowTapped();

private:
    std::string _account;
    std::string _sAccount;
    UILabel::Ptr _accountLabel;
    UIButton::Ptr _deleteButton;
    Handler _handler;
};
