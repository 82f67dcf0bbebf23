/*
 * Reads a device's timed snapshot tasks, shows them as rows and opens an editor on the row tapped.
 * viewDidLoad builds the table and sends the read; the answer arrives in OCTSetDevcieCallBack,
 * which keeps the whole result beside the tasks taken from it. The editor returns a changed list
 * through the delegate method, which sends it to the device, and after a success the list is read
 * again without a spinner. The static text, header and row helpers also serve the editor, so
 * changing them alters both pages.
 */
#include "settings/image/QZCSecondPlaybackPicSettingViewController.h"

#include <algorithm>

#include "Foundation/NSBundle.h"
#include "Foundation/NSString.h"
#include "UIKit/UIFont.h"
#include "UIKit/UIImageView.h"
#include "UIKit/UILabel.h"
#include "UIKit/UINavigationController.h"
#include "UIKit/UIScreen.h"
#include "common/hud/STProgressHUD.h"
#include "settings/second/SASecondReply.h"

namespace {

// Scales a layout drawn 750 units wide. The shorter side is used, so turning the screen leaves
// sizes alone: a 375 by 667 screen gives 0.5, and a margin of 30 units is 15 points.
CGFloat snapUnit() {
    const CGSize screen = UIScreen::mainScreen()->bounds().size;
    return std::min(screen.width, screen.height) / 750;
}

UIColor::Ptr snapRgb(int red, int green, int blue) { return UIColor::colorWithRed(red / 255.0, green / 255.0, blue / 255.0, 1); }

void showSnapText(const char* key) { STProgressHUD::saas_otherShowErrorWithStatus(NSLocalizedString(key, "")); }

}  // namespace

// Pads a one-character number: "5" becomes "05", and "12" stays. A negative number becomes "-1".
// Empty or null gives a lone "0", which the editor relies on to tell a cleared time from midnight,
// whose parts are "00".
std::string QZCSecondPlaybackPicSettingViewController::changeLowTen(const PlistValue& value) {
    const std::string text = value.isString() ? value.stringValue() : value.isNull() ? std::string() : value.stringValue();
    const long long number = NSString::longLongValue(text);
    if (number < 0) return "-1";
    if (number <= 9 && NSString::length(text) < 2) return "0" + text;
    return text;
}

// The exact text matters beyond display: shownWindow and the editor compare it with "-1:-1--1:-1"
// and "00:00-00:00" to detect a window that is not set.
std::string QZCSecondPlaybackPicSettingViewController::windowText(const PlistValue& task) {
    const PlistValue &start = task["time_start"], &end = task["time_end"];
    return changeLowTen(start["hour"]) + ":" + changeLowTen(start["min"]) + "-" + changeLowTen(end["hour"]) + ":" +
           changeLowTen(end["min"]);
}

std::string QZCSecondPlaybackPicSettingViewController::shownWindow(const PlistValue& task) {
    const std::string text = windowText(task);
    if (text == "-1:-1--1:-1" || text == "00:00-00:00") return NSLocalizedString("notSet", "");
    return text;
}

void QZCSecondPlaybackPicSettingViewController::viewDidLoad() {
    SABaseViewController::viewDidLoad();
    setTitle(NSLocalizedString("second_setting_playback_pic", ""));
    view()->setBackgroundColor(UIColor::whiteColor());
    _tableView = UITableView::tableViewWithFrame(view()->bounds(), UITableViewStyleGrouped);
    _tableView->setAutoresizingMask(UIViewAutoresizingFlexibleWidth | UIViewAutoresizingFlexibleHeight);
    _tableView->setBackgroundColor(snapRgb(245, 245, 245));
    _tableView->setSeparatorStyle(UITableViewCellSeparatorStyleNone);
    _tableView->registerClass<UITableViewCell>("secondDetail");
    auto self = std::static_pointer_cast<QZCSecondPlaybackPicSettingViewController>(shared_from_this());
    _tableView->setDataSource(self);
    _tableView->setDelegate(self);
    view()->addSubview(_tableView);
    _snapDic = NSDictionary{};
    _snapArr = NSArray{};
    // Comes last, since the answer reloads the table and fills the list emptied just above.
    getData();
}

void QZCSecondPlaybackPicSettingViewController::send(const char* method, const NSDictionary& param) {
    auto weak = NSWeak<QZCSecondPlaybackPicSettingViewController>(this);
    SASecondReply::send(_deviceModel, method, param, [weak](const PlistValue& reply) {
        // A page left before its answer came takes its spinner with it.
        if (auto page = weak.lock()) page->OCTSetDevcieCallBack(SASecondReply::answer(reply));
        else STProgressHUD::dismiss();
    }, [] { STProgressHUD::dismiss(); });
}

