#pragma once
// The settings of a first-generation ("REDERIRE1") device or channel. A camera has the storage, alarm and
// advanced rows and, when its opener read no basic information, asks the device for it over the data channel
// of the local window selectLocalChannel; a whole recorder (isNVR) has only the delete button; a recorder's
// channel only the header. The header's tap opens the rename page in every case. refreshRequestBlock after a
// deletion and with what the rename page reports; refreshVoidBlock("1") after a rename, any other text of the
// rename page passed on as it came.

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "QZSPlayerSDK/QZSPlayerSDK.h"
#include "UIKit/UITableView.h"
#include "common/cells/SAListBaseItem.h"
#include "home/SADeviceBaseModel.h"
#include "settings/SANimbravaOneSetHeaderView.h"
#include "settings/general/SAEditDeviceNameVC.h"
#include "shell/SABaseViewController.h"

class SANimbravaOneSetController : public SABaseViewController,
                                   public UITableViewDataSource,
                                   public UITableViewDelegate,
                                   public NimbravaSendDataDelegate {
public:
    using Ptr = std::shared_ptr<SANimbravaOneSetController>;
    const SADeviceBaseModel::Ptr& channelModel() const { return _channelModel; }
    void setChannelModel(SADeviceBaseModel::Ptr model) { _channelModel = std::move(model); }
    // The live window whose data channel carries the packets (1 to 16; 0 from home), and the device's basic
    // information, as its items.
    int32_t selectLocalChannel = 0;
    bool isFromHome = false;
    std::map<std::string, std::string> deviceInfoDict;

    void viewDidLoad() override;
    void viewDidLayoutSubviews() override;
    // Leaves by the back button: the window's channel is disconnected first.
    void back() override;

    const UITableView::Ptr& tableView() const { return _tableView; }
    const SANimbravaOneSetHeaderView::Ptr& headerView() const { return _headerView; }
    const UIView::Ptr& footView() const { return _footView; }
    const std::vector<SAListBaseItem::Ptr>& dataArr() const { return _dataArr; }
    // The basic information was asked for and its answer has not come; the spinner shows once the packet is out.
    bool isRequestPending() const { return _requestPending; }

    void setUI();
    void configData();
    void getDeviceInfo();
    void headerViweDidTap();
    void toEditVCIsShare(bool isShare, const std::string& shareNumber);
    void deleteClick();
    void deviceDeleteRequest();

    // Any thread; handled on the main queue.
    void nimbravaSendDataCallBackChannel(int channel, int withEventState, const NSDictionary& withJsonData) override;

    NSInteger numberOfSectionsInTableView(UITableView&) override { return 1; }
    NSInteger numberOfRowsInSection(UITableView&, NSInteger) override { return NSInteger(_dataArr.size()); }
    UITableViewCell::Ptr cellForRowAtIndexPath(UITableView& tableView, const NSIndexPath& indexPath) override;
    void didSelectRowAtIndexPath(UITableView& tableView, const NSIndexPath& indexPath) override;

    // What both generations' pages share: the rename page's device dictionary (the details of a shared device,
    // with the share number or ""), the rename page pushed over the page, and the confirmed deletion.
    static SAEditDeviceNameVC::Ptr renamePage(const SADeviceBaseModel::Ptr& model, const std::string& shareNumber = "");
    // Pushes the rename page over the page: a reported "1" takes the new name into the model and the header and
    // tells the page's opener "1"; other texts go to the opener unchanged.
    static void openRename(SABaseViewController& page, const SADeviceBaseModel::Ptr& model,
                           const std::weak_ptr<SANimbravaOneSetHeaderView>& header, const std::string& shareNumber);
    // The confirmation (its type: a recorder's channel), then the request; on 1000 the toast, the notification,
    // the page's refreshRequestBlock("") and, a second later, the navigation root.
    static void confirmDelete(SABaseViewController& page, const SADeviceBaseModel::Ptr& model);
    static void requestDelete(SABaseViewController& page, const std::string& serial);
    // A whole recorder's footer: "delete" across the screen at y 10, 44 high, on a 54-pt strip of `background`.
    static UIView::Ptr deleteFooter(const char* background, std::function<void()> tap);
    // A deletion the service took: the pre-connection goes, the toast and the notification, the opener told,
    // the navigation's root a second later.
    static void deleted(const SABaseViewController::Ptr& page, const std::string& serial);

private:
    void handleReply(int channel, const NSDictionary& reply);
    void packetSent(bool sent);

    SADeviceBaseModel::Ptr _channelModel;
    UITableView::Ptr _tableView;
    SANimbravaOneSetHeaderView::Ptr _headerView;
    UIView::Ptr _footView;
    std::vector<SAListBaseItem::Ptr> _dataArr;
    bool _requestPending = false;
};
