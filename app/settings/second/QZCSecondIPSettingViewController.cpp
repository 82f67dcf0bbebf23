/*
 * Edits a device's network settings: a switch for "bDHCP" and, with it off, four text entries. The
 * entries live in _contentMuArray, filled first from the user defaults and then from the device's
 * answer, and are changed one at a time in an alert whose text is checked before it is stored. The
 * device gets nothing until saveButton sends the switch and the entries together. _resultMuDic
 * keeps the last read answer: back compares the page with it to find unsaved changes, and
 * saveButton builds its request on it. Answers to both requests arrive in OCTSetDevcieCallBack.
 */
#include "settings/second/QZCSecondIPSettingViewController.h"

#include <algorithm>

#include "Foundation/NSBundle.h"
#include "Foundation/NSDispatch.h"
#include "Foundation/NSUserDefaults.h"
#include "PLXMacros/LVCGCommon.h"
#include "UIKit/UIBarButtonItem.h"
#include "UIKit/UIFont.h"
#include "UIKit/UIImageView.h"
#include "UIKit/UILabel.h"
#include "UIKit/UINavigationController.h"
#include "UIKit/UINavigationItem.h"
#include "UIKit/UIScreen.h"
#include "common/hud/STProgressHUD.h"
#include "settings/second/SASecondReply.h"
#include "settings/general/SADeviceSetTable.h"

namespace {

// The order is shared by _contentMuArray, the table rows, the alert tags and the cached array.
// Moving a key would make an older cache fill the wrong rows, and would break the check that
// treats row 1 as the mask.
const char* const kEntryKeys[] = {"addr", "mask", "gateway", "dns"};
// One longer than kEntryKeys: index 0 labels the switch, so entry i has its label at i + 1.
const char* const kLabelKeys[] = {"second_set_modificateIP_Auto", "second_modificateIP_Address", "second_modificateIP_Subnet",
                                  "second_modificateIP_Gate", "second_modificateIP_DNS"};

UIColor::Ptr ipSettingRgb(int r, int g, int b) { return UIColor::colorWithRed(r / 255.0, g / 255.0, b / 255.0, 1); }
// Points per unit of a 750-unit layout, from the shorter side so that turning the screen doesn't
// change it; 0.5 on a screen 375 points wide.
CGFloat ipSettingUnit() {
    const CGSize screen = UIScreen::mainScreen()->bounds().size;
    return std::min(screen.width, screen.height) / 750;
}
void showIPSettingText(const char* key) { STProgressHUD::saas_otherShowErrorWithStatus(NSLocalizedString(key, "")); }

std::string ipWithoutSpaces(std::string text) {
    text.erase(std::remove(text.begin(), text.end(), ' '), text.end());
    return text;
}

// Keeps empty pieces, so the callers' count of four also catches stray dots: "1.2.3.4." gives five
// parts, and "1..2.3" gives four with an empty one that octet refuses. An empty text gives one
// empty part.
std::vector<std::string> splitIPAddress(const std::string& text) {
    std::vector<std::string> parts(1);
    for (char c : text) {
        if (c == '.') parts.emplace_back();
        else parts.back() += c;
    }
    return parts;
}

// One or more decimal digits worth at most 255; -1 otherwise.
int octet(const std::string& part) {
    // Up to 19 characters pass, so leading zeros are accepted: "010" is worth 10.
    if (part.empty() || part.size() > 3 + 16) return -1;
    long value = 0;
    for (char c : part) {
        if (c < '0' || c > '9') return -1;
        // Capped at 1000 on each step, so a long run of digits can't overflow and still ends above
        // 255. For "99999" the value goes 9, 99, 999, 1000, 1000, and the result is -1.
        value = std::min<long>(value * 10 + (c - '0'), 1000);
    }
    return value <= 255 ? int(value) : -1;
}

}  // namespace

const std::string& QZCSecondIPSettingViewController::unsavedChangesKey() {
    // The literal is split because a hex escape takes every hex digit that follows it: written in
    // one piece, the last \x06 would swallow the "ffe" of "fferent". The three 0x06 bytes belong
    // to the key that is looked up.
    static const std::string key = std::string("second_modificateIP_di") + "\x06\x06\x06" + "fferent";
    return key;
}

bool QZCSecondIPSettingViewController::judgeIPAndDNSAndGateWay(const std::string& text) {
    const auto parts = splitIPAddress(ipWithoutSpaces(text));
    if (parts.size() != 4) return false;
    return std::all_of(parts.begin(), parts.end(), [](const std::string& part) { return octet(part) >= 0; });
}

