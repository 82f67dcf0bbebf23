// The hotspot live page's layout, rotation and controls.
#include <algorithm>

#include "Foundation/NSBundle.h"
#include "Foundation/NSDispatch.h"
#include "Foundation/NSProcessInfo.h"
#include "PLXMacros/LVCGCommon.h"
#include "PLXUIKit/UIColor+LVColor.h"
#include "UIKit/UIApplication.h"
#include "UIKit/UIDevice.h"
#include "UIKit/UIFont.h"
#include "UIKit/UIImage.h"
#include "UIKit/UINavigationController.h"
#include "UIKit/UIScreen.h"
#include "UIKit/UIWindow.h"
#include "adddevice/SASetWifiViewController.h"
#include "common/hud/STProgressHUD.h"
#include "common/tools/QZCCreatImage.h"
#include "common/tools/SAVideoTool.h"
#include "common/tools/ToolBox.h"
#include "live/SAApVideoPreviewController.h"
#include "live/SALiveScreen.h"
#include "network/devicelink/SASecondVideoTRequest.h"
#include "playback/SAApPlayBackController.h"
#include "ptz/SARTVideoDirectionControlView.h"
#include "ptz/SAVideoPTZTool.h"
#include "common/tools/SAOrientationTools.h"

namespace {

std::string apControlsText(const char* key) { return NSLocalizedString(key, ""); }
// Sizes passed through here go through lvAdaptedWidth, while bare numbers such as the 44-point
// buttons and the 50-point bar stay fixed, so a layout sum below can mix both kinds.
CGFloat apControlsScaled(CGFloat value) { return lvAdaptedWidth(value); }

using SALiveScreen::longSide;
using SALiveScreen::shortSide;

using SALiveScreen::hasBottomInset;

// A null name gives a null image without asking imageNamed, so btnWithTitle can hand on the names
// it was given unchecked.
UIImage::Ptr image(const char* name) { return name ? UIImage::imageNamed(name) : nullptr; }

// There is no target object, so the button holds just the closure. The page holds the button,
// therefore an action must capture the page weakly; a strong capture would keep both alive for
// good.
void onApControlTap(const UIButton::Ptr& button, std::function<void()> action) {
    button->addTarget(nullptr, [action = std::move(action)](const std::shared_ptr<UIControl>&, UIEvent*) { action(); },
                      UIControlEventTouchUpInside);
}

// UIDevice counts begin calls against end calls. Asking first means a call made while
// notifications already run adds nothing to that count.
void startApOrientationNotifications() {
    auto device = UIDevice::currentDevice();
    while (!device->isGeneratingDeviceOrientationNotifications()) device->beginGeneratingDeviceOrientationNotifications();
}

}  // namespace

// ---- Layout ----

HSLightButton::Ptr SAApVideoPreviewController::btnWithTitle(const std::string& title, const char* imageName,
                                                            const char* hImgeName, const char* sImageName,
                                                            const char* shImageName, std::function<void()> sel) {
    // Builds one of the big buttons below the video. The size set here is the same bw by bh that
    // setUI uses when it gives the button its final frame, so a change to one has to be made in
    // the other too.
    auto button = NSAlloc<HSLightButton>();
    button->initWithFrame(CGRectMake(0, 0, apControlsScaled(60), apControlsScaled(60) + 26));
    button->setTitle(title, UIControlStateNormal);
    // Systems before 9.0 are asked for the font by its family name. Where the font is not
    // installed fontWithName gives null, and the system font of the same size steps in.
    const bool old = !NSProcessInfo::processInfo()->isOperatingSystemAtLeastVersion({9, 0, 0});
    UIFont::Ptr font = UIFont::fontWithName(old ? "PingFang SC" : "PingFangSC-Regular", 13);
    button->titleLabel()->setFont(font ? font : UIFont::systemFontOfSize(13));
    button->setTitleColor(LVColor::lv_colorWithHexString("#4A4B5C"), UIControlStateNormal);
    button->setImage(image(imageName), UIControlStateNormal);
    button->setImage(image(hImgeName), UIControlStateHighlighted);
    if (sImageName) button->setImage(image(sImageName), UIControlStateSelected);
    // Selected plus highlighted is a state of its own for UIButton. Without a picture for it,
    // pressing a button that is already selected would briefly show the normal picture.
    if (shImageName) button->setImage(image(shImageName), UIControlStateSelected | UIControlStateHighlighted);
    onApControlTap(button, std::move(sel));
    return button;
}

