/*
 * Runs the permission page of a shared device, which either shows a received share, modifies an
 * existing one or prepares a new one, depending on flags its creator sets. Loading the view builds
 * the table and then fills the row list, from values already at hand or from a request. Those
 * flags and values must therefore be set before the view loads. Edits change the shared row
 * objects in place, after which the select-all state is judged again and the table reloaded. The
 * footer button turns the rows into a permission set and sends it or hands it to the next page,
 * while the bar button ends the share after a confirmation.
 */
#include "share/SAShareAllowViewController.h"

#include <algorithm>
#include <cmath>

#include "Foundation/NSBundle.h"
#include "Foundation/NSNotificationCenter.h"
#include "Foundation/NSString.h"
#include "PLXMacros/LVCGCommon.h"
#include "UIKit/UIBarButtonItem.h"
#include "UIKit/UIColor.h"
#include "UIKit/UIFont.h"
#include "UIKit/UIImage.h"
#include "UIKit/UINavigationController.h"
#include "common/alerts/SAAlertView.h"
#include "common/categories/NSString+Replace.h"
#include "common/categories/NSString+Size.h"
#include "common/hud/STProgressHUD.h"
#include "common/tools/QZCCreatImage.h"
#include "network/SANotificationNames.h"
#include "network/devicelink/SAPreConnect.h"
#include "network/requests/SAMessageRequest.h"
#include "network/requests/SAShareRequest.h"
#include "share/SAAddShareViewController.h"
#include "share/SAQRShareViewController.h"
#include "share/SAShareAllowTableCell.h"
#include "share/SAShareUnits.h"
#include "PLXUIKit/UIColor+LVColor.h"

namespace {

using AllowTask = std::shared_ptr<NSURLSessionDataTask>;

// The reply handlers on this page take 1000 as success and any other code as failure.
long long allowReplyCode(const PlistValue& reply) { return reply["code"].longLongValue(); }

// Used for the table, the header and the footer alike, so the white card and the rows stand out
// against one even background.
UIColor::Ptr allowTableBackground() { return UIColor::colorWithRed(247 / 255.0, 247 / 255.0, 248 / 255.0, 1); }

// A record's creation time as a number to order by: milliseconds, or a written date read as its digits.
long long shareRecordOrder(const PlistValue& record) {
    // Numbers are compared as they are. A written time loses its separators, so 10:20:30
    // contributes 102030, and larger units written first weigh more.
    const PlistValue& time = record["createTime"];
    if (time.isNumber()) return time.longLongValue();
    std::string digits;
    for (char c : time.stringValue())
        if (c >= '0' && c <= '9') digits += c;
    // Eighteen digits always fit into a signed 64-bit number, so the conversion cannot overflow
    // and throw. Text without digits gives 0, because converting an empty string would throw too.
    return digits.empty() ? 0 : std::stoll(digits.substr(0, 18));
}

// The account's record of the device: the accepted one, else the newest. The list may hold ended shares of the
// same device before it, whose permissions are stale and whose removal would end nothing that is in use.
const PlistValue* shareRecordForDevice(const PlistValue& list, const std::string& deviceSn) {
    // The result points at an element of the list and is no copy, so the caller must be done with
    // it while the list still exists.
    const PlistValue* accepted = nullptr;
    const PlistValue* newest = nullptr;
    for (const auto& record : list.arrayValue()) {
        if (!record.isDictionary()) continue;
        const PlistValue& serial = record["deviceSn"];
        // Only a serial that is present and different rules a record out. A record without one
        // counts as a match, since the request already asked for this device.
        if (!serial.isNull() && serial.stringValue() != deviceSn) continue;
        const bool isAccepted = record["shareStatus"].stringValue() == ShareStatus::ACCEPT;
        // The comparison is strict, so of two records with equal times the earlier one in the list
        // stays.
        if (isAccepted && (!accepted || shareRecordOrder(record) > shareRecordOrder(*accepted))) accepted = &record;
        if (!newest || shareRecordOrder(record) > shareRecordOrder(*newest)) newest = &record;
    }
    // With an accepted record at time 5 and an ended one at time 9, the accepted one is returned;
    // without it, the one at 9. Null means that no record matched.
    return accepted ? accepted : newest;
}

}  // namespace

