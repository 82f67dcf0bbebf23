/*
 * Loads and shows the channels of one NVR and can cancel the shares of the whole device.
 * viewDidLoad builds the table, the empty state and the bar button, then requests the shares of
 * devideSn; the reply is flattened into the channel models in _dataSource, which the table
 * callbacks read. The bar button asks for confirmation, sends the cancel request and empties the
 * list once it succeeds. The network handlers hold the page weakly, so a reply may arrive after
 * the page has gone.
 */
#include "share/SAShareNVRViewController.h"

#include <algorithm>

#include "EmptyState/EmptyStateView.h"
#include "Foundation/NSBundle.h"
#include "PLXMacros/LVCGCommon.h"
#include "PLXUIKit/UIColor+LVColor.h"
#include "UIKit/UIBarButtonItem.h"
#include "UIKit/UIFont.h"
#include "UIKit/UIImage.h"
#include "UIKit/UIImageView.h"
#include "UIKit/UILabel.h"
#include "UIKit/UINavigationController.h"
#include "common/alerts/SAAlertView.h"
#include "common/hud/STProgressHUD.h"
#include "network/requests/SAShareRequest.h"
#include "share/SAShareNVRTableViewCell.h"
#include "share/SASharePersonsViewController.h"
#include "share/SAShareUnits.h"

namespace {

// A request that was delivered can still have been refused, so both success handlers check this
// code before they touch the rows.
bool nvrReplySucceeded(const PlistValue& reply) { return reply["code"].longLongValue() == 1000; }

}  // namespace

SAShareNVRViewController::~SAShareNVRViewController() = default;

void SAShareNVRViewController::viewDidLoad() {
    SABaseViewController::viewDidLoad();
    _dataSource.clear();
    // The views have to exist before the request starts, because its handlers end in reloadList,
    // which uses the table and the empty state.
    creatUI();
    getData();
}

void SAShareNVRViewController::creatUI() {
    setTitle(NSLocalizedString("tvm_device_share", ""));
    const CGRect bounds = view()->bounds();
    // The table gives up 88 points of height when there is a bottom safe margin and 64 otherwise:
    // a view 812 points high with such a margin gets a 724-point table. The max keeps the height
    // from going negative in a very small view.
    const CGFloat bar = lvTabbarSafeBottomMargin() > 0 ? 88 : 64;
    _myTableView = UITableView::tableViewWithFrame(
        CGRectMake(0, 0, bounds.size.width, std::max<CGFloat>(0, bounds.size.height - bar)), UITableViewStylePlain);
    auto self = this->self<SAShareNVRViewController>();
    _myTableView->setDataSource(self);
    _myTableView->setDelegate(self);
    _myTableView->setBackgroundColor(LVColor::lv_colorWithHexString("#F7F7F8"));
    _myTableView->setSeparatorStyle(UITableViewCellSeparatorStyleNone);
    _myTableView->setSectionHeaderTopPadding(0);
    _myTableView->registerClass<SAShareNVRTableViewCell>(SAShareNVRTableViewCell::reuseIdentifier);
    _myTableView->setAccessibilityIdentifier("nvrShareList");
    view()->addSubview(_myTableView);
    _emptyState = EmptyStateView::emptyViewWithImage("share_device_nodata", NSLocalizedString("tvm_no_have_share", ""), "");
    _emptyState->attachTo(_myTableView);
    // Hidden until a request has finished, so the page does not claim there are no shares while it
    // is still loading.
    _emptyState->setHidden(true);

    _cancelButton = UIButton::buttonWithType(UIButtonTypeCustom);
    _cancelButton->setFrame(CGRectMake(0, 0, 44, 44));
    _cancelButton->setImage(UIImage::imageNamed("share_cancel_image"), UIControlStateNormal);
    _cancelButton->setAccessibilityIdentifier("nvrShareCancelAll");
    // The page owns the button through its navigation item, so the handler must not own the page
    // in return.
    auto weak = NSWeak<SAShareNVRViewController>(this);
    _cancelButton->addTarget(nullptr, [weak](const std::shared_ptr<UIControl>& sender, UIEvent*) {
        if (auto page = weak.lock()) page->cancelButtonClick(sender);
    }, UIControlEventTouchUpInside, "cancelButtonClick:");
    auto item = NSAlloc<UIBarButtonItem>();
    item->initWithCustomView(_cancelButton);
    navigationItem()->setRightBarButtonItem(item);
}