// Builds the portrait layout from the current frame of containerView, so the window must exist and
// have its frame before this runs. The later steps depend on the earlier ones: the stream button
// is placed from the full screen button, and the Wi-Fi button from the playback button.
void SAApVideoPreviewController::setUI() {
    const std::weak_ptr<SAApVideoPreviewController> weak = weakAs<SAApVideoPreviewController>();
    // Turns a member function into a tap action that holds the page weakly. A tap handled after
    // the page is gone does nothing.
    const auto call = [weak](void (SAApVideoPreviewController::*action)()) {
        return [weak, action] {
            if (auto page = weak.lock()) ((*page).*action)();
        };
    };
    auto root = view();
    root->setBackgroundColor(UIColor::whiteColor());
    const CGFloat width = root->bounds().size.width, height = root->bounds().size.height;
    const CGRect video = containerView->frame();
    root->addSubview(containerView);

    // The bar over the bottom of the video: listen, stream and full screen.
    videoBottomControlView = NSNew<UIView>();
    // The bar covers the last 50 points of the video and is added after containerView, so it lies
    // above the picture and gets the touches there.
    videoBottomControlView->setFrame(CGRectMake(0, CGRectGetMaxY(video) - 50, width, 50));
    videoBottomControlView->setBackgroundColor(UIColor::clearColor());
    root->addSubview(videoBottomControlView);
    soundBtn = UIButton::buttonWithType(UIButtonTypeCustom);
    soundBtn->setImage(image("close_voice_icon"), UIControlStateNormal);
    soundBtn->setImage(image("open_voice_icon"), UIControlStateSelected);
    soundBtn->sizeToFit();
    soundBtn->setFrame(CGRectMake(14, 13, soundBtn->frame().size.width, soundBtn->frame().size.height));
    {
        // The button is captured weakly because it stores this closure itself; a strong capture
        // would make it own itself. soundAction accepts the null that is left when the button has
        // gone.
        const std::weak_ptr<UIButton> weakButton = soundBtn;
        onApControlTap(soundBtn, [weak, weakButton] {
            if (auto page = weak.lock()) page->soundAction(weakButton.lock());
        });
    }
    rotateBtn = UIButton::buttonWithType(UIButtonTypeCustom);
    rotateBtn->setImage(image("screen_full_icon"), UIControlStateNormal);
    rotateBtn->sizeToFit();
    const CGSize rotateSize = rotateBtn->frame().size;
    rotateBtn->setFrame(CGRectMake(width - 14 - rotateSize.width, 13, rotateSize.width, rotateSize.height));
    onApControlTap(rotateBtn, call(&SAApVideoPreviewController::rotateAction));
    hdBtn = UIButton::buttonWithType(UIButtonTypeCustom);
    hdBtn->setTitle(apControlsText("tvm_sd"), UIControlStateNormal);
    hdBtn->setTitle(apControlsText("tvm_hd"), UIControlStateSelected);
    hdBtn->setTitleColor(UIColor::whiteColor(), UIControlStateNormal);
    hdBtn->titleLabel()->setFont(UIFont::systemFontOfSize(15));
    hdBtn->sizeToFit();
    const CGSize hdSize = hdBtn->frame().size;
    // Placed leftwards from the full screen button and centred on the sound button's height. With
    // that button at x 330, a gap of 40 and a title 30 wide, x is 330 - 40 - 30 = 260.
    hdBtn->setFrame(CGRectMake(rotateBtn->frame().origin.x - apControlsScaled(40) - hdSize.width,
                               CGRectGetMidY(soundBtn->frame()) - hdSize.height / 2, hdSize.width, hdSize.height));
    onApControlTap(hdBtn, call(&SAApVideoPreviewController::chooseHDAction));
    for (const auto& button : {soundBtn, hdBtn, rotateBtn}) videoBottomControlView->addSubview(button);

    // The big buttons below the video.
    buttonContainerView = NSNew<UIView>();
    // The height is held at zero or more, since a video reaching below the root view's bottom
    // would otherwise give a negative one.
    buttonContainerView->setFrame(CGRectMake(0, CGRectGetMaxY(video), width, std::max<CGFloat>(0, height - CGRectGetMaxY(video))));
    root->addSubview(buttonContainerView);
    photoBtn = btnWithTitle(apControlsText("mine_sheet_1"), "ap_photo", "ap_photo_h", nullptr, nullptr,
                            call(&SAApVideoPreviewController::photoButtonDidClicked));
    videoBtn = btnWithTitle(apControlsText("tvm_record"), "ap_video", "ap_video_h", "ap_video_s", "ap_video_s_h",
                            call(&SAApVideoPreviewController::videoButtonDidClicked));
    cloudBtn = btnWithTitle(apControlsText("ptz"), "ap_ptz", "ap_ptz_h", "apVideoCloud_select", "apVideoCloud_select",
                            call(&SAApVideoPreviewController::cloudAction));
    voiceBtn = btnWithTitle(apControlsText("talk"), "ap_voice", "ap_voice_h", "apVideoVoice_select",
                            "apVideoVoice_select", call(&SAApVideoPreviewController::voiceAction));
    playBackBtn = btnWithTitle(apControlsText("m_playBack"), "ap_play_back", "ap_play_back_h", nullptr, nullptr,
                               call(&SAApVideoPreviewController::playBackButtonDidClicked));
    // Two rows around a centred record button. Unscaled on a width of 375: bw 60, bh 86, row1 40,
    // row2 40 + 86 + 32 = 158. The record button is at x 157.5, photo at 157.5 - 58 - 60 = 39.5
    // and pan-tilt at 157.5 + 60 + 58 = 275.5, which leaves 39.5 free on both sides.
    const CGFloat bw = apControlsScaled(60), bh = apControlsScaled(60) + 26, row1 = apControlsScaled(40),
                  row2 = row1 + bh + apControlsScaled(32);
    const CGFloat recordX = (width - bw) / 2;
    videoBtn->setFrame(CGRectMake(recordX, row1, bw, bh));
    photoBtn->setFrame(CGRectMake(recordX - apControlsScaled(58) - bw, row1, bw, bh));
    cloudBtn->setFrame(CGRectMake(recordX + bw + apControlsScaled(58), row1, bw, bh));
    // The second row reuses the columns of the first: talk under photo, playback under record. The
    // place under pan-tilt stays empty.
    voiceBtn->setFrame(CGRectMake(photoBtn->frame().origin.x, row2, bw, bh));
    playBackBtn->setFrame(CGRectMake(recordX, row2, bw, bh));
    for (const auto& button : {photoBtn, videoBtn, cloudBtn, voiceBtn, playBackBtn}) buttonContainerView->addSubview(button);

    // The Wi-Fi settings entry.
    configNetBtn = UIButton::buttonWithType(UIButtonTypeCustom);
    // Half of the 44-point height, which makes the ends round. Clipping is needed as well, because
    // the gradient is a background image and would otherwise show square corners.
    configNetBtn->layer()->setCornerRadius(22);
    configNetBtn->setClipsToBounds(true);
    const CGFloat side = shortSide();
    // The gradient picture is drawn small and stretched to the button as its background. For a
    // short side of 375 it is 66 by 28 points.
    configNetBtn->setBackgroundImage(
        QZCCreatImage::creatImageFromColors({UIColor::colorWithRed(0, 149 / 255.0, 1, 1),
                                             UIColor::colorWithRed(70 / 255.0, 178 / 255.0, 1, 1)},
                                            1, CGRectMake(0, 0, side * 132 / 750, side * 56 / 750)),
        UIControlStateNormal);
    configNetBtn->setImage(image("apVideoWifi"), UIControlStateNormal);
    configNetBtn->setTitle(apControlsText("tvm_confignet"), UIControlStateNormal);
    configNetBtn->setTitleColor(UIColor::whiteColor(), UIControlStateNormal);
    configNetBtn->titleLabel()->setFont(UIFont::systemFontOfSize(16));
    // Equal and opposite insets move the title 5 points away from the icon without narrowing the
    // room it has.
    configNetBtn->setTitleEdgeInsets(UIEdgeInsetsMake(0, 5, 0, -5));
    // Unscaled, the playback button ends at 158 + 86 = 244, so this button starts at 244 + 54 =
    // 298 within buttonContainerView.
    configNetBtn->setFrame(CGRectMake(35, CGRectGetMaxY(playBackBtn->frame()) + apControlsScaled(54), width - 70, 44));
    onApControlTap(configNetBtn, call(&SAApVideoPreviewController::configNetAction));
    buttonContainerView->addSubview(configNetBtn);

    buildLandscapeElements();
}