SAShareAllowViewController::~SAShareAllowViewController() = default;

// The table is created before the data is fetched, because getData may reload it at once, and a
// reload without a table does nothing.
void SAShareAllowViewController::viewDidLoad() {
    SABaseViewController::viewDidLoad();
    setTitle(NSLocalizedString(isOnlyShow ? "tvm_share_detail" : "tvm_share_power_set", ""));
    _dataSource.clear();
    _removeDic.clear();
    creatUI();
    getData();
}

void SAShareAllowViewController::creatUI() {
    const CGRect bounds = view()->bounds();
    // Height taken off for the bars at the top, larger on devices with a bottom safe area. A view
    // 667 points high without one gets a table of 603.
    const CGFloat navigation = lvTabbarSafeBottomMargin() > 0 ? 88 : 64;
    _myTableView = UITableView::tableViewWithFrame(
        CGRectMake(0, 0, bounds.size.width, std::max<CGFloat>(0, bounds.size.height - navigation)),
        UITableViewStyleGrouped);
    auto self = this->self<SAShareAllowViewController>();
    _myTableView->setDataSource(self);
    _myTableView->setDelegate(self);
    _myTableView->setBackgroundColor(allowTableBackground());
    _myTableView->setSeparatorStyle(UITableViewCellSeparatorStyleNone);
    // A grouped table puts its own blank space at the top when it has no header view, so a
    // practically invisible one takes that place.
    _myTableView->setTableHeaderView(UIView::viewWithFrame(CGRectMake(0, 0, bounds.size.width, 0.01)));
    // Newer iOS versions add padding above section headers by default, which would push the card
    // down.
    _myTableView->setSectionHeaderTopPadding(0);
    // Dequeuing by index path needs the class registered under the same identifier, so this must
    // come before the first cell is asked for.
    _myTableView->registerClass<SAShareAllowTableCell>(SAShareAllowTableCell::kReuseIdentifier);
    _myTableView->setAccessibilityIdentifier("shareAllowTable");
    view()->addSubview(_myTableView);

    // From here on it is only about the bar button; without one, _rightButton stays null.
    if (!showsBarButton()) return;
    _rightButton = UIButton::buttonWithType(UIButtonTypeCustom);
    _rightButton->setFrame(CGRectMake(0, 0, 44, 44));
    _rightButton->setContentHorizontalAlignment(UIControlContentHorizontalAlignmentRight);
    _rightButton->setImage(UIImage::imageNamed(isOnlyShow ? "remove_share_to_me" : "share_cancel_image"),
                           UIControlStateNormal);
    _rightButton->setAccessibilityIdentifier("shareAllowBarButton");
    // The page holds the button and the button holds this closure, so the capture is weak to avoid
    // a cycle.
    auto weak = NSWeak<SAShareAllowViewController>(this);
    _rightButton->addTarget(nullptr, [weak](const std::shared_ptr<UIControl>&, UIEvent*) {
        if (auto page = weak.lock()) page->cancelButtonClick();
    }, UIControlEventTouchUpInside, "cancelButtonClick");
    auto item = NSAlloc<UIBarButtonItem>();
    item->initWithCustomView(_rightButton);
    navigationItem()->setRightBarButtonItem(item);
}

void SAShareAllowViewController::reloadTable() {
    if (_myTableView) _myTableView->reloadData();
}

