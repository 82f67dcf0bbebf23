#pragma once
// The settings of a cloud-protocol device or channel, or of a whole NVR or DVR (an NVR's record has isNVR set):
// grouped rows from the bundle's "Deviceinfo" ("NVRDeviceinfo" for a whole recorder), filled from one load
// (version, storage; for a camera recording mode, motion detection, perimeter and cover alarm), the privacy
// cover and cover alarm switches, the rows' pages from a fixed table of page makers, an offline layout it
// never leaves, transfer and deletion. refreshRequestBlock after a rename or a deletion, refreshVoidBlock
// after a privacy change.

#include <functional>
#include <map>
#include <memory>
#include <vector>

#include "Foundation/NSDispatch.h"
#include "UIKit/UIButton.h"
#include "UIKit/UITableView.h"
#include "home/SADeviceBaseModel.h"
#include "settings/general/SADeviceInfoBaseCell.h"
#include "settings/general/SADeviceSetBaseVC.h"
#include "settings/general/SADeviceSetTable.h"

class SABaseModel;

class SADeviceSetVC : public SADeviceSetBaseVC,
                      public UITableViewDataSource,
                      public UITableViewDelegate,
                      public SADeviceSetProtocol {
public:
    using Ptr = std::shared_ptr<SADeviceSetVC>;
    using Sections = std::vector<std::vector<SADeviceSetModel::Ptr>>;
    using PageMaker = SADeviceSetTable::PageMaker;

    const SADeviceBaseModel::Ptr& channelModel() const { return _channelModel; }
    void setChannelModel(SADeviceBaseModel::Ptr model) { _channelModel = std::move(model); }

    const Sections& plists() const { return _plists; }
    const Sections& sources() const { return _sources; }
    NSDictionary& parames() const { return *_parames; }
    NSDictionary& mdetectDict() const { return *_mdetectDict; }
    NSDictionary& perimeterDict() const { return *_perimeterDict; }
    NSDictionary& hideDict() const { return *_hideDict; }
    bool isNotOnline() const { return _isNotOnline; }
    bool isLoading() const { return _group != nullptr; }
    bool isOfflineLayout() const { return _offline; }
    const UITableView::Ptr& tableView() const { return _tableView; }
    const UIView::Ptr& footView() const { return _footView; }

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;

    // The rows' pages by class name; a name outside it opens nothing.
    static const std::map<std::string, PageMaker>& pageMakers();

    void deviceSetClick(NSInteger index) override;
    // Removes the first row whose localised title is the given localised text.
    static void safeRemoveData(const std::string& title, std::vector<SADeviceSetModel::Ptr>& section);
    void offLineAction();
    void refreshView();
    void groupRequest();
    void deleteClick();
    // The transfer confirmation (its tick when the device or a channel has cloud storage), then the transfer page.
    void transferClick();
    bool hasCloudStorage() const;
    void didSelectRow(const SADeviceSetModel::Ptr& row);
    // The row at a position of the shown sections; null outside them.
    SADeviceSetModel::Ptr rowAt(const NSIndexPath& indexPath) const;
    // The shown row of this title (a text key); null when none.
    SADeviceSetModel::Ptr rowTitled(const std::string& title) const;

    NSInteger numberOfSectionsInTableView(UITableView&) override { return NSInteger(_sources.size()); }
    NSInteger numberOfRowsInSection(UITableView&, NSInteger section) override;
    UITableViewCell::Ptr cellForRowAtIndexPath(UITableView& tableView, const NSIndexPath& indexPath) override;
    CGFloat heightForRowAtIndexPath(UITableView&, const NSIndexPath& indexPath) override;
    CGFloat heightForHeaderInSection(UITableView&, NSInteger section) override;
    UIView::Ptr viewForHeaderInSection(UITableView& tableView, NSInteger section) override;
    void didSelectRowAtIndexPath(UITableView& tableView, const NSIndexPath& indexPath) override;

private:
    void buildRows();
    void setupView();
    bool isBelongToRecorder() const;
    PlistValue channelNumber() const;
    std::string fact(const char* key) const;
    // The load's share of one request: the reply's code read, the group left.
    void leaveGroup();
    void showCodeError(int64_t code, const std::string& msg) const;
    void wentOffline();
    void sendPrivacy();
    void finishSwitch(const std::shared_ptr<SABaseModel>& model, const std::function<void()>& kept,
                      const std::function<void()>& restore);
    void sendCoverAlarm();

    SADeviceBaseModel::Ptr _channelModel;
    Sections _plists, _sources;
    SADeviceSetModel::Dictionary _parames = std::make_shared<NSDictionary>();
    SADeviceSetModel::Dictionary _mdetectDict = std::make_shared<NSDictionary>();
    SADeviceSetModel::Dictionary _perimeterDict = std::make_shared<NSDictionary>();
    SADeviceSetModel::Dictionary _hideDict = std::make_shared<NSDictionary>();
    dispatch_group_t _group;
    bool _isNotOnline = false;
    bool _coverAlarmKept = false;  // the cover alarm as the device last took it
    bool _offline = false;
    UITableView::Ptr _tableView;
    UIView::Ptr _footView;
};