void SAShareNVRViewController::reloadList() {
    _myTableView->reloadData();
    // The empty state follows the same count as the table; after changing _dataSource call this
    // method, not reloadData alone.
    _emptyState->updateForItemCount(NSInteger(_dataSource.size()));
}

std::vector<SAMyShareModel::Ptr> SAShareNVRViewController::channelModelsOf(const PlistValue& data) {
    std::vector<SAMyShareModel::Ptr> models;
    if (!data.isArray()) return models;
    for (const auto& device : data.arrayValue()) {
        const PlistValue& channels = device["channelList"];
        // An item that is not an object or has no channel array is skipped, and the items after it
        // are still read. Two devices with 2 and 3 valid channels give 5 rows, in reply order.
        if (!device.isDictionary() || !channels.isArray()) continue;
        // A channel that yields no model is left out, so the list holds no null entries;
        // didSelectRowAtIndexPath dereferences them without a check.
        for (const auto& channel : channels.arrayValue())
            if (auto model = SAMyShareModel::channelModel(device, channel)) models.push_back(std::move(model));
    }
    return models;
}

void SAShareNVRViewController::getData() {
    STProgressHUD::show();
    auto weak = NSWeak<SAShareNVRViewController>(this);
    SAShareRequest::getMyShareWithParame(
        {{"deviceSn", devideSn}},
        [weak](const std::shared_ptr<NSURLSessionDataTask>&, const PlistValue& reply) {
            if (auto page = weak.lock()) page->handleListReply(reply);
            // Outside the page check on purpose of order: the progress display is not part of the
            // page and has to go away even when the page is gone.
            STProgressHUD::dismiss();
        },
        [weak](const std::shared_ptr<NSURLSessionDataTask>&, const NSError&) {
            if (auto page = weak.lock()) page->reloadList();
            STProgressHUD::dismiss();
        });
}

void SAShareNVRViewController::handleListReply(const PlistValue& reply) {
    // A refused or malformed reply says nothing about the channels: the rows shown stay. A success without data
    // has none.
    const PlistValue& data = reply["data"];
    // With code 1000, an empty array or null data clears the list, while an object as data leaves
    // it as it was.
    if (nvrReplySucceeded(reply) && (data.isNull() || data.isArray())) _dataSource = channelModelsOf(data);
    reloadList();
}

void SAShareNVRViewController::cancelButtonClick(const std::shared_ptr<UIControl>&) {
    auto weak = NSWeak<SAShareNVRViewController>(this);
    SAAlertView::showWithTitle(
        NSLocalizedString("tvm_sure_cancel_shared", ""), "",
        {NSLocalizedString("tvm_cancel", ""), NSLocalizedString("tvm_sure", "")}, [weak](NSInteger index) {
            auto page = weak.lock();
            // The titles list the cancel choice first, so index 1 is the confirming button; with
            // any other index no request is sent.
            if (index != 1 || !page) return;
            STProgressHUD::show();
            SAShareRequest::cancelShareWithParame(
                {{"deviceList", NSArray{PlistValue::dictionary({{"deviceSn", page->devideSn}})}}},
                [weak](const std::shared_ptr<NSURLSessionDataTask>&, const PlistValue& reply) {
                    if (!nvrReplySucceeded(reply)) {
                        STProgressHUD::saas_otherShowErrorWithStatus(NSLocalizedString("tvm_delete_share_fail", ""));
                        return;
                    }
                    if (auto page = weak.lock()) {
                        // The list is emptied locally instead of being fetched again; a refused or
                        // failed request never gets here, so its rows stay.
                        page->_dataSource.clear();
                        page->reloadList();
                    }
                    // Reported even when the page has closed, since the shares were cancelled all
                    // the same.
                    STProgressHUD::saas_showWithStatus(NSLocalizedString("tvm_delete_share_success", ""));
                },
                [](const std::shared_ptr<NSURLSessionDataTask>&, const NSError&) {
                    STProgressHUD::saas_otherShowErrorWithStatus(NSLocalizedString("tvm_delete_share_fail", ""));
                });
        });
}

