#pragma once
// The storage page of a cloud device: its row's `dict` is the settings page's own, holding "deviceSn",
// "channelId" (text, sent as it is), "deviceType", "storage" ("1"/"0") and "storageArray" (the device's disks).
// Rows come from the bundle's "DeviceStorage": section 0 always, section 1 the space and card rows (a recorder
// keeps only its first), section 2 one disk's rows, repeated for each further disk of a recorder. Without
// storage only section 0 shows, over the empty picture.
//
// A camera's card is formatted from the footer after a confirmation: the format of the first disk, then a
// progress query at once and every 3 s until the device says it finished, then the storage read again and
// the opener told (refreshVoidBlock ""; "3" whenever the device is offline). The queries are bounded, after
// which the page says the format did not finish; leaving the page stops them and takes the HUD away.

#include <memory>
#include <optional>

#include "Foundation/NSTimer.h"
#include "UIKit/UITableView.h"
#include "settings/general/SADeviceSetBaseVC.h"
#include "settings/general/SADeviceSetTable.h"

class SABaseModel;

class SADeviceStorageDetailVC : public SADeviceSetBaseVC, public UITableViewDataSource, public UITableViewDelegate {
public:
    using Ptr = std::shared_ptr<SADeviceStorageDetailVC>;
    using Sections = SADeviceSetTable::Sections;

    // The poll's timer is the run loop's: it goes with the page.
    ~SADeviceStorageDetailVC() override;

    // The most progress queries of one format: ten minutes of them unless told.
    int pollLimit() const { return _pollLimit; }
    void setPollLimit(int limit) { _pollLimit = limit; }

    void viewDidLoad() override;
    void viewWillDisappear(bool animated) override;

    void setupData();
    void setupView();
    // The format button: the confirmation, then the format.
    void resetClick();
    void deviceStorageResetRequest();
    void startTimer();
    void stopTimer();
    void getDeviceStorageResetProgressRequest();
    void getDeviceStorageRequest();

    const Sections& sources() const { return _sources; }
    const UITableView::Ptr& tableView() const { return _tableView; }
    const UIView::Ptr& footView() const { return _footView; }
    bool isPolling() const { return _timer != nullptr; }
    int polls() const { return _polls; }
    NSInteger progress() const { return _progress; }
    bool finished() const { return _finished; }

    NSInteger numberOfSectionsInTableView(UITableView&) override { return NSInteger(_sources.size()); }
    NSInteger numberOfRowsInSection(UITableView&, NSInteger section) override;
    UITableViewCell::Ptr cellForRowAtIndexPath(UITableView& tableView, const NSIndexPath& indexPath) override;
    CGFloat heightForRowAtIndexPath(UITableView&, const NSIndexPath& indexPath) override;
    CGFloat heightForHeaderInSection(UITableView&, NSInteger section) override;
    UIView::Ptr viewForHeaderInSection(UITableView& tableView, NSInteger section) override;

private:
    PlistValue fact(const char* key) const;
    bool isRecorder() const;
    bool hasStorage() const;
    // The first disk's members that name it to the device, "partionNum" "-1" (the whole disk); none without disks.
    std::optional<NSDictionary> formatParame() const;
    // A refused reply: the text of its code, else its message; the opener hears "3" for an offline device.
    void showRefusal(const SABaseModel& model) const;
    void giveUp();

    Sections _sources;
    UITableView::Ptr _tableView;
    UIView::Ptr _footView;
    std::shared_ptr<NSTimer> _timer;
    NSInteger _progress = 0;
    bool _finished = false;
    bool _showsEmpty = false;
    int _polls = 0;
    int _pollLimit = 200;
};
