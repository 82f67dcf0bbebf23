#pragma once
// The advanced settings of one second-generation channel. Four queries at loading (hardware information, the
// on-screen display, the image abilities and adjustment; a recorder's channel only the display) fill the rows:
// the channel's name; flip, day and night, time, timed snapshots and vehicle mode by what the device can; the
// display name, the wired address (a device without Wi-Fi) and the device password; restart and factory reset.
// The new device password is typed hidden (with a reveal button) and never logged; when the device took it but
// the service did not keep its copy, the channel keeps the new password and the page offers to send it again.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Foundation/NSDispatch.h"
#include "Foundation/PlistValue.h"
#include "UIKit/UITableView.h"
#include "common/cells/SASetingBaseCell.h"
#include "common/cells/SASetingBaseModel.h"
#include "home/SADeviceBaseModel.h"
#include "shell/SABaseViewController.h"

class SAAlertView;

class SASecondHighSetVC : public SABaseViewController,
                          public UITableViewDataSource,
                          public UITableViewDelegate,
                          public CellButtonClickDelegate {
public:
    using Ptr = std::shared_ptr<SASecondHighSetVC>;
    // What a row's tap does.
    enum ContentType : int32_t {
        kName = 0, kFlip = 1, kDayNight = 2, kTiming = 3, kSnapshot = 4, kVehicle = 5, kOSD = 6, kAddress = 7,
        kPassword = 8, kRestart = 9, kReset = 10,
    };

    const SADeviceBaseModel::Ptr& channelModel() const { return _channelModel; }
    void setChannelModel(SADeviceBaseModel::Ptr model) { _channelModel = std::move(model); }

    void viewDidLoad() override;
    void getSourceData();
    void nvrGetData();

    void setCameraData();
    void modifyDeviceOSD();
    void setDeviceOSD(const std::optional<NSDictionary>& attributes);
    void modifyDevicePwd();
    void deviceUpdataSeverPwd();
    void restartDevice();
    void resetDevice();
    void toCarSet();
    static bool devicePwdIsStrong(const std::string& password);

    // The results as kept: nullopt while a query has not answered or failed in transport.
    const std::optional<NSDictionary>& infoResultDic() const { return _infoResultDic; }
    const std::optional<NSDictionary>& osdMuDic() const { return _osdMuDic; }
    const std::optional<NSDictionary>& carResultDic() const { return _carResultDic; }
    const std::optional<NSDictionary>& cameraResultDic() const { return _cameraResultDic; }
    const std::vector<std::vector<SASetingBaseModel::Ptr>>& sourceArray() const { return _sourceArray; }
    const UITableView::Ptr& tableView() const { return _tableView; }
    bool isLoading() const { return _group != nullptr; }
    // The alert the page has open (the OSD name, the password, a confirmation), if any.
    std::shared_ptr<SAAlertView> openAlert() const { return _alert.lock(); }
    const std::string& osdName() const { return _osdName; }
    void setOsdName(const std::string& name) { _osdName = name; }
    const std::string& kNewPassword() const { return _kNewPassword; }
    void setKNewPassword(const std::string& password);

    NSInteger numberOfSectionsInTableView(UITableView&) override { return NSInteger(_sourceArray.size()); }
    NSInteger numberOfRowsInSection(UITableView&, NSInteger section) override;
    UITableViewCell::Ptr cellForRowAtIndexPath(UITableView& tableView, const NSIndexPath& indexPath) override;
    CGFloat heightForRowAtIndexPath(UITableView&, const NSIndexPath& indexPath) override;
    CGFloat heightForHeaderInSection(UITableView&, NSInteger) override { return 10; }
    CGFloat heightForFooterInSection(UITableView&, NSInteger) override { return 0.001; }
    UIView::Ptr viewForHeaderInSection(UITableView& tableView, NSInteger section) override;
    void didSelectRowAtIndexPath(UITableView& tableView, const NSIndexPath& indexPath) override;
    void cellButtonClickCallBackIndexPath(const NSIndexPath&, bool) override {}

private:
    void load(bool recorderChannel);
    void query(const char* method, const NSDictionary& param, std::optional<NSDictionary> SASecondHighSetVC::*into);
    void buildSections(bool recorderChannel);
    NSDictionary channelParam() const;
    void deviceCommand(const char* method, const NSDictionary& param, const char* successKey, const char* failedKey);

    SADeviceBaseModel::Ptr _channelModel;
    dispatch_group_t _group;
    std::vector<std::vector<SASetingBaseModel::Ptr>> _sourceArray;
    std::optional<NSDictionary> _infoResultDic, _osdMuDic, _carResultDic, _cameraResultDic;
    std::string _osdName, _kNewPassword;
    UITableView::Ptr _tableView;
    std::weak_ptr<SAAlertView> _alert;
};
