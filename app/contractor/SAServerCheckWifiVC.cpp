/*
 * Runs one Wi-Fi check as the page loads and shows the outcome on one of three overlapping views:
 * checking, result or no network. viewDidLoad builds the views, then reads the network's name.
 * Without a name it stops there; otherwise it asks the service for a test file's link, picks the
 * address through testFileURLFor and starts a meter, whose average fills the bandwidth row and
 * swaps the checking view for the result. The blocks hold the page weakly, so leaving can free it,
 * and both back and the destructor stop the meter.
 */
#include "contractor/SAServerCheckWifiVC.h"

#include <algorithm>
#include <cctype>
#include <optional>

#include "Foundation/NSBundle.h"
#include "Foundation/NSURL.h"
#include "MJExtension/MJExtension.h"
#include "PLXMacros/LVCGCommon.h"
#include "PLXUIKit/UIColor+LVColor.h"
#include "UIKit/UIColor.h"
#include "UIKit/UIFont.h"
#include "UIKit/UIImage.h"
#include "UIKit/UINavigationController.h"
#include "adddevice/QBTools.h"
#include "common/hud/STProgressHUD.h"
#include "common/tools/QZCControlFactory.h"
#include "common/tools/SALocationRequest.h"
#include "network/SAAppSettings.h"
#include "network/SABaseModel.h"
#include "network/requests/SAContractorRequest.h"

namespace {

CGFloat A(CGFloat value) { return lvAdaptedWidth(value); }

UILabel::Ptr makeLabel(const CGRect& frame, const UIFont::Ptr& font, const std::string& color,
                       NSTextAlignment alignment, const std::string& text = {}) {
    auto label = QZCControlFactory::creatLabelWithFrame(frame, text, font, LVColor::lv_colorWithHexString(color),
                                                        nullptr, nullptr);
    label->setTextAlignment(alignment);
    return label;
}

std::string lowered(std::string text) {
    // tolower is undefined for most negative values, which a plain char above 127 can be, hence
    // the unsigned char.
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return text;
}

// Scheme, host and port of an http(s) address (the scheme's own port when it names none); nothing for others.
std::optional<std::string> originOf(const std::string& address) {
    auto url = NSURL::URLWithString(address);
    if (!url || url->host().empty()) return std::nullopt;
    const std::string scheme = lowered(url->scheme());
    if (scheme != "https" && scheme != "http") return std::nullopt;
    // The default port is written in so that equal origins compare equal: an https address without
    // a port and one naming 443 both end in :443.
    const int port = url->port().value_or(scheme == "https" ? 443 : 80);
    return scheme + "://" + lowered(url->host()) + ":" + std::to_string(port);
}

}  // namespace

// A link the service names is measured only over https or on the device service the settings name; anything
// else (plain http elsewhere, another scheme, no link) measures the settings' own file, so a reply can never
// send the phone to some other host in the clear.
std::string SAServerCheckWifiVC::testFileURLFor(const std::string& fileLink) {
    const auto& settings = SAAppSettings::shared();
    // An address without an origin falls through to the settings' file. The origin's scheme is
    // lowercased, so a link starting with HTTPS passes the prefix test as well.
    if (const auto origin = originOf(fileLink)) {
        if (origin->rfind("https://", 0) == 0) return fileLink;
        // The port counts too: one host over http on 8080 and on 80 makes two origins. A
        // deviceBaseURL without an origin matches nothing, as an empty optional never equals a
        // filled one.
        if (origin == originOf(settings.deviceBaseURL)) return fileLink;
    }
    return settings.speedTestFileURL;
}

SAServerCheckWifiVC::~SAServerCheckWifiVC() {
    // A page let go without its back button (a swipe, a new root) stops its download too.
    if (_meaurNet) _meaurNet->stopMeasur();
}

void SAServerCheckWifiVC::viewDidLoad() {
    SABaseViewController::viewDidLoad();
    // The views must exist first: getLocalAndWifiName writes into the labels and shows or hides
    // the pages.
    creatSubView();
    getLocalAndWifiName();
}

void SAServerCheckWifiVC::viewWillAppear(bool animated) {
    SABaseViewController::viewWillAppear(animated);
    if (auto navigation = navigationController()) navigation->setNavigationBarHidden(false, animated);
}