void QZCSecondPlaybackPicSettingViewController::getData(bool quiet) {
    // Kept in a member because the answer comes later, in OCTSetDevcieCallBack, which must know
    // whether this read put up a spinner.
    _quietRead = quiet;
    if (!quiet) STProgressHUD::show();
    send("timing_snap_get", {{"channelid", PlistValue(static_cast<long long>(_deviceModel ? _deviceModel->remoteChannel() : 0))}});
}

void QZCSecondPlaybackPicSettingViewController::OCTSetDevcieCallBack(const PlistValue& answer) {
    if (!answer.isDictionary()) return;
    const std::string method = answer["method"].stringValue();
    const bool ok = SASecondReply::errorcode(answer) == 0;
    if (method == "timing_snap_get") {
        // A quiet read follows a save, so a dismiss here could take down the success message still
        // on screen.
        if (!_quietRead) STProgressHUD::dismiss();
        _quietRead = false;
        if (!ok) {
            // Said before the page goes, so a refusal is not mistaken for an empty list.
            showSnapText("devset_dev_Fail");
            if (auto navigation = navigationController()) navigation->popViewControllerAnimated(true);
            return;
        }
        const PlistValue& result = answer["result"];
        // The whole result is kept because a save sends it back with only snap_task and channelid
        // replaced; other keys return as the device sent them.
        _snapDic = result.isDictionary() ? result.dictionaryValue() : NSDictionary{};
        _snapArr.clear();
        // Entries that are not dictionaries are left out, so the row code can read each task by
        // key. A result without the array gives an empty list.
        const PlistValue& tasks = result["snap_task"];
        if (tasks.isArray())
            for (const PlistValue& task : tasks.arrayValue())
                if (task.isDictionary()) _snapArr.push_back(task);
        _tableView->reloadData();
        return;
    }
    if (method != "timing_snap_set") return;
    if (!ok) {
        STProgressHUD::dismiss();
        return showSnapText("devset_dev_Fail");
    }
    // The spinner goes first, then the message appears, then a quiet read fetches the list as the
    // device now holds it, with no spinner over the message.
    STProgressHUD::dismiss();
    showSnapText("devset_dev_success");
    getData(true);
}

// _snapArr is left alone here: the rows keep the old tasks until the device accepts the change and
// the quiet read brings the new ones, so a refused save leaves them as they were.
void QZCSecondPlaybackPicSettingViewController::QZCSecondPlaybackPicSettingWithSnapArr(const NSArray& snapArr) {
    STProgressHUD::show();
    _snapDic["snap_task"] = PlistValue(snapArr);
    // channelid goes into a copy, so it is not added to the kept result.
    NSDictionary param = _snapDic;
    param["channelid"] = PlistValue(static_cast<long long>(_deviceModel ? _deviceModel->remoteChannel() : 0));
    send("timing_snap_set", param);
}

CGFloat QZCSecondPlaybackPicSettingViewController::designUnit() { return snapUnit(); }

UIView::Ptr QZCSecondPlaybackPicSettingViewController::headerView(CGFloat width, NSInteger section) {
    const CGFloat height = headerHeight(section);
    auto header = UIView::viewWithFrame(CGRectMake(0, 0, width, height));
    header->setBackgroundColor(UIColor::clearColor());
    if (section == 0) {
        auto line = UIView::viewWithFrame(CGRectMake(0, height - 0.5, width, 0.5));
        line->setBackgroundColor(snapRgb(237, 237, 238));
        header->addSubview(line);
    }
    return header;
}

