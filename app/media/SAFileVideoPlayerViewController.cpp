/*
 * Plays one local recording with seeking, mute, replay, a lockable landscape mode, sharing and
 * deleting. setup builds the views from viewDidLoad; after that the player's callbacks drive the
 * times, the slider and the play button, while taps return through clickPreviewHandle and the
 * button handlers. Turning takes two steps: setDeviceOrientation asks for it, and the size change
 * that follows calls layoutForLandscape, which records _isLand and rearranges the page. Deleting
 * is handed to the list through a block, after which the page looks at the disk to learn the
 * result.
 */
#include "media/SAFileVideoPlayerViewController.h"

#include <cmath>

#include "AVFoundation/AVPlayer.h"
#include "Foundation/NSBundle.h"
#include "Foundation/NSFileManager.h"
#include "Foundation/NSProcessInfo.h"
#include "PLXMacros/LVCGCommon.h"
#include "PLXUIKit/UIButton+LVButton.h"
#include "PLXUIKit/UIColor+LVColor.h"
#include "PLXUIKit/UIView+LVGesture.h"
#include "UIKit/UIActivityViewController.h"
#include "UIKit/UIApplication.h"
#include "UIKit/UIColor.h"
#include "UIKit/UIDevice.h"
#include "UIKit/UIFont.h"
#include "UIKit/UIImage.h"
#include "UIKit/UILabel.h"
#include "UIKit/UINavigationController.h"
#include "UIKit/UIWindow.h"
#include "common/alerts/SAAlertView.h"
#include "common/categories/NSObject+Property.h"
#include "common/hud/STProgressHUD.h"
#include "common/tools/SACommonTools.h"
#include "common/tools/SAOrientationTools.h"
#include "common/tools/SAPageNotices.h"
#include "common/tools/SAVideoTool.h"

namespace {

// A screen 396 wide gives 396 * 1080 / 1980 = 216. The width has to stay first: 1080 / 1980 on its
// own would be an integer division and yield 0.
CGFloat playerPreviewHeight() { return lvScreenWidth() * 1080 / 1980; }

UIButton::Ptr playerImageButton(const char* image, CGFloat side, const char* identifier) {
    auto button = UIButton::buttonWithType(UIButtonTypeCustom);
    button->setFrame(CGRectMake(0, 0, side, side));
    button->setImage(UIImage::imageNamed(image), UIControlStateNormal);
    button->setAccessibilityIdentifier(identifier);
    LVButton::setLv_touchAreaInsets(button, UIEdgeInsetsMake(8, 8, 8, 8));
    return button;
}

}  // namespace

// The plain address is passed because no shared pointer to this object can be obtained once its
// destructor runs.
SAFileVideoPlayerViewController::~SAFileVideoPlayerViewController() {
    NSNotificationCenter::defaultCenter()->removeObserver(static_cast<const NSObject*>(this));
}

void SAFileVideoPlayerViewController::viewDidLoad() {
    SABaseViewController::viewDidLoad();
    auto device = UIDevice::currentDevice();
    if (!device->isGeneratingDeviceOrientationNotifications()) device->beginGeneratingDeviceOrientationNotifications();
    setTitle(NSLocalizedString("mine_file_title", ""));
    setup();
    // Comes after setup because enterForeground uses the replay button, which is null until setup
    // has made it.
    addObserve();
}

void SAFileVideoPlayerViewController::viewWillAppear(bool animated) {
    SABaseViewController::viewWillAppear(animated);
    // A lock another video page left would narrow this page to one landscape side and refuse the portrait
    // request below; this page's own lock is taken again with the button.
    if (_isLock) {
        _isLock = false;
        if (_lockBtn) _lockBtn->setSelected(false);
        setControlsTakeTouches(true);
    }
    Property::setDelegateLockScreenTurn(*this, true);
    setDeviceOrientation(1);
}

void SAFileVideoPlayerViewController::viewWillDisappear(bool animated) {
    SABaseViewController::viewWillDisappear(animated);
    // Turning is allowed again for whatever page comes next. _isLock is left as it is, which is
    // how viewWillAppear knows that the button and the touches need resetting if this page
    // returns.
    Property::setDelegateLockScreenTurn(*this, true);
}

const UIView::Ptr& SAFileVideoPlayerViewController::previewView() {
    if (!_previewView) {
        _previewView = UIView::viewWithFrame(CGRectMake(0, 0, lvScreenWidth(), playerPreviewHeight()));
        _previewView->setBackgroundColor(LVColor::lv_colorWithHexString("#F7F7F8"));
    }
    return _previewView;
}