// Makes the landscape controls once, hidden, inside the video window so that they move with it.
// horizontalControlView gets no frame here: viewWillTransitionToSize sets its frame and decides
// which set of controls shows.
void SAApVideoPreviewController::buildLandscapeElements() {
    const std::weak_ptr<SAApVideoPreviewController> weak = weakAs<SAApVideoPreviewController>();
    horizontalControlView = NSNew<UIView>();
    horizontalControlView->setBackgroundColor(UIColor::clearColor());
    horizonSoundBtn = UIButton::buttonWithType(UIButtonTypeCustom);
    horizonSoundBtn->setImage(image("video_btn_voicedis_full_n"), UIControlStateNormal);
    horizonSoundBtn->setImage(image("rt_voice_open_lan"), UIControlStateSelected);
    horizonSoundBtn->setFrame(CGRectMake(0, 0, 44, 44));
    {
        const std::weak_ptr<UIButton> weakButton = horizonSoundBtn;
        onApControlTap(horizonSoundBtn, [weak, weakButton] {
            if (auto page = weak.lock()) page->soundAction(weakButton.lock());
        });
    }
    horizonHDBtn = UIButton::buttonWithType(UIButtonTypeCustom);
    horizonHDBtn->setBackgroundColor(UIColor::colorWithRed(0, 0, 0, 0.55));
    horizonHDBtn->layer()->setCornerRadius(22);
    horizonHDBtn->setClipsToBounds(true);
    horizonHDBtn->setTitle(apControlsText("tvm_sd"), UIControlStateNormal);
    horizonHDBtn->setTitle(apControlsText("tvm_hd"), UIControlStateSelected);
    horizonHDBtn->setTitleColor(UIColor::whiteColor(), UIControlStateNormal);
    horizonHDBtn->titleLabel()->setFont(UIFont::systemFontOfSize(13));
    // The column is 112 high with a 44-point button at each end: sound covers 0 to 44 and the
    // stream button 68 to 112, which leaves a gap of 24. The same 112 is used where the column is
    // placed on rotation.
    horizonHDBtn->setFrame(CGRectMake(0, 112 - 44, 44, 44));
    onApControlTap(horizonHDBtn, [weak] {
        if (auto page = weak.lock()) page->chooseHDAction();
    });
    horizontalControlView->addSubview(horizonSoundBtn);
    horizontalControlView->addSubview(horizonHDBtn);
    horizontalControlView->setHidden(true);
    containerView->addSubview(horizontalControlView);

    horizonTopBtn = UIButton::buttonWithType(UIButtonTypeCustom);
    horizonTopBtn->setBackgroundColor(UIColor::clearColor());
    horizonTopBtn->setImage(image("bar_fanhui_white"), UIControlStateNormal);
    // The serial is read once, at this point, so deviceSn has to be set before setUI runs.
    horizonTopBtn->setTitle(deviceSn, UIControlStateNormal);
    horizonTopBtn->setTitleColor(UIColor::whiteColor(), UIControlStateNormal);
    horizonTopBtn->titleLabel()->setFont(UIFont::systemFontOfSize(17));
    horizonTopBtn->setTitleEdgeInsets(UIEdgeInsetsMake(0, 15, 0, -15));
    horizonTopBtn->sizeToFit();
    const CGSize size = horizonTopBtn->frame().size;
    // The insets push the title 15 points to the right, and the frame is widened by the same 15
    // after sizeToFit so that the title still lies within the button.
    horizonTopBtn->setFrame(CGRectMake(45, 25, size.width + 15, size.height));
    onApControlTap(horizonTopBtn, [weak] {
        if (auto page = weak.lock()) page->backVerticalAction();
    });
    horizonTopBtn->setHidden(true);
    containerView->addSubview(horizonTopBtn);
}

// ---- Rotation ----

UIInterfaceOrientationMask SAApVideoPreviewController::supportedInterfaceOrientations() const {
    // Upside-down portrait is left out; the page turns to upright portrait and to both landscape
    // sides.
    return UIInterfaceOrientationMaskPortrait | UIInterfaceOrientationMaskLandscapeLeft |
           UIInterfaceOrientationMaskLandscapeRight;
}

void SAApVideoPreviewController::rotateAction() { setControllerOrientation(1); }

void SAApVideoPreviewController::backVerticalAction() { setControllerOrientation(0); }

void SAApVideoPreviewController::setControllerOrientation(int orientation) {
    // The argument 1 asks for landscape and every other value for portrait. No view is changed
    // here: the layout follows in viewWillTransitionToSize once the size really changes.
    SAOrientationTools::turnPage(*this, orientation == 1);
}

