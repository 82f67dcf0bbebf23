/*
 * Runs the page that lists a device's shares, with _dataSource as the state behind the rows, the
 * header's counter, the empty picture, the share limit and the cancel-all button. viewDidLoad
 * builds the views, viewWillAppear requests the list, and handleListReply refills _dataSource and
 * redraws. The views must exist before a reply is handled, and a change to _dataSource must be
 * followed by reloadList, which refreshes the cached header and the empty picture as well as the
 * rows. The header's add buttons and a tap on a row push the permission page, while cancelling all
 * shares asks for confirmation first.
 */
#include "share/SASharePersonsViewController.h"

#include <algorithm>

#include "EmptyState/EmptyStateView.h"
#include "Foundation/NSBundle.h"
#include "Foundation/NSNotificationCenter.h"
#include "Foundation/NSString.h"
#include "PLXMacros/LVCGCommon.h"
#include "PLXUIKit/UIColor+LVColor.h"
#include "PLXUIKit/UIView+Shadow.h"
#include "UIKit/UIBarButtonItem.h"
#include "UIKit/UIFont.h"
#include "UIKit/UIImage.h"
#include "UIKit/UILabel.h"
#include "UIKit/UINavigationController.h"
#include "common/alerts/SAAlertView.h"
#include "common/hud/STProgressHUD.h"
#include "network/requests/SAShareRequest.h"
#include "share/SAShareAllowViewController.h"
#include "share/SASharePersonTableCell.h"
#include "share/SAShareUnits.h"

namespace {

long long personsReplyCode(const PlistValue& reply) { return reply["code"].longLongValue(); }

// The 220 units are the 20 above the card, the card's 180 and 20 left free below the panel; the
// panel adds the adapted 115. makeHeaderView lays its parts out by the same numbers, so change
// them together.
CGFloat personsHeaderHeight() { return shareUnit(220) + lvAdaptedWidth(115); }

}  // namespace

SASharePersonsViewController::~SASharePersonsViewController() = default;

void SASharePersonsViewController::viewDidLoad() {
    SABaseViewController::viewDidLoad();
    setTitle(NSLocalizedString("tvm_device_channel_share", ""));
    _dataSource.clear();
    creatUI();
}

void SASharePersonsViewController::viewWillAppear(bool animated) {
    SABaseViewController::viewWillAppear(animated);
    // Runs again on the way back from a pushed permission page, so changes made there show up
    // without any message between the two pages.
    getData();
}