const SAFileVideoPreviewHandleView::Ptr& SAFileVideoPlayerViewController::boxView() {
    if (!_boxView) _boxView = NSNew<SAFileVideoPreviewHandleView>();
    return _boxView;
}

const UIButton::Ptr& SAFileVideoPlayerViewController::landBackBtn() {
    if (!_landBackBtn) {
        _landBackBtn = UIButton::buttonWithType(UIButtonTypeCustom);
        _landBackBtn->setTitle(NSLocalizedString("mine_file_title", ""), UIControlStateNormal);
        _landBackBtn->setTitleColor(UIColor::whiteColor(), UIControlStateNormal);
        _landBackBtn->titleLabel()->setFont(UIFont::systemFontOfSize(17));
        _landBackBtn->setImage(UIImage::imageNamed("back_white"), UIControlStateNormal);
        _landBackBtn->setAccessibilityIdentifier("playerBack");
        _landBackBtn->sizeToFit();
        const CGFloat spacing = lvAdaptedWidth(4);
        CGRect frame = _landBackBtn->frame();
        // sizeToFit measures the image and the title without a gap, so the frame is widened by the
        // gap before lv_setImagePosition applies it.
        frame.size.width += spacing;
        _landBackBtn->setFrame(frame);
        LVButton::lv_setImagePosition(_landBackBtn, 0, spacing);
    }
    return _landBackBtn;
}

// Views added later lie on top, so the player goes into the preview first and the controls follow.
// The handlers capture a weak pointer because the page owns the controls that store them; a strong
// one would keep the page alive after it is closed.
void SAFileVideoPlayerViewController::setup() {
    view()->setBackgroundColor(LVColor::lv_colorWithHexString("#F6F7FA"));
    _totalTime = 0;
    const std::weak_ptr<SAFileVideoPlayerViewController> weak = self<SAFileVideoPlayerViewController>();
    auto preview = previewView();
    view()->addSubview(preview);

    _playerView = NSNew<SAVideoPlayerView>();
    _playerView->setDelegate(std::static_pointer_cast<SAVideoPlayerViewDelegate>(self<SAFileVideoPlayerViewController>()));
    _playerView->setFrame(preview->bounds());
    _playerView->setAutoresizingMask(UIViewAutoresizingFlexibleWidth | UIViewAutoresizingFlexibleHeight);
    preview->addSubview(_playerView);
    // The delegate is already set here, so callbacks from the first play() reach the page. Without
    // a model the player is given an empty path.
    _playerView->setVideoUrl(_fileMediaModel ? _fileMediaModel->localPath() : std::string());
    _playerView->play();
    LVGesture::addPanGestureRecognizer(_playerView, [weak](const UIPanGestureRecognizer::Ptr& gesture, const std::string&) {
        auto page = weak.lock();
        if (page && gesture) page->panVolume(gesture->translationInView(page->_playerView).y);
    });

    auto back = landBackBtn();
    back->setFrame(CGRectMake(lvNaviBarHeight() + lvAdaptedWidth(12), lvAdaptedWidth(15), back->frame().size.width,
                              back->frame().size.height));
    back->addTarget(nullptr, [weak](const std::shared_ptr<UIControl>&, UIEvent*) {
        if (auto page = weak.lock()) page->standButtonDidClick();
    }, UIControlEventTouchUpInside);
    // Portrait has the navigation bar for going back; layoutForLandscape shows this button when it
    // hides that bar.
    back->setHidden(true);
    preview->addSubview(back);

    const CGFloat replaySide = lvAdaptedWidth(50);
    _replayBtn = playerImageButton("rt_video_replay", replaySide, "playerReplay");
    _replayBtn->setCenter(CGPointMake(preview->bounds().size.width / 2, preview->bounds().size.height / 2));
    // With all four margins flexible the button stays centred as the preview changes size, which
    // is why layoutForLandscape does not place it.
    _replayBtn->setAutoresizingMask(UIViewAutoresizingFlexibleLeftMargin | UIViewAutoresizingFlexibleRightMargin |
                                    UIViewAutoresizingFlexibleTopMargin | UIViewAutoresizingFlexibleBottomMargin);
    _replayBtn->addTarget(nullptr, [weak](const std::shared_ptr<UIControl>&, UIEvent*) {
        if (auto page = weak.lock()) page->clickReplay();
    }, UIControlEventTouchUpInside);
    _replayBtn->setHidden(true);
    preview->addSubview(_replayBtn);

    auto box = boxView();
    // The box is a child of the preview, so its y is in the preview's coordinates; the preview's
    // bottom edge serves here only because the preview starts at 0. A preview 216 high and a box
    // 68 high give y = 148.
    box->setFrame(CGRectMake(0, CGRectGetMaxY(preview->frame()) - lvAdaptedWidth(68), lvScreenWidth(), lvAdaptedWidth(68)));
    box->slider()->addTarget(nullptr, [weak](const std::shared_ptr<UIControl>& sender, UIEvent*) {
        auto page = weak.lock();
        if (auto slider = std::dynamic_pointer_cast<UISlider>(sender); page && slider) page->sliderValueDidChanged(slider->value());
    }, UIControlEventValueChanged);
    box->setClickPreviewHandleBlock([weak](NSInteger kind, bool selected) {
        if (auto page = weak.lock()) page->clickPreviewHandle(kind, selected);
    });
    preview->addSubview(box);

    const CGFloat lockSide = lvAdaptedWidth(44);
    _lockBtn = playerImageButton("rt_scr_unlock_lan", lockSide, "playerLock");
    _lockBtn->setImage(UIImage::imageNamed("rt_scr_loack_sel_lan"), UIControlStateSelected);
    _lockBtn->setFrame(CGRectMake(back->frame().origin.x, (preview->bounds().size.height - lockSide) / 2, lockSide, lockSide));
    // Only the top and bottom margins flex: the button keeps its distance from the left edge and
    // stays centred in height when the preview turns.
    _lockBtn->setAutoresizingMask(UIViewAutoresizingFlexibleTopMargin | UIViewAutoresizingFlexibleBottomMargin);
    _lockBtn->addTarget(nullptr, [weak](const std::shared_ptr<UIControl>& sender, UIEvent*) {
        auto page = weak.lock();
        if (auto button = std::dynamic_pointer_cast<UIButton>(sender); page && button) page->clickLockBtn(button);
    }, UIControlEventTouchUpInside);
    _lockBtn->setHidden(true);
    preview->addSubview(_lockBtn);

    // The safe-area margin is part of the height, so the bar's white reaches the bottom of the
    // page while its buttons stay above the margin.
    const CGFloat barHeight = lvAdaptedWidth(44) + lvTabbarSafeBottomMargin();
    const CGRect page = view()->bounds();
    _bottomView = NSNew<SAFilePreviewBottomView>();
    _bottomView->setBackgroundColor(UIColor::whiteColor());
    _bottomView->setFrame(CGRectMake(0, page.size.height - barHeight, page.size.width, barHeight));
    _bottomView->shareBtn()->setAccessibilityIdentifier("playerShare");
    _bottomView->deleteBtn()->setAccessibilityIdentifier("playerDelete");
    _bottomView->setAutoresizingMask(UIViewAutoresizingFlexibleWidth | UIViewAutoresizingFlexibleTopMargin);
    _bottomView->setVideoPreviewBottomBlock([weak](NSInteger kind) {
        auto page = weak.lock();
        if (!page) return;
        if (kind == 1) page->shareAction();
        else page->askToDelete();
    });
    view()->addSubview(_bottomView);
}

