#pragma once
// The timed snapshot tasks of a second-generation channel: a section per task of the device's "snap_task",
// read with "timing_snap_get" and written back whole with "timing_snap_set" when the task editor saves. The
// write carries every member of the last read besides the list. A refused read says so and closes the page;
// a "snap_task" that is no list, or members of it that are no tasks, are left out.

#include <memory>
#include <string>

#include "Foundation/PlistValue.h"
#include "UIKit/UIImageView.h"
#include "UIKit/UILabel.h"
#include "UIKit/UITableView.h"
#include "home/SADeviceBaseModel.h"
#include "settings/image/QZCSecondPlaybackPicSettingInfoViewController.h"
#include "shell/SABaseViewController.h"

class QZCSecondPlaybackPicSettingViewController : public SABaseViewController,
                                                  public QZCSecondPlaybackPicSettingDelegate,
                                                  public UITableViewDataSource,
                                                  public UITableViewDelegate {
public:
    using Ptr = std::shared_ptr<QZCSecondPlaybackPicSettingViewController>;

    const SADeviceBaseModel::Ptr& deviceModel() const { return _deviceModel; }
    void setDeviceModel(SADeviceBaseModel::Ptr model) { _deviceModel = std::move(model); }
    const NSArray& snapArr() const { return _snapArr; }
    const NSDictionary& snapDic() const { return _snapDic; }
    const UITableView::Ptr& tableView() const { return _tableView; }

    void viewDidLoad() override;
    // The read; after a write it runs without the spinner, so the write's answer stays on screen.
    void getData(bool quiet = false);
    // A device answer {"method", "error", "result"}, on the main queue; null does nothing.
    void OCTSetDevcieCallBack(const PlistValue& answer);
    void QZCSecondPlaybackPicSettingWithSnapArr(const NSArray& snapArr) override;

    // An hour or minute in two digits; any negative value is "-1", the empty text "0".
    static std::string changeLowTen(const PlistValue& value);
    // "hh:mm-hh:mm" of a task's start and end in two-digit forms.
    static std::string windowText(const PlistValue& task);
    // The window as a row shows it: "notSet" for a task whose times are not set.
    static std::string shownWindow(const PlistValue& task);

    // What the editor's rows share with these: the design unit, the heights, the first section's lined header,
    // and a reused cell emptied and given its bottom line, its title and, when asked, the arrow.
    struct RowFrame {
        UITableViewCell::Ptr cell;
        UILabel::Ptr title;
        UIImageView::Ptr arrow;
    };
    static CGFloat designUnit();
    static CGFloat rowHeight() { return designUnit() * 100; }
    static CGFloat headerHeight(NSInteger section) { return section == 0 ? designUnit() * 30 : 0.01; }
    static UIView::Ptr headerView(CGFloat width, NSInteger section);
    static RowFrame rowFrame(UITableView& tableView, const NSIndexPath& indexPath, const std::string& title, bool arrow);

    NSInteger numberOfSectionsInTableView(UITableView&) override { return NSInteger(_snapArr.size()); }
    NSInteger numberOfRowsInSection(UITableView&, NSInteger) override { return 1; }
    UITableViewCell::Ptr cellForRowAtIndexPath(UITableView& tableView, const NSIndexPath& indexPath) override;
    CGFloat heightForRowAtIndexPath(UITableView&, const NSIndexPath&) override;
    CGFloat heightForHeaderInSection(UITableView&, NSInteger section) override;
    CGFloat heightForFooterInSection(UITableView&, NSInteger) override { return 0.01; }
    UIView::Ptr viewForHeaderInSection(UITableView& tableView, NSInteger section) override;
    void didSelectRowAtIndexPath(UITableView&, const NSIndexPath& indexPath) override;

private:
    void send(const char* method, const NSDictionary& param);

    SADeviceBaseModel::Ptr _deviceModel;
    NSArray _snapArr;
    NSDictionary _snapDic;
    UITableView::Ptr _tableView;
    bool _quietRead = false;
};
