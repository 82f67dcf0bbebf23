/*
 * Collects a Wi-Fi name and password and sends them to a camera over its hotspot, with a second
 * page that lists the networks the camera reports. ontapClick pushes the list page with the
 * camera's credentials; the picked name comes back through SetWifiNameBlock into wifiNameLabel,
 * which is itself the store for the choice. nextButtonClick checks the input, the hotspot and
 * holdsOwnRecord() before it sends, and the reply leads to the progress or the failure page. Both
 * pages build their target with commandTarget, judge replies with handleCallBackDataSuccess and
 * hold themselves weakly in their reply handlers.
 */
#include "adddevice/SASetWifiViewController.h"

#include <algorithm>

#include "Foundation/NSBundle.h"
#include "Foundation/NSJSONSerialization.h"
#include "Foundation/NSString.h"
#include "PLXMacros/LVCGCommon.h"
#include "UIKit/UIImage.h"
#include "UIKit/UIImageView.h"
#include "UIKit/UINavigationController.h"
#include "adddevice/SAAddFailedVC.h"
#include "adddevice/SAApControlPasswordVC.h"
#include "adddevice/SADeviceAddHelper.h"
#include "adddevice/SADeviceAddProgressVC.h"
#include "adddevice/SADeviceWifiInfoVC.h"
#include "adddevice/SAHotspotPageParts.h"
#include "adddevice/SAReadyConfigVC.h"
#include "common/hud/STProgressHUD.h"
#include "common/tools/SAHotspotTools.h"
#include "common/tools/SALocationRequest.h"
#include "common/tools/SAVideoTool.h"
#include "live/SAApVideoPreviewController.h"
#include "network/devicelink/SASecondVideoTRequest.h"

namespace {

namespace Hotspot = SAHotspotPageParts;

std::string setWifiText(const char* key) { return NSLocalizedString(key, ""); }

CGFloat setWifiScaled(CGFloat points) { return points * std::min(lvScreenWidth(), lvScreenHeight()) / 375; }

// A bottom safe margin stands for the taller bars. The scroll view and the table both subtract
// this from their height, and the title's top is reduced by it.
CGFloat navigationBarHeight() { return lvTabbarSafeBottomMargin() > 0 ? 88 : 64; }

}  // namespace

// The model comes with the password already in place; the user is set afterwards. Both the list
// command and the configuration command go to a target made here, so a change affects both.
SAChannelModel::Ptr SASetWifiViewController::commandTarget(const std::string& user, const std::string& password) {
    auto model = SAApVideoPreviewController::hotspotChannelModel("", password);
    model->setDeviceUser(user);
    return model;
}

// ---- The configuration page ----

void SASetWifiViewController::viewDidLoad() {
    SABaseViewController::viewDidLoad();
    view()->setBackgroundColor(UIColor::whiteColor());
    creatUI();
}

void SASetWifiViewController::viewWillAppear(bool animated) {
    SABaseViewController::viewWillAppear(animated);
    if (auto navigation = navigationController()) navigation->setNavigationBarHidden(false, false);
    SAVideoTool::requestLocalNetworkAuthorization([](bool) {});
}

// Compares addresses only. The reply handlers use it to tell whether the user is still on this
// page.
bool SASetWifiViewController::isVisiblePage() const { return SAVideoTool::getCurrentViewController().get() == this; }

