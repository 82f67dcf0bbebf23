/*
 * Lists the UTC offsets in a grouped table and sends the tapped one to the device. A tap goes
 * through didSelectRowAtIndexPath to changeZone, which builds the command on a copy of the clock
 * reading shared with the date page and sends it from a background queue. The reply comes back to
 * zoneAnswered, which reports the outcome and, on success, updates the shared reading and tells
 * the delegate. The send holds the page weakly, so an answer that arrives after the page is gone
 * is dropped.
 */
#include "settings/image/QZCSecondTimeZoneViewController.h"

#include <algorithm>

#include "Foundation/NSBundle.h"
#include "Foundation/NSDispatch.h"
#include "Foundation/NSUserDefaults.h"
#include "UIKit/UIFont.h"
#include "UIKit/UILabel.h"
#include "UIKit/UINavigationController.h"
#include "UIKit/UIScreen.h"
#include "common/hud/STProgressHUD.h"
#include "settings/image/QZCSecondTimingReply.h"
#include "settings/second/SASecondReply.h"

namespace {

UIColor::Ptr zoneRgb(int r, int g, int b) { return UIColor::colorWithRed(r / 255.0, g / 255.0, b / 255.0, 1); }

// The cell keeps no pointer to its label, so cellForRowAtIndexPath finds it again by this tag.
constexpr NSInteger zoneLabelTag = 10;

}  // namespace

// Builds the subviews once per cell and leaves out their frames and the zone text, which
// cellForRowAtIndexPath sets on each use. The tick starts hidden.
void QZCTimeZoneCellTableViewCell::initWithStyle(UITableViewCellStyle style, const std::string& reuseIdentifier) {
    UITableViewCell::initWithStyle(style, reuseIdentifier);
    setSelectionStyle(UITableViewCellSelectionStyleNone);
    auto label = NSNew<UILabel>();
    label->setTag(zoneLabelTag);
    label->setFont(UIFont::systemFontOfSize(15));
    label->setTextColor(zoneRgb(57, 57, 67));
    contentView()->addSubview(label);
    _chooseImageView = NSNew<UIImageView>();
    _chooseImageView->setImage(UIImage::imageNamed("icon_timeZoneChose"));
    _chooseImageView->setHidden(true);
    contentView()->addSubview(_chooseImageView);
}

// A zone's position is its row, and changeZone stores that row number in the user defaults, so
// inserting or reordering entries changes what a stored number means: UTC+00:00 is 14 now. Each
// text must keep the form "UTC", sign, hh:mm, because changeZone cuts it after the "C".
const std::vector<std::string>& QZCSecondTimeZoneViewController::arrayList() {
    static const std::vector<std::string> zones{
        "UTC-12:00", "UTC-11:00", "UTC-10:00", "UTC-09:30", "UTC-09:00", "UTC-08:00", "UTC-07:00", "UTC-06:00",
        "UTC-05:00", "UTC-04:00", "UTC-03:30", "UTC-03:00", "UTC-02:00", "UTC-01:00", "UTC+00:00", "UTC+01:00",
        "UTC+02:00", "UTC+03:00", "UTC+03:30", "UTC+04:00", "UTC+04:30", "UTC+05:00", "UTC+05:30", "UTC+05:45",
        "UTC+06:00", "UTC+06:30", "UTC+07:00", "UTC+08:00", "UTC+08:30", "UTC+08:45", "UTC+09:00", "UTC+09:30",
        "UTC+10:00", "UTC+10:30", "UTC+11:00", "UTC+12:00", "UTC+12:45", "UTC+13:00", "UTC+14:00"};
    return zones;
}

void QZCSecondTimeZoneViewController::viewDidLoad() {
    SABaseViewController::viewDidLoad();
    setTitle(NSLocalizedString("device_set_timeareaset", ""));
    view()->setBackgroundColor(zoneRgb(242, 243, 245));
    _tableView = UITableView::tableViewWithFrame(view()->bounds(), UITableViewStyleGrouped);
    _tableView->setAutoresizingMask(UIViewAutoresizingFlexibleWidth | UIViewAutoresizingFlexibleHeight);
    _tableView->setBackgroundColor(zoneRgb(242, 243, 245));
    _tableView->setSeparatorColor(zoneRgb(227, 227, 231));
    _tableView->registerClass<QZCTimeZoneCellTableViewCell>("cellIndentifiy");
    auto self = std::static_pointer_cast<QZCSecondTimeZoneViewController>(shared_from_this());
    _tableView->setDataSource(self);
    _tableView->setDelegate(self);
    view()->addSubview(_tableView);
}

