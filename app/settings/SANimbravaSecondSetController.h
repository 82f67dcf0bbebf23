#pragma once
// The settings of a second-generation ("ROROZEDA2") device or channel. Under the device header (its tap opens
// the rename page) an online channel lists its firmware row (what the device runs, with the update hint when it
// offers a newer firmware), storage (stand-alone devices only), alarm and advanced settings; a whole recorder
// offers only its deletion. refreshRequestBlock("") after a deletion, and whatever the rename page asks;
// refreshVoidBlock("1") after a rename.

#include <memory>
#include <vector>

#include "Foundation/NSDispatch.h"
#include "Foundation/PlistValue.h"
#include "UIKit/UIButton.h"
#include "UIKit/UITableView.h"
#include "common/cells/SAListSectionItem.h"
#include "home/SADeviceBaseModel.h"
#include "settings/SANimbravaOneSetHeaderView.h"
#include "shell/SABaseViewController.h"

class SASecondRequestSet;

class SANimbravaSecondSetController : public SABaseViewController, public UITableViewDataSource, public UITableViewDelegate {
public:
    using Ptr = std::shared_ptr<SANimbravaSecondSetController>;
    // Set by the opener before the view loads.
    const SADeviceBaseModel::Ptr& channelModel() const { return _channelModel; }
    void setChannelModel(SADeviceBaseModel::Ptr model) { _channelModel = std::move(model); }

    const UITableView::Ptr& tableView() const { return _tableView; }
    const SANimbravaOneSetHeaderView::Ptr& headerView() const { return _headerView; }
    // The delete button's strip; a whole recorder only.
    const UIView::Ptr& footView() const { return _footView; }
    const std::vector<SAListSectionItem::Ptr>& dataArr() const { return _dataArr; }
    // The "result" of the last successful "dev_get_hwinfo" and "dev_update_check".
    const NSDictionary& infoResultDic() const { return _infoResultDic; }
    const NSDictionary& checkResultDic() const { return _checkResultDic; }
    // The start-up commands are under way.
    bool isLoading() const { return _group != nullptr; }

    void viewDidLoad() override;
    void viewDidLayoutSubviews() override;
    // Leaving cancels this page's commands alone; their outcomes are dropped.
    void back() override;

    void configData();
    void getSourceData();
    void handleDeviceVersion();
    void upDateClickStep();
    void headerViweDidTap();
    void toEditVCIsShare(bool isShare, const std::string& shareNumber);
    void deleteClick(const UIButton::Ptr& sender);
    void deviceDeleteRequest();

    NSInteger numberOfSectionsInTableView(UITableView&) override { return NSInteger(_dataArr.size()); }
    NSInteger numberOfRowsInSection(UITableView&, NSInteger section) override;
    UITableViewCell::Ptr cellForRowAtIndexPath(UITableView& tableView, const NSIndexPath& indexPath) override;
    CGFloat heightForHeaderInSection(UITableView&, NSInteger section) override { return section == 0 ? 0.001 : 10; }
    CGFloat heightForFooterInSection(UITableView&, NSInteger) override { return 0.01; }
    UIView::Ptr viewForHeaderInSection(UITableView&, NSInteger) override;
    UIView::Ptr viewForFooterInSection(UITableView&, NSInteger) override;
    void didSelectRowAtIndexPath(UITableView& tableView, const NSIndexPath& indexPath) override;

private:
    SAListBaseItem::Ptr itemAt(const NSIndexPath& indexPath) const;
    struct Start {
        std::weak_ptr<SANimbravaSecondSetController> page;
        SADeviceBaseModel::Ptr model;
        std::shared_ptr<SASecondRequestSet> requests;
        dispatch_group_t group;
    };
    static void sendStartCommand(const Start& start, const char* method, const NSDictionary& param,
                                 NSDictionary SANimbravaSecondSetController::*into);
    template <class Page> void openWithChannel();

    SADeviceBaseModel::Ptr _channelModel;
    UITableView::Ptr _tableView;
    std::vector<SAListSectionItem::Ptr> _dataArr;
    SANimbravaOneSetHeaderView::Ptr _headerView;
    UIView::Ptr _footView;
    NSDictionary _infoResultDic, _checkResultDic;
    dispatch_group_t _group;
    // This page's commands, and how many of the start-up ones failed in transport.
    std::shared_ptr<SASecondRequestSet> _requests;
    int _transportFailures = 0;
};