void SASetWifiViewController::creatUI() {
    const CGFloat width = view()->bounds().size.width;
    myScrollView = NSNew<UIScrollView>();
    myScrollView->initWithFrame(CGRectMake(0, 0, width, view()->bounds().size.height - navigationBarHeight()));
    myScrollView->setBackgroundColor(UIColor::whiteColor());
    myScrollView->setShowsVerticalScrollIndicator(false);
    view()->addSubview(myScrollView);

    titleL = Hotspot::label(setWifiText("device_connfig_wifi_title"), UIFont::boldSystemFontOfSize(23), "#000000",
                            NSTextAlignmentCenter);
    // 94 less the bars leaves 30 on a 64-point bar and 6 on an 88-point one, before scaling; the
    // bound of 0 keeps the title inside the scroll view.
    titleL->setFrame(CGRectMake(0, std::max<CGFloat>(0, setWifiScaled(94 - navigationBarHeight())), width, 32));
    myScrollView->addSubview(titleL);

    const CGFloat rowWidth = width - 70;
    // A row is 59 high: the caption takes 0 to 18, the caller's content 18 to 58, and the line the
    // last point. Content placed by the code below has to keep to that middle band.
    const auto row = [&](CGFloat top, const char* caption) {
        auto made = UIView::viewWithFrame(CGRectMake(35, top, rowWidth, 59));
        auto title = Hotspot::label(setWifiText(caption), UIFont::systemFontOfSize(13), "#999999");
        title->setFrame(CGRectMake(0, 0, rowWidth, 18));
        auto line = UIView::viewWithFrame(CGRectMake(0, 58, rowWidth, 1));
        line->setBackgroundColor(LVColor::lv_colorWithHexString("#EDEDEE"));
        made->addSubview(title);
        made->addSubview(line);
        myScrollView->addSubview(made);
        return made;
    };
    // The network row: a tap anywhere opens the camera's list.
    nameRow = row(CGRectGetMaxY(titleL->frame()) + 45, "WiFi_WiFi_Name");
    nameRow->setAccessibilityIdentifier("setWifiNameRow");
    // Until a network is picked the label holds this prompt, and nextButtonClick compares against
    // the same key to see that nothing was chosen. Change the key in both places.
    wifiNameLabel = Hotspot::label(setWifiText("tvm_tap_get_wifi_list"), UIFont::systemFontOfSize(16), "#333333");
    wifiNameLabel->setFrame(CGRectMake(0, 18, rowWidth - 20, 40));
    wifiNameLabel->setAccessibilityIdentifier("setWifiName");
    auto arrow = UIImageView::imageViewWithImage(UIImage::imageNamed("home_enter"));
    arrow->setFrame(CGRectMake(rowWidth - 20, 28, 20, 20));
    arrow->setUserInteractionEnabled(false);
    nameRow->addSubview(wifiNameLabel);
    nameRow->addSubview(arrow);
    // A tap anywhere on the row: a clear button over all of it.
    auto rowButton = UIButton::buttonWithType(UIButtonTypeCustom);
    rowButton->setFrame(nameRow->bounds());
    rowButton->setAccessibilityIdentifier("setWifiNameRowButton");
    Hotspot::onTap(rowButton, this, &SASetWifiViewController::ontapClick, "ontapClick:");
    // Added after the label and the arrow so that it lies on top and receives the touch.
    nameRow->addSubview(rowButton);

    auto passwordRow = row(CGRectGetMaxY(nameRow->frame()) + 17, "WiFi_Password");
    // The field stops at rowWidth - 64, where the 20-point clear button begins; the eye button
    // takes the last 40 points, so the three do not overlap.
    passwordTextField = UITextField::textFieldWithFrame(CGRectMake(0, 18, rowWidth - 64, 40));
    passwordTextField->setFont(UIFont::systemFontOfSize(16));
    passwordTextField->setTextColor(LVColor::lv_colorWithHexString("#333333"));
    passwordTextField->setTextAlignment(NSTextAlignmentLeft);
    // The network's password is hidden until the user asks to see it.
    passwordTextField->setSecureTextEntry(true);
    passwordTextField->setAccessibilityIdentifier("setWifiPassword");
    // shared_from_this() needs the page to be owned by a shared_ptr already, which rules out
    // calling creatUI from a constructor.
    passwordTextField->setDelegate(std::static_pointer_cast<SASetWifiViewController>(shared_from_this()));
    cancelButton = UIButton::buttonWithType(UIButtonTypeCustom);
    cancelButton->setImage(UIImage::imageNamed("field_clear"), UIControlStateNormal);
    cancelButton->setFrame(CGRectMake(rowWidth - 64, 28, 20, 20));
    // Hidden while the field is empty; the two text field callbacks and cancelButtonClick keep it
    // in step with the text.
    cancelButton->setHidden(true);
    cancelButton->setAccessibilityIdentifier("setWifiClear");
    Hotspot::onTap(cancelButton, this, &SASetWifiViewController::cancelButtonClick, "cancelButton:");
    eyeButton = UIButton::buttonWithType(UIButtonTypeCustom);
    eyeButton->setImage(UIImage::imageNamed("field_look_off"), UIControlStateNormal);
    eyeButton->setImage(UIImage::imageNamed("field_look_on"), UIControlStateSelected);
    eyeButton->setFrame(CGRectMake(rowWidth - 40, 18, 40, 40));
    eyeButton->setAccessibilityIdentifier("setWifiPasswordEye");
    Hotspot::onTap(eyeButton, this, &SASetWifiViewController::securityBtnClicked, "securityBtnClicked:");
    for (const UIView::Ptr& item : std::initializer_list<UIView::Ptr>{passwordTextField, cancelButton, eyeButton})
        passwordRow->addSubview(item);

    const char* tips[] = {"device_wifi_tips1", "device_wifi_tips2"};
    CGFloat bottom = CGRectGetMaxY(passwordRow->frame());
    for (int i = 0; i < 2; ++i) {
        // The strips start 20 and 43 points below the password row. The second ends at 61, so the
        // next button's top, 40 further down, is at 101.
        auto strip = UIView::viewWithFrame(CGRectMake(0, CGRectGetMaxY(passwordRow->frame()) + 20 + 23 * i, width, 18));
        auto dot = UIView::viewWithFrame(CGRectMake(35, 6, 6, 6));
        dot->setBackgroundColor(LVColor::lv_colorWithHexString("#46B2FF"));
        dot->layer()->setCornerRadius(3);
        auto text = Hotspot::label(setWifiText(tips[i]), UIFont::systemFontOfSize(14), "#999999");
        text->setFrame(CGRectMake(35 + 6 + 12, 0, width - 53, 18));
        text->setAdjustsFontSizeToFitWidth(true);
        text->setMinimumScaleFactor(0.7);
        strip->addSubview(dot);
        strip->addSubview(text);
        myScrollView->addSubview(strip);
        bottom = CGRectGetMaxY(strip->frame());
    }
    nextButton = Hotspot::gradientButton(setWifiText("tvm_next_step"), "setWifiNext");
    Hotspot::gradientButtonFrame(nextButton, CGRectMake(35, bottom + 40, width - 70, 44));
    Hotspot::onTap(nextButton, this, &SASetWifiViewController::nextButtonClick, "nextButtonClick:");
    myScrollView->addSubview(nextButton);
    // The content ends 10 points under the button, so on a screen too short for the form the
    // button can still be scrolled to.
    myScrollView->setContentSize(CGSizeMake(width, CGRectGetMaxY(nextButton->frame()) + 10));
}