// Switches between the portrait and landscape layouts by the coming size, whether a button or the
// device caused the turn. A square size counts as portrait. The views of setUI are used without a
// check, so setUI must have run before the first transition.
void SAApVideoPreviewController::viewWillTransitionToSize(CGSize size, UIViewControllerTransitionCoordinator& coordinator) {
    SABaseViewController::viewWillTransitionToSize(size, coordinator);
    // Done before isLand changes. The pop-up on screen was built and placed for the old
    // orientation; dropping it lets the next capture build the one that fits the new orientation.
    hideCaptureViewMethod();
    const bool landscape = size.width > size.height;
    isLand = landscape;
    if (auto navigation = navigationController()) navigation->setNavigationBarHidden(landscape, false);
    videoBottomControlView->setHidden(landscape);
    buttonContainerView->setHidden(landscape);
    horizontalControlView->setHidden(!landscape);
    horizonTopBtn->setHidden(!landscape);
    view()->setBackgroundColor(landscape ? UIColor::blackColor() : UIColor::whiteColor());
    if (landscape) {
        const bool inset = hasBottomInset();
        // On a phone with a bottom inset 44 points stay free at both ends. A screen of 812 by 375
        // gives a window at x 44 that is 812 - 88 = 724 wide; without the inset the window fills
        // the screen.
        containerView->setFrame(CGRectMake(inset ? 44 : 0, 0, longSide() - (inset ? 88 : 0), shortSide()));
        // Turning to landscape ends a talk and closes the pan-tilt panel. A running recording goes
        // on, as that method does not touch it, and turning back to portrait makes no such call.
        changeScreenReleaseRecordAndAudioNlocalChannel(kLocalChannel, false);
    } else {
        // A 16:9 picture across the short side: 375 wide gives a height of about 210.9.
        containerView->setFrame(CGRectMake(0, 0, shortSide(), shortSide() * 9 / 16));
    }
    const CGRect bounds = containerView->bounds();
    // The column is 40 scaled points from the right edge and centred vertically. In a window of
    // 724 by 375, unscaled, x is 724 - 40 - 44 = 640 and y is (375 - 112) / 2 = 131.5.
    horizontalControlView->setFrame(
        CGRectMake(bounds.size.width - apControlsScaled(40) - 44, (bounds.size.height - 112) / 2, 44, 112));
    // The player is told the new size separately. The bounds were read after the window's frame
    // was set; taken earlier, they would still be those of the old orientation.
    QZSPlayerSDK::shareInstanceSDK()->changeOpenGLViewFrameChannel(kLocalChannel, bounds);
    containerView->changeScreenReminderViewChangeFrame(1);
}

void SAApVideoPreviewController::changeScreenReleaseRecordAndAudioNlocalChannel(int channel, bool openTalk) {
    // Status 3 is what judgeCurrentVideoConnectStatus accepts as ready for use; in every other
    // status this call changes nothing. With openTalk true a running talk is kept, but the
    // pan-tilt panel still closes.
    if (containerView->videoStatus() != 3) return;
    if (containerView->isTalking() && !openTalk) stopDoubleTalkChannel(channel);
    if (videoDirectionControlView) {
        videoDirectionControlView->hideAlertview();
        videoDirectionControlView.reset();
    }
}

// ---- Listening and the stream ----

bool SAApVideoPreviewController::judgeCurrentVideoConnectStatus(const SAVideoView::Ptr& videoView) const {
    // A null window counts as not ready. A refusal also shows the please-wait message, so this
    // belongs in answers to a user's tap and not in silent checks.
    if (videoView && videoView->videoStatus() == 3) return true;
    STProgressHUD::saas_otherShowErrorWithStatus(apControlsText("tvm_please_wait_operation"));
    return false;
}

// Serves the portrait and the landscape sound button. The new state is the opposite of the tapped
// button's, and both buttons are set to it, so they agree after a rotation.
void SAApVideoPreviewController::soundAction(const UIButton::Ptr& sender) {
    if (!sender || !judgeCurrentVideoConnectStatus(containerView)) return;
    const bool open = !sender->isSelected();
    soundBtn->setSelected(open);
    horizonSoundBtn->setSelected(open);
    // Comes after the buttons are set because it may overrule them: during a talk it selects both
    // again and leaves the sound as it is.
    listenOperationVideoView(containerView, open);
}

void SAApVideoPreviewController::listenOperationVideoView(const SAVideoView::Ptr& videoView, bool withisOpen) {
    if (videoView->isTalking()) {
        voiceButtonStatus(true);
        return;
    }
    // The window's flag and the player's sound change together; talkVideoView later reads the flag
    // to decide whether there is sound to switch off.
    videoView->setIsAudioing(withisOpen);
    QZSPlayerSDK::shareInstanceSDK()->playerControlSoundChannel(kLocalChannel, withisOpen);
}

// Sets the buttons, the window's flag and the player's sound in one go. Unlike
// listenOperationVideoView it does not ask whether a talk is on, which is why the start and the
// end of a talk use it.
void SAApVideoPreviewController::setListenStatus(bool open, const SAVideoView::Ptr& videoView) {
    voiceButtonStatus(open);
    videoView->setIsAudioing(open);
    QZSPlayerSDK::shareInstanceSDK()->playerControlSoundChannel(kLocalChannel, open);
}

void SAApVideoPreviewController::voiceButtonStatus(bool selected) {
    soundBtn->setSelected(selected);
    horizonSoundBtn->setSelected(selected);
}

// Selected means HD. The stream is changed by a full reconnect: what uses the connection is
// released first, then the channel is disconnected, and the new type is on the window before
// connectVideo starts. There is no check of the connection, so the choice also works while the
// video is not playing.
void SAApVideoPreviewController::chooseHDAction() {
    const bool hd = !hdBtn->isSelected();
    hdBtn->setSelected(hd);
    horizonHDBtn->setSelected(hd);
    releaseRecordAndAudioNlocalChannel(kLocalChannel, false);
    QZSPlayerSDK::shareInstanceSDK()->disconnect(kLocalChannel);
    containerView->setStreamBtnType(hd ? "HD" : "SD");
    connectVideo();
}

// ---- Snapshot and recording ----

