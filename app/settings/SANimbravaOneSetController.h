#pragma once
// The settings of a first-generation ("REDERIRE1") device; refreshRequestBlock after a rename or a deletion.
// The list starts with the device header, whose tap opens the rename page.

#include <cstdint>
#include <map>
#include <string>

#include "UIKit/UITableView.h"
#include "home/SADeviceBaseModel.h"
#include "settings/SANimbravaOneSetHeaderView.h"
#include "settings/general/SAEditDeviceNameVC.h"
#include "shell/SABaseViewController.h"

class SANimbravaOneSetController : public SABaseViewController, public UITableViewDataSource, public UITableViewDelegate {
public:
    using Ptr = std::shared_ptr<SANimbravaOneSetController>;
    const SADeviceBaseModel::Ptr& channelModel() const { return _channelModel; }
    void setChannelModel(SADeviceBaseModel::Ptr model) { _channelModel = std::move(model); }
    // The live window whose data channel the pages use, and the device's basic information it read.
    int32_t selectLocalChannel = 0;
    bool isFromHome = false;
    std::map<std::string, std::string> deviceInfoDict;

    void viewDidLoad() override;
    const UITableView::Ptr& tableView() const { return _tableView; }
    const SANimbravaOneSetHeaderView::Ptr& headerView() const { return _headerView; }

    NSInteger numberOfSectionsInTableView(UITableView&) override { return 0; }
    NSInteger numberOfRowsInSection(UITableView&, NSInteger) override { return 0; }
    UITableViewCell::Ptr cellForRowAtIndexPath(UITableView&, const NSIndexPath&) override { return nullptr; }

    // What both generations' pages share: the list filling the page under the bars with the device header
    // (its tap opens the rename page on the page's navigation stack), and the rename page of a device (the
    // details of a shared one).
    static UITableView::Ptr makeTable(SABaseViewController& page, UITableViewStyle style);
    static SANimbravaOneSetHeaderView::Ptr makeHeader(SABaseViewController& page, const SADeviceBaseModel::Ptr& model);
    static SAEditDeviceNameVC::Ptr renamePage(const SADeviceBaseModel::Ptr& model);

private:
    SADeviceBaseModel::Ptr _channelModel;
    UITableView::Ptr _tableView;
    SANimbravaOneSetHeaderView::Ptr _headerView;
};
