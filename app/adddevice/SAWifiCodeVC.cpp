/*
 * Builds the page in viewDidLoad and runs the sound from the appearance callbacks. setupView draws
 * one QR text at two sizes, and a tap on the small code opens the large one, a tap on that closes
 * it. viewDidAppear leads through playSound's timer to toPlaySound, which raises the volume and
 * hands the wave to soundQueue; viewWillDisappear undoes those steps. Main-thread code and the
 * queue share soundGeneration, a count by which a late start sees that it has been overtaken.
 */
#include "adddevice/SAWifiCodeVC.h"

#include <algorithm>
#include <atomic>
#include <cmath>

#include "CoreImage/CoreImage.h"
#include "Foundation/NSBundle.h"
#include "Foundation/NSJSONSerialization.h"
#include "Foundation/NSString.h"
#include "PLXMacros/LVCGCommon.h"
#include "PLXUIKit/UIColor+LVColor.h"
#include "QZSPlayerSDK/QZSPlayerSDK.h"
#include "UIKit/UIApplication.h"
#include "UIKit/UIBarButtonItem.h"
#include "UIKit/UIFont.h"
#include "UIKit/UINavigationController.h"
#include "UIKit/UINavigationItem.h"
#include "UIKit/UIScreen.h"
#include "UIKit/UITapGestureRecognizer.h"
#include "adddevice/SADeviceAddProgressVC.h"
#include "adddevice/SAHotspotPageParts.h"
#include "common/alerts/SAAlertManager.h"
#include "common/tools/QZCSystemSoundHelper.h"
#include "common/tools/SAQRCodeTools.h"
#include "common/tools/SARSA.h"
#include "common/tools/ToolBox.h"
#include "home/scene/SASceneReply.h"

namespace {

constexpr double kSoundDelay = 1.0;
constexpr int kSoundRepeats = 10000;
constexpr CGFloat kContainerHeight = 55;

// Every start and stop of the wave, in order: a stop is the last word.
std::atomic<uint64_t> soundGeneration{0};

}  // namespace

// The scheduled block holds the page weakly and would find it gone; cancelling also takes it off
// the main loop.
SAWifiCodeVC::~SAWifiCodeVC() {
    if (_pendingStart) NSRunLoop::mainRunLoop()->cancelScheduledBlock(_pendingStart);
}

// One queue for all pages, made at first use, so a new page's start lines up behind an earlier
// page's stop.
dispatch_queue_t SAWifiCodeVC::soundQueue() {
    static dispatch_queue_t queue = dispatch_queue_create("com.nimbrava.wifi-code.sound", DISPATCH_QUEUE_SERIAL);
    return queue;
}

void SAWifiCodeVC::viewDidLoad() {
    SABaseViewController::viewDidLoad();
    view()->setBackgroundColor(UIColor::whiteColor());
    // Must be set before setupView, which sizes the container and places the next button by it.
    _voiceContainerHeight = kContainerHeight;
    setupNavi();
    setupView();
    _voiceContainerView->setHidden(false);
    addMyObserver();
}

void SAWifiCodeVC::viewDidAppear(bool animated) {
    SABaseViewController::viewDidAppear(animated);
    playSound();
}

// The pending start is cancelled first so that it cannot fire after the stop. Clearing
// _volumeBefore at the end makes the next appearance read the user's volume afresh.
void SAWifiCodeVC::viewWillDisappear(bool animated) {
    SABaseViewController::viewWillDisappear(animated);
    if (_pendingStart) NSRunLoop::mainRunLoop()->cancelScheduledBlock(_pendingStart);
    _pendingStart = 0;
    stopPlaySound();
    // The page raised the volume for the wave: the user's own comes back.
    if (_volumeBefore) QZCSystemSoundHelper::shareQZCSystemSoundHelper().changeVolumeWithValue(*_volumeBefore);
    _volumeBefore.reset();
}