void SASharePersonsViewController::creatUI() {
    const CGRect bounds = view()->bounds();
    const bool bottomInset = lvTabbarSafeBottomMargin() > 0;
    const CGFloat navigation = bottomInset ? 88 : 64;
    // With a bottom safe area the bar grows from 88 to 156 units, but the button in it stays 88
    // high at the top, which leaves 68 units free beneath it. The table gets what remains after
    // bar and navigation height, and the max keeps that from going negative in a very small view.
    const CGFloat bar = shareUnit(bottomInset ? 156 : 88);
    auto self = this->self<SASharePersonsViewController>();
    // The page owns the buttons and the buttons own their handlers, so a strong pointer in a
    // handler would form a cycle and keep the page alive for good.
    auto weak = NSWeak<SASharePersonsViewController>(this);

    _myTableView = UITableView::tableViewWithFrame(
        CGRectMake(0, 0, bounds.size.width, std::max<CGFloat>(0, bounds.size.height - (bar + navigation))),
        UITableViewStylePlain);
    _myTableView->setDataSource(self);
    _myTableView->setDelegate(self);
    _myTableView->setBackgroundColor(LVColor::lv_colorWithHexString("#F7F7F8"));
    _myTableView->setSeparatorStyle(UITableViewCellSeparatorStyleNone);
    _myTableView->setSectionHeaderTopPadding(0);
    _myTableView->registerClass<SASharePersonTableCell>(SASharePersonTableCell::kReuseIdentifier);
    _myTableView->setAccessibilityIdentifier("sharePersonList");
    view()->addSubview(_myTableView);

    _emptyState = EmptyStateView::emptyViewWithImage("me_share_to_no_icon",
                                                     NSLocalizedString("tvm_device_no_share_use", ""), "");
    // The header stays visible above it: the picture sits in the middle of what lies below the header.
    _emptyState->setCoversWholeView(false);
    // Half the header's height moves the picture from the table's middle to the middle of the free
    // area. With a table 600 high and a header of 300, the middle moves from 300 to 450, halfway
    // between 300 and 600.
    _emptyState->setVerticalOffset(personsHeaderHeight() / 2);
    _emptyState->attachTo(_myTableView);
    // Matches the still empty _dataSource until the first successful reply calls reloadList.
    _emptyState->updateForItemCount(0);

    _bottomView = UIView::viewWithFrame(CGRectMake(0, CGRectGetMaxY(_myTableView->frame()), bounds.size.width, bar));
    _bottomView->setBackgroundColor(UIColor::whiteColor());
    view()->addSubview(_bottomView);
    Shadow::makeInsetShadowWithRadius(_bottomView, 4, UIColor::colorWithWhite(0, 0.05), {"top"});
    _addButton = UIButton::buttonWithType(UIButtonTypeCustom);
    _addButton->setFrame(CGRectMake(0, 0, bounds.size.width, shareUnit(88)));
    _addButton->setTitle(NSLocalizedString("extend_shared", ""), UIControlStateNormal);
    _addButton->setTitleColor(LVColor::lv_colorWithHexString("#46B2FF"), UIControlStateNormal);
    _addButton->titleLabel()->setFont(UIFont::systemFontOfSize(17));
    _addButton->setAccessibilityIdentifier("shareExtendButton");
    _addButton->addTarget(nullptr, [weak](const std::shared_ptr<UIControl>& sender, UIEvent*) {
        if (auto page = weak.lock()) page->addButtonClick(std::dynamic_pointer_cast<UIButton>(sender));
    }, UIControlEventTouchUpInside, "addButtonClick:");
    _bottomView->addSubview(_addButton);

    _cancelButton = UIButton::buttonWithType(UIButtonTypeCustom);
    _cancelButton->setFrame(CGRectMake(0, 0, 44, 44));
    _cancelButton->setImage(UIImage::imageNamed("share_cancel_image"), UIControlStateNormal);
    _cancelButton->setContentHorizontalAlignment(UIControlContentHorizontalAlignmentRight);
    _cancelButton->setAccessibilityIdentifier("shareCancelAllButton");
    _cancelButton->addTarget(nullptr, [weak](const std::shared_ptr<UIControl>& sender, UIEvent*) {
        if (auto page = weak.lock()) page->cancelButtonClick(std::dynamic_pointer_cast<UIButton>(sender));
    }, UIControlEventTouchUpInside, "cancelButtonClick:");
    _cancelButton->setHidden(true);
    auto item = NSAlloc<UIBarButtonItem>();
    item->initWithCustomView(_cancelButton);
    navigationItem()->setRightBarButtonItem(item);
}

void SASharePersonsViewController::reloadList() {
    // The cached header has to go before reloadData, because the table then asks for its header
    // again and would otherwise get the old one with the old count.
    _headerView.reset();
    _myTableView->reloadData();
    _emptyState->updateForItemCount(NSInteger(_dataSource.size()));
}

// Fetches the share list for devideSn. The HUD does not belong to the page, so both callbacks
// dismiss it even if the page is gone by then. A failed request changes nothing else: rows and
// button stay as they were.
void SASharePersonsViewController::getData() {
    STProgressHUD::show();
    auto weak = NSWeak<SASharePersonsViewController>(this);
    SAShareRequest::shareListWithParame(
        {{"deviceSn", devideSn}},
        [weak](const std::shared_ptr<NSURLSessionDataTask>&, const PlistValue& reply) {
            if (auto page = weak.lock()) page->handleListReply(reply);
            STProgressHUD::dismiss();
        },
        [](const std::shared_ptr<NSURLSessionDataTask>&, const NSError&) { STProgressHUD::dismiss(); });
}

void SASharePersonsViewController::handleListReply(const PlistValue& reply) {
    // Hidden up front so that the early returns below leave it hidden; the end of the method shows
    // it again if there are shares to cancel.
    _cancelButton->setHidden(true);
    // Any code but 1000 leaves _dataSource and the rows on screen untouched. The list is cleared
    // only after this check.
    if (personsReplyCode(reply) != 1000) return;
    _dataSource.clear();
    const PlistValue& data = reply["data"];
    const PlistValue& count = data["shareCount"];
    // A reply without a count is treated as a device with no shares: the list, already cleared, is
    // redrawn empty. A count of 0 ends the same way by skipping the loop below.
    if (count.isNull()) {
        reloadList();
        return;
    }
    if (count.intValue() != 0) {
        // Entries that give no model are skipped, so the list can be shorter than shareCount.
        // Rows, counter and share limit therefore go by the size of _dataSource and not by the
        // reply's count.
        for (const auto& item : data["sharedList"].arrayValue())
            if (auto model = SASharePersonModel::modelWithListItem(item, data)) _dataSource.push_back(std::move(model));
    }
    _cancelButton->setHidden(_dataSource.empty());
    reloadList();
}

