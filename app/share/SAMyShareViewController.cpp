/*
 * Shows two lists in one table, the devices this account shares and the shares offered to it,
 * switched by two segment buttons. Each appearance, switch or answered share sends a request
 * through getDataRemove; its reply is applied only if acceptsReply finds it current, and then
 * refills _dataSource and reloads the table. _selectType decides how _dataSource is read: one
 * section per device in the first segment, one section of share rows in the second. The lookups
 * deviceAt and shareAt return null outside their own segment, and the row handlers rely on that to
 * tell the two apart.
 */
#include "share/SAMyShareViewController.h"

#include <algorithm>

#include "EmptyState/EmptyStateView.h"
#include "Foundation/NSBundle.h"
#include "Foundation/NSNotificationCenter.h"
#include "PLXMacros/LVCGCommon.h"
#include "PLXUIKit/UIColor+LVColor.h"
#include "UIKit/UIContextualAction.h"
#include "UIKit/UIFont.h"
#include "UIKit/UIImage.h"
#include "UIKit/UINavigationController.h"
#include "common/alerts/SAAlertView.h"
#include "common/hud/STProgressHUD.h"
#include "common/tools/SAOrientationTools.h"
#include "network/devicelink/SAPreConnect.h"
#include "network/requests/SAShareRequest.h"
#include "share/SAMyShareTableViewCell.h"
#include "share/SAShareAllowViewController.h"
#include "share/SAShareNVRViewController.h"
#include "share/SASharePersonsViewController.h"
#include "share/SAShareUnits.h"
#include "share/SharePermission.h"

namespace {

// These values double as button positions: a segment's button has the tag kSegmentButtonTag plus
// its value, and typeButtonClick subtracts to get the value back.
constexpr int32_t kMySharesSegment = 0;
constexpr int32_t kSharedToMeSegment = 1;

// Both list replies and both status changes are judged by this one test.
bool myShareReplySucceeded(const PlistValue& reply) { return reply["code"].longLongValue() == 1000; }

// The rows of a successful list reply; nullptr when it changes nothing (another code, null or malformed "data").
const NSArray* myShareListItems(const PlistValue& reply) {
    if (!myShareReplySucceeded(reply)) return nullptr;
    const PlistValue& data = reply["data"];
    return data.isArray() ? &data.arrayValue() : nullptr;
}

void postMyShareNotice(const char* name) { NSNotificationCenter::defaultCenter()->postNotificationName(name); }

}  // namespace

SAMyShareViewController::~SAMyShareViewController() = default;

void SAMyShareViewController::viewDidLoad() {
    SABaseViewController::viewDidLoad();
    setTitle(NSLocalizedString("mine_menu_item1", ""));
    view()->setBackgroundColor(UIColor::whiteColor());
    _dataSource.clear();
    _shareToMeMuArray.clear();
    creatUI();
}

// Runs again when a pushed page is popped, so changes made there are fetched. The current rows
// stay on screen until the reply, as nothing is removed first.
void SAMyShareViewController::viewWillAppear(bool animated) {
    SABaseViewController::viewWillAppear(animated);
    if (_isPush) setDeviceOrientation(UIInterfaceOrientationPortrait);
    STProgressHUD::show();
    getDataRemove(false);
}