NSInteger SAShareNVRViewController::numberOfRowsInSection(UITableView&, NSInteger) { return NSInteger(_dataSource.size()); }

UITableViewCell::Ptr SAShareNVRViewController::cellForRowAtIndexPath(UITableView& tableView, const NSIndexPath& indexPath) {
    auto cell = std::dynamic_pointer_cast<SAShareNVRTableViewCell>(
        tableView.dequeueReusableCellWithIdentifier(SAShareNVRTableViewCell::reuseIdentifier, indexPath));
    if (!cell) return cell;
    cell->setSelectionStyle(UITableViewCellSelectionStyleNone);
    cell->setIndexPath(indexPath);
    // The row is checked against the current list, because the index path comes from the table and
    // _dataSource can be replaced by a reply.
    if (indexPath.row >= 0 && size_t(indexPath.row) < _dataSource.size()) cell->setMyShareModel(_dataSource[size_t(indexPath.row)]);
    return cell;
}

CGFloat SAShareNVRViewController::heightForRowAtIndexPath(UITableView&, const NSIndexPath&) { return shareUnit(96); }

CGFloat SAShareNVRViewController::heightForHeaderInSection(UITableView&, NSInteger) { return shareUnit(136); }

UIView::Ptr SAShareNVRViewController::viewForHeaderInSection(UITableView& tableView, NSInteger) {
    const CGFloat width = tableView.bounds().size.width;
    // The height must match heightForHeaderInSection: the 96-unit white band starts at 20, which
    // leaves 20 of the 136 units below it.
    auto header = UIView::viewWithFrame(CGRectMake(0, 0, width, shareUnit(136)));
    header->setBackgroundColor(LVColor::lv_colorWithHexString("#F7F7F8"));
    auto band = UIView::viewWithFrame(CGRectMake(0, shareUnit(20), width, shareUnit(96)));
    band->setBackgroundColor(UIColor::whiteColor());
    header->addSubview(band);
    auto image = NSNew<UIImageView>();
    image->setImage(UIImage::imageNamed("my_share_nvr_head"));
    image->setFrame(CGRectMake(shareUnit(30), shareUnit(18), shareUnit(60), shareUnit(60)));
    band->addSubview(image);
    auto name = NSNew<UILabel>();
    name->setFrame(CGRectMake(CGRectGetMaxX(image->frame()) + shareUnit(20), shareUnit(26), 176, shareUnit(50)));
    name->setFont(UIFont::systemFontOfSize(16));
    name->setTextColor(LVColor::lv_colorWithHexString("#191F25"));
    name->setTextAlignment(NSTextAlignmentLeft);
    name->setText(deviceName);
    name->setAccessibilityIdentifier("nvrShareName");
    band->addSubview(name);
    return header;
}

// So small a height leaves no visible footer.
CGFloat SAShareNVRViewController::heightForFooterInSection(UITableView&, NSInteger) { return 0.0001; }

void SAShareNVRViewController::didSelectRowAtIndexPath(UITableView&, const NSIndexPath& indexPath) {
    // The sign is tested before the cast, since a negative row would turn into a huge size_t.
    if (indexPath.row < 0 || size_t(indexPath.row) >= _dataSource.size()) return;
    auto navigation = navigationController();
    if (!navigation) return;
    // Every channel opens the share list of the whole NVR.
    const SAMyShareModel& channel = *_dataSource[size_t(indexPath.row)];
    auto persons = NSNew<SASharePersonsViewController>();
    // The page's fields are filled in before the push, as pushing can load its view.
    persons->devideSn = channel.deviceSn;
    persons->deviceName = channel.deviceName;
    persons->accessProtocol = channel.accessProtocol;
    navigation->pushViewController(persons, true);
}
