/*
 * Shows one switch for the vehicle mode and writes it back to the device together with the other
 * expert settings. On load the page builds its table and asks for the settings; the answer fills
 * _resultMuDic, which then serves as the template for each set. A tap flips the flag in that
 * template and sends it, while the switch keeps its picture until the answer. Both requests go out
 * through send() and come back through OCTSetDevcieCallBack, which tells them apart by the method
 * name in the answer.
 */
#include "settings/second/QZCSecondCarSettingVC.h"

#include <algorithm>

#include "Foundation/NSBundle.h"
#include "UIKit/UIFont.h"
#include "UIKit/UILabel.h"
#include "UIKit/UINavigationController.h"
#include "UIKit/UIScreen.h"
#include "common/hud/STProgressHUD.h"
#include "settings/second/SASecondReply.h"

namespace {

// Scale of a layout 750 units wide. Taking the shorter side gives the same unit in portrait and
// landscape: on a 375 x 667 screen it is 0.5, so a 100-unit row is 50 points high.
CGFloat carSettingUnit() {
    const CGSize screen = UIScreen::mainScreen()->bounds().size;
    return std::min(screen.width, screen.height) / 750;
}

UIColor::Ptr lineGrey() { return UIColor::colorWithRed(237 / 255.0, 237 / 255.0, 238 / 255.0, 1); }

void showCarSettingText(const char* key) { STProgressHUD::saas_otherShowErrorWithStatus(NSLocalizedString(key, "")); }

}  // namespace

void QZCSecondCarSettingVC::viewDidLoad() {
    SABaseViewController::viewDidLoad();
    setTitle(NSLocalizedString("car_type_alarm", ""));
    view()->setBackgroundColor(UIColor::whiteColor());
    _tableView = UITableView::tableViewWithFrame(view()->bounds(), UITableViewStyleGrouped);
    _tableView->setAutoresizingMask(UIViewAutoresizingFlexibleWidth | UIViewAutoresizingFlexibleHeight);
    _tableView->setBackgroundColor(UIColor::colorWithRed(245 / 255.0, 245 / 255.0, 245 / 255.0, 1));
    _tableView->setSeparatorStyle(UITableViewCellSeparatorStyleNone);
    _tableView->registerClass<UITableViewCell>("ipsettingCell");
    auto self = std::static_pointer_cast<QZCSecondCarSettingVC>(shared_from_this());
    _tableView->setDataSource(self);
    _tableView->setDelegate(self);
    view()->addSubview(_tableView);
    // Asked last, since the answer reloads _tableView.
    getData();
}

void QZCSecondCarSettingVC::viewWillDisappear(bool animated) {
    SABaseViewController::viewWillDisappear(animated);
    STProgressHUD::dismiss();
    // Without this the guard's failure text could come up over the next page.
    _guard.stop();
}

// The closures hold the page weakly, so an answer that comes after the page is gone is dropped.
// The name is copied into a std::string, which also makes the comparison below one of text and not
// of pointers.
void QZCSecondCarSettingVC::send(const char* method, const NSDictionary& param) {
    auto weak = NSWeak<QZCSecondCarSettingVC>(this);
    const std::string name = method;
    SASecondReply::send(_deviceModel, method, param, [weak](const PlistValue& reply) {
        if (auto page = weak.lock()) page->OCTSetDevcieCallBack(SASecondReply::answer(reply));
    }, [weak, name] {
        auto page = weak.lock();
        // A failed read ends silently: the page stays open with _hasRead false, so a tap is
        // refused. Only a set has a running guard to stop and a result to tell.
        if (!page || name != "image_set_expertsetting_param") return;
        page->_guard.stop();
        showCarSettingText("devset_dev_Fail");
    });
}

void QZCSecondCarSettingVC::getData() {
    send("image_get_expertsetting_param",
         {{"channelid", PlistValue(static_cast<long long>(_deviceModel ? _deviceModel->remoteChannel() : 0))}});
}

void QZCSecondCarSettingVC::OCTSetDevcieCallBack(const PlistValue& answer) {
    const std::string method = answer["method"].stringValue();
    // A reply that is no dictionary counts as failed, whatever its error code reads as.
    const bool ok = answer.isDictionary() && SASecondReply::errorcode(answer) == 0;
    if (method == "image_get_expertsetting_param") {
        if (!ok) {
            if (auto navigation = navigationController()) navigation->popViewControllerAnimated(true);
            return;
        }
        _resultMuDic = answer["result"].dictionaryValue();
        _isAuto = SASecondReply::flag(_resultMuDic, "bEnableCPMode");
        // Set only once _resultMuDic holds the settings, because it is what lets autoButtonClick
        // send them.
        _hasRead = true;
        _tableView->reloadData();
        return;
    }
    if (method != "image_set_expertsetting_param") return;
    STProgressHUD::dismiss();
    // Stopped for success and failure alike, so the guard can't add its own failure text to the
    // one shown below.
    _guard.stop();
    if (!ok) return showCarSettingText("devset_dev_Fail");
    showCarSettingText("devset_dev_success");
    // Taken from _resultMuDic, where autoButtonClick put the value it sent; this answer gives only
    // the method and the error code.
    _isAuto = SASecondReply::flag(_resultMuDic, "bEnableCPMode");
    if (_autoIpButton) _autoIpButton->setSelected(_isAuto);
}