void SAMyShareViewController::creatUI() {
    const CGFloat width = view()->bounds().size.width;
    // Set before the buttons and the table are made: the buttons' selected state and the data
    // source methods read it.
    _selectType = _isPush ? kSharedToMeSegment : kMySharesSegment;
    _segmentBar = UIView::viewWithFrame(CGRectMake(0, 0, width, shareUnit(88)));
    _segmentBar->setAutoresizingMask(UIViewAutoresizingFlexibleWidth);
    _segmentBar->setBackgroundColor(UIColor::whiteColor());
    view()->addSubview(_segmentBar);
    // The page's view tree holds the buttons and they hold their actions, so a strong capture
    // would keep the page alive in a cycle.
    auto weak = NSWeak<SAMyShareViewController>(this);
    const char* titles[] = {"tvm_my_shared", "tvm_shared_tome"};
    for (NSInteger index = 0; index < 2; ++index) {
        auto button = UIButton::buttonWithType(UIButtonTypeCustom);
        // Each button takes half the bar: with a width of 400 the first starts at 0 and the second
        // at 200, both 200 wide.
        button->setFrame(CGRectMake(width / 2 * CGFloat(index), 0, width / 2, shareUnit(88)));
        button->setTitle(NSLocalizedString(titles[index], ""), UIControlStateNormal);
        button->setTitleColor(LVColor::lv_colorWithHexString("#333333"), UIControlStateNormal);
        button->setTitleColor(LVColor::lv_colorWithHexString("#46B2FF"), UIControlStateSelected);
        button->titleLabel()->setFont(UIFont::systemFontOfSize(16));
        button->setTag(kSegmentButtonTag + index);
        button->setSelected(index == _selectType);
        button->addTarget(nullptr, [weak](const std::shared_ptr<UIControl>& sender, UIEvent*) {
            auto page = weak.lock();
            if (auto tapped = std::dynamic_pointer_cast<UIButton>(sender); page && tapped) page->typeButtonClick(tapped);
        }, UIControlEventTouchUpInside, "typeButtonClick:");
        _segmentBar->addSubview(button);
    }
    _slideView = NSNew<UIImageView>();
    _slideView->setImage(UIImage::imageNamed("share_select_image"));
    _slideView->setFrame(CGRectMake(0, 0, shareUnit(60), shareUnit(4)));
    // A quarter and three quarters of the width are the middles of the two halves. Vertically the
    // centre is at 90 - 4 = 86 units, so the 4-unit marker spans 84 to 88 and ends at the bar's
    // lower edge.
    _slideView->setCenter(CGPointMake(lvScreenWidth() * (_isPush ? 0.75 : 0.25), shareUnit(90) - shareUnit(4)));
    view()->addSubview(_slideView);

    const CGFloat top = shareUnit(88);
    _myTableView = UITableView::tableViewWithFrame(
        CGRectMake(0, top, width, std::max<CGFloat>(0, view()->bounds().size.height - top - lvTabbarSafeBottomMargin())),
        UITableViewStylePlain);
    _myTableView->setAutoresizingMask(UIViewAutoresizingFlexibleWidth | UIViewAutoresizingFlexibleHeight);
    auto self = this->self<SAMyShareViewController>();
    _myTableView->setDataSource(self);
    _myTableView->setDelegate(self);
    _myTableView->setBackgroundColor(LVColor::lv_colorWithHexString("#F7F7F8"));
    _myTableView->setSeparatorStyle(UITableViewCellSeparatorStyleNone);
    // Both cell classes are registered up front because the one table serves both segments and
    // changes cell type on a switch.
    _myTableView->registerClass<SAMyShareTableViewCell>(SAMyShareTableViewCell::reuseIdentifier);
    _myTableView->registerClass<SAShareMeTableViewCell>(SAShareMeTableViewCell::reuseIdentifier);
    auto header = UIView::viewWithFrame(CGRectMake(0, 0, width, shareUnit(20)));
    header->setBackgroundColor(LVColor::lv_colorWithHexString("#F7F7F8"));
    _myTableView->setTableHeaderView(header);
    _myTableView->setSectionHeaderTopPadding(0);
    _myTableView->setAccessibilityIdentifier("myShareList");
    view()->addSubview(_myTableView);
    _emptyState = EmptyStateView::emptyViewWithImage("share_device_nodata", NSLocalizedString("tvm_no_have_share", ""), "");
    _emptyState->attachTo(_myTableView);
    // Hidden until the list is first reloaded, so that it doesn't claim there is nothing while the
    // first request is still running.
    _emptyState->setHidden(true);
}

// Null before creatUI has made the bar, or when no button has that tag, so callers check the
// result.
UIButton::Ptr SAMyShareViewController::segmentButton(NSInteger index) const {
    if (!_segmentBar) return nullptr;
    return std::dynamic_pointer_cast<UIButton>(_segmentBar->viewWithTag(kSegmentButtonTag + index));
}

// Opens the shared-to-me segment by firing its button's own action, so the selection, the marker
// and the request follow the same path as a tap. The loaded check comes first because asking for
// view() would itself load the page.
void SAMyShareViewController::receivePushMessage() {
    if (!isViewLoaded()) return;
    if (auto button = std::dynamic_pointer_cast<UIControl>(view()->viewWithTag(kSegmentButtonTag + 1)))
        button->sendActionsForControlEvents(UIControlEventTouchUpInside);
}