void SASetWifiViewController::ontapClick() {
    // The list command carries the camera's administrator password: only to the camera discovery found.
    if (!holdsOwnRecord()) return STProgressHUD::saas_otherShowErrorWithStatus(setWifiText("lan_add_no_device"));
    // Both credentials must be set before the push, because the list page sends its command from
    // viewDidLoad.
    auto list = NSNew<SAWifiListViewController>();
    list->password = password;
    list->userName = userName;
    auto weak = NSWeak(this);
    // The list page holds this block, and the weak pointer keeps it from holding this page in
    // turn. Only the label changes; the name is read back from there on the next step.
    list->SetWifiNameBlock = [weak](const std::string& name) {
        if (auto page = weak.lock()) page->wifiNameLabel->setText(name);
    };
    if (auto navigation = navigationController()) navigation->pushViewController(list, true);
}

void SASetWifiViewController::cancelButtonClick() {
    // Setting the text in code does not go through shouldChangeCharactersInRange, so the button
    // has to be hidden by hand.
    passwordTextField->setText("");
    cancelButton->setHidden(true);
}

void SASetWifiViewController::securityBtnClicked() {
    // Selected means the password is readable. The field's secure flag is derived from the button,
    // so the two cannot drift apart.
    eyeButton->setSelected(!eyeButton->isSelected());
    passwordTextField->setSecureTextEntry(!eyeButton->isSelected());
}

bool SASetWifiViewController::textFieldShouldBeginEditing(UITextField& textField) {
    // Covers a return to a field that already has text, before any edit has happened.
    cancelButton->setHidden(textField.text().empty());
    return true;
}

bool SASetWifiViewController::shouldChangeCharactersInRange(UITextField& textField, NSRange, const std::string& string) {
    // The callback runs before the edit is applied, so the coming length is worked out: "abc" plus
    // "d" gives 4, and an empty string is a deletion and counts as one less. Deleting from a
    // single character gives 0 and hides the button. The edit itself is accepted in either case.
    const NSInteger current = NSInteger(NSString::length(textField.text()));
    const NSInteger count = string.empty() ? current - 1 : current + NSInteger(NSString::length(string));
    cancelButton->setHidden(count <= 0);
    return true;
}