void SAFileVideoPlayerViewController::addObserve() {
    SAPageNotices::observe(self<SAFileVideoPlayerViewController>(),
                           {{"WillEnterForeground", &SAFileVideoPlayerViewController::enterForeground},
                            {"didEnterBackGround", &SAFileVideoPlayerViewController::enterBackGround}});
}

// The player is stopped before the base class leaves the page. deleteAction takes the same way out
// once the file is gone.
void SAFileVideoPlayerViewController::back() {
    if (_playerView) _playerView->stop();
    SABaseViewController::back();
}

void SAFileVideoPlayerViewController::shareAction() {
    if (!_fileMediaModel) return;
    if (auto sheet = SAVideoTool::shareMethodPath(_fileMediaModel->localPath(), nullptr)) presentViewController(sheet, true);
}

void SAFileVideoPlayerViewController::askToDelete() {
    const std::weak_ptr<SAFileVideoPlayerViewController> weak = self<SAFileVideoPlayerViewController>();
    SAAlertView::showWithTitle(NSLocalizedString("mine_delete_title", ""), "",
                               {NSLocalizedString("msg_filter_cancel_btn", ""), NSLocalizedString("msg_filter_submit_btn", "")},
                               [weak](NSInteger index) {
                                   auto page = weak.lock();
                                   // Index 1 is the second title in the list above, the confirming
                                   // one. Reordering the titles means changing this test too.
                                   if (page && index == 1) page->deleteAction();
                               });
}