CGFloat QZCSecondTimeZoneViewController::heightForHeaderInSection(UITableView&, NSInteger) {
    // Based on the shorter screen side, so the height is the same in both orientations: a side of
    // 375 gives 375 * 30 / 750 = 15.
    const CGSize screen = UIScreen::mainScreen()->bounds().size;
    return std::min(screen.width, screen.height) * 30 / 750;
}

UIView::Ptr QZCSecondTimeZoneViewController::viewForHeaderInSection(UITableView& tableView, NSInteger section) {
    auto header = UIView::viewWithFrame(CGRectMake(0, 0, tableView.bounds().size.width, heightForHeaderInSection(tableView, section)));
    header->setBackgroundColor(UIColor::clearColor());
    return header;
}

UITableViewCell::Ptr QZCSecondTimeZoneViewController::cellForRowAtIndexPath(UITableView& tableView, const NSIndexPath& indexPath) {
    auto cell = std::dynamic_pointer_cast<QZCTimeZoneCellTableViewCell>(
        tableView.dequeueReusableCellWithIdentifier("cellIndentifiy", indexPath));
    // The row needs no range check here, since numberOfRowsInSection reports the size of this same
    // list.
    const std::string& zone = arrayList()[size_t(indexPath.row)];
    const CGFloat width = UIScreen::mainScreen()->bounds().size.width;
    if (auto label = std::dynamic_pointer_cast<UILabel>(cell->contentView()->viewWithTag(zoneLabelTag))) {
        label->setFrame(CGRectMake(15, 0, width - 80, 44));
        label->setText(zone);
    }
    cell->chooseImageView()->setFrame(CGRectMake(width - 40, (44 - 25) / 2.0, 25, 25));
    // Set both ways because a reused cell still has the tick of its former row. The match is on
    // the exact text, so a _timeZone written differently from the list ticks no row.
    cell->chooseImageView()->setHidden(zone != _timeZone);
    return cell;
}

void QZCSecondTimeZoneViewController::didSelectRowAtIndexPath(UITableView&, const NSIndexPath& indexPath) {
    changeZone(indexPath.row);
}

void QZCSecondTimeZoneViewController::changeZone(NSInteger row) {
    // A row outside the list returns before the selection, the defaults or the device is touched.
    if (row < 0 || row >= NSInteger(arrayList().size())) return;
    _selectIndex = row;
    auto defaults = NSUserDefaults::standardUserDefaults();
    defaults->setInteger(row, "zone");
    defaults->synchronize();
    _tableView->reloadData();
    const std::string zone = arrayList()[size_t(row)];
    // For "UTC+05:30" the "C" is at position 2, so the text from position 3 on is sent: "+05:30".
    const std::string tz = zone.substr(zone.find('C') + 1);
    // A copy, so the shared reading stays as it was while the answer is pending. Without a shared
    // reading the command holds "tz" alone.
    NSDictionary param = _paramDic ? *_paramDic : NSDictionary();
    param["tz"] = PlistValue(tz);
    // The date page sets the clock with "tminfo" in this same command, so leaving the old reading
    // in would send a past time along with the zone.
    param.erase("tminfo");
    auto weak = NSWeak<QZCSecondTimeZoneViewController>(this);
    // The model, the parameters and both texts are captured by value, so the background block
    // reads nothing from the page.
    auto model = _deviceModel;
    dispatch_async(dispatch_get_global_queue(0, 0), [weak, model, param, zone, tz] {
        SASecondReply::send(model, "dev_stime", param, [weak, zone, tz](const PlistValue& reply) {
            if (auto page = weak.lock()) page->zoneAnswered(reply, zone, tz);
        }, nullptr);
    });
}

void QZCSecondTimeZoneViewController::zoneAnswered(const PlistValue& reply, const std::string& zone, const std::string& tz) {
    if (!QZCSecondTimingReply::hasData(reply) || !QZCSecondTimingReply::setSucceeded(reply)) {
        // Refused, or no answer at all: said, where the device's refusal once passed in silence.
        STProgressHUD::saas_otherShowErrorWithStatus(NSLocalizedString("tvm_modify_fail", ""));
        return;
    }
    // The date page holds the same dictionary, so its next date or time command carries the new
    // zone.
    if (_paramDic) (*_paramDic)["tz"] = PlistValue(tz);
    STProgressHUD::saas_showWithStatus(NSLocalizedString("tvm_modify_success", ""));
    // Both the report and the closing depend on a live delegate; without one the page stays open
    // after the success message.
    if (auto delegate = _delegate.lock()) {
        delegate->transmitZoneIndex(zone);
        if (auto navigation = navigationController()) navigation->popViewControllerAnimated(true);
    }
}