void SASharePersonsViewController::shareButtonClick(const UIButton::Ptr& sender) {
    // Checked against the list as last fetched: with 9 shares the page opens, with 10 the message
    // appears instead.
    if (NSInteger(_dataSource.size()) >= kMaxShareCount) {
        STProgressHUD::saas_otherShowErrorWithStatus(NSLocalizedString("device_share_number_max", ""));
        return;
    }
    auto allow = NSNew<SAShareAllowViewController>();
    // Tag 300 gives 0, the QR code way. Anything else, including a null sender, gives 1, the phone
    // number way.
    allow->addType = sender && sender->tag() == kQRShareTag ? 0 : 1;
    allow->isCloudDevice = accessProtocol != "PUBLICCLOUD";
    allow->isSet = true;
    allow->devideSn = devideSn;
    allow->nickname = deviceName;
    // A new share starts with viewing as the sole right granted; the other five are listed as
    // false.
    allow->permission = NSDictionary{{"view", true},         {"voice", false},       {"localRecord", false},
                                     {"ptz", false},         {"cloudRecord", false}, {"alarmMsg", false}};
    allow->iphoneNumberArray = _dataSource;
    if (auto navigation = navigationController()) navigation->pushViewController(allow, true);
}

void SASharePersonsViewController::didSelectRowAtIndexPath(UITableView&, const NSIndexPath& indexPath) {
    // The row is checked as signed before the cast, since a negative number would turn into a huge
    // size_t.
    if (indexPath.row < 0 || size_t(indexPath.row) >= _dataSource.size()) return;
    const auto& model = _dataSource[size_t(indexPath.row)];
    // Only a share still waiting or already accepted can be edited. Taps on ignored, cancelled or
    // timed-out shares do nothing.
    if (model->shareStatus != "INIT" && model->shareStatus != "ACCEPT") return;
    auto allow = NSNew<SAShareAllowViewController>();
    allow->isCloudDevice = accessProtocol != "PUBLICCLOUD";
    allow->devideSn = devideSn;
    allow->permission = model->permission;
    allow->shareNumber = model->shareNumber;
    allow->nickname = model->nickname;
    allow->account = model->account;
    // Marks an existing share, identified by shareNumber, where shareButtonClick sets isSet and
    // addType for a new one.
    allow->isModify = true;
    allow->deviceName = deviceName;
    if (auto navigation = navigationController()) navigation->pushViewController(allow, true);
}

void SASharePersonsViewController::cancelButtonClick(const UIButton::Ptr&) {
    auto weak = NSWeak<SASharePersonsViewController>(this);
    SAAlertView::showWithTitle(
        NSString::stringWithFormat(NSLocalizedString("tvm_cancel_all_share", ""), long(_dataSource.size())), "",
        {NSLocalizedString("tvm_cancel", ""), NSLocalizedString("tvm_sure", "")}, [weak](NSInteger index) {
            // The index follows the order of the titles above: 0 is "tvm_cancel", 1 is "tvm_sure".
            // Reordering them would swap the meaning of the answer.
            if (index != 1) return;
            if (auto page = weak.lock()) page->cancelAllShares();
        });
}

// Ends the device's shares with a single request that names the device and not the individual
// shares. Reached through the alert of cancelButtonClick; it asks nothing itself.
void SASharePersonsViewController::cancelAllShares() {
    STProgressHUD::show();
    auto weak = NSWeak<SASharePersonsViewController>(this);
    NSArray devices{PlistValue(NSDictionary{{"deviceSn", devideSn}})};
    SAShareRequest::cancelShareWithParame(
        {{"deviceList", devices}},
        [weak](const std::shared_ptr<NSURLSessionDataTask>&, const PlistValue& reply) {
            auto page = weak.lock();
            if (personsReplyCode(reply) != 1000 || !page) {
                STProgressHUD::dismiss();
                return;
            }
            // The page is emptied here without fetching the list again. reloadList comes after the
            // clear, so the rebuilt header counts 0 and the empty picture matches.
            page->_dataSource.clear();
            page->_cancelButton->setHidden(true);
            page->reloadList();
            // Despite its name, this call shows a success message here.
            STProgressHUD::saas_otherShowErrorWithStatus(NSLocalizedString("tvm_delete_share_success", ""));
            // Observers run during this call, so it comes last, when the page's own list is
            // already empty.
            NSNotificationCenter::defaultCenter()->postNotificationName("SANotificationAddDeviceComplete");
        },
        [](const std::shared_ptr<NSURLSessionDataTask>&, const NSError&) { STProgressHUD::dismiss(); });
}

