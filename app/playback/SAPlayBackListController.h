#pragma once
// The record files of the shown day of one channel, one row a file in the order given; a tap hands the
// record and its row back to the opening page and closes the list. A row's download button copies the file
// from the device into today's album folder through the player SDK, one download at a time under a
// full-window overlay; only the running download's events count and only its files are deleted.

#include <array>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "QZSPlayerSDK/QZSPlayerSDK.h"
#include "UIKit/UITableView.h"
#include "home/SADeviceBaseModel.h"
#include "playback/SADownProgressView.h"
#include "playback/SANimbravaPlaybackFileModel.h"
#include "playback/SAPlaybackDownloadEvents.h"
#include "shell/SABaseViewController.h"

class SAPlayBackListController : public SABaseViewController,
                                 public UITableViewDataSource,
                                 public UITableViewDelegate,
                                 public DownDelegate,
                                 public ClickBackDelegate {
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

    // ---- Downloads ----
    ~SAPlayBackListController() override;
    // The clip's start and end texts as its file name holds them: a "REDERIRE1" channel's ISO times as
    // "yyyyMMddHHmmss", empty when they do not read; other channels' ISO times as "yyyyMMddHHmmss" too, and
    // their other texts as they are.
    std::array<std::string, 2> clipTimesOf(const SANimbravaPlaybackFile_Records_Model& record) const;
    void downLoadDataWithModel(const SANimbravaPlaybackFile_Records_Model::Ptr& record);
    void downloadRorozeda2WithModel(const SANimbravaPlaybackFile_Records_Model::Ptr& record);
    void downPogressViewShow();
    void downPlayerId(int playerId, int withEventState, const NSDictionary& withJsonData) override;
    void downErrorString(const std::string& text);
    void deleteFailFile();
    void performDeletFile() override;
    void enterBackGround();

    bool isLoading = false;
    int downPlayId = -1;
    double downProgress = 0;
    SADownProgressView::Ptr downProgressView;
    std::string downPath;
    SANimbravaPlaybackFile_Records_Model::Ptr currentDownloadModel;

private:
    void downloadFailed(const std::string& text);
    void handleDownEvent(const SAPlaybackDownloadEvents::Event& event);
    UITableView::Ptr _tableView;
};