bool QZCSecondIPSettingViewController::judgeMask(const std::string& text) {
    const auto parts = splitIPAddress(text);
    if (parts.size() != 4) return false;
    // Accepted ahead of the bit test below, which demands at least one zero and would refuse it.
    if (ipWithoutSpaces(text) == "255.255.255.255") return true;
    uint32_t bits = 0;
    for (const auto& part : parts) {
        const int value = octet(part);
        if (value < 0) return false;
        bits = (bits << 8) | uint32_t(value);
    }
    // Ones, then at least one zero: the inverted mask plus one is a power of two, and some one leads.
    const uint32_t inverted = ~bits;
    return bits != 0 && inverted != 0 && (inverted & (inverted + 1)) == 0;
}

// The serial number keeps the entries of different devices apart; without a model the key is the
// prefix alone.
std::string QZCSecondIPSettingViewController::cacheKey() const {
    return std::string(cachePrefix) + (_deviceModel ? _deviceModel->deviceSn : std::string());
}

// Stores the four entries as an array in row order, the form viewDidLoad reads back. The switch is
// not stored.
void QZCSecondIPSettingViewController::cache() {
    PlistValue::Array entries;
    for (const auto& entry : _contentMuArray) entries.emplace_back(entry);
    auto defaults = NSUserDefaults::standardUserDefaults();
    defaults->setObject(PlistValue(entries), cacheKey());
    defaults->synchronize();
}

void QZCSecondIPSettingViewController::viewDidLoad() {
    SABaseViewController::viewDidLoad();
    setTitle(NSLocalizedString("second_set_modificateIP", ""));
    view()->setBackgroundColor(UIColor::whiteColor());
    _resultMuDic.clear();
    const PlistValue cached = NSUserDefaults::standardUserDefaults()->objectForKey(cacheKey());
    // Shows the last known entries until the device answers. A cached item that is no string, as
    // on a first visit, becomes an empty entry.
    for (size_t i = 0; i < 4; ++i) _contentMuArray[i] = cached[i].isString() ? cached[i].stringValue() : std::string();
    // Off until the read says otherwise, so the four cached rows are visible from the start.
    _isAuto = false;
    _titleArray.clear();
    for (const char* key : kLabelKeys) _titleArray.push_back(NSLocalizedString(key, ""));

    _tableView = UITableView::tableViewWithFrame(view()->bounds(), UITableViewStyleGrouped);
    _tableView->setAutoresizingMask(UIViewAutoresizingFlexibleWidth | UIViewAutoresizingFlexibleHeight);
    _tableView->setBackgroundColor(ipSettingRgb(245, 245, 245));
    _tableView->setSeparatorStyle(UITableViewCellSeparatorStyleNone);
    _tableView->registerClass<UITableViewCell>("ipsettingCell");
    auto self = std::static_pointer_cast<QZCSecondIPSettingViewController>(shared_from_this());
    _tableView->setDataSource(self);
    _tableView->setDelegate(self);
    view()->addSubview(_tableView);

    navigationItem()->setRightBarButtonItem(SADeviceSetTable::saveBarItem(
        [weak = NSWeak<QZCSecondIPSettingViewController>(this)] {
            if (auto page = weak.lock()) page->saveButton();
        },
        "saveButton:"));
    // Comes last because the answer reloads the table built above.
    getData();
}

void QZCSecondIPSettingViewController::viewWillDisappear(bool animated) {
    SABaseViewController::viewWillDisappear(animated);
    STProgressHUD::dismiss();
    // The wait ends with the page; otherwise its "unconfirmed" text could appear over whatever is
    // shown next.
    _guard.stop();
    hideAlert();
}

void QZCSecondIPSettingViewController::hideAlert() {
    if (_alertview) _alertview->hide();
    _alertview = nullptr;
}

void QZCSecondIPSettingViewController::getData() {
    auto weak = NSWeak<QZCSecondIPSettingViewController>(this);
    SASecondReply::send(_deviceModel, "ifconfig_get_inet", {}, [weak](const PlistValue& reply) {
        // A read that gets no answer leaves the page open with the cached entries, while a refused
        // one closes it in OCTSetDevcieCallBack.
        if (auto page = weak.lock()) page->OCTSetDevcieCallBack(SASecondReply::answer(reply));
    }, [] { STProgressHUD::dismiss(); });
}