// Chooses the source of the rows. A received share lists only what was granted; the editing modes
// start from the full set built from permission and then drop the rows the device cannot offer.
void SAShareAllowViewController::getData() {
    auto rows = SharePermissionSet::rows(permission);
    if (isOnlyShow) {
        // A record handed over by the creator is used directly; the request is made only when
        // there is none.
        if (!shareInfoDic.empty()) {
            _dataSource = SharePermissionSet::grantedRows(PlistValue(shareInfoDic)["permission"].dictionaryValue());
            reloadTable();
        } else {
            loadShareRecord();
        }
        return;
    }
    _dataSource = std::move(rows);
    if (isCloudDevice) {
        // A cloud device needs no ability request, as its row list is settled by this removal
        // alone.
        SharePermissionSet::removeCloudRow(_dataSource);
        judgeAllSelectStatus();
        reloadTable();
    } else if (deviceAbility) {
        // The order matters: rows the device lacks must be gone before the select-all state is
        // judged, or a row the user cannot see could keep it off.
        judgeAbility();
        judgeAllSelectStatus();
        reloadTable();
    } else {
        // The abilities are not known yet, so judging and reloading wait for the reply.
        loadDeviceAbility();
    }
}

// Fetches the received share when the page was opened without its record. Success and failure both
// end with a reload and with the progress display removed.
void SAShareAllowViewController::loadShareRecord() {
    STProgressHUD::show();
    _dataSource.clear();
    auto weak = NSWeak<SAShareAllowViewController>(this);
    // Copied so that the reply is matched against the serial that was asked for, even after the
    // page is gone.
    const std::string serial = devideSn;
    SAShareRequest::getshareToMeWithParame(
        {{"deviceSn", serial}},
        [weak, serial](const AllowTask&, const PlistValue& reply) {
            auto page = weak.lock();
            if (page && allowReplyCode(reply) == 1000) {
                if (const PlistValue* record = shareRecordForDevice(reply["data"], serial)) {
                    // The whole record is kept, not just its permissions: the header reads its
                    // names, and the bar button needs its number and status to end the share.
                    page->shareInfoDic = record->dictionaryValue();
                    page->_dataSource = SharePermissionSet::grantedRows((*record)["permission"].dictionaryValue());
                }
            }
            if (page) page->reloadTable();
            // Stands outside the page checks, so the progress display also goes away when the user
            // has already left.
            STProgressHUD::dismiss();
        },
        [weak](const AllowTask&, const NSError&) {
            if (auto page = weak.lock()) page->reloadTable();
            STProgressHUD::dismiss();
        });
}

// Asks for the device's details to learn its abilities. If the request fails, or the code is not
// 1000, deviceAbility stays unset and the rows are shown unfiltered.
void SAShareAllowViewController::loadDeviceAbility() {
    STProgressHUD::show();
    auto weak = NSWeak<SAShareAllowViewController>(this);
    SAMessageRequest::getDeviceDetailWithParame(
        {{"deviceSn", devideSn}},
        [weak](const AllowTask&, const PlistValue& reply) {
            // Dismissed before the page check, since the early return below would otherwise leave
            // the progress display on screen.
            STProgressHUD::dismiss();
            auto page = weak.lock();
            if (!page) return;
            if (allowReplyCode(reply) == 1000) {
                // No list in the reply reads as no abilities: both storage rows go.
                page->deviceAbility = SharePermissionSet::abilityOf(reply["data"]).value_or(std::vector<std::string>{});
                page->judgeAbility();
            }
            page->judgeAllSelectStatus();
            page->reloadTable();
        },
        [weak](const AllowTask&, const NSError&) {
            STProgressHUD::dismiss();
            if (auto page = weak.lock()) {
                page->judgeAllSelectStatus();
                page->reloadTable();
            }
        });
}

// Both callers make sure that deviceAbility holds a value before they get here.
void SAShareAllowViewController::judgeAbility() {
    SharePermissionSet::applyAbility(_dataSource, _removeDic, deviceAbility);
}

// Refreshes the cached flag that cellForRowAtIndexPath gives to the select-all button. It has to
// be called after each change to the list or to a single row, and before the reload.
void SAShareAllowViewController::judgeAllSelectStatus() {
    _isAllButtonSelect = SharePermissionSet::allSelected(_dataSource);
}

