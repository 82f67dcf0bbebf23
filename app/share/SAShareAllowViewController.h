#pragma once
// The permissions of one share, in one of three modes fixed by the opener: a new share (isSet: the footer
// leads on to the QR-code page for addType 0, else to the phone-number page), editing an existing share
// (isModify: the footer saves, the header renames the receiver, the bar button withdraws) or read-only
// (isOnlyShow: what a device shared to this account allows; the bar button removes it). Editing pages hide
// the rows the device cannot use; read-only pages list the granted rows. Nothing is kept beyond the page.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "Foundation/PlistValue.h"
#include "UIKit/UIButton.h"
#include "UIKit/UILabel.h"
#include "UIKit/UITableView.h"
#include "share/SASharePersonModel.h"
#include "share/SharePermission.h"
#include "shell/SABaseViewController.h"

class SAShareAllowViewController : public SABaseViewController,
                                   public UITableViewDataSource,
                                   public UITableViewDelegate {
public:
    using Ptr = std::shared_ptr<SAShareAllowViewController>;

    // Set by the opener before the push.
    bool isCloudDevice = false;  // reached directly, not over the cloud protocol
    std::string devideSn;
    int64_t channelId = 0;
    bool isOnlyShow = false;
    std::string deviceName;
    bool isPopToRoot = false;  // leaving goes back to the root page
    bool isSet = false;
    bool isModify = false;
    NSInteger addType = 0;
    NSDictionary permission;
    std::string shareNumber;
    std::string nickname;
    std::string account;
    NSDictionary shareInfoDic;  // read-only: the share record, empty when there is none yet
    std::vector<SASharePersonModel::Ptr> iphoneNumberArray;  // new share: the device's current shares
    std::optional<std::vector<std::string>> deviceAbility;

    ~SAShareAllowViewController() override;

    // Page state.
    const std::vector<SharePermissionRow::Ptr>& dataSource() const { return _dataSource; }
    const SharePermissionSet::RemovedRows& removeDic() const { return _removeDic; }
    const std::string& remarkName() const { return _remarkName; }
    bool isAllButtonSelect() const { return _isAllButtonSelect; }
    const UITableView::Ptr& myTableView() const { return _myTableView; }
    const UIButton::Ptr& sureButton() const { return _sureButton; }
    const UIButton::Ptr& rightButton() const { return _rightButton; }
    // The header's labels and edit-name button, made with the header.
    const UILabel::Ptr& headTitleLabel() const { return _headTitleLabel; }
    const UILabel::Ptr& headDetailLabel() const { return _headDetailLabel; }
    const UIButton::Ptr& editNameButton() const { return _editNameButton; }

    void viewDidLoad() override;

    virtual void creatUI();
    virtual void getData();
    void judgeAbility();
    void judgeAllSelectStatus();
    void reloadAllButtonStatus(bool select);
    // The footer button.
    virtual void addButtonClick();
    void editButtonClick();
    void cancelButtonClick();
    // The set the footer sends, composed from the listed rows.
    NSDictionary composedPermission() const;

    NSInteger numberOfSectionsInTableView(UITableView&) override { return 1; }
    NSInteger numberOfRowsInSection(UITableView&, NSInteger section) override;
    UITableViewCell::Ptr cellForRowAtIndexPath(UITableView& tableView, const NSIndexPath& indexPath) override;
    CGFloat heightForRowAtIndexPath(UITableView&, const NSIndexPath& indexPath) override;
    CGFloat heightForHeaderInSection(UITableView&, NSInteger) override;
    UIView::Ptr viewForHeaderInSection(UITableView&, NSInteger section) override;
    CGFloat heightForFooterInSection(UITableView&, NSInteger) override;
    UIView::Ptr viewForFooterInSection(UITableView&, NSInteger section) override;
    void didSelectRowAtIndexPath(UITableView&, const NSIndexPath& indexPath) override;

protected:
    bool isEditing() const { return isSet || isModify; }
    // Header texts of the mode.
    virtual std::string headerTitle() const;
    virtual std::string headerSubtitle() const;
    // The footer holding the button: its height (0 for none) and its title.
    virtual CGFloat footerHeight() const;
    virtual std::string footerTitle() const;
    virtual bool showsBarButton() const { return isOnlyShow || isModify; }
    // Read-only without a record: the account's shares of the device, the record it takes.
    void loadShareRecord();
    // The last five characters of an account, the whole account when shorter.
    static std::string accountTail(const std::string& account);
    void setDataSource(std::vector<SharePermissionRow::Ptr> rows) { _dataSource = std::move(rows); }
    void reloadTable();

private:
    void loadDeviceAbility();
    void saveNickname();
    void sendShareStatus(const std::string& status);
    UIView::Ptr makeHeader();
    UIView::Ptr makeFooter();

    std::vector<SharePermissionRow::Ptr> _dataSource;
    SharePermissionSet::RemovedRows _removeDic;
    std::string _remarkName;
    bool _isAllButtonSelect = false;
    UITableView::Ptr _myTableView;
    UIButton::Ptr _sureButton, _rightButton, _editNameButton;
    UILabel::Ptr _headTitleLabel, _headDetailLabel;
};