void SAFileVideoPlayerViewController::deleteAction() {
    // Only the list removes files; without its block nothing went. What the disk still holds was not removed.
    if (_isFromList && _fileVideoPreviewBlock) _fileVideoPreviewBlock(_fileMediaModel);
    // The disk is checked as soon as the block returns, so the block must remove the file before
    // returning; a removal that finished later would be reported as a failure. The page's own
    // pointer keeps the model, and so the path, available after the list has dropped it.
    const std::string path = _fileMediaModel ? _fileMediaModel->localPath() : std::string();
    // Without a list, a block or a path the deletion counts as failed, and the page stays open.
    if (!_isFromList || !_fileVideoPreviewBlock || path.empty() || NSFileManager::defaultManager()->fileExistsAtPath(path)) {
        STProgressHUD::saas_otherShowErrorWithStatus(NSLocalizedString("mine_delete_fail", ""));
        return;
    }
    STProgressHUD::saas_showWithStatus(NSLocalizedString("mine_delete_success", ""));
    back();
}

// The lock button is left out on purpose of the lock: it has to stay tappable to undo it. The
// player view is not touched either, so the volume drag works while locked. The null tests allow a
// call before the views exist.
void SAFileVideoPlayerViewController::setControlsTakeTouches(bool take) {
    if (_landBackBtn) _landBackBtn->setUserInteractionEnabled(take);
    if (_boxView) _boxView->setUserInteractionEnabled(take);
}

void SAFileVideoPlayerViewController::clickLockBtn(const UIButton::Ptr& button) {
    if (!button) return;
    // The button's selected state leads and the rest follows from it. The first tap makes it
    // selected, so _isLock becomes true, turning is refused and the controls stop taking touches;
    // the second tap reverses each of these.
    button->setSelected(!button->isSelected());
    _isLock = button->isSelected();
    Property::setDelegateLockScreenTurn(*this, !_isLock);
    setControlsTakeTouches(!_isLock);
}

// Also reached from the play button when the player has stopped, and from enterForeground, so
// hiding the replay button belongs here and not in its tap handler.
void SAFileVideoPlayerViewController::clickReplay() {
    _replayBtn->setHidden(true);
    _playerView->rePlay();
}

void SAFileVideoPlayerViewController::sliderValueDidChanged(float value) {
    // The slider's value is a share of the length: 0.25 of a 120-second video seeks to 30. Until
    // the first progress callback has delivered a length, _totalTime is 0 and the seek goes to 0.
    _playerView->playerSeekTimeInterval(_totalTime * value);
}

void SAFileVideoPlayerViewController::landscapeButtonDidClick() {
    // _isLand tells how the page is laid out now, not what was last requested, so a turn that was
    // refused leaves the next tap asking for landscape again.
    if (_isLand) standButtonDidClick();
    else setDeviceOrientation(3);
}

void SAFileVideoPlayerViewController::standButtonDidClick() { setDeviceOrientation(1); }

void SAFileVideoPlayerViewController::setDeviceOrientation(NSInteger orientation) {
    // 3 asks for landscape and any other value for portrait. No view is moved here; that waits for
    // viewWillTransitionToSize.
    SAOrientationTools::turnPage(*this, orientation == 3);
}

UIInterfaceOrientationMask SAFileVideoPlayerViewController::supportedInterfaceOrientations() const {
    // The mask stays the same while the page is locked; the lock works through
    // Property::setDelegateLockScreenTurn instead.
    return UIInterfaceOrientationMaskAllButUpsideDown;
}

void SAFileVideoPlayerViewController::viewWillTransitionToSize(CGSize size, UIViewControllerTransitionCoordinator&) {
    // The screen measures are used as portrait values, so landscape means that the new width
    // equals the screen's height. On a 390 by 844 screen a width of 844 is landscape and 390 is
    // portrait. The match is exact, so any other width gets the portrait layout.
    layoutForLandscape(size.width == lvScreenHeight());
}