// Reached from the select-all button, which has already flipped itself. The flag takes over the
// button's new state, so the reload sets the same value again instead of undoing the tap.
void SAShareAllowViewController::reloadAllButtonStatus(bool select) {
    _isAllButtonSelect = select;
    SharePermissionSet::selectAll(_dataSource, select);
    reloadTable();
}

// Built from the rows at the moment of the call, so it holds the edits made up to then.
NSDictionary SAShareAllowViewController::composedPermission() const {
    return SharePermissionSet::compose(_dataSource, isCloudDevice);
}

// The footer button's action. Modifying is checked first and sends the set for the existing share;
// otherwise the set travels on to the next page, and nothing is stored on the server here.
void SAShareAllowViewController::addButtonClick() {
    const NSDictionary set = composedPermission();
    if (isModify) {
        // The handlers capture nothing of the page, so the result message appears even if the user
        // has left by then.
        SAShareRequest::setUpdatePermissionWithParame(
            {{"shareNumber", shareNumber}, {"permission", set}},
            [](const AllowTask&, const PlistValue& reply) {
                if (allowReplyCode(reply) == 1000)
                    STProgressHUD::saas_showWithStatus(NSLocalizedString("tvm_modify_power_success", ""));
                else
                    STProgressHUD::saas_otherShowErrorWithStatus(NSLocalizedString("tvm_modify_power_fail", ""));
            },
            [](const AllowTask&, const NSError&) {
                STProgressHUD::saas_otherShowErrorWithStatus(NSLocalizedString("tvm_modify_power_fail", ""));
            });
        return;
    }
    // Outside both the modifying and the setting mode, a tap has no effect.
    if (!isSet) return;
    auto navigation = navigationController();
    if (!navigation) return;
    // Type 0 leads to the QR page; any other value leads to the page that also takes the list of
    // numbers. Both receive the same permission set and serial.
    if (addType == 0) {
        auto page = NSNew<SAQRShareViewController>();
        page->permission = set;
        page->devideSn = devideSn;
        navigation->pushViewController(page, true);
    } else {
        auto page = NSNew<SAAddShareViewController>();
        page->permission = set;
        page->devideSn = devideSn;
        page->iphoneNumberArray = iphoneNumberArray;
        navigation->pushViewController(page, true);
    }
}

// Opens the nickname prompt with the current name filled in. One callback stores the typed text in
// _remarkName, the other saves it, so the text has to arrive before the button press.
void SAShareAllowViewController::editButtonClick() {
    if (!isModify) return;
    auto weak = NSWeak<SAShareAllowViewController>(this);
    SAAlertView::showWithTitleInputText(
        NSLocalizedString("tvm_modify_nickname", ""), nickname, NSLocalizedString("tvm_nickname_limit", ""), 20,
        {NSLocalizedString("tvm_cancel", ""), NSLocalizedString("tvm_sure", "")},
        [weak](const std::string& text) {
            if (auto page = weak.lock()) page->_remarkName = text;
        },
        [weak](NSInteger index) {
            auto page = weak.lock();
            // Index 1 is the second title in the list, the confirming one; cancelling leaves the
            // nickname as it was.
            if (page && index == 1) page->saveNickname();
        });
}

void SAShareAllowViewController::saveNickname() {
    // An empty name ends here without a message or a request.
    if (_remarkName.empty()) return;
    if (!Replace::matchAction(_remarkName)) {
        STProgressHUD::saas_otherShowErrorWithStatus(
            NSString::stringWithFormat(NSLocalizedString("device_inputlimits", ""), std::string("20")));
        return;
    }
    // A copy goes to both the request and the reply handler, so the page later shows the name that
    // was really sent, even if the prompt has changed _remarkName since.
    const std::string name = _remarkName;
    auto weak = NSWeak<SAShareAllowViewController>(this);
    SAShareRequest::updateShareNickNameWithParame(
        {{"shareNumber", shareNumber}, {"nickname", name}},
        [weak, name](const AllowTask&, const PlistValue& reply) {
            if (allowReplyCode(reply) != 1000) {
                STProgressHUD::saas_otherShowErrorWithStatus(NSLocalizedString("tvm_modify_fail", ""));
                return;
            }
            STProgressHUD::saas_showWithStatus(NSLocalizedString("tvm_modify_success", ""));
            if (auto page = weak.lock()) {
                // Changed only after the server has accepted it. The reload then builds a new
                // header, whose title reads this field.
                page->nickname = name;
                page->reloadTable();
            }
        },
        [](const AllowTask&, const NSError&) {
            STProgressHUD::saas_otherShowErrorWithStatus(NSLocalizedString("tvm_modify_fail", ""));
        });
}