void QZCSecondCarSettingVC::autoButtonClick() {
    // Without the device's settings a set would send the one flag alone.
    if (!_hasRead) return showCarSettingText("devset_dev_Fail");
    _guard.start([] { showCarSettingText("devset_dev_Fail"); });
    STProgressHUD::show();
    // The new value is the opposite of what the button shows, not of what _resultMuDic holds.
    // After a failed set the two differ: with the button off and true left in _resultMuDic, the
    // next tap sends true again.
    const bool on = _autoIpButton && _autoIpButton->isSelected();
    _resultMuDic["bEnableCPMode"] = PlistValue(!on);
    // The channel number goes into a copy, so _resultMuDic gains no key that the device did not
    // send.
    NSDictionary param = _resultMuDic;
    param["channelid"] = PlistValue(static_cast<long long>(_deviceModel ? _deviceModel->remoteChannel() : 0));
    send("image_set_expertsetting_param", param);
}

CGFloat QZCSecondCarSettingVC::heightForRowAtIndexPath(UITableView&, const NSIndexPath&) {
    return carSettingUnit() * 100;
}
CGFloat QZCSecondCarSettingVC::heightForHeaderInSection(UITableView&, NSInteger) { return carSettingUnit() * 30; }

UIView::Ptr QZCSecondCarSettingVC::viewForHeaderInSection(UITableView& tableView, NSInteger) {
    const CGFloat height = carSettingUnit() * 30, width = tableView.bounds().size.width;
    auto header = UIView::viewWithFrame(CGRectMake(0, 0, width, height));
    auto line = UIView::viewWithFrame(CGRectMake(0, height - 0.5, width, 0.5));
    line->setBackgroundColor(lineGrey());
    header->addSubview(line);
    return header;
}

UITableViewCell::Ptr QZCSecondCarSettingVC::cellForRowAtIndexPath(UITableView& tableView, const NSIndexPath& indexPath) {
    auto cell = tableView.dequeueReusableCellWithIdentifier("ipsettingCell", indexPath);
    cell->setSelectionStyle(UITableViewCellSelectionStyleNone);
    // Cells are reused and filled anew on each call, so views left from the last use would pile
    // up. The loop runs over a copy of the list because removing a view changes the cell's own.
    const auto previous = cell->contentView()->subviews();
    for (const auto& old : previous) old->removeFromSuperview();
    const CGFloat unit = carSettingUnit(), height = unit * 100, width = tableView.bounds().size.width;
    auto line = UIView::viewWithFrame(CGRectMake(0, height - 0.5, width, 0.5));
    line->setBackgroundColor(lineGrey());
    cell->contentView()->addSubview(line);
    _autoIpButton = UIButton::buttonWithType(UIButtonTypeCustom);
    _autoIpButton->setFrame(CGRectMake(width - 60 - 38, (height - 23) / 2, 38, 23));
    _autoIpButton->setBackgroundImage(UIImage::imageNamed("device_off"), UIControlStateNormal);
    _autoIpButton->setBackgroundImage(UIImage::imageNamed("device_on"), UIControlStateSelected);
    // Each rebuilt cell has a new button, so its state must come from _isAuto, the last value the
    // device confirmed.
    _autoIpButton->setSelected(_isAuto);
    auto weak = NSWeak<QZCSecondCarSettingVC>(this);
    _autoIpButton->addTarget(nullptr, [weak](const std::shared_ptr<UIControl>&, UIEvent*) {
        if (auto page = weak.lock()) page->autoButtonClick();
    }, UIControlEventTouchUpInside, "autoButtonClick:");
    cell->contentView()->addSubview(_autoIpButton);
    auto label = NSNew<UILabel>();
    // The label ends where the switch begins: at a width of 375 and a unit of 0.5 it runs from 15
    // to 277, and the switch from 277 to 315.
    label->setFrame(CGRectMake(unit * 30, 0, width - 60 - 38 - unit * 30, height));
    label->setFont(UIFont::systemFontOfSize(15));
    label->setTextColor(UIColor::colorWithRed(57 / 255.0, 57 / 255.0, 67 / 255.0, 1));
    label->setText(NSLocalizedString("car_type_alarm", ""));
    cell->contentView()->addSubview(label);
    return cell;
}