void SAWifiCodeVC::setupNavi() {
    hiddenNaviBarLine();
    // Weak, because the page owns the button and the button keeps the handler.
    auto weak = NSWeak<SAWifiCodeVC>(this);
    _helpButton = SAHotspotPageParts::navigationTextButton(NSLocalizedString("device_scane_help", ""));
    _helpButton->setAccessibilityIdentifier("wifiCodeHelp");
    _helpButton->addTarget(nullptr, [weak](const std::shared_ptr<UIControl>&, UIEvent*) {
        if (auto page = weak.lock()) page->helpClick();
    }, UIControlEventTouchUpInside, "helpClick");
    auto item = NSAlloc<UIBarButtonItem>();
    item->initWithCustomView(_helpButton);
    navigationItem()->setRightBarButtonItem(item);
}

void SAWifiCodeVC::helpClick() { SAAlertManager::showScaneHelpTipsWithSureBlock([](const std::string&, NSInteger) {}); }

void SAWifiCodeVC::addMyObserver() {
    _volumeListener = NSNew<SAVolumeListener>();
    // Set before addObserver, so the first volume notice already finds the page.
    _volumeListener->delegate = std::dynamic_pointer_cast<VolumeListenerDelegate>(self<SAWifiCodeVC>());
    _volumeListener->addObserver();
}

const SASendVoiceView::Ptr& SAWifiCodeVC::voiceView() {
    if (!_voiceView) {
        // Made on first use with an empty frame; setupView then keeps whatever height the view
        // reports and sets only its place and width.
        _voiceView = NSAlloc<SASendVoiceView>();
        _voiceView->initWithFrame(CGRectZero);
    }
    return _voiceView;
}

// Gives nothing when the password cannot be obscured or the JSON cannot be written; setupView then
// leaves both code images unset.
std::optional<std::string> SAWifiCodeVC::qrText() const {
    const auto scrambled = SARSA::base64MyselfWithString(pwd);
    if (!scrambled) return std::nullopt;
    return convertToJsonData(NSDictionary{{"s", SSID}, {"p", *scrambled}});
}

