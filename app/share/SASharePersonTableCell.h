#pragma once
// One share in a device's share list: the receiver's avatar, nickname and account (only its last five
// characters when longer than five), and a badge of the share's state.

#include <memory>
#include <string>

#include "SDWebImage/SDWebImageDownloader.h"
#include "UIKit/UIImageView.h"
#include "UIKit/UILabel.h"
#include "UIKit/UITableViewCell.h"
#include "UIKit/UIView.h"
#include "share/SASharePersonModel.h"

class SASharePersonTableCell : public UITableViewCell {
public:
    using Ptr = std::shared_ptr<SASharePersonTableCell>;
    static constexpr const char* kReuseIdentifier = "SASharePersonTableCell";

    void initWithStyle(UITableViewCellStyle style, const std::string& reuseIdentifier) override;
    void layoutSubviews() override;

    const SASharePersonModel::Ptr& personModel() const { return _personModel; }
    // Shows one share: badge, name, account and the avatar the downloader brings.
    void setPersonModel(SASharePersonModel::Ptr model);
    bool isHideLine() const { return _isHideLine; }
    void setIsHideLine(bool isHideLine);
    // The badge's plain look with the given text.
    void shareStatus(const std::string& text);

    const UIImageView::Ptr& headImageView() const { return _headImageView; }
    const UILabel::Ptr& nameLabel() const { return _nameLabel; }
    const UILabel::Ptr& accountLabel() const { return _accountLabel; }
    const UILabel::Ptr& stateLabel() const { return _stateLabel; }
    const UIView::Ptr& lineView() const { return _lineView; }

    // The account as the row shows it: 6 or more characters give their last 5.
    static std::string shownAccount(const std::string& account);
    // The avatars' own downloader: https only, with the account avatar's size cap and time-out.
    static const std::shared_ptr<SDWebImageDownloader>& avatarDownloader();

private:
    // Only https addresses, with the limits of the account's own avatar; anything else leaves the grey circle.
    void loadAvatar(const std::string& address);

    SASharePersonModel::Ptr _personModel;
    std::shared_ptr<SDWebImageDownloadToken> _avatarToken;
    bool _isHideLine = false;
    UIImageView::Ptr _headImageView;
    UILabel::Ptr _nameLabel, _accountLabel, _stateLabel;
    UIView::Ptr _lineView;
};