// Picks the question and the status to send, then asks for confirmation. The owner's side
// withdraws a share with SHARE_CANCEL, the receiver's side gives one up with SHARED_CANCEL; in
// other modes nothing happens.
void SAShareAllowViewController::cancelButtonClick() {
    std::string title;
    std::string status;
    if (isModify) {
        title = NSString::stringWithFormat(NSLocalizedString("tvm_sure_delete_share", ""), accountTail(account));
        status = std::string(ShareStatus::SHARE_CANCEL);
    } else if (isOnlyShow) {
        // Without a record there is no share number to send, as when loading it failed, so the
        // user only gets a message.
        if (shareInfoDic.empty()) {
            STProgressHUD::saas_otherShowErrorWithStatus(NSLocalizedString("tvm_again_get_info", ""));
            return;
        }
        // This changes the wording of the question alone; an accepted share and one that is not
        // are ended with the same status.
        const bool accepted = PlistValue(shareInfoDic)["shareStatus"].stringValue() == ShareStatus::ACCEPT;
        title = NSLocalizedString(accepted ? "tvm_remove_share_sure" : "tvm_delete_share_message", "");
        status = std::string(ShareStatus::SHARED_CANCEL);
    } else {
        return;
    }
    auto weak = NSWeak<SAShareAllowViewController>(this);
    SAAlertView::showWithTitle(title, "", {NSLocalizedString("tvm_cancel", ""), NSLocalizedString("tvm_sure", "")},
                               [weak, status](NSInteger index) {
                                   auto page = weak.lock();
                                   if (page && index == 1) page->sendShareStatus(status);
                               });
}

// Sends the new status and, once accepted, cleans up and leaves the page. The status also tells
// the reply handler which side acted.
void SAShareAllowViewController::sendShareStatus(const std::string& status) {
    // The owner's page has the number in a field of its own, while the receiver's page takes it
    // from the record.
    const std::string number =
        isModify ? shareNumber : PlistValue(shareInfoDic)["shareNumber"].stringValue();
    const bool withdraw = status == ShareStatus::SHARE_CANCEL;
    const std::string serial = devideSn;
    STProgressHUD::show();
    auto weak = NSWeak<SAShareAllowViewController>(this);
    SAShareRequest::modifyShareStatusWithParame(
        {{"shareNumber", number}, {"shareStatus", status}},
        [weak, withdraw, serial](const AllowTask&, const PlistValue& reply) {
            STProgressHUD::dismiss();
            if (allowReplyCode(reply) != 1000) {
                STProgressHUD::saas_otherShowErrorWithStatus(NSLocalizedString("tvm_operation_fail", ""));
                return;
            }
            // Done for both sides and before the page is looked at, so the prepared connection is
            // dropped even when the page no longer exists.
            SAPreConnect::deletePreconnectModel(serial);
            auto page = weak.lock();
            if (withdraw) {
                STProgressHUD::saas_showWithStatus(NSLocalizedString("tvm_cancel_share_success", ""));
                if (page && page->navigationController()) page->navigationController()->popViewControllerAnimated(true);
                // A withdrawal stops here: the device stays with its owner, so the deletion notice
                // below must not be posted.
                return;
            }
            STProgressHUD::saas_showWithStatus(NSLocalizedString("tvm_delete_success", ""));
            // Posted ahead of the page check, so observers learn of the removal even if this page
            // has been closed.
            NSNotificationCenter::defaultCenter()->postNotificationName(SANotificationDeleteDeviceComplete);
            if (!page) return;
            if (auto navigation = page->navigationController()) {
                // The creator decides how far to go back, either to the first page of the stack or
                // by one page.
                if (page->isPopToRoot)
                    navigation->popToRootViewControllerAnimated(true);
                else
                    navigation->popViewControllerAnimated(true);
            }
        },
        [](const AllowTask&, const NSError&) {
            STProgressHUD::dismiss();
            STProgressHUD::saas_otherShowErrorWithStatus(NSLocalizedString("tvm_operation_fail", ""));
        });
}

