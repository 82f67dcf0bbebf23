#pragma once
// The advanced settings of a cloud-protocol camera, recorder channel or whole recorder, opened from its settings
// page with a row whose `dict` is that page's device dictionary ("deviceType", "isBelongtoNVR", "ability",
// "deviceSn", "channelId"); what this page reads and switches ("audioEnable", "ledEnable", "mediaEnable") lands
// there. Rows come from the bundle's "DeviceAdvancedSet" and are cut by device kind and abilities, matched by
// their title keys. A camera's load reads audio, status light, encryption and the picture flip in one group, any
// other device only encryption; a device found offline is told once a load. A refused or failed switch puts the
// value back; the flip is never sent before its state was read. Reboot and factory reset ask first and end the
// settings flow a second after they succeed.

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "Foundation/NSDispatch.h"
#include "UIKit/UITableView.h"
#include "network/SAServiceRequestManager.h"
#include "settings/general/SADeviceInfoBaseCell.h"
#include "settings/general/SADeviceSetBaseVC.h"
#include "settings/general/SADeviceSetModel.h"
#include "settings/general/SADeviceSetTable.h"

class SABaseModel;

class SADeviceAdvancedSetVC : public SADeviceSetBaseVC,
                              public UITableViewDataSource,
                              public UITableViewDelegate,
                              public SADeviceSetProtocol {
public:
    using Ptr = std::shared_ptr<SADeviceAdvancedSetVC>;
    using Sections = SADeviceSetTable::Sections;

    // Made on first use: plain, the screen's size, no separators, the settings grey.
    const UITableView::Ptr& tableView();
    // Never set: the table has no footer.
    const UIView::Ptr& footView() const { return _footView; }
    const Sections& sources() const { return _sources; }
    // The flip state, null until a read succeeded.
    const SADeviceOverTurnModel::Ptr& turnModel() const { return _turnModel; }
    bool isLoading() const { return _group != nullptr; }

    void viewDidLoad() override;
    void setupData();
    void setupView();
    // The start-up reads, joined by a group; the table reloads once at its end.
    void asyncRequest();

    // Removes the first row of the section whose title is the text key; a row is never matched by its
    // translation, which two keys may share.
    static void safeRemoveData(const std::string& titleKey, std::vector<SADeviceSetModel::Ptr>& section);
    // The shown row of this content key; null when none.
    SADeviceSetModel::Ptr rowForKey(const std::string& contentKey) const;
    void didSelectRow(const SADeviceSetModel::Ptr& row);
    // 1 encryption, 2 audio, 3 status light; the cell has stored the new state already.
    void deviceSetClick(NSInteger index) override;

    void getDeviceAudioRequest();
    void getDeviceLedStatusRequest();
    void getDeviceEncryptRequest();
    void getScreenOverturnRequest();
    void setDeviceAudioRequest();
    void setDeviceLedStatusRequest();
    void setDeviceEncryptRequest();
    void setScreenOverturnRequest();
    void deviceRebootRequest();
    void deviceResetFactoryRequest();

    NSInteger numberOfSectionsInTableView(UITableView&) override { return NSInteger(_sources.size()); }
    NSInteger numberOfRowsInSection(UITableView&, NSInteger section) override;
    UITableViewCell::Ptr cellForRowAtIndexPath(UITableView& tableView, const NSIndexPath& indexPath) override;
    CGFloat heightForRowAtIndexPath(UITableView&, const NSIndexPath& indexPath) override;
    CGFloat heightForHeaderInSection(UITableView&, NSInteger section) override;
    UIView::Ptr viewForHeaderInSection(UITableView& tableView, NSInteger section) override;
    void didSelectRowAtIndexPath(UITableView& tableView, const NSIndexPath& indexPath) override;

protected:
    // The bundle table the rows come from.
    virtual std::string tableName() const { return "DeviceAdvancedSet"; }

private:
    NSDictionary& dict() const;
    PlistValue fact(const char* key) const;
    bool isRecorder() const;
    bool belongsToRecorder() const;
    bool hasAbility(const char* name) const;
    using Operation = void (*)(const NSDictionary&, SARequestSuccess, SARequestFail);
    // A read, in the load's group when there is one: an accepted reply goes to `accepted`, an offline one is noted,
    // then the group is left; `ownSpinner` shows the spinner until its answer.
    using Read = std::function<void(SADeviceAdvancedSetVC&, const SABaseModel&)>;
    void read(Operation operation, const NSDictionary& parame, Read accepted, bool relayed = false, bool ownSpinner = false);
    static Read storeEnable(const char* key);
    // A switch's value as the device last took it, and putting it back.
    void confirm(const std::string& key);
    void restore(const std::string& key);
    // A write's answer: success shows the text and runs `done` (with the page, null once it has gone);
    // anything else shows why and runs `undo`.
    void sendWrite(Operation operation, const NSDictionary& parame,
                   const std::string& successKey, std::function<void(SADeviceAdvancedSetVC*)> done,
                   std::function<void(SADeviceAdvancedSetVC&)> undo, bool relayed = false);
    void showWriteError(const SABaseModel& model);
    // A success's end of the flow: the navigation root a second later.
    std::function<void(SADeviceAdvancedSetVC*)> popToRootLater();

    UITableView::Ptr _tableView;
    UIView::Ptr _footView;
    Sections _sources;
    dispatch_group_t _group;
    SADeviceOverTurnModel::Ptr _turnModel;
    // The switches' values as the device last took them (null: none known).
    std::map<std::string, PlistValue> _confirmed;
    bool _offlineSeen = false;  // a read of this load found the device offline
};