// A tap on the segment already shown goes through the same steps, so it empties and fetches that
// list again.
void SAMyShareViewController::typeButtonClick(const UIButton::Ptr& sender) {
    if (!sender) return;
    for (NSInteger index = 0; index < 2; ++index)
        if (auto button = segmentButton(index)) button->setSelected(button == sender);
    // The button's frame is relative to the bar while the marker is a subview of the page's view,
    // so the centre is converted to the page's coordinates.
    const CGFloat centreX = sender->convertPointToView(CGPointMake(sender->bounds().size.width / 2, 0), view()).x;
    // The animation block holds the marker itself and needs nothing else from the page.
    auto slide = _slideView;
    UIView::animateWithDuration(0.2, [slide, centreX] {
        slide->setCenter(CGPointMake(centreX, shareUnit(90) - slide->frame().size.height));
    });
    STProgressHUD::show();
    _selectType = int32_t(sender->tag() - kSegmentButtonTag);
    // Replies of requests sent before this switch belong to a list no longer shown.
    _switchTurn = _sentTurn + 1;
    // Emptying is needed here: the old entries hold the other segment's model type, which the
    // lookups for the new segment would turn into null.
    getDataRemove(true);
}

// Lets a reply through if it is for the shown segment, was sent since the last switch and is not
// older than the last one accepted. If turns 1 and 2 are out and 2 arrives first, _appliedTurn
// becomes 2 and 1 is dropped. A switch after turn 3 sets _switchTurn to 4, the number its own
// request then gets, so 3 stays dropped even if the user switches back to its segment.
bool SAMyShareViewController::acceptsReply(int32_t segment, uint64_t turn) {
    if (segment != _selectType || turn < _switchTurn || turn < _appliedTurn) return false;
    _appliedTurn = turn;
    return true;
}

// With remove set, the list is emptied at once and the empty state updated; otherwise the old rows
// stay until a reply replaces them. The method doesn't put up the HUD itself, but its callbacks
// take it down.
void SAMyShareViewController::getDataRemove(bool remove) {
    if (remove) {
        _dataSource.clear();
        reloadList();
    }
    // The segment and turn are copied into the callbacks, which compare them with the page's
    // values at the time the reply arrives.
    const int32_t segment = _selectType;
    const uint64_t turn = ++_sentTurn;
    auto weak = NSWeak<SAMyShareViewController>(this);
    auto success = [weak, segment, turn](const std::shared_ptr<NSURLSessionDataTask>&, const PlistValue& reply) {
        auto page = weak.lock();
        // With the page gone there is no newer request of its own to end the HUD, so it is
        // dismissed here.
        if (!page) {
            STProgressHUD::dismiss();
            return;
        }
        // A reply for another segment, or older than one applied, is dropped; the HUD is the newer request's.
        if (!page->acceptsReply(segment, turn)) return;
        if (segment == kMySharesSegment)
            page->handleMyShareReply(reply);
        else
            page->handleShareToMeReply(reply);
    };
    auto fail = [weak, segment, turn](const std::shared_ptr<NSURLSessionDataTask>&, const NSError&) {
        auto page = weak.lock();
        if (!page) {
            STProgressHUD::dismiss();
            return;
        }
        // A failure counts as applied too, so an older reply arriving after it is dropped. The
        // rows already shown are kept.
        if (!page->acceptsReply(segment, turn)) return;
        page->reloadList();
        STProgressHUD::dismiss();
    };
    if (segment == kMySharesSegment)
        SAShareRequest::getMyShareWithParame({}, success, fail);
    else
        SAShareRequest::getshareToMeWithParame({}, success, fail);
}

// Gives each device a section of its own holding one row, and rebuilds _nvrSerials in the same
// pass so that it matches the rows. A reply without a usable list leaves both as they were, yet
// still ends the HUD and reloads. A successful reply with an empty array does clear the list.
void SAMyShareViewController::handleMyShareReply(const PlistValue& reply) {
    if (const NSArray* items = myShareListItems(reply)) {
        _dataSource.clear();
        _nvrSerials.clear();
        for (const auto& item : *items) {
            auto model = SAMyShareModel::fromKeyValues(item);
            if (!model) continue;
            const PlistValue& channels = item["channelList"];
            // A non-empty channel list marks the device as one whose tap opens the channel page.
            // The serial is copied before the next line moves the model away.
            if (channels.isArray() && channels.count() > 0) _nvrSerials.push_back(model->deviceSn);
            _dataSource.emplace_back(std::vector<SAMyShareModel::Ptr>{std::move(model)});
        }
    }
    STProgressHUD::dismiss();
    reloadList();
}