// Shortens an account to its last five characters: "abcdefgh" has 8, so the cut starts at 3 and
// leaves "defgh". Up to five characters are returned unchanged, which also keeps the unsigned
// subtraction from wrapping round.
std::string SAShareAllowViewController::accountTail(const std::string& account) {
    const NSUInteger length = NSString::length(account);
    return length > 5 ? NSString::substringFromIndex(account, length - 5) : account;
}

// The first matching mode wins. When modifying, nickname "Tom" and account "abcdefgh" give
// "Tom-defgh". On a received share the name in the record goes before the one handed to the page.
std::string SAShareAllowViewController::headerTitle() const {
    if (isModify) return NSString::stringWithFormat("%@-%@", nickname, accountTail(account));
    if (isSet) return nickname;
    if (!shareInfoDic.empty()) return PlistValue(shareInfoDic)["deviceName"].stringValue();
    return deviceName;
}

std::string SAShareAllowViewController::headerSubtitle() const {
    if (isModify)
        return NSString::stringWithFormat(NSLocalizedString("tvm_use_set_power", ""),
                                          deviceName.empty() ? devideSn : deviceName);
    if (isSet) return NSLocalizedString("tvm_please_get_device_power", "");
    if (!shareInfoDic.empty()) {
        const PlistValue record(shareInfoDic);
        const PlistValue& sharer = record["shareUserInfo"];
        return NSString::stringWithFormat(NSLocalizedString("tvm_frome_use_share_device", ""),
                                          sharer["nickname"].stringValue(),
                                          accountTail(sharer["account"].stringValue()));
    }
    return NSLocalizedString("tvm_frome_share_use_device", "");
}

// Zero means no footer, because a received share has nothing to confirm. With a bottom safe area
// the footer is 68 units higher, which keeps space below the button.
CGFloat SAShareAllowViewController::footerHeight() const {
    if (isOnlyShow) return 0;
    return lvTabbarSafeBottomMargin() > 0 ? shareUnit(268) : shareUnit(200);
}

std::string SAShareAllowViewController::footerTitle() const {
    return NSLocalizedString(isModify ? "tvm_sure_modify" : "tvm_next_step", "");
}

NSInteger SAShareAllowViewController::numberOfRowsInSection(UITableView&, NSInteger) {
    return NSInteger(_dataSource.size());
}

// Sets everything anew on each call, since a dequeued cell still carries the state of the row it
// showed before.
UITableViewCell::Ptr SAShareAllowViewController::cellForRowAtIndexPath(UITableView& tableView,
                                                                       const NSIndexPath& indexPath) {
    auto cell = std::dynamic_pointer_cast<SAShareAllowTableCell>(
        tableView.dequeueReusableCellWithIdentifier(SAShareAllowTableCell::kReuseIdentifier, indexPath));
    if (!cell) return nullptr;
    const size_t row = size_t(indexPath.row);
    cell->setIndexPath(indexPath);
    cell->setInfoDic(row < _dataSource.size() ? _dataSource[row] : nullptr);
    // True hides the mark, so a received share lists its permissions without any.
    cell->setIsShowSelect(isOnlyShow);
    // The last row has no divider: with four rows, row 3 gives 3 + 1 == 4.
    cell->setHiddenLine(row + 1 == _dataSource.size());
    // True shows the band here. The condition must stay the same as in heightForRowAtIndexPath, or
    // the band would lack its space or leave a gap.
    cell->setAllButtonHidden(indexPath.row == 0 && isEditing());
    cell->setAllButtonSelect(_isAllButtonSelect);
    // The page holds the table, which holds the cells and their blocks, so a strong capture would
    // close a cycle.
    auto weak = NSWeak<SAShareAllowViewController>(this);
    cell->setAllButtonClickBlock([weak](bool select) {
        if (auto page = weak.lock()) page->reloadAllButtonStatus(select);
    });
    return cell;
}

