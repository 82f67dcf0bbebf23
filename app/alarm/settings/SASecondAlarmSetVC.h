#pragma once
// The alarm settings of one second-generation channel. The page reads the detection parameters, abilities and
// audio settings over the relay, works out the one armed mode and shows its rows (SASecondAlarmRows); every
// change is written back as the whole parameter object, kept only when the device accepted it.
//
// Replies land on the main queue and hold the page weakly: once it has gone they are dropped, and leaving
// cancels nothing (cancelling the relay's commands would stop every page's, the live page's below too). The
// commands of a loading group or a mode change are counted on the main thread, each left once; while such a
// group is in flight, row actions are refused. A mode change is decided on the main thread from copies and its
// writes go one after another, so the device gets them in the order decided.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Foundation/NSDispatch.h"
#include "Foundation/PlistValue.h"
#include "UIKit/UITableView.h"
#include "alarm/settings/SASecondAlarmRows.h"
#include "common/cells/SASetingBaseCell.h"
#include "home/SADeviceBaseModel.h"
#include "shell/SABaseViewController.h"

class SASecondAlarmSetVC : public SABaseViewController,
                           public UITableViewDataSource,
                           public UITableViewDelegate,
                           public CellButtonClickDelegate,
                           public SASecondAlarmRowsHost {
public:
    using Ptr = std::shared_ptr<SASecondAlarmSetVC>;

    const SADeviceBaseModel::Ptr& channelModel() const { return _channelModel; }
    void setChannelModel(SADeviceBaseModel::Ptr model) { _channelModel = std::move(model); }

    void viewDidLoad() override;
    // Pops without cancelling any command.
    void back() override;

    // The armed mode of the dictionaries: the first of motion, area, cover, face (without a temperature
    // ability), e-bike that is enabled; else none.
    static int32_t deriveAlarmMode(const SASecondAlarmData& data);
    // The writes of a change to `mode` among the offered modes, in the order they are sent: the chosen one
    // turned on, every other enabled one turned off by its enable key.
    struct ModeWrite {
        int32_t mode;
        NSDictionary dictionary;
    };
    static std::vector<ModeWrite> modeChangeWrites(const SASecondAlarmData& data, const std::vector<int32_t>& offered,
                                                   int32_t mode);
    // A reply the device answered with error code 0, read strictly: "data" that reads as an object holding an
    // "error" whose "errorcode" is 0.
    static bool handleCallBackDataSuccess(const PlistValue& reply);
    // The "result" of a reply that succeeded (an absent error reads as 0), else an empty dictionary.
    static NSDictionary handleCallBackData(const PlistValue& reply);

    // SASecondAlarmRowsHost
    SASecondAlarmData& alarmData() override { return _data; }
    int32_t currentAlarmMode() const override { return _currentAlarmMode; }
    const SADeviceBaseModel::Ptr& alarmChannelModel() const override { return _channelModel; }
    bool canStartRowAction() const override { return !_group; }
    void showSpinner() override;
    void dismissSpinner() override;
    void setMoveSenseDataParam(const NSDictionary& dic) override;
    void setAreaLionDataParam(const NSDictionary& dic) override;
    void setHideDataParam(const NSDictionary& dic) override;
    void setFacecgMouthDataParam(const NSDictionary& dic) override;
    void setElectricDataParam(const NSDictionary& dic) override;
    void setAoDataParam(const NSDictionary& dic) override;
    // Uses the modes the mode sheet offered last.
    void handleSelectModeData(int32_t mode) override;
    void allDataStartHandle() override;
    void pushAlarmSubPage(const std::shared_ptr<UIViewController>& page) override;

    // The mode change among the given offered modes.
    void handleSelectModeData(int32_t mode, const std::vector<int32_t>& offered);

    const SASecondAlarmSections& sourceArray() const { return _sourceArray; }
    const UITableView::Ptr& tableView() const { return _tableView; }
    const std::shared_ptr<SASecondAlarmRowActions>& rowActions() const { return _actions; }
    // A loading group or a mode change is in flight.
    bool isGroupInFlight() const { return _group != nullptr; }
    // How often the rows were rebuilt.
    int rebuildCount() const { return _rebuildCount; }

    NSInteger numberOfSectionsInTableView(UITableView&) override { return NSInteger(_sourceArray.size()); }
    NSInteger numberOfRowsInSection(UITableView&, NSInteger section) override;
    UITableViewCell::Ptr cellForRowAtIndexPath(UITableView& tableView, const NSIndexPath& indexPath) override;
    CGFloat heightForRowAtIndexPath(UITableView&, const NSIndexPath& indexPath) override;
    CGFloat heightForHeaderInSection(UITableView&, NSInteger) override;
    CGFloat heightForFooterInSection(UITableView&, NSInteger) override;
    UIView::Ptr viewForHeaderInSection(UITableView& tableView, NSInteger section) override;
    UIView::Ptr viewForFooterInSection(UITableView& tableView, NSInteger section) override;
    void didSelectRowAtIndexPath(UITableView& tableView, const NSIndexPath& indexPath) override;
    void cellButtonClickCallBackIndexPath(const NSIndexPath& indexPath, bool btnStatus) override;

private:
    // Commands counted on the main thread; the last one to report runs `done`.
    struct Group {
        int pending = 0;
        std::function<void()> done;
    };

    std::shared_ptr<Group> startGroup(int pending);
    void getMdetect();
    void getSourceData();
    void firstReadAnswered(const PlistValue& reply);
    void leavePage();
    NSDictionary channelParam() const;
    // One command; the reply (null on a transport failure) reaches `handled` on the main queue while the page
    // lives.
    void send(const char* method, const NSDictionary& param,
              std::function<void(SASecondAlarmSetVC&, const PlistValue* reply)> handled,
              const dispatch_queue_t& from = nullptr);
    // A write: the dictionary kept on acceptance, then the group left or the rows rebuilt.
    void write(const char* method, const NSDictionary& param, std::function<void(SASecondAlarmSetVC&)> accepted,
               const std::shared_ptr<Group>& group);
    void sendModeWrite(const ModeWrite& write, const std::shared_ptr<Group>& group);
    void sendModeWriteAt(const std::shared_ptr<std::vector<ModeWrite>>& writes, size_t index,
                         const std::shared_ptr<Group>& group);
    bool refusedDuringGroup();
    void singleWrite(int32_t mode, const NSDictionary& dic);
    void groupHandleReload(const std::shared_ptr<Group>& group);
    const SASetingBaseModel* rowAt(const NSIndexPath& indexPath) const;

    SADeviceBaseModel::Ptr _channelModel;
    std::shared_ptr<Group> _group;
    UITableView::Ptr _tableView;
    SASecondAlarmSections _sourceArray;
    SASecondAlarmData _data;
    int32_t _currentAlarmMode = SASecondAlarmModeClose;
    std::shared_ptr<SASecondAlarmRowActions> _actions;
    int _rebuildCount = 0;
};