void SAWifiCodeVC::setupView() {
    const CGSize screen = UIScreen::mainScreen()->bounds().size;
    const CGFloat width = screen.width, top = SASceneReply::barsHeight() + 16;
    const double scale = SASceneReply::fontScale();
    auto label = [&](CGRect frame, UIFont::Ptr font, const char* colour) {
        auto made = NSNew<UILabel>();
        made->setFrame(frame);
        made->setFont(std::move(font));
        made->setTextColor(LVColor::lv_colorWithHexString(colour));
        made->setNumberOfLines(0);
        made->setTextAlignment(NSTextAlignmentCenter);
        view()->addSubview(made);
        return made;
    };
    _titleLab = label(CGRectMake(20, top, width - 40, 30), UIFont::systemFontOfSize(20 * scale, UIFontWeightMedium), "#000000");
    _titleLab->setText(NSLocalizedString("device_scane_connectNet", ""));
    _tips1Lab = label(CGRectMake(20, top + 34, width - 40, 40), UIFont::systemFontOfSize(13), "#666666");
    _tips1Lab->setText(NSLocalizedString("device_used_scane_toNet", ""));
    // Leaves at least 60 points on either side and stops at 260: a 375-point screen gives 255, a
    // 414-point one 260 instead of 294. Everything below is placed from it; the button starts 10
    // points under the container.
    const CGFloat side = std::min<CGFloat>(width - 120, 260);
    _codeImgView = NSNew<UIImageView>();
    _codeImgView->setFrame(CGRectMake((width - side) / 2, top + 84, side, side));
    _codeImgView->setAccessibilityIdentifier("wifiCode");
    view()->addSubview(_codeImgView);
    _tips2Lab = label(CGRectMake(20, top + 94 + side, width - 40, 40), UIFont::systemFontOfSize(13), "#666666");
    const std::string inserted = NSLocalizedString("device_receiveNet_action_netDes", "");
    // The same string fills the sentence and is handed on to be coloured, so both calls must keep
    // using one value.
    _tips2Lab->setText(NSString::stringWithFormat(NSLocalizedString("device_receiveNet_action", ""), inserted));
    ToolBox::instance()->setAttributedString(_tips2Lab, inserted, LVColor::lv_colorWithHexString("#46B2FF"));
    _voiceContainerView = UIView::viewWithFrame(CGRectMake(15, top + 140 + side, width - 30, _voiceContainerHeight));
    view()->addSubview(_voiceContainerView);
    auto weak = NSWeak<SAWifiCodeVC>(this);
    _nextBtn = SASceneReply::textButton(CGRectMake(24, top + 150 + side + _voiceContainerHeight,
                                                   std::max<CGFloat>(0, width - 48), 44),
                                        NSLocalizedString("next_step", ""), "#FFFFFF", 17, [weak] {
        if (auto page = weak.lock()) page->nextClick();
    }, "nextClick:");
    _nextBtn->setBackgroundColor(LVColor::lv_colorWithHexString("#0095FF"));
    _nextBtn->layer()->setCornerRadius(22);
    _nextBtn->setClipsToBounds(true);
    _nextBtn->setAccessibilityIdentifier("wifiCodeNext");
    view()->addSubview(_nextBtn);
    // The code, drawn once: on the page and in the enlarged view.
    if (const auto text = qrText()) {
        _codeImgView->setImage(creatQRcodeWithUrlstring(*text, _codeImgView->frame().size.width));
        bigerImgView()->setImage(creatQRcodeWithUrlstring(*text, bigerImgView()->frame().size.width));
    }
    // An image view ignores touches by default; without this the tap never arrives.
    _codeImgView->setUserInteractionEnabled(true);
    auto tap = NSNew<UITapGestureRecognizer>();
    tap->addTarget(nullptr, [weak](UIGestureRecognizer&) {
        if (auto page = weak.lock()) page->imageAction();
    }, "imageAction:");
    _codeImgView->addGestureRecognizer(tap);
    auto bar = voiceView();
    _voiceContainerView->addSubview(bar);
    const CGFloat barHeight = bar->frame().size.height;
    // The bar's lower edge sits lvAdaptedWidth(4) above the container's, whatever height the bar
    // reports.
    bar->setFrame(CGRectMake(0, _voiceContainerHeight - lvAdaptedWidth(4) - barHeight, _voiceContainerView->frame().size.width, barHeight));
}

std::optional<std::string> SAWifiCodeVC::convertToJsonData(const PlistValue& dictionary) {
    auto text = NSJSONSerialization::stringWithJSONObject(dictionary, NSJSONWritingPrettyPrinted);
    if (!text) return std::nullopt;
    // Only layout breaks go: JSON writes a line feed inside a name or password as an escape, so
    // the values survive. The indentation stays.
    text->erase(std::remove(text->begin(), text->end(), '\n'), text->end());
    return text;
}

UIImage::Ptr SAWifiCodeVC::creatQRcodeWithUrlstring(const std::string& text, CGFloat size) {
    return createNonInterpolatedUIImageFormCIImage(SAQRCodeTools::createQRForString(text), size);
}

UIImage::Ptr SAWifiCodeVC::createNonInterpolatedUIImageFormCIImage(const std::shared_ptr<CIImage>& image, CGFloat size) {
    return SAQRCodeTools::createNonInterpolatedUIImageFormCIImage(image, size);
}

void SAWifiCodeVC::imageAction() {
    // Adding a view that is already there only moves it to the front, so a repeated call does not
    // stack copies.
    view()->addSubview(bigerImgView());
    _voiceContainerView->setHidden(true);
}

void SAWifiCodeVC::removeAction() {
    // Reads the field, not the accessor, which would build the view just to remove it.
    if (_bigerImgView) _bigerImgView->removeFromSuperview();
    _voiceContainerView->setHidden(false);
}