void SASetWifiViewController::nextButtonClick() {
    // Checks run from cheap to costly, and each one that fails ends the method with nothing sent.
    // The input is tested first, so a typing mistake is reported without touching the connection.
    const std::string name = wifiNameLabel->text();
    if (name == setWifiText("tvm_tap_get_wifi_list") || name.empty())
        return STProgressHUD::saas_otherShowErrorWithStatus(setWifiText("tvm_select_wifi"));
    const std::string wifiPassword = passwordTextField->text();
    // At least 8 characters are required: "1234567" is refused, "12345678" passes.
    if (NSString::length(wifiPassword) <= 7) return STProgressHUD::saas_otherShowErrorWithStatus(setWifiText("tvm_please_wifi_password"));
    SALocationRequest::shareInstance()->getLocationPower();
    // Off the camera's hotspot the command could not reach it, so the user is told and taken back
    // to the preparation page.
    if (!SAHotspotTools::isOnHotspotOfDevice(deviceSn)) return apChangePophRoot();
    // The network's password goes only to the camera that discovery found under this hotspot's serial.
    if (!holdsOwnRecord()) return STProgressHUD::saas_otherShowErrorWithStatus(setWifiText("lan_add_no_device"));
    STProgressHUD::show();
    auto weak = NSWeak(this);
    // Two passwords meet here: the member `password` opens the camera, while wifiPassword, from
    // the text field, is the payload for it.
    SASecondVideoTRequest::secondSendDataWithModel(
        commandTarget(userName, password),
        NSDictionary{{"method", "ifconfig_wifi_apconfig"},
                     {"param", NSDictionary{{"name", name}, {"passwd", wifiPassword}}}},
        [weak](const std::shared_ptr<NSURLSessionDataTask>&, const PlistValue& reply) {
            // Dismissed before the page is looked up, so the progress display goes away even when
            // the page no longer exists.
            STProgressHUD::dismiss();
            auto page = weak.lock();
            // A reply after the user left pushes nothing over the page they went to.
            if (!page || !page->isVisiblePage()) return;
            // A reply that is not a dictionary falls through to the failure page, as does one with
            // a non-zero errorcode.
            if (reply.isDictionary() && handleCallBackDataSuccess(reply)) return page->pushProgressPage();
            page->pushFailVC();
        },
        [weak](const std::shared_ptr<NSURLSessionDataTask>&, const NSError&) {
            STProgressHUD::dismiss();
            auto page = weak.lock();
            if (page && page->isVisiblePage()) page->pushFailVC();
        });
}

// Static because the list page applies the same test through handleCallBackData, without an
// instance of this page.
bool SASetWifiViewController::handleCallBackDataSuccess(const PlistValue& reply) {
    // A present, non-null "error" with errorcode 0; a reply without "error" is a failure.
    return SAApControlPasswordVC::cameraErrorcode(reply) == 0LL;
}

void SASetWifiViewController::pushProgressPage() {
    auto helper = SADeviceAddHelper::shareHelper();
    // The helper is shared, so these values replace whatever an earlier run left there. They are
    // set before the push so that they are in place when the progress page starts. The password is
    // the camera's, not the network's.
    helper->setDeviceUser("admin");
    helper->setDevicePassword(password);
    auto progress = NSNew<SADeviceAddProgressVC>();
    progress->deviceSn = deviceSn;
    progress->validateCode = validateCode;
    progress->ctString = ctString;
    progress->isFromHome = isFromHome;
    if (auto navigation = navigationController()) navigation->pushViewController(progress, true);
}

void SASetWifiViewController::pushFailVC() {
    auto failed = NSNew<SAAddFailedVC>();
    failed->setIsFromHome(isFromHome);
    if (auto navigation = navigationController()) navigation->pushViewController(failed, true);
}

// Looks through the stack from the root for the page this path began on: SADeviceWifiInfoVC when
// ctString is "8", SAReadyConfigVC otherwise, the same split that SAReadyConfigVC makes on its
// ctInfoString. If neither rule finds a page, isFromHome decides between the root and a single
// step back.
void SASetWifiViewController::popToPreparation() {
    auto navigation = navigationController();
    if (!navigation) return;
    for (const auto& page : navigation->viewControllers()) {
        const bool preparation = ctString == "8" ? bool(std::dynamic_pointer_cast<SADeviceWifiInfoVC>(page))
                                                 : bool(std::dynamic_pointer_cast<SAReadyConfigVC>(page));
        // Leaves the loop at once, since popping changes the stack being walked.
        if (preparation) return (void)navigation->popToViewController(page, true);
    }
    if (isFromHome) navigation->popToRootViewControllerAnimated(true);
    else navigation->popViewControllerAnimated(true);
}