SACaptureResultView::Ptr SAApVideoPreviewController::capturePopUp() {
    // Gives the pop-up for the current orientation, made on first use and reused until
    // hideCaptureViewMethod drops it. The page owns the pop-up, so the callback holds the page
    // weakly.
    const std::weak_ptr<SAApVideoPreviewController> weak = weakAs<SAApVideoPreviewController>();
    const auto block = [weak](int action, bool isVideo, const UIImage::Ptr& cover, const std::string& path) {
        if (auto page = weak.lock()) page->captureShowType(action, isVideo, cover, path);
    };
    if (isLand) {
        if (!landScreenCaptureView) {
            landScreenCaptureView = NSAlloc<SARTLandScreenCaptureView>();
            landScreenCaptureView->initWithFrame(CGRectZero);
            landScreenCaptureView->setScreenCaptureBlock(block);
        }
        return landScreenCaptureView;
    }
    if (!screenCaptureView) {
        screenCaptureView = NSAlloc<SARTScreenCaptureView>();
        screenCaptureView->initWithFrame(CGRectZero);
        screenCaptureView->setScreenCaptureBlock(block);
    }
    return screenCaptureView;
}

void SAApVideoPreviewController::placeCapturePopUp(const SACaptureResultView::Ptr& popUp) {
    if (isLand) {
        // The pop-up lies in the root view, while the column's x counts from the window. Unscaled
        // without inset, a column at 583 gives x 418 and a right edge at 563, 20 points before the
        // column. With inset the window starts at 44: a column at 640 gives x 495 and a right edge
        // at 640, which is 44 points before the column's place in the root view.
        const CGFloat x =
            (hasBottomInset() ? 20 : 0) + (horizontalControlView->frame().origin.x - apControlsScaled(145)) - 20;
        popUp->setFrame(CGRectMake(x, apControlsScaled(56), apControlsScaled(145), apControlsScaled(168)));
    } else {
        // Starts at the left edge with its lower edge level with the video's height: unscaled, a
        // video 210.9 high puts it at y 126.9.
        popUp->setFrame(CGRectMake(0, containerView->frame().size.height - apControlsScaled(84), apControlsScaled(290),
                                   apControlsScaled(84)));
    }
}

// Keeps a single timer. A new capture cancels the running one, so the pop-up stays for the full
// kCaptureHide after the latest capture and is not cut short by an earlier one.
void SAApVideoPreviewController::scheduleCaptureHide() {
    auto loop = NSRunLoop::mainRunLoop();
    if (_captureHideTask) loop->cancelScheduledBlock(_captureHideTask);
    const std::weak_ptr<SAApVideoPreviewController> weak = weakAs<SAApVideoPreviewController>();
    _captureHideTask = loop->scheduleBlockAfterDelay(kCaptureHide, [weak] {
        if (auto page = weak.lock()) {
            // The id is cleared before hiding, so hideCaptureViewMethod does not try to cancel the
            // block that is just running.
            page->_captureHideTask = 0;
            page->hideCaptureViewMethod();
        }
    });
}

void SAApVideoPreviewController::photoButtonDidClicked() {
    if (judgeCurrentVideoConnectStatus(containerView)) captureVideoView(containerView);
}

// The player saves the picture to a fresh path and the pop-up loads it from there half a second
// later, which gives the file time to be written. The path is captured by value, so a second
// snapshot within that time does not change which file the first one shows.
void SAApVideoPreviewController::captureVideoView(const SAVideoView::Ptr&) {
    const std::string path = SAVideoTool::getCapturePath();
    QZSPlayerSDK::shareInstanceSDK()->playSnapshotChannel(kLocalChannel, path, 0);
    const std::weak_ptr<SAApVideoPreviewController> weak = weakAs<SAApVideoPreviewController>();
    NSRunLoop::mainRunLoop()->scheduleBlockAfterDelay(0.5, [weak, path] {
        auto page = weak.lock();
        if (!page) return;
        page->scheduleCaptureHide();
        // When a page of another kind has come to the front by then, no pop-up is made; the
        // picture stays at its path.
        if (!std::dynamic_pointer_cast<SAApVideoPreviewController>(ToolBox::instance()->findCurrentViewController())) return;
        auto popUp = page->capturePopUp();
        page->placeCapturePopUp(popUp);
        popUp->setCoverImage(UIImage::imageWithContentsOfFile(path));
        popUp->setLocalPath(path);
        popUp->setIsVideo(false);
        page->view()->addSubview(popUp);
    });
}

void SAApVideoPreviewController::videoButtonDidClicked() {
    if (!judgeCurrentVideoConnectStatus(containerView)) return;
    // Whatever the name suggests, true is the case in which the low-memory message appears and the
    // button keeps its state.
    if (SAVideoTool::availableMemory()) {
        STProgressHUD::saas_otherShowErrorWithStatus(apControlsText("tvm_memory_little"));
        return;
    }
    // The button's state is the switch: it flips first, and the new value says whether to start or
    // to stop. A start that fails is taken back in recordVideoMethodOpen.
    videoBtn->setSelected(!videoBtn->isSelected());
    recordVideoMethodOpen(videoBtn->isSelected(), containerView);
}

void SAApVideoPreviewController::recordVideoMethodOpen(bool open, const SAVideoView::Ptr&) {
    auto sdk = QZSPlayerSDK::shareInstanceSDK();
    if (open) {
        // The folder comes first and the file name second; an entry that is missing or not a
        // string becomes empty text. The two are joined without a separator, so the folder has to
        // end with its own slash for the full path to be right.
        const NSArray parts = SAVideoTool::getSaveRecordPath();
        const std::string folder = parts.size() > 0 && parts[0].isString() ? parts[0].stringValue() : std::string();
        const std::string name = parts.size() > 1 && parts[1].isString() ? parts[1].stringValue() : std::string();
        recordVideoPath = folder + name;
        _recordStartPath = recordVideoPath;
        // Set to 1 before a start and to 2 before a stop, ahead of the player call in both cases,
        // so whatever runs during that call already finds the new value. A start that fails sets
        // it back to 0.
        stopRecordType = 1;
        // No record folder or no connection: nothing records, so the button does not claim it.
        if (sdk->playRecordChannel(kLocalChannel, folder, name, true) != 0) {
            videoBtn->setSelected(false);
            stopRecordType = 0;
        }
    } else {
        stopRecordType = 2;
        sdk->playRecordChannel(kLocalChannel, "", "", false);
    }
}