const UIImageView::Ptr& SAWifiCodeVC::bigerImgView() {
    if (!_bigerImgView) {
        const CGFloat width = UIScreen::mainScreen()->bounds().size.width;
        const CGFloat statusBar = UIApplication::sharedApplication()->statusBarFrame().size.height;
        _bigerImgView = NSNew<UIImageView>();
        // A 20-point status bar gives 64, which is not above 64, so the view starts at 68; a
        // 44-point one gives 88 and it starts at 92.
        _bigerImgView->setFrame(CGRectMake(20, statusBar + 44 > 64 ? 92 : 68, width - 40, width - 20));
        _bigerImgView->setContentMode(UIViewContentModeScaleToFill);
        _bigerImgView->setUserInteractionEnabled(true);
        _bigerImgView->setAccessibilityIdentifier("wifiCodeEnlarged");
        auto weak = NSWeak<SAWifiCodeVC>(this);
        auto tap = NSNew<UITapGestureRecognizer>();
        tap->addTarget(nullptr, [weak](UIGestureRecognizer&) {
            if (auto page = weak.lock()) page->removeAction();
        }, "removeAction:");
        _bigerImgView->addGestureRecognizer(tap);
    }
    return _bigerImgView;
}

void SAWifiCodeVC::volumeDidChanged(double volume) { voiceView()->changeVolume(volume); }

// At most one start waits: a repeated call replaces the earlier one. An id of 0 means that none is
// waiting.
void SAWifiCodeVC::playSound() {
    auto& loop = *NSRunLoop::mainRunLoop();
    if (_pendingStart) loop.cancelScheduledBlock(_pendingStart);
    auto weak = NSWeak<SAWifiCodeVC>(this);
    _pendingStart = loop.scheduleBlockAfterDelay(kSoundDelay, [weak] {
        auto page = weak.lock();
        if (!page) return;
        // Cleared before playing, so soundPending turns false and leaving does not cancel a block
        // that has already run.
        page->_pendingStart = 0;
        page->toPlaySound();
    });
}

void SAWifiCodeVC::toPlaySound() {
    // Without a name or a password there is no wave and the volume is left alone, so an open
    // network is offered by the QR code only.
    if (SSID.empty() || pwd.empty()) return;
    auto& helper = QZCSystemSoundHelper::shareQZCSystemSoundHelper();
    // Read only if none is kept: a second start before leaving would otherwise save the raised
    // volume as the user's.
    if (!_volumeBefore) _volumeBefore = helper.getVolume();
    helper.maximumVolume();
    voiceView()->changeVolume(1);
    const uint64_t mine = ++soundGeneration;
    // Name and password are copied, so the block does not touch the page from the queue. If this
    // start counts 5 and a stop then makes it 6, the block sees 6 and sends nothing.
    dispatch_async(soundQueue(), [name = SSID, password = pwd, mine] {
        // A stop queued after this start has already been counted: it wins.
        if (soundGeneration.load() != mine) return;
        QZSPlayerSDK::shareInstanceSDK()->QZSSendSoundWave(name, password, kSoundRepeats);
    });
}

void SAWifiCodeVC::stopPlaySound() {
    // The count rises at once, which voids a start still queued; the stop call itself waits behind
    // one already running.
    ++soundGeneration;
    dispatch_async(soundQueue(), [] { QZSPlayerSDK::shareInstanceSDK()->QZSStopSendSoundWave(); });
}

void SAWifiCodeVC::nextClick() {
    auto progress = NSNew<SADeviceAddProgressVC>();
    progress->deviceSn = deviceSn;
    progress->validateCode = validateCode;
    progress->ctString = ctString;
    // The push makes this page disappear, which stops the wave. Without a navigation controller
    // the new page is simply dropped.
    if (auto navigation = navigationController()) navigation->pushViewController(progress, true);
}