void SAMyShareViewController::handleShareToMeReply(const PlistValue& reply) {
    if (const NSArray* items = myShareListItems(reply)) {
        _dataSource.clear();
        // Rows and raw items stay index for index: what is not an object is left out of both.
        std::vector<PlistValue> raw;
        for (const auto& item : *items) {
            auto model = SAShareMeModel::fromKeyValues(item);
            if (!model) continue;
            _dataSource.emplace_back(std::move(model));
            raw.push_back(item);
        }
        // Replaced together with _dataSource, because didSelectRowAtIndexPath uses one row number
        // for both: the model decides what opens and the raw item is handed on.
        _shareToMeMuArray = std::move(raw);
    }
    reloadList();
    STProgressHUD::dismiss();
}

void SAMyShareViewController::reloadList() {
    if (!_myTableView) return;
    _myTableView->reloadData();
    // The count is of _dataSource entries, which are sections in the first segment and rows in the
    // second, so one call serves both.
    _emptyState->updateForItemCount(NSInteger(_dataSource.size()));
}

// Returns the share of a row, or null in the other segment, for a position out of range, or when
// the entry holds devices. The edit, tap and swipe handlers use that null to leave device rows
// alone.
SAShareMeModel::Ptr SAMyShareViewController::shareAt(const NSIndexPath& indexPath) const {
    if (_selectType != kSharedToMeSegment || indexPath.section != 0 || indexPath.row < 0 ||
        size_t(indexPath.row) >= _dataSource.size())
        return nullptr;
    const auto* share = std::get_if<SAShareMeModel::Ptr>(&_dataSource[size_t(indexPath.row)]);
    return share ? *share : nullptr;
}

// The section picks the entry and the row picks within it: section 3, row 0 reads the first model
// of _dataSource[3]. Null in the other segment or out of range.
SAMyShareModel::Ptr SAMyShareViewController::deviceAt(const NSIndexPath& indexPath) const {
    if (_selectType != kMySharesSegment || indexPath.section < 0 || size_t(indexPath.section) >= _dataSource.size())
        return nullptr;
    const auto* section = std::get_if<std::vector<SAMyShareModel::Ptr>>(&_dataSource[size_t(indexPath.section)]);
    if (!section || indexPath.row < 0 || size_t(indexPath.row) >= section->size()) return nullptr;
    return (*section)[size_t(indexPath.row)];
}

// Answers an offer: status 1 accepts it and any other value ignores it. On success the notices go
// out even if the page is gone, since other listeners depend on the change and not on this page.
void SAMyShareViewController::shareMeClickDelegateCallBackStatus(int32_t status, const NSIndexPath& indexPath) {
    auto share = shareAt(indexPath);
    if (!share) return;
    STProgressHUD::show();
    auto weak = NSWeak<SAMyShareViewController>(this);
    SAShareRequest::modifyShareStatusWithParame(
        {{"shareNumber", share->shareNumber}, {"shareStatus", status == 1 ? "ACCEPT" : "IGNORE"}},
        [weak](const std::shared_ptr<NSURLSessionDataTask>&, const PlistValue& reply) {
            if (!myShareReplySucceeded(reply)) {
                STProgressHUD::saas_otherShowErrorWithStatus(NSLocalizedString("tvm_operation_fail", ""));
                return;
            }
            postMyShareNotice("SANotificationAddDeviceComplete");
            postMyShareNotice("SANotificationMessageChangedPersonal");
            // The HUD stays up through the refetch, whose callbacks dismiss it; without a page
            // there is no refetch, so it is ended here.
            if (auto page = weak.lock())
                page->getDataRemove(false);
            else
                STProgressHUD::dismiss();
        },
        [](const std::shared_ptr<NSURLSessionDataTask>&, const NSError&) {
            STProgressHUD::saas_otherShowErrorWithStatus(NSLocalizedString("tvm_operation_fail", ""));
        });
}

