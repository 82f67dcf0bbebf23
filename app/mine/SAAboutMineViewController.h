#pragma once
// The about page: the icon, the installed version and the update row (lit when the version check finds a
// newer version), then the user agreement and the privacy policy rows. Each appearance runs the version
// check and refreshes the stored document links once the agreement link has expired. A long press on the
// icon asks for the developer access code and opens the developer options on a match.

#include <memory>
#include <optional>
#include <string>

#include "Foundation/NSIndexPath.h"
#include "UIKit/UITableView.h"
#include "common/cells/LVFormTableViewCell.h"
#include "mine/SAAboutMineFormModel.h"
#include "mine/SAAboutMineTopView.h"
#include "mine/SAAppUpdateModel.h"
#include "shell/SABaseViewController.h"

class SAAboutMineViewController : public SABaseViewController,
                                  public UITableViewDelegate,
                                  public UITableViewDataSource,
                                  public FormCellDelegate {
public:
    using Ptr = std::shared_ptr<SAAboutMineViewController>;

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewWillLayoutSubviews() override;

    const UITableView::Ptr& tableView() const { return _tableView; }
    const SAAboutMineFormModel::Ptr& formModel() const { return _formModel; }
    const SAAboutMineTopView::Ptr& topView() const { return _topView; }
    // The model of the last counted version reply; nil until one came.
    const SAAppUpdateModel::Ptr& updateModel() const { return _updateModel; }
    // The text last typed into the access-code prompt.
    const std::string& recUsername() const { return _recUsername; }

    // Whether the stored agreement link's "Expires" lies after the current second.
    static bool checkUrlAvailab();
    void getAgreementUrl();
    // Fetches and stores both links, then opens the row's document when one was given.
    void getAgreementUrlWith(const std::optional<NSIndexPath>& indexPath);
    void gotoAgreementVCWith(const NSIndexPath& indexPath);
    void getAppVersion();
    void turnPasswordAlert();

    NSInteger numberOfSectionsInTableView(UITableView&) override;
    NSInteger numberOfRowsInSection(UITableView& tableView, NSInteger section) override;
    UITableViewCell::Ptr cellForRowAtIndexPath(UITableView& tableView, const NSIndexPath& indexPath) override;
    CGFloat heightForRowAtIndexPath(UITableView& tableView, const NSIndexPath& indexPath) override;
    CGFloat heightForHeaderInSection(UITableView& tableView, NSInteger section) override;
    UIView::Ptr viewForHeaderInSection(UITableView& tableView, NSInteger section) override;
    void didSelectRowAtIndexPath(UITableView& tableView, const NSIndexPath& indexPath) override;

private:
    // The row of the index path, or nil.
    LVFormItemModel::Ptr item(const NSIndexPath& indexPath) const;

    UITableView::Ptr _tableView;
    SAAboutMineFormModel::Ptr _formModel;
    SAAboutMineTopView::Ptr _topView;
    SAAppUpdateModel::Ptr _updateModel;
    std::string _recUsername;
};