void SAServerCheckWifiVC::viewDidAppear(bool animated) {
    SABaseViewController::viewDidAppear(animated);
    STProgressHUD::dismiss();
}

// Both scroll views and the no-network view start hidden, and getLocalAndWifiName picks which to
// show. The heading is added after the scroll views, so it lies in front of them and stays visible
// throughout.
void SAServerCheckWifiVC::creatSubView() {
    const CGRect bounds = view()->bounds();
    const CGFloat width = bounds.size.width;

    _backScrollView = NSNew<UIScrollView>();
    _backScrollView->setFrame(bounds);
    _backScrollView->setHidden(true);
    view()->addSubview(_backScrollView);
    _backLoadingScrollView = NSNew<UIScrollView>();
    _backLoadingScrollView->setFrame(bounds);
    _backLoadingScrollView->setHidden(true);
    view()->addSubview(_backLoadingScrollView);

    _headingLabel = makeLabel(CGRectMake(0, A(6), width, A(32)), UIFont::boldSystemFontOfSize(A(23)), "#000000",
                              NSTextAlignmentCenter, NSLocalizedString("wifi_speed_check", ""));
    view()->addSubview(_headingLabel);

    // The checking page: a spinner over its line, in the middle.
    auto checking = makeLabel(CGRectMake(0, bounds.size.height / 2 - 50, width, 20), UIFont::systemFontOfSize(14),
                              "#4A4B5B", NSTextAlignmentCenter, NSLocalizedString("wifi_check_current_checking", ""));
    _backLoadingScrollView->addSubview(checking);
    _loadingIndicator = UIActivityIndicatorView::activityIndicatorWithStyle(UIActivityIndicatorViewStyleGray);
    _loadingIndicator->setFrame(CGRectMake((width - 20) / 2, checking->frame().origin.y - 30 - 20, 20, 20));
    _loadingIndicator->startAnimating();
    _backLoadingScrollView->addSubview(_loadingIndicator);

    // The result page: three rows on the card picture.
    _backImageView = NSNew<UIImageView>();
    _backImageView->setFrame(CGRectMake(A(9), A(74), A(357), A(190)));
    _backImageView->setImage(UIImage::imageNamed("check_wifi_back"));
    _backScrollView->addSubview(_backImageView);
    auto message = makeLabel(CGRectMake(A(26), A(20), width, A(22)), UIFont::boldSystemFontOfSize(A(16)), "#000000",
                             NSTextAlignmentLeft, NSLocalizedString("wifi_check_current_message", ""));
    _backImageView->addSubview(message);
    // The three arrays run in step: entry i gives a row's caption, its accessibility identifier
    // and the field that keeps its value label.
    const char* names[] = {"wifi_check_name", "wifi_check_ip", "wifi_check_net_bindwidth"};
    const char* identifiers[] = {"wifiName", "wifiAddress", "wifiBandwidth"};
    UILabel::Ptr* values[] = {&_wifiNameLabel, &_ipLabel, &_bandwidthLabel};
    const CGFloat pictureWidth = _backImageView->frame().size.width;
    for (int i = 0; i < 3; ++i) {
        // With A scaling by 1 the message ends at 42, so the rows start at 50, 90 and 130 and the
        // last ends at 170 on a card 190 high.
        const CGFloat y = CGRectGetMaxY(message->frame()) + A(8) + A(40) * i;
        auto name = makeLabel(CGRectMake(A(26), y, A(150), A(40)), UIFont::systemFontOfSize(14), "#4A4B5B",
                              NSTextAlignmentLeft, NSLocalizedString(names[i], ""));
        _backImageView->addSubview(name);
        // The right edge falls A(26) short of the card's, mirroring the caption's left inset:
        // unscaled, 357 - 226 = 131, and 131 + 200 = 331, which is 26 from 357.
        auto value = makeLabel(CGRectMake(pictureWidth - A(226), y, A(200), A(40)), UIFont::systemFontOfSize(14),
                               "#333333", NSTextAlignmentRight);
        value->setAccessibilityIdentifier(identifiers[i]);
        _backImageView->addSubview(value);
        *values[i] = value;
    }

    // The no-network page: from under the heading to the bottom of the safe area.
    const CGFloat top = CGRectGetMaxY(_headingLabel->frame());
    const CGFloat bottom = bounds.size.height - view()->safeAreaInsets().bottom;
    _noNetView = NSNew<UIView>();
    _noNetView->setFrame(CGRectMake(0, top, width, std::max<CGFloat>(0, bottom - top)));
    _noNetView->setHidden(true);
    view()->addSubview(_noNetView);
    const CGSize pictureSize = CGSizeMake(lvDesignUnit(216) * 2, lvDesignUnit(120) * 2);
    auto picture = NSNew<UIImageView>();
    picture->setFrame(
        CGRectMake((width - pictureSize.width) / 2, lvDesignUnit(260), pictureSize.width, pictureSize.height));
    picture->setImage(UIImage::imageNamed("lan_add_default_no_net"));
    _noNetView->addSubview(picture);
    auto noNet = makeLabel(CGRectMake(0, CGRectGetMaxY(picture->frame()) + 8, width, 40), UIFont::systemFontOfSize(14),
                           "#333333", NSTextAlignmentCenter, NSLocalizedString("wifi_check_no_net", ""));
    noNet->setNumberOfLines(0);
    _noNetView->addSubview(noNet);
}