void SAApVideoPreviewController::stopVideo() {
    // Either sign of a recording is enough. The button is selected as soon as a start is asked
    // for, while the start itself does not set the window's flag, so testing the flag alone could
    // miss a recording that has just begun. With neither set, the call does nothing.
    if (!containerView->isRecordingVideo() && !videoBtn->isSelected()) return;
    videoBtn->setSelected(false);
    containerView->setIsRecordingVideo(false);
    stopRecordType = 2;
    QZSPlayerSDK::shareInstanceSDK()->playRecordChannel(kLocalChannel, "", "", false);
    if (_recordTimerView) _recordTimerView->takeOffView(true);
}

// Shows the same pop-up as a snapshot, with the cover taken from the recording itself. It has to
// run while recordVideoPath still names the finished file; a new recording replaces that path.
void SAApVideoPreviewController::showRecordView() {
    scheduleCaptureHide();
    auto popUp = capturePopUp();
    placeCapturePopUp(popUp);
    popUp->setCoverImage(SAVideoTool::getRecordVideoThumImagePath(recordVideoPath));
    popUp->setLocalPath(recordVideoPath);
    popUp->setIsVideo(true);
    view()->addSubview(popUp);
}

// Drops the pop-ups of both orientations as well as removing them from the screen, so the next
// capture builds a new one. With no pop-up and no timer it changes nothing.
void SAApVideoPreviewController::hideCaptureViewMethod() {
    if (_captureHideTask) NSRunLoop::mainRunLoop()->cancelScheduledBlock(_captureHideTask);
    _captureHideTask = 0;
    if (screenCaptureView) screenCaptureView->removeFromSuperview();
    if (landScreenCaptureView) landScreenCaptureView->removeFromSuperview();
    screenCaptureView.reset();
    landScreenCaptureView.reset();
}

void SAApVideoPreviewController::captureShowType(int type, bool withVideo, const UIImage::Ptr& withImage,
                                                 const std::string& localPath) {
    // Type 1 opens the album page and gives up the live connection for it, releasing recording and
    // talk before the disconnect. Other types offer the file for sharing and leave the video
    // connected.
    if (type == 1) {
        releaseRecordAndAudioNlocalChannel(kLocalChannel, false);
        setControllerOrientation(0);
        QZSPlayerSDK::shareInstanceSDK()->disconnect(kLocalChannel);
        if (auto navigation = navigationController())
            navigation->pushViewController(SACaptureResultView::albumPageWithLocalPath(localPath), true);
        return;
    }
    // The pop-up's own file: the page's recording path may already name a newer recording.
    if (auto sheet = SACaptureResultView::shareSheet(withVideo, withImage, localPath)) presentViewController(sheet, true);
}

// ---- Pan-tilt ----

void SAApVideoPreviewController::cloudAction() {
    if (!judgeCurrentVideoConnectStatus(containerView)) return;
    // Opening the pan-tilt panel ends a recording in progress, with the button and the timer view
    // reset along with it.
    stopVideo();
    creatVideoDirectionControlView();
}

void SAApVideoPreviewController::creatVideoDirectionControlView() {
    const std::weak_ptr<SAApVideoPreviewController> weak = weakAs<SAApVideoPreviewController>();
    // Serial and channel joined by an underscore, so serial S with channel 1 gives S_1. Two
    // channels of one device therefore get different keys.
    const std::string key = channelModel->deviceSn + "_" + std::to_string(channelModel->remoteChannel());
    videoDirectionControlView = SARTVideoDirectionControlView::showVideoDirectionViewfromAp(
        true,
        [weak](NSInteger direction, float speed) {
            auto page = weak.lock();
            // A direction equal to the last one handled is dropped, so a held button sends one
            // command. Directions 3, 3, 12, 3 lead to a move, nothing, a stop and a move again,
            // because 12 is remembered as well.
            if (!page || direction == page->ptzNumber) return;
            page->ptzNumber = int32_t(direction);
            auto tool = SAVideoPTZTool::shareInstance();
            if (direction == 12) {
                // 12 is the stop. It is passed with currentDirection, which is stored for moves
                // alone and so still names the movement to be ended.
                tool->stopControlVideoView(page->containerView, int(speed), page->currentDirection);
                return;
            }
            page->currentDirection = int32_t(direction);
            const std::weak_ptr<SAVideoView> window = page->containerView;
            // When the tool calls back, the token is released and ptzNumber cleared, so the same
            // direction can be sent again. The window is held weakly and may be null by then.
            tool->controlYZT(int(direction), page->containerView, int(speed), [weak, window] {
                auto again = weak.lock();
                if (!again) return;
                SAVideoPTZTool::shareInstance()->releaseTokenVideoView(window.lock());
                again->ptzNumber = 0;
            });
        },
        [weak] {
            auto page = weak.lock();
            if (!page) return;
            // The panel's other callback does the same clean-up. Without the reset to 0, the next
            // command in the last direction would be dropped as a repeat.
            SAVideoPTZTool::shareInstance()->releaseTokenVideoView(page->containerView);
            page->ptzNumber = 0;
        },
        key, false);
}

// ---- Talk ----

void SAApVideoPreviewController::voiceAction() {
    if (judgeCurrentVideoConnectStatus(containerView)) startDoubleTalkVideoView(containerView);
}