// Sends the same SHARED_CANCEL for accepted and ignored shares. The row is not taken out locally:
// it goes when the refetched list no longer has it, so a failed request leaves the list as it is.
void SAMyShareViewController::removeShare(const SAShareMeModel::Ptr& share) {
    STProgressHUD::show();
    auto weak = NSWeak<SAMyShareViewController>(this);
    // Copied so that the callback can do its clean-up by serial even after the page is gone.
    const std::string serial = share->deviceSn;
    SAShareRequest::modifyShareStatusWithParame(
        {{"shareNumber", share->shareNumber}, {"shareStatus", "SHARED_CANCEL"}},
        [weak, serial](const std::shared_ptr<NSURLSessionDataTask>&, const PlistValue& reply) {
            if (!myShareReplySucceeded(reply)) {
                STProgressHUD::saas_otherShowErrorWithStatus(NSLocalizedString("tvm_operation_fail", ""));
                return;
            }
            // Done before the notice because posting runs the observers at once, and they should
            // find the entry already deleted.
            SAPreConnect::deletePreconnectModel(serial);
            postMyShareNotice("SANotificationAddDeviceComplete");
            STProgressHUD::saas_showWithStatus(NSLocalizedString("tvm_delete_success", ""));
            if (auto page = weak.lock()) page->getDataRemove(false);
        },
        [](const std::shared_ptr<NSURLSessionDataTask>&, const NSError&) {
            STProgressHUD::saas_otherShowErrorWithStatus(NSLocalizedString("tvm_operation_fail", ""));
        });
}

// Only LandscapeRight asks for landscape; any other value, including the portrait passed on
// appearing, asks for the opposite.
void SAMyShareViewController::setDeviceOrientation(int32_t orientation) {
    SAOrientationTools::turnPage(*this, orientation == UIInterfaceOrientationLandscapeRight);
}

// The shared-to-me list has its one section even when empty, with zero rows. This has to agree
// with numberOfRowsInSection, which reads _dataSource the same way.
NSInteger SAMyShareViewController::numberOfSectionsInTableView(UITableView&) {
    return _selectType == kMySharesSegment ? NSInteger(_dataSource.size()) : 1;
}

NSInteger SAMyShareViewController::numberOfRowsInSection(UITableView&, NSInteger section) {
    if (_selectType != kMySharesSegment) return NSInteger(_dataSource.size());
    if (section < 0 || size_t(section) >= _dataSource.size()) return 0;
    const auto* devices = std::get_if<std::vector<SAMyShareModel::Ptr>>(&_dataSource[size_t(section)]);
    return devices ? NSInteger(devices->size()) : 0;
}

UITableViewCell::Ptr SAMyShareViewController::cellForRowAtIndexPath(UITableView& tableView, const NSIndexPath& indexPath) {
    if (_selectType == kMySharesSegment) {
        auto cell = std::dynamic_pointer_cast<SAMyShareTableViewCell>(
            tableView.dequeueReusableCellWithIdentifier(SAMyShareTableViewCell::reuseIdentifier, indexPath));
        if (!cell) return cell;
        cell->setSelectionStyle(UITableViewCellSelectionStyleNone);
        cell->setIndexPath(indexPath);
        cell->setMyShareModel(deviceAt(indexPath));
        // Hides the line under the last device: with three devices, section 2 gives 2 + 1 >= 3.
        // Adding on the left avoids subtracting from an unsigned size that may be zero. The other
        // segment does the same by row.
        cell->lineView()->setHidden(size_t(indexPath.section) + 1 >= _dataSource.size());
        return cell;
    }
    auto cell = std::dynamic_pointer_cast<SAShareMeTableViewCell>(
        tableView.dequeueReusableCellWithIdentifier(SAShareMeTableViewCell::reuseIdentifier, indexPath));
    if (!cell) return cell;
    cell->setSelectionStyle(UITableViewCellSelectionStyleNone);
    cell->setIndexPath(indexPath);
    cell->setModel(shareAt(indexPath));
    // Weak because the page owns the table and so its cells; a strong delegate would close a
    // cycle.
    cell->setShareMeClickDelegate(std::weak_ptr<ShareMeClickDelegate>(self<SAMyShareViewController>()));
    cell->lineView()->setHidden(size_t(indexPath.row) + 1 >= _dataSource.size());
    return cell;
}

bool SAMyShareViewController::canEditRowAtIndexPath(UITableView&, const NSIndexPath& indexPath) {
    // A pending offer is answered with its buttons, never removed.
    auto share = shareAt(indexPath);
    // Device rows can't be edited either, as shareAt gives null for them.
    return share && share->shareStatus != ShareStatus::INIT;
}

CGFloat SAMyShareViewController::heightForRowAtIndexPath(UITableView&, const NSIndexPath&) {
    return shareUnit(_selectType == kMySharesSegment ? 96 : 192);
}

