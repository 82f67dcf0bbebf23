#pragma once
// The detection deployment page of a cloud-protocol channel: which detection is armed (motion, person,
// perimeter or none) and the chosen one's rows (switch, auto tracking, regions, sensitivity, schedule, alarm
// outputs, light alarm), from the bundle's "Deployment" table. It edits the opener's own motion and perimeter
// dictionaries and sends each change at once ("mdetect_set_param" inside "md", "ivp_rl_set_param",
// "ptz_trace_set_param"). A change is one or several commands; the spinner stays until the last one answers,
// and when any of them is refused or lost every dictionary goes back to what the device was last known to keep.

#include <string>
#include <vector>

#include "UIKit/UITableView.h"
#include "network/SAServiceRequestManager.h"
#include "settings/general/SADeviceInfoBaseCell.h"
#include "settings/general/SADeviceSetBaseVC.h"
#include "settings/general/SADeviceSetTable.h"

class SADeviceDeployVC : public SADeviceSetBaseVC,
                         public UITableViewDataSource,
                         public UITableViewDelegate,
                         public SADeviceSetProtocol {
public:
    using Ptr = std::shared_ptr<SADeviceDeployVC>;

    // The forms of the page: what is armed, and whether it was just chosen (its defaults then written).
    enum Form : int64_t {
        nothingArmed = 0,
        motionChosen = 1,
        motionOn = 2,
        motionOff = 3,
        personChosen = 4,
        personOn = 5,
        personOff = 6,
        perimeterChosen = 7,
        perimeterOn = 8,
        perimeterOff = 9,
    };

    const UITableView::Ptr& tableView() const { return _tableView; }
    int64_t type() const { return _type; }
    const SADeviceSetTable::Sections& allData() const { return _allData; }
    const SADeviceSetTable::Sections& sources() const { return _sources; }
    NSDictionary& traceDict() const { return *_traceDict; }
    // Commands sent and not yet answered.
    int pending() const { return _pending; }
    // The pages the rows may name; a name outside it opens nothing.
    static const SADeviceSetTable::PageMakers& pageMakers();
    // The choice sheet's option keys for the channel's abilities, in their order.
    std::vector<std::string> choiceKeys() const;

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void setupData();
    // Removes the first row whose localised title is the text.
    static void safeRemoveData(const std::string& text, std::vector<SADeviceSetModel::Ptr>& rows);
    void deviceSetClick(NSInteger index) override;
    void showSelectAlert();
    // The option of the choice sheet, by its key.
    void choose(const std::string& key);
    // The sensitivity picked for the row's key ("sensitivity" or "nSen"); its whole part is kept.
    void sensitivityChosen(const std::string& key, double value);
    void setDeviceMdetectRequest();
    void setDevicePerimeterRequest();
    void getDeviceTraceStatusMdetectRequest();
    void setDeviceTraceStatusMdetectRequest();
    void setDefaultTrace(bool on);

    NSInteger numberOfSectionsInTableView(UITableView&) override { return NSInteger(_sources.size()); }
    NSInteger numberOfRowsInSection(UITableView&, NSInteger section) override;
    UITableViewCell::Ptr cellForRowAtIndexPath(UITableView& tableView, const NSIndexPath& indexPath) override;
    CGFloat heightForRowAtIndexPath(UITableView& tableView, const NSIndexPath& indexPath) override;
    CGFloat heightForHeaderInSection(UITableView&, NSInteger section) override;
    UIView::Ptr viewForHeaderInSection(UITableView& tableView, NSInteger section) override;
    void didSelectRowAtIndexPath(UITableView& tableView, const NSIndexPath& indexPath) override;

private:
    enum class Command { motionSet, perimeterSet, traceGet, traceSet };
    using Write = void (*)(const NSDictionary& parame, SARequestSuccess success, SARequestFail fail);

    void setupView();
    // The sections for the form; its defaults written only when the form is entered by a change.
    void rebuild(bool enterForm);
    NSDictionary& motion() const;
    NSDictionary& perimeter() const;
    bool holds(const char* list, const std::string& name) const;
    PlistValue channelNumber() const;
    NSDictionary command(PlistValue param) const;
    void send(Command kind, Write write, NSDictionary parame);
    void answered(Command kind, const PlistValue* reply);
    // What the device is known to keep now: the point a failed change goes back to.
    void keep();
    void restore();
    void reload();

    UITableView::Ptr _tableView;
    int64_t _type = nothingArmed;
    SADeviceSetTable::Sections _allData, _sources;
    SADeviceSetModel::Dictionary _traceDict = std::make_shared<NSDictionary>();
    SADeviceSetModel::Dictionary _soundDict = std::make_shared<NSDictionary>();

    struct Kept {
        NSDictionary motion, perimeter, trace;
        int64_t type = nothingArmed;
    } _kept;
    int _pending = 0;
    int _writesPending = 0;
    bool _writeFailed = false;
    bool _offline = false;
    std::string _refusal;
};