// Going back skips any pages between this one and the preparation page instead of returning to the
// previous one.
void SASetWifiViewController::back() { popToPreparation(); }

void SASetWifiViewController::apChangePophRoot() {
    STProgressHUD::saas_otherShowErrorWithStatus(setWifiText("ap_config_wifi_change_tip"));
    popToPreparation();
}

// ---- The camera's list of networks ----

void SAWiFiListCell::initWithStyle(UITableViewCellStyle style, const std::string& identifier) {
    UITableViewCell::initWithStyle(style, identifier);
    setSelectionStyle(UITableViewCellSelectionStyleNone);
    titleLabel = Hotspot::label("", UIFont::systemFontOfSize(16), "#333333");
    subLabel = Hotspot::label(setWifiText("WiFi_Encrypt"), UIFont::systemFontOfSize(12), "#999999");
    line = UIView::viewWithFrame(CGRectZero);
    line->setBackgroundColor(LVColor::lv_colorWithHexString("#EDEDEE"));
    for (const UIView::Ptr& item : std::initializer_list<UIView::Ptr>{titleLabel, subLabel, line})
        contentView()->addSubview(item);
}

// Title and subtitle are placed around the middle: at a height of 72 the title takes 14 to 38 and
// the subtitle 40 to 58. The line starts at 20 and runs to the right edge.
void SAWiFiListCell::layoutSubviews() {
    UITableViewCell::layoutSubviews();
    const CGSize size = contentView()->bounds().size;
    titleLabel->setFrame(CGRectMake(20, size.height / 2 - 22, size.width - 40, 24));
    subLabel->setFrame(CGRectMake(20, size.height / 2 + 4, size.width - 40, 18));
    line->setFrame(CGRectMake(20, size.height - 0.5, size.width - 20, 0.5));
}

void SAWiFiListCell::loadTitle(const std::string& title, bool isLast) {
    titleLabel->setText(title);
    // Set both ways on purpose: cells are reused, and one that was last before would otherwise
    // keep its line hidden.
    line->setHidden(isLast);
}

void SAWifiListViewController::viewDidLoad() {
    SABaseViewController::viewDidLoad();
    navigationItem()->setTitle(setWifiText("tvm_select_that_wifi"));
    // The order matters: the table must exist before the request goes out, because the reply
    // handler reloads it.
    dataSourceArray.clear();
    creatUI();
    getWifiData();
}

void SAWifiListViewController::viewWillAppear(bool animated) {
    SABaseViewController::viewWillAppear(animated);
    if (auto navigation = navigationController()) navigation->setNavigationBarHidden(false, false);
}

void SAWifiListViewController::creatUI() {
    const CGRect bounds = view()->bounds();
    myTableView = UITableView::tableViewWithFrame(
        CGRectMake(0, 0, bounds.size.width, bounds.size.height - navigationBarHeight()), UITableViewStylePlain);
    myTableView->setBackgroundColor(LVColor::lv_colorWithHexString("#F7F7F8"));
    myTableView->setSeparatorStyle(UITableViewCellSeparatorStyleNone);
    // cellForRowAtIndexPath dequeues by this identifier, and UIKit requires it to be registered
    // before that.
    myTableView->registerClass<SAWiFiListCell>(SAWiFiListCell::reuseIdentifier);
    myTableView->setAccessibilityIdentifier("wifiList");
    auto self = std::static_pointer_cast<SAWifiListViewController>(shared_from_this());
    myTableView->setDataSource(self);
    myTableView->setDelegate(self);
    view()->addSubview(myTableView);
}

PlistValue SAWifiListViewController::handleCallBackData(const PlistValue& reply) {
    // A refused command becomes an empty dictionary, so the caller finds no "result" in it and
    // shows its no-network message without a branch for errors.
    return SASetWifiViewController::handleCallBackDataSuccess(reply) ? SAApControlPasswordVC::cameraReply(reply) : PlistValue(NSDictionary{});
}

