#pragma once
// The alarm output page of a cloud-protocol channel: the alarm sound switch, the sound list and the volume
// ("alarmvolumecontrol" only), from the bundle's "AlarmSound" table. It reads the channel's audio-out settings
// ("ao_get_param") into one dictionary its rows share, sends that dictionary whole ("ao_set_param") after each
// change, and leaves a copy in the user defaults under "<serial>_sound_<channel>" for the sound pages. A change
// the device refuses, or that never reaches it, is taken back: the rows show what the device keeps.

#include <map>
#include <string>

#include "UIKit/UITableView.h"
#include "settings/general/SADeviceInfoBaseCell.h"
#include "settings/general/SADeviceSetBaseVC.h"
#include "settings/general/SADeviceSetTable.h"

class SABaseModel;

class SADeviceAlarmOutputSetVC : public SADeviceSetBaseVC,
                                 public UITableViewDataSource,
                                 public UITableViewDelegate,
                                 public SADeviceSetProtocol {
public:
    using Ptr = std::shared_ptr<SADeviceAlarmOutputSetVC>;

    const UITableView::Ptr& tableView() const { return _tableView; }
    const SADeviceSetTable::Sections& sources() const { return _sources; }
    NSDictionary& soundDict() const { return *_soundDict; }
    // The user-defaults key of the cached settings: "%@_sound_%@" of the serial and the channel.
    static std::string cacheKey(const std::string& serial, const std::string& channel);
    // The pages the rows may name; a name outside it opens nothing.
    static const SADeviceSetTable::PageMakers& pageMakers();

    void viewDidLoad() override;
    void getDeviceSoundRequest();
    void setDeviceSoundRequest();
    // The volume picked (the whole part is kept).
    void volumeChosen(double value);
    void deviceSetClick(NSInteger index) override;

    NSInteger numberOfSectionsInTableView(UITableView&) override { return NSInteger(_sources.size()); }
    NSInteger numberOfRowsInSection(UITableView&, NSInteger section) override;
    UITableViewCell::Ptr cellForRowAtIndexPath(UITableView& tableView, const NSIndexPath& indexPath) override;
    CGFloat heightForRowAtIndexPath(UITableView& tableView, const NSIndexPath& indexPath) override;
    CGFloat heightForHeaderInSection(UITableView&, NSInteger section) override;
    UIView::Ptr viewForHeaderInSection(UITableView& tableView, NSInteger section) override;
    void didSelectRowAtIndexPath(UITableView& tableView, const NSIndexPath& indexPath) override;

private:
    void setupData();
    void setupView();
    std::string fact(const char* key) const;
    NSDictionary command(PlistValue param) const;
    // The reply when the device took the command; else null, its text shown (and "3" told for 3004).
    std::shared_ptr<SABaseModel> acceptedReply(const PlistValue& reply) const;
    void restore();

    UITableView::Ptr _tableView;
    SADeviceSetTable::Sections _sources;
    SADeviceSetModel::Dictionary _soundDict = std::make_shared<NSDictionary>();
    // What the device was last known to keep: a refused or lost change goes back to it.
    NSDictionary _kept;
};
