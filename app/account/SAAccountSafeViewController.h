#pragma once
// The account security page: the sign-in methods (password, phone, WeChat, QQ, Apple ID) with their binding
// texts, the biometric switch (only where the phone has Touch ID), the terminals and account closing, and
// sign-out. Sign-out always ends the session on this phone once the user confirms: stopping the pushes and
// the service's logout are best effort, so a refusal or a lost network never leaves the user signed in.

#include <memory>
#include <optional>
#include <string>

#include "Foundation/NSIndexPath.h"
#include "UIKit/UIButton.h"
#include "UIKit/UITableView.h"
#include "account/SATouchIDManager.h"
#include "common/cells/LVFormItemModel.h"
#include "common/cells/LVFormSectionModel.h"
#include "common/cells/LVFormTableViewCell.h"
#include "shell/SABaseViewController.h"

// The sections of the security page, built once from the profile held when the page opens.
class SAAccountFormModel : public NSObject {
public:
    using Ptr = std::shared_ptr<SAAccountFormModel>;

    void init();
    const std::vector<LVFormSectionModel::Ptr>& sectionArray() const { return _sectionArray; }
    void setupSections();

private:
    std::vector<LVFormSectionModel::Ptr> _sectionArray;
};

class SAAccountSafeViewController : public SABaseViewController,
                                    public UITableViewDelegate,
                                    public UITableViewDataSource,
                                    public FormCellDelegate,
                                    public TouchCallBackDelegate {
public:
    using Ptr = std::shared_ptr<SAAccountSafeViewController>;

    void viewDidLoad() override;
    void viewWillLayoutSubviews() override;

    void loadUserInfo();
    void getLoginBindStatus();
    void loginedBindOpenId(const std::string& openId, const std::string& type, const std::string& socialType);
    void updataWXBindStatus(bool bound, const std::string& socialType);
    void switchValueChanged(bool isOn, const LVFormItemModel::Ptr& model, const NSIndexPath& indexPath) override;
    void touchCallBackMethodType(NSInteger type) override;
    void HSAppWillEnterForeground() override;
    void saveAction(const UIButton::Ptr& sender);
    void logoutAction();
    void logoutAccount();

    NSInteger numberOfSectionsInTableView(UITableView&) override;
    NSInteger numberOfRowsInSection(UITableView& tableView, NSInteger section) override;
    UITableViewCell::Ptr cellForRowAtIndexPath(UITableView& tableView, const NSIndexPath& indexPath) override;
    CGFloat heightForRowAtIndexPath(UITableView& tableView, const NSIndexPath& indexPath) override;
    CGFloat heightForHeaderInSection(UITableView& tableView, NSInteger section) override;
    UIView::Ptr viewForHeaderInSection(UITableView& tableView, NSInteger section) override;
    void didSelectRowAtIndexPath(UITableView& tableView, const NSIndexPath& indexPath) override;

    const UITableView::Ptr& tableView() const { return _tableView; }
    const SAAccountFormModel::Ptr& formModel() const { return _formModel; }
    const UIButton::Ptr& logoutButton() const { return _logoutButton; }
    bool isQQAuthing() const { return _isQQAuthing; }
    // The row of a section, or nil.
    LVFormItemModel::Ptr item(NSInteger section, NSInteger row) const;

private:
    UIView::Ptr getFooterView();
    void tapSocial(NSInteger row, bool bound);
    void reloadRow(const NSIndexPath& path);
    void endSessionHere();

    UITableView::Ptr _tableView;
    SAAccountFormModel::Ptr _formModel;
    LVFormItemModel::Ptr _curItemModel;
    NSIndexPath _curIndexPath{};
    UIButton::Ptr _logoutButton;
    bool _isQQAuthing = false;
    bool _signingOut = false;
};