void SASharePersonsViewController::addButtonClick(const UIButton::Ptr&) {
    STProgressHUD::saas_otherShowErrorWithStatus(NSLocalizedString("tvm_function_no_open", ""));
}

NSInteger SASharePersonsViewController::numberOfRowsInSection(UITableView&, NSInteger) {
    return NSInteger(_dataSource.size());
}

UITableViewCell::Ptr SASharePersonsViewController::cellForRowAtIndexPath(UITableView& tableView,
                                                                         const NSIndexPath& indexPath) {
    auto cell = std::dynamic_pointer_cast<SASharePersonTableCell>(
        tableView.dequeueReusableCellWithIdentifier(SASharePersonTableCell::kReuseIdentifier, indexPath));
    // A row outside the list gets its cell back unfilled, and a cell of another type ends as null
    // through the cast; neither reaches _dataSource.
    if (!cell || indexPath.row < 0 || size_t(indexPath.row) >= _dataSource.size()) return cell;
    cell->setPersonModel(_dataSource[size_t(indexPath.row)]);
    // Set for both cases because cells are reused: with 3 shares, row 2 gives 2 + 1 == 3 and hides
    // its line, while rows 0 and 1 show theirs again.
    cell->setIsHideLine(size_t(indexPath.row) + 1 == _dataSource.size());
    return cell;
}

CGFloat SASharePersonsViewController::heightForRowAtIndexPath(UITableView&, const NSIndexPath&) { return shareUnit(160); }

// Must match the height of the view from makeHeaderView; both take it from personsHeaderHeight, as
// does the offset of the empty picture.
CGFloat SASharePersonsViewController::heightForHeaderInSection(UITableView&, NSInteger) { return personsHeaderHeight(); }

UIView::Ptr SASharePersonsViewController::viewForHeaderInSection(UITableView&, NSInteger) {
    // Built on first request and then reused, so repeated questions from the table cost nothing.
    // reloadList drops it whenever the count may have changed.
    if (!_headerView) _headerView = makeHeaderView();
    return _headerView;
}