void SAFileVideoPlayerViewController::layoutForLandscape(bool landscape) {
    _isLand = landscape;
    if (auto navigation = navigationController()) navigation->setNavigationBarHidden(landscape);
    _bottomView->setHidden(landscape);
    landBackBtn()->setHidden(!landscape);
    _lockBtn->setHidden(!landscape);
    CGFloat height = lvAdaptedWidth(68);
    if (landscape) {
        // Width and height are swapped because the two screen measures keep their portrait meaning
        // after the turn.
        previewView()->setFrame(CGRectMake(0, 0, lvScreenHeight(), lvScreenWidth()));
        auto window = UIApplication::sharedApplication()->keyWindow();
        // A bottom safe area above 0 is taken as the sign of a home indicator, and the control
        // strip then grows from 68 to 88 before scaling. Without a key window the lower strip is
        // used. floor drops the fraction, so 91.5 becomes 91.
        const bool homeIndicator = NSProcessInfo::systemVersionAtLeast("11") && window && window->safeAreaInsets().bottom > 0;
        height = std::floor(homeIndicator ? lvAdaptedWidth(88) : lvAdaptedWidth(68));
    } else {
        previewView()->setFrame(CGRectMake(0, 0, lvScreenWidth(), playerPreviewHeight()));
    }
    const CGSize preview = previewView()->frame().size;
    boxView()->setFrame(CGRectMake(0, preview.height - height, preview.width, height));
    boxView()->remakeVideoPreviewHandleViewConstraintsWithLan(landscape);
}

void SAFileVideoPlayerViewController::enterForeground() {
    // A selected play button stands for running playback and a visible replay button for a
    // finished one. Only a video that was running is started again, by firing the replay button's
    // own action, which leads to clickReplay; a paused or finished one is left alone.
    if (_replayBtn->isHidden() && boxView()->playBtn()->isSelected())
        _replayBtn->sendActionsForControlEvents(UIControlEventTouchUpInside);
}

void SAFileVideoPlayerViewController::panVolume(CGFloat translationY) {
    float volume = _playerView->volume();
    // The translation adds up from the start of the drag, so the direction comes from comparing it
    // with the previous callback. The step is 0.01 per callback however far the finger moved: from
    // 10 to 14 is downwards and takes 0.50 to 0.49, then from 14 to 12 is upwards and brings it
    // back to 0.50.
    if (translationY > _lastPanY) volume = volume > 0 ? volume - 0.01f : 0;
    else volume = volume < 1 ? volume + 0.01f : 1;
    if (auto player = _playerView->player()) player->setVolume(volume);
    _lastPanY = translationY;
}

void SAFileVideoPlayerViewController::clickPreviewHandle(NSInteger kind, bool selected) {
    // Kind 0 is play or pause, 1 is mute and 2 is the turn. selected is the button's state after
    // the tap, so true means play for kind 0 and muted for kind 1.
    if (kind == 0) {
        if (!selected) _playerView->pause();
        else if (_playerView->playerState() == SAVideoPlayerView::kStopped) clickReplay();
        else _playerView->play();
    } else if (kind == 1) {
        if (selected) {
            // The volume has to be saved before it is set to 0, or unmuting would restore silence.
            // From 0.7 the tap stores 0.7 and sets 0, and the next tap sets 0.7 again.
            _reBackVoice = _playerView->volume();
            _playerView->setVolume(0);
        } else {
            _playerView->setVolume(_reBackVoice);
        }
    } else if (kind == 2) {
        landscapeButtonDidClick();
    }
}

// The button follows the player's report as well as taps, so it is also right after the automatic
// start in setup and after a replay.
void SAFileVideoPlayerViewController::playerViewDidPlay(SAVideoPlayerView&) { boxView()->playBtn()->setSelected(true); }

void SAFileVideoPlayerViewController::playerView(SAVideoPlayerView&, double playTime, double totalTime) {
    if (totalTime != _totalTime) _totalTime = totalTime;
    boxView()->loadTotalTime(SACommonTools::convertTimeToString(totalTime), SACommonTools::convertTimeToString(playTime));
    // The test avoids dividing by zero while the length is unknown; the slider then stays where it
    // is. 30 seconds of 120 give 0.25.
    if (totalTime > 0) boxView()->setSliderPercent(playTime / totalTime);
}

void SAFileVideoPlayerViewController::playerViewDidPlayEnd(SAVideoPlayerView&) {
    // Clearing the selected state keeps enterForeground from restarting a finished video.
    boxView()->playBtn()->setSelected(false);
    _replayBtn->setHidden(false);
    boxView()->setSliderPercent(0);
    // This callback brings no times, so the length comes from _totalTime, kept by the last
    // progress callback.
    boxView()->loadTotalTime(SACommonTools::convertTimeToString(_totalTime), "00:00");
}

void SAFileVideoPlayerViewController::playerViewDidFail(SAVideoPlayerView&) {
    // The button goes back to its unselected state, so enterForeground will not try the failed
    // video again by itself.
    boxView()->playBtn()->setSelected(false);
    STProgressHUD::saas_otherShowErrorWithStatus(NSLocalizedString("mine_video_play_fail", ""));
}
