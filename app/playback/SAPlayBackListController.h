#pragma once
// The record files of the shown day of one channel, one row a file in the order given; a tap hands the
// record and its row back to the opening page and closes the list. Downloads are still to come: a row's
// download button does nothing yet.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "UIKit/UITableView.h"
#include "home/SADeviceBaseModel.h"
#include "playback/SANimbravaPlaybackFileModel.h"
#include "shell/SABaseViewController.h"

class SAPlayBackListController : public SABaseViewController, public UITableViewDataSource, public UITableViewDelegate {
public:
    using Ptr = std::shared_ptr<SAPlayBackListController>;
    using CallBack = std::function<void(const SANimbravaPlaybackFile_Records_Model::Ptr& record, NSInteger row)>;

    void setChannelModel(SADeviceBaseModel::Ptr model) { channelModel = std::move(model); }
    void setInfoJsonString(std::string text) { infoJsonString = std::move(text); }
    void setCallBack(CallBack block) { callBack = std::move(block); }
    // The rows; an empty list changes nothing.
    void loadData(const std::vector<SANimbravaPlaybackFile_Records_Model::Ptr>& records);

    SADeviceBaseModel::Ptr channelModel;
    std::string infoJsonString;
    CallBack callBack;
    std::vector<SANimbravaPlaybackFile_Records_Model::Ptr> dataMarr;
    const UITableView::Ptr& tableView();

    void viewDidLoad() override;
    void viewDidLayoutSubviews() override;
    NSInteger numberOfRowsInSection(UITableView&, NSInteger) override { return NSInteger(dataMarr.size()); }
    UITableViewCell::Ptr cellForRowAtIndexPath(UITableView& tableView, const NSIndexPath& indexPath) override;
    CGFloat heightForRowAtIndexPath(UITableView&, const NSIndexPath&) override;
    void didSelectRowAtIndexPath(UITableView&, const NSIndexPath& indexPath) override;

private:
    UITableView::Ptr _tableView;
};