void SAServerCheckWifiVC::getLocalAndWifiName() {
    auto location = SALocationRequest::shareInstance();
    // A missing name and an empty one are treated alike. A missing address only leaves its row
    // blank; the check still runs.
    const std::string name = location->getCurrentWifiName().value_or("");
    if (name.empty()) {
        _noNetView->setHidden(false);
        _backLoadingScrollView->setHidden(true);
        return;
    }
    _wifiNameLabel->setText(name);
    _ipLabel->setText(location->getCurrentLocalIP().value_or(""));
    _backLoadingScrollView->setHidden(false);
    _noNetView->setHidden(true);
    netCheck();
}

void SAServerCheckWifiVC::netCheck() {
    std::weak_ptr<SAServerCheckWifiVC> weak = self<SAServerCheckWifiVC>();
    // Shared by the reply and failure blocks: a failed request passes an empty link, so the
    // settings' file is measured.
    const auto measure = [weak](const std::string& fileLink) {
        // The lock alone isn't enough: a popped page may still be held for a while, as during the
        // pop's animation, and _left covers that time.
        auto page = weak.lock();
        // A reply after the page was left starts nothing.
        if (!page || page->_left) return;
        page->_measuredURL = testFileURLFor(fileLink);
        auto meter = NSAlloc<MeasurNetTools>();
        meter->initWithblock([](float) {},
                             [weak](float average) {
                                 auto shown = weak.lock();
                                 if (!shown) return;
                                 // Zero, negative and NaN averages all become 0, since converting
                                 // a NaN or a float of -1 or less to uint64_t is undefined; 1536.5
                                 // becomes 1536.
                                 const uint64_t rate = average > 0 ? uint64_t(average) : 0;
                                 shown->_bandwidthLabel->setText(QBTools::formatBandWidth(rate) + "bps");
                                 shown->_backScrollView->setHidden(false);
                                 shown->_backLoadingScrollView->setHidden(true);
                             },
                             [](const NSError&) {});
        // Stored before the start: the page's pointer keeps the meter within reach after this
        // block returns, and is what back and the destructor stop.
        page->_meaurNet = meter;
        meter->startMeasur(page->_measuredURL);
    };
    SAContractorRequest::getServerDownloadSpeedUrlWithParame(
        NSDictionary{},
        [measure](const std::shared_ptr<NSURLSessionDataTask>&, const PlistValue& reply) {
            // The code is not looked at: a link is a link.
            std::string fileLink;
            // The link stays empty if the reply doesn't map, its data is no dictionary or fileLink
            // is no string; testFileURLFor then picks the settings' file.
            if (auto model = mj_objectWithKeyValues<SABaseModel>(reply); model && model->data().isDictionary()) {
                const PlistValue& link = model->data()["fileLink"];
                if (link.isString()) fileLink = link.stringValue();
            }
            measure(fileLink);
        },
        [measure](const std::shared_ptr<NSURLSessionDataTask>&, const NSError&) { measure({}); });
}

void SAServerCheckWifiVC::back() {
    // Set before the pop and never cleared, so a link reply arriving later starts no meter. Until
    // that reply _meaurNet is null, hence the check. The destructor later stops the same meter
    // again, so stopMeasur must bear a second call.
    _left = true;
    if (_meaurNet) _meaurNet->stopMeasur();
    SABaseViewController::back();
}
