#pragma once
// A shared-to-me row: the device, the sharer ("nickname-last five of the account"), when it was shared, and
// either the ignore and accept buttons (a pending offer) or the share's state.

#include <cstdint>
#include <memory>
#include <string>

#include "Foundation/NSIndexPath.h"
#include "UIKit/UIButton.h"
#include "UIKit/UIImageView.h"
#include "UIKit/UILabel.h"
#include "UIKit/UITableViewCell.h"
#include "UIKit/UIView.h"
#include "share/SAShareMeModel.h"

class ShareMeClickDelegate {
public:
    virtual ~ShareMeClickDelegate() = default;
    // Status 1 accepts the row's share, 0 ignores it.
    virtual void shareMeClickDelegateCallBackStatus(int32_t status, const NSIndexPath& indexPath) = 0;
};

class SAShareMeTableViewCell : public UITableViewCell {
public:
    using Ptr = std::shared_ptr<SAShareMeTableViewCell>;
    static constexpr const char* reuseIdentifier = "SAShareMeTableViewCell";

    void initWithStyle(UITableViewCellStyle style, const std::string& reuseIdentifier) override;
    void layoutSubviews() override;

    const NSIndexPath& indexPath() const { return _indexPath; }
    void setIndexPath(const NSIndexPath& indexPath) { _indexPath = indexPath; }
    const SAShareMeModel::Ptr& model() const { return _model; }
    void setModel(SAShareMeModel::Ptr model);
    std::shared_ptr<ShareMeClickDelegate> shareMeClickDelegate() const { return _shareMeClickDelegate.lock(); }
    void setShareMeClickDelegate(std::weak_ptr<ShareMeClickDelegate> delegate) {
        _shareMeClickDelegate = std::move(delegate);
    }

    // Both buttons' action: status 1 for the accept button, else 0, with the stored index path.
    void buttonClick(const std::shared_ptr<UIControl>& sender);
    // "MM/dd HH:mm:ss" in the phone's time zone of a time in milliseconds since 1970.
    static std::string getTimeFromTimestamp(double milliseconds);
    // The state text key and colour of a share state; an empty key for a pending offer or an unknown state.
    struct StateLook {
        std::string key;
        std::string colour;
    };
    static StateLook stateLookOf(const std::string& shareStatus);
    // The account as the row shows it: its last five characters when it has six or more.
    static std::string accountTail(const std::string& account);

    const UIImageView::Ptr& headImageView() const { return _headImageView; }
    const UILabel::Ptr& nameLabel() const { return _nameLabel; }
    const UILabel::Ptr& accountLabel() const { return _accountLabel; }
    const UILabel::Ptr& timeLabel() const { return _timeLabel; }
    const UILabel::Ptr& stateLabel() const { return _stateLabel; }
    const UIButton::Ptr& cancelButton() const { return _cancelButton; }
    const UIButton::Ptr& sureButton() const { return _sureButton; }
    const UIView::Ptr& lineView() const { return _lineView; }

private:
    NSIndexPath _indexPath;
    SAShareMeModel::Ptr _model;
    std::weak_ptr<ShareMeClickDelegate> _shareMeClickDelegate;
    UIImageView::Ptr _headImageView;
    UILabel::Ptr _nameLabel, _accountLabel, _timeLabel, _stateLabel;
    UIButton::Ptr _cancelButton, _sureButton;
    UIView::Ptr _lineView;
};