void QZCSecondIPSettingViewController::OCTSetDevcieCallBack(const PlistValue& answer) {
    const std::string method = answer["method"].stringValue();
    const bool ok = answer.isDictionary() && SASecondReply::errorcode(answer) == 0;
    if (method == "ifconfig_get_inet") {
        if (!ok) {
            if (auto navigation = navigationController()) navigation->popViewControllerAnimated(true);
            return;
        }
        _resultMuDic = answer["result"].dictionaryValue();
        const PlistValue& eth = _resultMuDic["eth"];
        // Both take the device's value, so the page starts out unchanged. Only _isAuto follows the
        // switch afterwards.
        _isAuto = _beginBool = eth["bDHCP"].boolValue();
        for (size_t i = 0; i < 4; ++i) {
            // A missing or non-string field becomes an empty entry, and saveButton refuses that
            // while the switch is off.
            const PlistValue& value = eth[kEntryKeys[i]];
            _contentMuArray[i] = value.isString() ? value.stringValue() : std::string();
        }
        // The device's entries replace the cached ones, so the next visit opens with them.
        cache();
        _tableView->reloadData();
        return;
    }
    if (method != "ifconfig_eth_set") return;
    STProgressHUD::dismiss();
    // An answer has come, so the "unconfirmed" text must not follow it. After a refusal the page
    // stays open with its entries for another try.
    _guard.stop();
    if (!ok) return showIPSettingText("devset_dev_Fail");
    // Told after the page has gone, since leaving clears the HUD.
    if (auto navigation = navigationController()) navigation->popViewControllerAnimated(true);
    showIPSettingText("devset_dev_success");
}

void QZCSecondIPSettingViewController::saveButton() {
    // A device that moved to its new address cannot answer at the old one: the end of the wait says so.
    _guard.start([] { showIPSettingText("second_modificateIP_unconfirmed"); });
    STProgressHUD::show();
    // The fixed entries matter only for a fixed address.
    if (!_isAuto) {
        for (size_t i = 0; i < 4; ++i) {
            if (!_contentMuArray[i].empty()) continue;
            // The guard already runs at this point and nothing will be sent, so it must be stopped
            // before leaving or it would report an unconfirmed set.
            _guard.stop();
            return STProgressHUD::saas_otherShowErrorWithStatus(
                NSString::stringWithFormat(NSLocalizedString("second_modificateIP_error", ""), _titleArray[i + 1]));
        }
    }
    // Starts from the "eth" part as it was read, so fields this page doesn't show go back
    // unchanged. "mac" is taken out below and is not sent.
    NSDictionary param = _resultMuDic["eth"].dictionaryValue();
    for (size_t i = 0; i < 4; ++i) param[kEntryKeys[i]] = PlistValue(ipWithoutSpaces(_contentMuArray[i]));
    param["bDHCP"] = PlistValue(_isAuto);
    param.erase("mac");
    // Cached before the device answers, so the typed entries come back on the next visit even if
    // the set stays unconfirmed.
    cache();
    auto weak = NSWeak<QZCSecondIPSettingViewController>(this);
    SASecondReply::send(_deviceModel, "ifconfig_eth_set", param, [weak](const PlistValue& reply) {
        // The failure closure clears the HUD but leaves the guard running, so the end of its wait
        // still shows the "unconfirmed" text.
        if (auto page = weak.lock()) page->OCTSetDevcieCallBack(SASecondReply::answer(reply));
    }, [] { STProgressHUD::dismiss(); });
}

// Changes the page only; the device learns of it from saveButton. The button is flipped first and
// _isAuto copied from it, so the two agree, and the reload then shows or hides the four entry
// rows.
void QZCSecondIPSettingViewController::autoButtonClick() {
    if (_autoIpButton) _autoIpButton->setSelected(!_autoIpButton->isSelected());
    _isAuto = _autoIpButton ? _autoIpButton->isSelected() : !_isAuto;
    _tableView->reloadData();
}

// Leaves at once if the switch and the entries equal the last read answer, and asks otherwise.
// Texts are compared as typed, so an added space counts as a change. In the answer to the alert,
// index 0 leaves without saving and index 1 saves.
void QZCSecondIPSettingViewController::back() {
    const PlistValue& eth = _resultMuDic["eth"];
    _beginBool = eth["bDHCP"].boolValue();
    bool changed = _isAuto != _beginBool;
    for (size_t i = 0; i < _contentMuArray.size() && !changed; ++i) {
        const PlistValue& value = eth[kEntryKeys[i]];
        changed = _contentMuArray[i] != (value.isString() ? value.stringValue() : std::string());
    }
    if (!changed) {
        if (auto navigation = navigationController()) navigation->popViewControllerAnimated(true);
        return;
    }
    hideAlert();
    _alertview = NSNew<QZAlertView>();
    auto self = std::static_pointer_cast<QZCSecondIPSettingViewController>(shared_from_this());
    _alertview->initWithErrorTitle(std::string(), -1, NSLocalizedString(unsavedChangesKey(), ""), self,
                                   NSLocalizedString("cancel", ""), NSLocalizedString("sure", ""));
    _alertview->setTag(unsavedAlertTag);
    _alertview->show(self);
}