// Builds the header from the names and the list size as they are now. Nothing in it updates
// afterwards, so a new count needs a new header.
UIView::Ptr SASharePersonsViewController::makeHeaderView() {
    const CGFloat width = view()->bounds().size.width;
    auto header = UIView::viewWithFrame(CGRectMake(0, 0, width, personsHeaderHeight()));
    header->setBackgroundColor(LVColor::lv_colorWithHexString("#F7F7F8"));

    auto card = UIView::viewWithFrame(CGRectMake(0, shareUnit(20), width, shareUnit(180)));
    card->setBackgroundColor(UIColor::whiteColor());
    header->addSubview(card);
    auto nameLabel = UILabel::labelWithFrame(CGRectMake(shareUnit(30), shareUnit(38), 300, shareUnit(50)));
    nameLabel->setTextColor(UIColor::blackColor());
    nameLabel->setFont(UIFont::systemFontOfSize(18));
    nameLabel->setTextAlignment(NSTextAlignmentLeft);
    // A device without a name is shown by its serial instead.
    nameLabel->setText(deviceName.empty() ? devideSn : deviceName);
    nameLabel->setAccessibilityIdentifier("shareDeviceName");
    card->addSubview(nameLabel);
    auto captionLabel = UILabel::labelWithFrame(CGRectMake(shareUnit(30), CGRectGetMaxY(nameLabel->frame()) + shareUnit(16), 300, shareUnit(40)));
    captionLabel->setTextColor(LVColor::lv_colorWithHexString("#999999"));
    captionLabel->setFont(UIFont::systemFontOfSize(14));
    captionLabel->setText(NSLocalizedString("tvm_support_share_number", ""));
    card->addSubview(captionLabel);

    const std::string number = NSString::stringWithFormat("%d", int(_dataSource.size()));
    // The "/10" is written out separately from kMaxShareCount, so a new limit must be changed in
    // both places, along with the length 3 used for its colour range below.
    NSMutableAttributedString counter(number + "/10");
    counter.addAttribute(NSFontAttributeName, UIFont::systemFontOfSize(32), NSMakeRange(0, counter.length()));
    // The two colour ranges meet at the end of the number: "7/10" is blue over (0, 1) and dark
    // over (1, 3), "10/10" is blue over (0, 2) and dark over (2, 3).
    counter.addAttribute(NSForegroundColorAttributeName, LVColor::lv_colorWithHexString("#46B2FF"),
                         NSMakeRange(0, NSString::length(number)));
    counter.addAttribute(NSForegroundColorAttributeName, LVColor::lv_colorWithHexString("#4A4B5B"),
                         NSMakeRange(NSString::length(number), 3));
    auto countLabel = NSNew<UILabel>();
    countLabel->setAttributedText(counter);
    // The size has to be measured after the text is set, because the frame below uses it to end 44
    // units from the right edge and to centre the label in the card's height.
    countLabel->sizeToFit();
    const CGSize countSize = countLabel->frame().size;
    countLabel->setFrame(CGRectMake(width - shareUnit(44) - countSize.width, (shareUnit(180) - countSize.height) / 2, countSize.width,
                                    countSize.height));
    countLabel->setAccessibilityIdentifier("shareCounter");
    card->addSubview(countLabel);
    // Starts 0.7 above the card's bottom and is 0.7 high, so it closes flush with the edge. Taking
    // 32 off the width leaves the same inset of 16 on both sides.
    auto line = UIView::viewWithFrame(CGRectMake(lvAdaptedWidth(16), shareUnit(180) - 0.7, width - lvAdaptedWidth(32), 0.7));
    line->setBackgroundColor(LVColor::lv_colorWithHexString("#EDEDEE"));
    card->addSubview(line);

    auto panel = UIView::viewWithFrame(CGRectMake(0, CGRectGetMaxY(card->frame()), width, lvAdaptedWidth(115)));
    panel->setBackgroundColor(UIColor::whiteColor());
    header->addSubview(panel);
    struct AddButton {
        NSInteger tag;
        CGFloat x;
        const char* image;
        const char* caption;
        const char* identifier;
    };
    // The two buttons mirror each other: the first starts 71 from the left, and the second, 44
    // wide and starting at width - 115, ends 71 from the right.
    const AddButton buttons[] = {
        {kQRShareTag, lvAdaptedWidth(71), "qr_add_icon", "qr_share_add", "shareAddQR"},
        {kPhoneShareTag, width - lvAdaptedWidth(115), "iphone_add_icon", "iphone_share_add", "shareAddPhone"},
    };
    auto weak = NSWeak<SASharePersonsViewController>(this);
    for (const auto& entry : buttons) {
        auto button = UIButton::buttonWithType(UIButtonTypeCustom);
        button->setFrame(CGRectMake(entry.x, lvAdaptedWidth(22), lvAdaptedWidth(44), lvAdaptedWidth(44)));
        // Both buttons share one handler, and the tag is what tells shareButtonClick which way of
        // adding was chosen.
        button->setTag(entry.tag);
        button->setBackgroundImage(UIImage::imageNamed(entry.image), UIControlStateNormal);
        button->setAccessibilityIdentifier(entry.identifier);
        button->addTarget(nullptr, [weak](const std::shared_ptr<UIControl>& sender, UIEvent*) {
            if (auto page = weak.lock()) page->shareButtonClick(std::dynamic_pointer_cast<UIButton>(sender));
        }, UIControlEventTouchUpInside, "shareButtonClick:");
        panel->addSubview(button);
        auto caption = NSNew<UILabel>();
        caption->setTextColor(LVColor::lv_colorWithHexString("#191F25"));
        caption->setFont(UIFont::systemFontOfSize(14));
        caption->setText(NSLocalizedString(entry.caption, ""));
        // Captions differ in length by language, so each is measured first and then centred under
        // its button. The button ends at 22 + 44 = 66, which puts the caption at 74 of the panel's
        // 115.
        caption->sizeToFit();
        const CGSize size = caption->frame().size;
        caption->setFrame(CGRectMake(CGRectGetMidX(button->frame()) - size.width / 2,
                                     CGRectGetMaxY(button->frame()) + lvAdaptedWidth(8), size.width, size.height));
        panel->addSubview(caption);
    }
    return header;
}