// Row 0 is 260 units high while editing, 160 for the row and 100 for the select-all band.
CGFloat SAShareAllowViewController::heightForRowAtIndexPath(UITableView&, const NSIndexPath& indexPath) {
    return indexPath.row == 0 && isEditing() ? shareUnit(260) : shareUnit(160);
}

// The modes with a card get its full height, the others a gap of 20. viewForHeaderInSection tests
// the same flags, and the two must agree.
CGFloat SAShareAllowViewController::heightForHeaderInSection(UITableView&, NSInteger) {
    return isSet || isModify || isOnlyShow ? shareUnit(220) : shareUnit(20);
}

UIView::Ptr SAShareAllowViewController::viewForHeaderInSection(UITableView&, NSInteger) {
    if (!(isSet || isModify || isOnlyShow)) return nullptr;
    return makeHeader();
}

// Builds new views on each call and points the fields at the latest ones. Texts are read at that
// moment, so a changed name needs a reload to appear.
UIView::Ptr SAShareAllowViewController::makeHeader() {
    const CGFloat width = _myTableView ? _myTableView->bounds().size.width : view()->bounds().size.width;
    auto header = UIView::viewWithFrame(CGRectMake(0, 0, width, shareUnit(220)));
    header->setBackgroundColor(allowTableBackground());
    // 20 above, 180 for the card and 20 below add up to the header's 220 units.
    auto card = UIView::viewWithFrame(CGRectMake(0, shareUnit(20), width, shareUnit(180)));
    card->setBackgroundColor(UIColor::whiteColor());
    header->addSubview(card);

    _headTitleLabel = NSNew<UILabel>();
    _headTitleLabel->setFont(UIFont::systemFontOfSize(18));
    _headTitleLabel->setTextColor(UIColor::blackColor());
    _headTitleLabel->setText(headerTitle());
    _headTitleLabel->setAccessibilityIdentifier("shareAllowHeadTitle");
    // The title starts at 30 and the edit button behind it is 72 wide, together 102, so holding
    // back 105 keeps the button inside the card even at full title width.
    CGFloat titleWidth = std::max<CGFloat>(0, width - shareUnit(105));
    if (isOnlyShow) {
        // Measured at 18 points, the label's own font size; the two have to change together. The
        // frame then ends with the text unless the available width is smaller.
        const CGFloat textWidth = SAShareAllowTableCell::getStringLengthString(headerTitle(), 18);
        titleWidth = std::min(titleWidth, textWidth);
    }
    _headTitleLabel->setFrame(CGRectMake(shareUnit(30), shareUnit(38), titleWidth, shareUnit(50)));
    card->addSubview(_headTitleLabel);

    _headDetailLabel = NSNew<UILabel>();
    _headDetailLabel->setFont(UIFont::systemFontOfSize(14));
    _headDetailLabel->setTextColor(UIColor::colorWithWhite(0.6, 1));
    _headDetailLabel->setText(headerSubtitle());
    _headDetailLabel->setAccessibilityIdentifier("shareAllowHeadDetail");
    _headDetailLabel->setFrame(
        CGRectMake(shareUnit(30), CGRectGetMaxY(_headTitleLabel->frame()) + shareUnit(16), std::max<CGFloat>(0, width - shareUnit(60)), shareUnit(40)));
    card->addSubview(_headDetailLabel);

    _editNameButton = UIButton::buttonWithType(UIButtonTypeCustom);
    _editNameButton->setImage(UIImage::imageNamed("share_edit_name"), UIControlStateNormal);
    // Sits directly after the title. Going up 36, half of its height of 72, centres it on the
    // title's line.
    _editNameButton->setFrame(CGRectMake(CGRectGetMaxX(_headTitleLabel->frame()),
                                         CGRectGetMidY(_headTitleLabel->frame()) - shareUnit(36), shareUnit(72), shareUnit(72)));
    _editNameButton->setHidden(!isModify);
    _editNameButton->setAccessibilityIdentifier("shareAllowEditName");
    auto weak = NSWeak<SAShareAllowViewController>(this);
    _editNameButton->addTarget(nullptr, [weak](const std::shared_ptr<UIControl>&, UIEvent*) {
        if (auto page = weak.lock()) page->editButtonClick();
    }, UIControlEventTouchUpInside, "editButtonClick");
    card->addSubview(_editNameButton);
    return header;
}