// Opens the editor for one entry with `text` already filled in: the stored value after a tap on a
// row, or the refused text when alertView opens it again.
void QZCSecondIPSettingViewController::showAlertContentString(const std::string& text, NSInteger row) {
    if (row < 0 || row > 3) return;
    // Drops an alert that is still up, since _alertview tracks just one.
    hideAlert();
    auto custom = UIView::viewWithFrame(CGRectMake(0, 0, 280, 100));
    _contentTextField = NSNew<UITextField>();
    _contentTextField->setFrame(CGRectMake(20, 30, 240, 40));
    _contentTextField->setFont(UIFont::systemFontOfSize(15));
    _contentTextField->setBackgroundColor(ipSettingRgb(248, 248, 250));
    _contentTextField->setTextColor(ipSettingRgb(112, 112, 130));
    _contentTextField->setText(text);
    custom->addSubview(_contentTextField);
    _alertview = NSNew<QZAlertView>();
    auto self = std::static_pointer_cast<QZCSecondIPSettingViewController>(shared_from_this());
    _alertview->initWithCustomStyle(4, 1, NSLocalizedString("second_modificateIP_Modificate", "") + _titleArray[size_t(row) + 1],
                                    custom, self, NSLocalizedString("cancel", ""), NSLocalizedString("sure", ""));
    // The tag carries the row to alertView, which subtracts entryAlertTag to get it back.
    _alertview->setTag(entryAlertTag + row);
    _alertview->show(self);
}

void QZCSecondIPSettingViewController::alertView(QZAlertView& alertView, NSInteger buttonIndex) {
    const NSInteger tag = alertView.tag();
    if (buttonIndex == 0) {
        // Only the unsaved-changes question acts on index 0; for an entry it leaves the stored
        // value as it was.
        if (tag == unsavedAlertTag)
            if (auto navigation = navigationController()) navigation->popViewControllerAnimated(true);
        return;
    }
    if (buttonIndex != 1) return;
    if (tag == unsavedAlertTag) return saveButton();
    if (tag < entryAlertTag || tag > entryAlertTag + 3) return;
    const size_t row = size_t(tag - entryAlertTag);
    const std::string typed = _contentTextField ? _contentTextField->text() : std::string();
    // Row 1 is the mask, which needs its ones in an unbroken run from the top; the other rows take
    // any four numbers from 0 to 255.
    const bool valid = row == 1 ? judgeMask(typed) : judgeIPAndDNSAndGateWay(typed);
    if (valid) {
        // Stored as typed, spaces included, and neither cached nor sent until saveButton runs.
        _contentMuArray[row] = typed;
        _tableView->reloadData();
        return;
    }
    STProgressHUD::saas_otherShowErrorWithStatus(
        NSString::stringWithFormat(NSLocalizedString("second_modificateIP_error", ""), _titleArray[row + 1]));
    // Opened again after the pressed alert has gone.
    auto weak = NSWeak<QZCSecondIPSettingViewController>(this);
    // The text and row are captured by value because showAlertContentString replaces both the
    // alert and its text field.
    dispatch_async(dispatch_get_main_queue(), [weak, typed, row] {
        if (auto page = weak.lock()) page->showAlertContentString(typed, NSInteger(row));
    });
}

NSInteger QZCSecondIPSettingViewController::numberOfRowsInSection(UITableView&, NSInteger section) {
    if (section == 0) return 1;
    // The entries are hidden, not cleared, while the switch is on, so turning it off brings them
    // back.
    return _isAuto ? 0 : 4;
}

CGFloat QZCSecondIPSettingViewController::heightForRowAtIndexPath(UITableView&, const NSIndexPath&) { return lvAdaptedWidth(48); }

CGFloat QZCSecondIPSettingViewController::heightForHeaderInSection(UITableView&, NSInteger section) {
    // With no rows below it the second header shrinks to almost nothing. It is 0.01 and not 0
    // because a grouped table takes 0 as a request for its default height. viewForHeaderInSection
    // uses the same two heights.
    return section == 1 && _isAuto ? 0.01 : 10;
}