void SAApVideoPreviewController::startDoubleTalkVideoView(const SAVideoView::Ptr& videoView) {
    // Type 2 is the one-way talk: the panel opens at once, and neither the microphone permission
    // nor a talk is asked for here. The window still counts as talking, which keeps the sound
    // buttons on. Other types ask for the permission and then start the talk right away.
    if (videoView->supportChatType() == 2) {
        setListenStatus(true, videoView);
        videoView->setIsTalking(true);
        voiceButtonStatus(true);
        creatTalkViewVideoView(videoView);
        return;
    }
    // The progress display stays up beyond this method. A chat event, the refusal of the
    // permission or the guard set in talkVideoView takes its place.
    STProgressHUD::show();
    const std::weak_ptr<SAApVideoPreviewController> weak = weakAs<SAApVideoPreviewController>();
    const std::weak_ptr<SAVideoView> window = videoView;
    SAVideoTool::getMicrophonePermisionSuccess(
        [weak, window] {
            // The answer may come on another thread and after a long wait at the system's
            // question, so the work moves to the main queue and goes on only if page and window
            // both still exist.
            dispatch_async(dispatch_get_main_queue(), [weak, window] {
                auto page = weak.lock();
                auto shown = window.lock();
                if (page && shown) page->talkVideoView(shown);
            });
        },
        [weak] {
            dispatch_async(dispatch_get_main_queue(), [weak] {
                auto page = weak.lock();
                if (!page) return;
                page->voiceButtonStatus(false);
                STProgressHUD::saas_otherShowErrorWithStatus(apControlsText("tvm_please_talk_power"));
            });
        });
}

void SAApVideoPreviewController::talkVideoView(const SAVideoView::Ptr& videoView) {
    auto sdk = QZSPlayerSDK::shareInstanceSDK();
    // Listening is switched off while the talk is being set up. Once the talk is confirmed,
    // handleChatEvent turns it on again for the answer from the other side.
    if (videoView->isAudioing()) {
        videoView->setIsAudioing(false);
        voiceButtonStatus(false);
        sdk->playerControlSoundChannel(kLocalChannel, false);
    }
    if (videoView->supportChatType() == 1) sendSetChatVideoView(videoView);
    SAVideoTool::talkSetAgcU3CE(videoView->isU3CE(), videoView->agcMutiple());
    // The page becomes the receiver before the talk starts, so the first chat event cannot be
    // missed.
    sdk->setChatSdkDelegate(weakAs<ChatEventDelegate>());
    chatID = sdk->startTalk(jsonDataString, channelModel->remoteChannel());
    cancelTalkGuard();
    const std::weak_ptr<SAApVideoPreviewController> weak = weakAs<SAApVideoPreviewController>();
    // Ends the attempt when no chat event comes within kTalkGuard; the first event cancels it.
    // This method runs on the main queue and events are handled there too, so an event cannot be
    // handled before the guard exists.
    _talkGuardTask = NSRunLoop::mainRunLoop()->scheduleBlockAfterDelay(kTalkGuard, [weak] {
        if (auto page = weak.lock()) {
            page->_talkGuardTask = 0;
            page->dismissProgressHUD();
        }
    });
}

void SAApVideoPreviewController::cancelTalkGuard() {
    if (_talkGuardTask) NSRunLoop::mainRunLoop()->cancelScheduledBlock(_talkGuardTask);
    _talkGuardTask = 0;
}

void SAApVideoPreviewController::sendSetChatVideoView(const SAVideoView::Ptr& videoView) {
    // Asks the device for two-way chat. Both replies are ignored, so a failure shows no message
    // and does not stop the talk. For type 1 it is sent before the talk starts and again when the
    // talk is confirmed.
    SASecondVideoTRequest::secondSendDataWithModel(
        videoView->channelModel(),
        NSDictionary{{"method", "chat_set_param"},
                     {"param", NSDictionary{{"channelid", 0LL}, {"chartAttr", NSDictionary{{"chatMode", "TWO_WAY"}}}}}},
        [](const std::shared_ptr<NSURLSessionDataTask>&, const PlistValue&) {},
        [](const std::shared_ptr<NSURLSessionDataTask>&, const NSError&) {});
}

// More than hiding the progress display: this gives up a talk that did not come about.
// stopDoubleTalkChannel stops the waiting chat id, and the error is shown after the progress
// display has gone.
void SAApVideoPreviewController::dismissProgressHUD() {
    containerView->setIsTalking(false);
    stopDoubleTalkChannel(kLocalChannel);
    STProgressHUD::dismiss();
    STProgressHUD::saas_otherShowErrorWithStatus(apControlsText("tvm_talking_fail_reset"));
}

void SAApVideoPreviewController::ChatEventCallBackChannel(int, int withEventState, const NSDictionary& withJsonData) {
    const std::weak_ptr<SAApVideoPreviewController> weak = weakAs<SAApVideoPreviewController>();
    // The rest runs on the main queue, whichever thread brought the event. The data is copied into
    // the block, since the reference may not outlive this call.
    dispatch_async(dispatch_get_main_queue(), [weak, withEventState, json = withJsonData] {
        if (auto page = weak.lock()) page->handleChatEvent(withEventState, json);
    });
}

void SAApVideoPreviewController::handleChatEvent(int state, const NSDictionary& jsonDictionary) {
    // Any event counts as an answer, a failure too, so the guard must not report a second error
    // afterwards.
    cancelTalkGuard();
    const PlistValue json(jsonDictionary);
    switch (state) {
    case 1:
        // State 1 means that the talk runs: sound comes on, the window is marked as talking and
        // the panel replaces the progress display. chatID was set by talkVideoView and goes to the
        // panel.
        setListenStatus(true, containerView);
        containerView->setIsTalking(true);
        voiceButtonStatus(true);
        STProgressHUD::dismiss();
        creatTalkViewVideoView(containerView);
        if (containerView->supportChatType() == 1) sendSetChatVideoView(containerView);
        return;
    case 2: case 3: {
        // In states 2 and 3 the reason is taken from the event's code and shown. The id is cleared
        // without a stopTalk, so a later stop does not end it a second time.
        const std::string text = SAVideoTool::getConnectDetailCode(json["code"]);
        containerView->setIsTalking(false);
        voiceButtonStatus(false);
        STProgressHUD::saas_otherShowErrorWithStatus(text);
        chatID = 0;
        return;
    }
    // State 4 forgets the id without a message and leaves the buttons, the window's flag and the
    // panel as they are.
    case 4: chatID = 0; return;
    default:
        voiceButtonStatus(false);
        STProgressHUD::dismiss();
        chatID = 0;
        return;
    }
}