// Header and footer are practically invisible, so the one-row device sections read as one
// continuous list.
CGFloat SAMyShareViewController::heightForHeaderInSection(UITableView&, NSInteger) { return 0.0001; }

UIView::Ptr SAMyShareViewController::viewForHeaderInSection(UITableView&, NSInteger) { return NSNew<UIView>(); }

CGFloat SAMyShareViewController::heightForFooterInSection(UITableView&, NSInteger) { return 0.0001; }

// Tries the device lookup first, then the share lookup; at most one gives a result, as each
// answers for its own segment. A share still in INIT opens nothing, since it has yet to be
// answered.
void SAMyShareViewController::didSelectRowAtIndexPath(UITableView&, const NSIndexPath& indexPath) {
    auto navigation = navigationController();
    if (!navigation) return;
    if (auto device = deviceAt(indexPath)) {
        // A device whose item listed channels goes to the channel page; the others go straight to
        // the list of persons.
        if (std::find(_nvrSerials.begin(), _nvrSerials.end(), device->deviceSn) != _nvrSerials.end()) {
            auto channels = NSNew<SAShareNVRViewController>();
            channels->devideSn = device->deviceSn;
            channels->deviceName = device->deviceName;
            navigation->pushViewController(channels, true);
            return;
        }
        auto persons = NSNew<SASharePersonsViewController>();
        persons->devideSn = device->deviceSn;
        persons->deviceName = device->deviceName;
        persons->accessProtocol = device->accessProtocol;
        navigation->pushViewController(persons, true);
        return;
    }
    auto share = shareAt(indexPath);
    if (!share || share->shareStatus == ShareStatus::INIT) return;
    auto allow = NSNew<SAShareAllowViewController>();
    allow->isCloudDevice = share->accessProtocol != "PUBLICCLOUD";
    allow->devideSn = share->deviceSn;
    allow->isOnlyShow = true;
    allow->deviceName = share->deviceName;
    // The range and type are checked before the dictionary is read; if either fails, the page is
    // still opened, with shareInfoDic left as it was created.
    if (size_t(indexPath.row) < _shareToMeMuArray.size() && _shareToMeMuArray[size_t(indexPath.row)].isDictionary())
        allow->shareInfoDic = _shareToMeMuArray[size_t(indexPath.row)].dictionaryValue();
    navigation->pushViewController(allow, true);
}

UISwipeActionsConfiguration::Ptr SAMyShareViewController::trailingSwipeActionsConfigurationForRowAtIndexPath(
    UITableView&, const NSIndexPath& indexPath) {
    auto share = shareAt(indexPath);
    if (!share) return nullptr;
    if (share->shareStatus == ShareStatus::INIT) {
        STProgressHUD::saas_otherShowErrorWithStatus(NSLocalizedString("tvm_config_share_info", ""));
        // An empty configuration offers no actions, while null would leave the table to its
        // default ones.
        return UISwipeActionsConfiguration::configurationWithActions({});
    }
    // Changes just the wording of the action and its confirmation; the request that follows is the
    // same.
    const bool accepted = share->shareStatus == ShareStatus::ACCEPT;
    auto weak = NSWeak<SAMyShareViewController>(this);
    auto remove = UIContextualAction::contextualActionWithStyle(
        UIContextualActionStyleNormal, NSLocalizedString(accepted ? "tvm_remove_share" : "tvm_delete_share", ""),
        [weak, share, accepted](UIContextualAction&, const std::shared_ptr<UIView>&, std::function<void(bool)> completion) {
            // The swipe action only asks. The alert holds the share itself and not its index path,
            // so a reload while it is open can't redirect the removal to another row.
            SAAlertView::showWithTitle(
                NSLocalizedString(accepted ? "tvm_remove_share_sure" : "tvm_delete_share_message", ""), "",
                {NSLocalizedString("tvm_cancel", ""), NSLocalizedString("tvm_sure", "")},
                [weak, share](NSInteger index) {
                    // Indexes follow the button list above: 0 is cancel, 1 confirms.
                    if (index != 1) return;
                    if (auto page = weak.lock()) page->removeShare(share);
                });
            // Called as soon as the alert is up, without waiting for the answer, so the swiped row
            // can close behind it.
            if (completion) completion(true);
        });
    remove->setBackgroundColor(LVColor::lv_colorWithHexString("#46B2FF"));
    return UISwipeActionsConfiguration::configurationWithActions({remove});
}