UIView::Ptr QZCSecondIPSettingViewController::viewForHeaderInSection(UITableView& tableView, NSInteger section) {
    auto header = UIView::viewWithFrame(CGRectMake(0, 0, tableView.bounds().size.width, section == 1 && _isAuto ? 0.01 : 10));
    header->setBackgroundColor(ipSettingRgb(245, 245, 245));
    return header;
}

void QZCSecondIPSettingViewController::didSelectRowAtIndexPath(UITableView&, const NSIndexPath& indexPath) {
    // Section 0 holds the switch, which handles its own taps.
    if (indexPath.section != 1 || indexPath.row < 0 || indexPath.row > 3) return;
    showAlertContentString(_contentMuArray[size_t(indexPath.row)], indexPath.row);
}

UITableViewCell::Ptr QZCSecondIPSettingViewController::cellForRowAtIndexPath(UITableView& tableView, const NSIndexPath& indexPath) {
    auto cell = tableView.dequeueReusableCellWithIdentifier("ipsettingCell", indexPath);
    cell->setSelectionStyle(UITableViewCellSelectionStyleNone);
    const auto previous = cell->contentView()->subviews();
    // Reused cells may come from either section, so old views must go or a switch could stay
    // behind an entry.
    for (const auto& old : previous) old->removeFromSuperview();
    const CGFloat unit = ipSettingUnit(), width = tableView.bounds().size.width, height = lvAdaptedWidth(48);
    auto label = NSNew<UILabel>();
    label->setFont(UIFont::systemFontOfSize(16));
    label->setTextColor(ipSettingRgb(25, 31, 37));
    // Leaves room on the right for the switch, its 60-point margin and a 10-point gap: at a width
    // of 375 and a unit of 0.5 the label is 252 wide. The lower bound of 0 keeps a very narrow
    // table from giving a negative width.
    label->setFrame(CGRectMake(unit * 30, 0, std::max<CGFloat>(0, width - unit * 30 - 60 - 38 - 10), height));
    cell->contentView()->addSubview(label);
    if (indexPath.section == 0) {
        label->setText(_titleArray[0]);
        // Made anew on each reload, so autoButtonClick finds the button now on screen in
        // _autoIpButton.
        _autoIpButton = UIButton::buttonWithType(UIButtonTypeCustom);
        _autoIpButton->setFrame(CGRectMake(width - 60 - 38, (height - 23) / 2, 38, 23));
        _autoIpButton->setBackgroundImage(UIImage::imageNamed("device_off"), UIControlStateNormal);
        _autoIpButton->setBackgroundImage(UIImage::imageNamed("device_on"), UIControlStateSelected);
        _autoIpButton->setSelected(_isAuto);
        auto weak = NSWeak<QZCSecondIPSettingViewController>(this);
        _autoIpButton->addTarget(nullptr, [weak](const std::shared_ptr<UIControl>&, UIEvent*) {
            if (auto page = weak.lock()) page->autoButtonClick();
        }, UIControlEventTouchUpInside, "autoButtonClick:");
        cell->contentView()->addSubview(_autoIpButton);
        return cell;
    }
    const size_t row = size_t(indexPath.row);
    label->setText(_titleArray[row + 1]);
    auto arrow = NSNew<UIImageView>();
    arrow->setImage(UIImage::imageNamed("home_enter"));
    arrow->setFrame(CGRectMake(width - unit * 30 - 12, (height - 12) / 2, 12, 12));
    cell->contentView()->addSubview(arrow);
    auto entry = NSNew<UILabel>();
    entry->setFont(UIFont::systemFontOfSize(14));
    entry->setTextColor(ipSettingRgb(153, 153, 153));
    entry->setTextAlignment(NSTextAlignmentRight);
    // Ends 10 points before the arrow: at a width of 375 and a unit of 0.5 the text runs from 188
    // to 338 and the arrow starts at 348.
    entry->setFrame(CGRectMake(width - unit * 30 - 12 - 10 - 150, 0, 150, height));
    entry->setText(_contentMuArray[row]);
    cell->contentView()->addSubview(entry);
    auto line = UIView::viewWithFrame(CGRectMake(unit * 30, height - 0.5, width - unit * 30, 0.5));
    line->setBackgroundColor(ipSettingRgb(237, 237, 238));
    cell->contentView()->addSubview(line);
    return cell;
}