void SAApVideoPreviewController::creatTalkViewVideoView(const SAVideoView::Ptr& videoView) {
    // The old panel goes first. It hangs in the key window, and once talkView points to a new one
    // nothing here could remove the old one.
    removeTalkView();
    const CGSize screen = UIScreen::mainScreen()->bounds().size;
    const CGFloat bar = hasBottomInset() ? 88 : 64;
    // Measured from the top of the screen, hence the 88 or 64 points for the bars above the video.
    // On 375 by 812 with inset, unscaled: 210.9 + 88 + 30 = 328.9, and the panel takes the
    // remaining 483.1. The sum assumes portrait, where the screen's width is the short side.
    const CGFloat y = screen.width * 9 / 16 + bar + apControlsScaled(30);
    talkView = NSAlloc<SATalkView>();
    talkView->initWithFrame(CGRectMake(0, y, screen.width, screen.height - y), videoView->supportChatType() == 2 ? 1 : 0,
                            videoView);
    talkView->setDelegate(weakAs<TalkViewDelegate>());
    talkView->setChatID(chatID);
    // The panel is in the key window and not in the page's view, so leaving the page does not take
    // it away; removeTalkView has to be called.
    if (auto key = UIApplication::sharedApplication()->keyWindow()) key->addSubview(talkView);
}

void SAApVideoPreviewController::removeTalkView() {
    if (talkView) talkView->removeFromSuperview();
    talkView.reset();
}

// Needs an existing panel; both callers have checked that one is being held. They also read the
// held flag before calling, because it is cleared here.
void SAApVideoPreviewController::endPressInProgress() {
    talkView->setIsLongGes(false);
    startApOrientationNotifications();
}

void SAApVideoPreviewController::stopDoubleTalkChannel(int) {
    // Ends a talk in whatever stage it is, including a start still waiting for its event, which is
    // why the guard is cancelled as well. Calling it with no talk on just leaves sound and buttons
    // off.
    containerView->setIsTalking(false);
    voiceButtonStatus(false);
    setListenStatus(false, containerView);
    auto sdk = QZSPlayerSDK::shareInstanceSDK();
    sdk->setChatSdkDelegate(weakAs<ChatEventDelegate>());
    cancelTalkGuard();
    const bool pressing = talkView && talkView->isLongGes();
    if (pressing) endPressInProgress();
    // A one-way panel whose button is not held has no talk running. Without a panel a two-way start may
    // still wait for its chat event: its chat id is stopped too, so no talk outlives the page's stop.
    const bool running = pressing || (talkView ? talkView->talkType() == 0 : true);
    // A held one-way button, a two-way panel or no panel at all lets the stop through; a one-way
    // panel that is not held does not. An id of 0 means that there is nothing to stop.
    if (running && chatID > 0) sdk->stopTalk(chatID);
    chatID = 0;
    removeTalkView();
}

void SAApVideoPreviewController::stopTalkDelegateCallBackType(NSInteger type, int chatId) {
    containerView->setIsTalking(false);
    setListenStatus(false, containerView);
    voiceButtonStatus(false);
    const bool pressing = talkView && talkView->isLongGes();
    // A non-zero type with the button not held just closes the panel. Type 0 or a held button
    // means that a talk is on, which has to be stopped first.
    if (type != 0 && !pressing) {
        removeTalkView();
        return;
    }
    if (pressing) endPressInProgress();
    auto sdk = QZSPlayerSDK::shareInstanceSDK();
    sdk->setChatSdkDelegate(weakAs<ChatEventDelegate>());
    if (chatId > 0) sdk->stopTalk(chatId);
    // The id stopped is the one the panel passed in. The page's own is cleared only when it is the
    // same, so a talk with another id can still be stopped later.
    if (chatId == chatID) chatID = 0;
    removeTalkView();
}

// Takes over an id given from outside, so that stopDoubleTalkChannel later stops that talk.
void SAApVideoPreviewController::updateChatID(int chatId) { chatID = chatId; }

// ---- Playback and the Wi-Fi settings ----

void SAApVideoPreviewController::playBackButtonDidClicked() {
    // Releases recording and talk, then disconnects, before the playback page opens. Unlike the
    // Wi-Fi entry it does not require a playing video, so playback can be opened while the live
    // picture is still connecting.
    releaseRecordAndAudioNlocalChannel(kLocalChannel, false);
    QZSPlayerSDK::shareInstanceSDK()->disconnect(kLocalChannel);
    auto playback = NSNew<SAApPlayBackController>();
    playback->setDevideSn(deviceSn);
    playback->channelId = 1;
    playback->selectLocalChannel = 1;
    playback->isFromHome = true;
    // The playback page gets a model newly made from the serial and password and does not share
    // this page's channelModel.
    playback->channelModel = hotspotChannelModel(deviceSn, devicePwd);
    if (auto navigation = navigationController()) navigation->pushViewController(playback, true);
}

void SAApVideoPreviewController::configNetAction() {
    if (!judgeCurrentVideoConnectStatus(containerView)) return;
    // The recording is finished and talk stopped before the window goes, so the file stays whole.
    releaseRecordAndAudioNlocalChannel(kLocalChannel, false);
    QZSPlayerSDK::shareInstanceSDK()->disconnect(kLocalChannel);
    auto settings = NSNew<SASetWifiViewController>();
    settings->setDeviceSn(deviceSn);
    // The code found by the device search comes first; the page's own validateCode is used when
    // there is no search result or its code is empty.
    settings->setValidateCode(searchModel && !searchModel->verification_code.empty() ? searchModel->verification_code
                                                                                    : validateCode);
    settings->setPassword(devicePwd);
    settings->setUserName("admin");
    settings->isFromHome = true;
    settings->searchModel = searchModel;
    if (auto navigation = navigationController()) navigation->pushViewController(settings, true);
}