CGFloat SAShareAllowViewController::heightForFooterInSection(UITableView&, NSInteger) {
    const CGFloat height = footerHeight();
    // A grouped table replaces a height of zero with its default one, so a tiny value stands in
    // for "no footer".
    return height > 0 ? height : 0.001;
}

UIView::Ptr SAShareAllowViewController::viewForFooterInSection(UITableView&, NSInteger) {
    if (footerHeight() <= 0) return nullptr;
    return makeFooter();
}

// Called only when footerHeight is above zero. Like the header, it is built anew each time, and
// _sureButton then refers to the newest button.
UIView::Ptr SAShareAllowViewController::makeFooter() {
    const CGFloat width = view()->bounds().size.width;
    auto footer = UIView::viewWithFrame(CGRectMake(0, 0, width, footerHeight()));
    footer->setBackgroundColor(allowTableBackground());
    const CGRect frame = CGRectMake(shareUnit(70), shareUnit(52), std::max<CGFloat>(0, width - shareUnit(140)), shareUnit(88));
    _sureButton = UIButton::buttonWithType(UIButtonTypeCustom);
    _sureButton->setFrame(frame);
    _sureButton->setTitle(footerTitle(), UIControlStateNormal);
    _sureButton->setTitleColor(UIColor::whiteColor(), UIControlStateNormal);
    _sureButton->titleLabel()->setFont(UIFont::systemFontOfSize(16));
    // The gradient image is drawn at the button's own size, which is why the frame is worked out
    // first.
    _sureButton->setBackgroundImage(
        QZCCreatImage::creatImageFromColors(
            {LVColor::lv_colorWithHexString("#0095FF"), LVColor::lv_colorWithHexString("#46B2FF")}, 1,
            CGRectMake(0, 0, frame.size.width, frame.size.height)),
        UIControlStateNormal);
    // 44 is half of the button's height of 88, which makes the ends round. The clipping below is
    // needed as well, since the background image would otherwise keep its square corners.
    _sureButton->layer()->setCornerRadius(shareUnit(44));
    _sureButton->setClipsToBounds(true);
    _sureButton->setAccessibilityIdentifier("shareAllowSure");
    auto weak = NSWeak<SAShareAllowViewController>(this);
    _sureButton->addTarget(nullptr, [weak](const std::shared_ptr<UIControl>&, UIEvent*) {
        if (auto page = weak.lock()) page->addButtonClick();
    }, UIControlEventTouchUpInside, "addButtonClick");
    footer->addSubview(_sureButton);
    return footer;
}

// Switches one permission while editing. Row 0 is left out because it is fixed, matching its
// unchanging mark, and an index beyond the list is ignored.
void SAShareAllowViewController::didSelectRowAtIndexPath(UITableView&, const NSIndexPath& indexPath) {
    if (!isEditing() || indexPath.row <= 0 || size_t(indexPath.row) >= _dataSource.size()) return;
    auto& row = _dataSource[size_t(indexPath.row)];
    // The row object is shared with the cell, but the mark follows only when the reload sets it
    // again. If this was the last row missing, the select-all button turns on with the same
    // reload.
    row->select = !row->select;
    judgeAllSelectStatus();
    reloadTable();
}