// Filters the camera's answer down to rows that can be shown. Each entry returned is a dictionary
// with a non-empty string "name", and the cell and selection code read stringValue() relying on
// that. The camera's order is kept, and so are repeated names.
std::vector<PlistValue> SAWifiListViewController::listedEntries(const PlistValue& apList) {
    std::vector<PlistValue> entries;
    if (!apList.isArray()) return entries;
    for (const PlistValue& entry : apList.arrayValue()) {
        if (!entry.isDictionary()) continue;
        const PlistValue& name = entry["name"];
        // A row without a name would configure no network at all; cameras' hotspots are no home network.
        if (!name.isString() || name.stringValue().empty()) continue;
        // rfind with position 0 can match only at the very start, so this is a prefix test: a
        // network with the prefix later in its name stays in the list.
        if (name.stringValue().rfind(SAHotspotTools::kHotspotPrefix, 0) == 0) continue;
        entries.push_back(entry);
    }
    return entries;
}

void SAWifiListViewController::getWifiData() {
    STProgressHUD::show();
    auto weak = NSWeak(this);
    SASecondVideoTRequest::secondSendDataWithModel(
        SASetWifiViewController::commandTarget(userName, password),
        NSDictionary{{"method", "ifconfig_wifi_list_ap"}, {"param", NSDictionary{{"bResearch", true}}}},
        [weak](const std::shared_ptr<NSURLSessionDataTask>&, const PlistValue& reply) {
            auto page = weak.lock();
            // The page may be gone by the time the reply arrives; the progress display it started
            // is still taken down.
            if (!page) return STProgressHUD::dismiss();
            const PlistValue answer = reply.isDictionary() ? handleCallBackData(reply) : PlistValue();
            // Each level is checked before it is indexed. Whatever is missing or of the wrong type
            // ends as a null value, and the one isArray() test below catches all these cases.
            const PlistValue apList = answer.isDictionary() && answer["result"].isDictionary() ? answer["result"]["apList"]
                                                                                               : PlistValue();
            // An empty array passes this test and gives an empty table without a message.
            if (!apList.isArray()) return STProgressHUD::saas_otherShowErrorWithStatus(setWifiText("WiFi_NO_WIFI"));
            // The rows are replaced before reloadData, since the table asks numberOfRowsInSection
            // and cellForRowAtIndexPath for them again.
            page->dataSourceArray = listedEntries(apList);
            page->myTableView->reloadData();
            STProgressHUD::dismiss();
        },
        [](const std::shared_ptr<NSURLSessionDataTask>&, const NSError&) {});
}

NSInteger SAWifiListViewController::numberOfRowsInSection(UITableView&, NSInteger) {
    return NSInteger(dataSourceArray.size());
}

UITableViewCell::Ptr SAWifiListViewController::cellForRowAtIndexPath(UITableView& tableView, const NSIndexPath& indexPath) {
    auto cell = std::dynamic_pointer_cast<SAWiFiListCell>(
        tableView.dequeueReusableCellWithIdentifier(SAWiFiListCell::reuseIdentifier, indexPath));
    const size_t row = size_t(indexPath.row);
    // The bound covers a row index that no longer fits the data; the cell is then returned
    // unfilled.
    if (cell && row < dataSourceArray.size()) {
        // With 3 entries, row 2 gives 2 + 1 == 3 and counts as the last, which hides its line.
        cell->loadTitle(dataSourceArray[row]["name"].stringValue(), row + 1 == dataSourceArray.size());
        cell->setAccessibilityIdentifier("wifiRow" + std::to_string(row));
    }
    return cell;
}

CGFloat SAWifiListViewController::heightForRowAtIndexPath(UITableView&, const NSIndexPath&) { return lvAdaptedWidth(72); }

CGFloat SAWifiListViewController::heightForHeaderInSection(UITableView&, NSInteger) { return 10; }

UIView::Ptr SAWifiListViewController::viewForHeaderInSection(UITableView&, NSInteger) {
    // The header has the table's background colour, so it reads as a 10-point gap above the first
    // row; its height has to agree with heightForHeaderInSection.
    auto header = UIView::viewWithFrame(CGRectMake(0, 0, view()->bounds().size.width, 10));
    header->setBackgroundColor(LVColor::lv_colorWithHexString("#F7F7F8"));
    return header;
}

void SAWifiListViewController::didSelectRowAtIndexPath(UITableView&, const NSIndexPath& indexPath) {
    const size_t row = size_t(indexPath.row);
    if (row >= dataSourceArray.size()) return;
    // Only the name is handed back, and before the pop, so the page underneath already shows it
    // when it comes into view. With no block set the page just closes.
    if (SetWifiNameBlock) SetWifiNameBlock(dataSourceArray[row]["name"].stringValue());
    if (auto navigation = navigationController()) navigation->popViewControllerAnimated(true);
}