// Builds what the rows of both pages share and returns the pieces, so a caller can place its own
// views between title and arrow. Without withArrow no arrow is made, and its frame must not be
// read.
QZCSecondPlaybackPicSettingViewController::RowFrame QZCSecondPlaybackPicSettingViewController::rowFrame(
    UITableView& tableView, const NSIndexPath& indexPath, const std::string& text, bool withArrow) {
    RowFrame row;
    row.cell = tableView.dequeueReusableCellWithIdentifier("secondDetail", indexPath);
    row.cell->setSelectionStyle(UITableViewCellSelectionStyleNone);
    // A reused cell still carries the views of its last use, which would pile up. The list is
    // copied first, as removing a view changes the subviews being walked.
    const auto previous = row.cell->contentView()->subviews();
    for (const auto& old : previous) old->removeFromSuperview();
    const CGFloat unit = snapUnit(), height = rowHeight(), width = tableView.bounds().size.width;

    auto line = UIView::viewWithFrame(CGRectMake(unit * 30, height - 0.5, width, 0.5));
    line->setBackgroundColor(snapRgb(237, 237, 238));
    row.cell->contentView()->addSubview(line);

    if (withArrow) {
        auto image = UIImage::imageNamed("home_enter");
        // Image points are doubled to get design units: at a unit of 0.5, an image 8 points wide
        // is drawn 8 * 2 * 0.5 = 8 points wide. With no image the size is 0, and the frame still
        // marks the right margin.
        const CGSize size = image ? CGSizeMake(image->size().width * 2 * unit, image->size().height * 2 * unit) : CGSizeMake(0, 0);
        row.arrow = NSNew<UIImageView>();
        row.arrow->setImage(image);
        row.arrow->setFrame(CGRectMake(width - unit * 30 - size.width, (height - size.height) / 2, size.width, size.height));
        row.cell->contentView()->addSubview(row.arrow);
    }

    row.title = NSNew<UILabel>();
    row.title->setFont(UIFont::systemFontOfSize(15));
    row.title->setTextColor(snapRgb(57, 57, 67));
    row.title->setText(text);
    row.title->sizeToFit();
    const CGSize titleSize = row.title->frame().size;
    row.title->setFrame(CGRectMake(unit * 30, (height - titleSize.height) / 2, titleSize.width, titleSize.height));
    row.cell->contentView()->addSubview(row.title);
    return row;
}

CGFloat QZCSecondPlaybackPicSettingViewController::heightForRowAtIndexPath(UITableView&, const NSIndexPath&) { return rowHeight(); }

CGFloat QZCSecondPlaybackPicSettingViewController::heightForHeaderInSection(UITableView&, NSInteger section) {
    return headerHeight(section);
}

UIView::Ptr QZCSecondPlaybackPicSettingViewController::viewForHeaderInSection(UITableView& tableView, NSInteger section) {
    return headerView(tableView.bounds().size.width, section);
}

UITableViewCell::Ptr QZCSecondPlaybackPicSettingViewController::cellForRowAtIndexPath(UITableView& tableView,
                                                                                     const NSIndexPath& indexPath) {
    const size_t position = size_t(indexPath.section + indexPath.row);
    // A position past the end gets a blank cell; a negative sum becomes huge as size_t and ends
    // here too.
    if (position >= _snapArr.size()) return rowFrame(tableView, indexPath, std::string(), false).cell;
    const PlistValue& task = _snapArr[position];
    const RowFrame row = rowFrame(tableView, indexPath,
                                  NSString::stringWithFormat("%@-%d", NSLocalizedString("second_setting_pic", ""), int(position + 1)), true);
    const CGFloat unit = snapUnit(), height = rowHeight();

    if (task["bEnable"].boolValue()) {
        auto markImage = UIImage::imageNamed("device_select_select");
        const CGSize markSize = markImage ? markImage->size() : CGSizeMake(0, 0);
        auto mark = NSNew<UIImageView>();
        mark->setImage(markImage);
        mark->setFrame(CGRectMake(CGRectGetMaxX(row.title->frame()) + unit * 14, (height - markSize.height) / 2, markSize.width, markSize.height));
        mark->setAccessibilityIdentifier("snapTaskOn");
        row.cell->contentView()->addSubview(mark);
    }

    auto time = NSNew<UILabel>();
    time->setFont(UIFont::systemFontOfSize(14));
    time->setTextColor(snapRgb(112, 112, 130));
    time->setTextAlignment(NSTextAlignmentRight);
    const CGFloat timeRight = CGRectGetMinX(row.arrow->frame()) - unit * 20, timeLeft = CGRectGetMaxX(row.title->frame()) + unit * 60;
    // The label takes the room between title and arrow, and max keeps its width from going
    // negative when a long title leaves none.
    time->setFrame(CGRectMake(timeLeft, 0, std::max<CGFloat>(0, timeRight - timeLeft), height));
    time->setText(shownWindow(task));
    row.cell->contentView()->addSubview(time);
    return row.cell;
}

void QZCSecondPlaybackPicSettingViewController::didSelectRowAtIndexPath(UITableView&, const NSIndexPath& indexPath) {
    const NSInteger position = indexPath.section + indexPath.row;
    if (position < 0 || size_t(position) >= _snapArr.size()) return;
    auto editor = NSNew<QZCSecondPlaybackPicSettingInfoViewController>();
    editor->setDeviceModel(_deviceModel);
    // List, index and delegate are set before the push, because the editor's viewDidLoad copies
    // the list and reads the task at the index.
    editor->setSnapArr(_snapArr);
    editor->setIndex(position);
    editor->setDelegate(std::static_pointer_cast<QZCSecondPlaybackPicSettingViewController>(shared_from_this()));
    if (auto navigation = navigationController()) navigation->pushViewController(editor, false);
}
