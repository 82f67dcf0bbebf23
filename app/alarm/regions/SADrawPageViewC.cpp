/*
 * Shows one camera channel live in landscape with a drawing canvas of the same size over it, and
 * settles what becomes of the drawn shapes when the user leaves. setupUI measures the screen and
 * builds the views, getMts asks for the stream, connectResponse hands each good entry to the
 * player, and the player's events come back through VideoEventCallBackChannel to the main queue.
 * The first event that reports playing loads the shapes. Leaving goes through goBack, which asks
 * about unsaved changes, and popBack, which releases the video window and pops the page. Once
 * _isLeft is set, late replies and events are dropped.
 */
#include "alarm/regions/SADrawPageViewC.h"

#include <algorithm>

#include "CoreImage/CoreImage.h"
#include "Foundation/NSBundle.h"
#include "Foundation/NSDispatch.h"
#include "Foundation/NSNotificationCenter.h"
#include "Foundation/NSProcessInfo.h"
#include "Foundation/NSString.h"
#include "UIKit/UIApplication.h"
#include "UIKit/UIDevice.h"
#include "UIKit/UIFont.h"
#include "UIKit/UINavigationController.h"
#include "UIKit/UIScreen.h"
#include "UIKit/UIScreenEdgePanGestureRecognizer.h"
#include "UIKit/UIWindow.h"
#include "alarm/regions/SADrawAreaCells.h"
#include "alarm/regions/SADrawConfigViewModel.h"
#include "alarm/settings/SACloudAlarmReply.h"
#include "common/categories/NSObject+Property.h"
#include "common/categories/UIAlertController+Alert.h"
#include "common/categories/UIButton+HBExtension.h"
#include "common/categories/UIColor+HBCategory.h"
#include "common/hud/STProgressHUD.h"
#include "common/tools/SAOrientationTools.h"
#include "common/tools/SAVideoTool.h"
#include "common/tools/Utils.h"
#include "home/SAChannelModel.h"
#include "live/SAAllConnectViewController.h"
#include "network/requests/SAVideoRequest.h"

namespace {

std::string drawPageText(const char* key) { return NSLocalizedString(key, ""); }

// The major version only, since intValue stops at the first character that is not a digit: "13.7"
// gives 13.
int drawPageSystemMajor() { return NSString::intValue(UIDevice::currentDevice()->systemVersion()); }

UIFont::Ptr drawPageFont(CGFloat size) {
    const bool old = !NSProcessInfo::processInfo()->isOperatingSystemAtLeastVersion({9, 0, 0});
    return UIFont::fontWithName(old ? "PingFang SC" : "PingFangSC-Regular", size);
}

// The channel as the row holds it: text or number.
long long drawPageChannelNumber(const PlistValue& channel) {
    if (channel.isNumber()) return channel.longLongValue();
    // Text is read up to its first non-digit, so "3" gives 3; a value that is neither number nor
    // text goes in as empty text and gives 0.
    return NSString::intValue(channel.isString() ? channel.stringValue() : std::string());
}

// The same channel as text. The fallback "0" agrees with the 0 that drawPageChannelNumber gives
// for a value that is neither text nor number.
std::string drawPageChannelText(const PlistValue& channel) {
    if (channel.isString()) return channel.stringValue();
    if (channel.isNumber()) return std::to_string(channel.longLongValue());
    return "0";
}

}  // namespace

SADrawPageViewC::~SADrawPageViewC() {
    // The notification centre keeps a block observer until it is removed by its token, so the
    // token from viewDidLoad is handed back here.
    if (_foregroundObserver) NSNotificationCenter::defaultCenter()->removeObserver(_foregroundObserver);
}

long long SADrawPageViewC::remoteChannel() const { return drawPageChannelNumber(setModel()->fact("channelId")); }

// Valid only after setupUI has set _L (long side), _S (short side) and _B (status bar height).
// With 812, 375 and 44 the canvas is x 49, y 44, 700 wide and 270 high. The right margin is 63
// whatever _B is, since _B shifts the left edge and shortens the width by the same amount.
CGRect SADrawPageViewC::canvasFrame() const { return CGRectMake(5 + _B, 44, _L - (_B + 68), _S - 105); }

UIInterfaceOrientationMask SADrawPageViewC::supportedInterfaceOrientations() const {
    return UIInterfaceOrientationMaskPortrait | UIInterfaceOrientationMaskLandscapeLeft |
           UIInterfaceOrientationMaskLandscapeRight;
}

UIView::Ptr SADrawPageViewC::pageView() { return view(); }

// Created on first use and kept, so every caller works on the same shapes.
const std::shared_ptr<SADrawConfigViewModel>& SADrawPageViewC::drawConfigViewModel() {
    if (!_drawConfigViewModel) _drawConfigViewModel = SADrawConfigViewModel::model();
    return _drawConfigViewModel;
}

// ---- Lifecycle ----

void SADrawPageViewC::viewDidLoad() {
    BasicViewController::viewDidLoad();
    auto device = UIDevice::currentDevice();
    while (!device->isGeneratingDeviceOrientationNotifications()) device->beginGeneratingDeviceOrientationNotifications();
    // The player is shared by the whole app, so the page makes itself the delegate before getMts
    // can start a connection whose events it needs.
    QZSPlayerSDK::shareInstanceSDK()->setConnectDelegate(weakAs<ConnectDelegate>());
    view()->setBackgroundColor(UIColor::systemGrayColor());
    // Has to come first: addNavConfig places its views by _L, the background needs
    // _effectImageView, and getMts returns without a request while _previewView is unset.
    setupUI();
    addNavConfig();
    getStreamSnapshotRequest();
    getMts();
    // The notification centre holds the block, so a strong pointer here would keep the page alive
    // and its destructor, which removes the observer, would never run.
    const std::weak_ptr<SADrawPageViewC> weak = weakAs<SADrawPageViewC>();
    _foregroundObserver = NSNotificationCenter::defaultCenter()->addObserverForName(
        "WillEnterForeground", nullptr, dispatch_get_main_queue(), [weak](const NSNotification& note) {
            if (auto page = weak.lock()) page->enterForeground(note);
        });
}

// Passes false to hold the page in its turned position; leaveWindow passes true to lift this
// again.
void SADrawPageViewC::lockLandscape() { Property::setDelegateLockScreenTurn(*this, false); }

void SADrawPageViewC::viewWillAppear(bool animated) {
    BasicViewController::viewWillAppear(animated);
    // A page that has already begun to leave may still appear again before it is popped. Turning
    // it now would undo the turn back made by leaveWindow.
    if (_isLeft) return;
    _autoLand = true;
    setControllerOrientation(1);
    _autoLand = false;
    lockLandscape();
}

void SADrawPageViewC::viewDidAppear(bool animated) {
    BasicViewController::viewDidAppear(animated);
    if (_isLeft) return;
    if (auto navigation = navigationController()) {
        // An edge swipe would pop the page without passing goBack, and so without the question
        // about unsaved changes.
        navigation->interactivePopGestureRecognizer()->setEnabled(false);
        navigation->interactivePopGestureRecognizer()->setDelegate({});
    }
    _autoLand = false;
    lockLandscape();
}

void SADrawPageViewC::viewWillDisappear(bool animated) {
    BasicViewController::viewWillDisappear(animated);
    // Runs on every disappearance, so the page that comes next has its navigation bar.
    if (auto navigation = navigationController()) navigation->setNavigationBarHidden(false, animated);
}

void SADrawPageViewC::didMoveToParentViewController(const std::shared_ptr<UIViewController>& parent) {
    BasicViewController::didMoveToParentViewController(parent);
    // Gone some other way than popBack (a sign-out, a stack set anew): the window and the lock go all the same.
    if (!parent && isViewLoaded()) {
        _isLeft = true;
        leaveWindow();
    }
}

// Gives back what the page took: the player channel, the landscape orientation and the rotation
// lock. Both popBack and didMoveToParentViewController come here, so an ordinary exit calls it
// twice; _windowReleased makes the second call do nothing.
void SADrawPageViewC::leaveWindow() {
    if (_windowReleased) return;
    _windowReleased = true;
    QZSPlayerSDK::shareInstanceSDK()->disconnect(kLocalChannel);
    setControllerOrientation(0);
    _autoLand = true;
    Property::setDelegateLockScreenTurn(*this, true);
}

// Any value other than 0 asks for the turned page, 0 for the turn back.
void SADrawPageViewC::setControllerOrientation(int orientation) { SAOrientationTools::turnPage(*this, orientation != 0); }

// ---- Layout ----

UIView::Ptr SADrawPageViewC::makeBackView() { return UIView::viewWithFrame(CGRectZero); }

void SADrawPageViewC::setupUI() {
    const CGRect screen = UIScreen::mainScreen()->bounds();
    // The view loads before viewWillAppear turns the page, so the bounds may still be upright.
    // Taking the larger and the smaller side gives the landscape size either way: 375 x 812 and
    // 812 x 375 both give _L 812 and _S 375.
    _L = std::max(screen.size.width, screen.size.height);
    _S = std::min(screen.size.width, screen.size.height);
    _B = UIApplication::sharedApplication()->statusBarFrame().size.height;
    // Reads _L, _S and _B, so it must stay below the three lines that set them.
    const CGRect canvas = canvasFrame();

    // Subviews are stacked in the order they are added: blurred background, video, the views of
    // addViewsBelowCanvas, the canvas, those of addViewsAboveCanvas, and the strip on top. Moving
    // a call changes what covers what and which view gets the touches.
    _effectImageView = NSAlloc<UIImageView>();
    _effectImageView->initWithFrame(CGRectMake(0, 0, _L, _S));
    view()->addSubview(_effectImageView);

    _previewView = NSAlloc<SAVideoView>();
    _previewView->initWithFrame(CGRectMake(0, 0, canvas.size.width, canvas.size.height));
    _previewView->setBackgroundColor(UIColor::blackColor());
    // The same number goes to deviceConnect and disconnect and filters the events in
    // VideoEventCallBackChannel; they have to agree or the page ignores its own video.
    _previewView->setNLocalChannelNumber(kLocalChannel);
    _previewView->setCurrentWindowNumber(kLocalChannel);
    _previewView->setVideoStatus(1);
    // Pinned to the canvas edges.
    _previewView->setFrame(canvas);
    view()->addSubview(_previewView);

    addViewsBelowCanvas();

    _backView = makeBackView();
    // Exactly the frame of the video, so a point on the canvas lies over the same point of the
    // picture.
    _backView->setFrame(canvas);
    view()->addSubview(_backView);

    addViewsAboveCanvas();

    auto strip = mainCollectionView();
    // Replaces the hidden state mainCollectionView starts with. The strip has an empty frame until
    // countCollectionViewFrame gives it one.
    strip->setHidden(stripHiddenAtStart());
    view()->addSubview(strip);
}

void SADrawPageViewC::addNavConfig() {
    const std::weak_ptr<SADrawPageViewC> weak = weakAs<SADrawPageViewC>();
    auto back = UIButtonHBExtension::hb_buttonSystemButtonImageNamed("backWhite", [weak](const HBButton::Ptr&) {
        if (auto page = weak.lock()) page->backTapped();
    });
    auto window = UIApplication::sharedApplication()->keyWindow();
    // A bottom safe area above 0 marks a screen without a home button, where the back button moves
    // in from 20 to 44 points. The version is tested first because safeAreaInsets exists only from
    // iOS 11.
    const bool inset = NSProcessInfo::processInfo()->isOperatingSystemAtLeastVersion({11, 0, 0}) && window &&
                       window->safeAreaInsets().bottom > 0;
    CGRect backFrame = back->frame();
    backFrame.origin = CGPointMake(inset ? 44 : 20, 15);
    back->setFrame(backFrame);
    const CGFloat centreY = CGRectGetMidY(backFrame);

    _deviceNameLabel = UILabel::labelWithFrame(CGRectZero);
    _deviceNameLabel->setTextColor(UIColor::whiteColor());
    _deviceNameLabel->setTextAlignment(NSTextAlignmentCenter);
    _deviceNameLabel->setFont(UIFont::systemFontOfSize(18));
    const CGFloat labelLeft = CGRectGetMaxX(backFrame) + 10;
    // The same margin is left on both sides, so the name is centred on the screen and not on the
    // space beside the button. With _L 812 and labelLeft 84 the label is 644 wide; the max keeps
    // the width from going negative.
    _deviceNameLabel->setFrame(CGRectMake(labelLeft, centreY - 15, std::max<CGFloat>(0, _L - 2 * labelLeft), 30));
    view()->addSubview(_deviceNameLabel);
    view()->addSubview(back);
    _backBtn = back;

    _saveButton = UIButtonHBExtension::hb_buttonCustomButtonWithFrame(
        CGRectZero, drawPageText("save"), drawPageFont(17), UIColor::clearColor(), UIColor::whiteColor(), [weak](const HBButton::Ptr&) {
            if (auto page = weak.lock()) page->saveAreaMethod();
        });
    // The width depends on the translated title, so it is measured first and the button then
    // placed with its right edge 20 points from the screen's. A title 34 wide on _L 812 starts at
    // 758.
    _saveButton->sizeToFit();
    const CGSize size = _saveButton->frame().size;
    _saveButton->setFrame(CGRectMake(_L - 20 - size.width, centreY - size.height / 2, size.width, size.height));
    _saveButton->setHidden(true);
    view()->addSubview(_saveButton);
}

// ---- Background ----

void SADrawPageViewC::getStreamSnapshotRequest() { afterSetImage(); }

void SADrawPageViewC::afterSetImage() {
    STProgressHUD::dismiss();
    const auto path = SAVideoTool::getScenePathDeviceSn(setModel()->fact("deviceSn").stringValue(),
                                                        drawPageChannelText(setModel()->fact("channelId")), false);
    // Uses the picture stored for this channel; when there is no path or the file gives no image,
    // the bundled picture takes its place.
    UIImage::Ptr picture = path ? UIImage::imageWithContentsOfFile(*path) : nullptr;
    if (!picture) picture = UIImage::imageNamed("drawn_back_image");
    creatBlurBackgound(picture, _effectImageView, kBlurRadius);
}

// Each step that yields nothing returns early and leaves the picture the view already has.
void SADrawPageViewC::creatBlurBackgound(const UIImage::Ptr& image, const UIImageView::Ptr& view, CGFloat blurRadius) {
    if (!image || !view) return;
    auto input = CIImage::imageWithCGImage(image->CGImage());
    auto filter = CIFilter::filterWithName("CIGaussianBlur");
    if (!input || !filter) return;
    filter->setValue(input, kCIInputImageKey);
    filter->setValue(double(blurRadius), kCIInputRadiusKey);
    auto output = filter->outputImage();
    if (!output) return;
    // A Gaussian blur spreads past the edges of its input, so the output extent, and with it the
    // rendered picture, is larger than the original and fades out at the border.
    auto rendered = CIContext::context()->createCGImage(output, output->extent());
    if (!rendered) return;
    _blurredImage = UIImage::imageWithCGImage(rendered);
    view->setImage(_blurredImage);
}

// ---- Video ----

void SADrawPageViewC::getMts() {
    // Also reached from enterForeground and reloadVideo, hence the test for a page that has left.
    if (_isLeft || !_previewView) return;
    auto channel = NSNew<SAChannelModel>();
    channel->deviceSn = setModel()->fact("deviceSn").stringValue();
    channel->channelId = drawPageChannelText(setModel()->fact("channelId"));
    // popBack reads this model again to find where the last picture is to be stored.
    _previewView->setChannelModel(channel);
    // The progress starts at 0 here, goes to 30 and 60 in handleVideoEvent, and is taken away by
    // playing or connectResultTip.
    _previewView->setLoadingNumberValue(0, drawPageText("tvm_secrity_connect"));
    _previewView->showSceneImage();

    // The request carries the channel as a number, while the channel model above holds it as text.
    NSDictionary entry{{"deviceSn", PlistValue(channel->deviceSn)},
                       {"channelId", PlistValue(drawPageChannelNumber(setModel()->fact("channelId")))},
                       {"streamId", PlistValue(static_cast<long long>(kStreamId))}};
    PlistValue entries = PlistValue::array();
    entries.append(PlistValue(std::move(entry)));
    // Only the newest request connects: a reply overtaken by a later getMts is dropped.
    const uint64_t round = ++_connectRound;
    const std::weak_ptr<SADrawPageViewC> weak = weakAs<SADrawPageViewC>();
    SAVideoRequest::getDeviceRealtimeWithParame(
        {{"deviceChannels", entries}},
        [weak, round](const std::shared_ptr<NSURLSessionDataTask>&, const PlistValue& reply) {
            dispatch_async(dispatch_get_main_queue(), [weak, round, reply] {
                auto page = weak.lock();
                // Tested after the hop to the main queue, so a getMts that ran in the meantime
                // counts too. If round 1 is still under way when a return to the foreground starts
                // round 2, the reply to round 1 finds 1 against 2 and is dropped.
                if (page && !page->_isLeft && round == page->_connectRound) page->connectResponse(reply);
            });
        },
        [weak, round](const std::shared_ptr<NSURLSessionDataTask>&, const NSError&) {
            dispatch_async(dispatch_get_main_queue(), [weak, round] {
                auto page = weak.lock();
                if (page && !page->_isLeft && round == page->_connectRound)
                    page->connectResultTip(drawPageText("tvm_connect_video_fail"), true);
            });
        });
}

void SADrawPageViewC::reloadVideo() { getMts(); }

void SADrawPageViewC::connectResponse(const PlistValue& reply) {
    const PlistValue data = reply.isDictionary() ? reply["data"] : PlistValue();
    if (!data.isArray()) {
        // No "data", null, or something that is not a list.
        connectResultTip(drawPageText("tvm_get_video_fail_area"), true);
        return;
    }
    auto sdk = QZSPlayerSDK::shareInstanceSDK();
    const long long remote = drawPageChannelNumber(setModel()->fact("channelId"));
    for (const PlistValue& entry : data.arrayValue()) {
        const PlistValue code = entry.isDictionary() ? entry["code"] : PlistValue();
        // Only code 1000 leads to a connection. Any other code shows its text, and the loop goes
        // on with the next entry.
        if (code.integerValue() != 1000) {
            connectResultTip(SAVideoTool::getServeceDetailCode(code), false);
            continue;
        }
        _previewView->setVideoStatus(2);
        // Written as the live windows write it: nothing escaped that would need stripping, so a password keeps
        // its "\" and '"'.
        const std::string info = SAAllConnectViewController::connectTextOf(entry);
        // Stream 0 for "HD", 1 for every other button type.
        const int stream = _previewView->streamBtnType() == "HD" ? 0 : 1;
        sdk->deviceConnect(info, kLocalChannel, _previewView->videoView(), int(remote), stream, 0);
    }
}

void SADrawPageViewC::VideoEventCallBackChannel(int channel, int withEventState, const NSDictionary& withMsg) {
    // Another window still connected (the live page below) reports on the same delegate: not this page's.
    if (channel != kLocalChannel) return;
    const std::weak_ptr<SADrawPageViewC> weak = weakAs<SADrawPageViewC>();
    // The message is copied into the block because the reference may not outlive this call.
    // _isLeft is read on the main queue, so an event queued before the page left is dropped too.
    dispatch_async(dispatch_get_main_queue(), [weak, withEventState, msg = withMsg] {
        auto page = weak.lock();
        if (page && !page->_isLeft) page->handleVideoEvent(withEventState, msg);
    });
}

void SADrawPageViewC::handleVideoEvent(int state, const NSDictionary& msg) {
    // videoEvent sees each event first; when it returns true the event is dealt with and the
    // switch below is skipped.
    if (!_previewView || videoEvent(state, msg)) return;
    switch (state) {
    case 0: connectResultTip(SAVideoTool::getConnectDetailCode(PlistValue(msg)["code"]), true); return;
    case 1:
        _previewView->setVideoStatus(2);
        _previewView->setIsShowVideoView(2);
        _previewView->setLoadingNumberValue(30, drawPageText("tvm_secrity_connect"));
        _previewView->showSceneImage();
        return;
    case 7:
        _previewView->setLoadingNumberValue(60, drawPageText("tvm_secrity_connect"));
        _previewView->showSceneImage();
        return;
    case 9: playing(); return;
    // These states leave the page as it is; without their own case they would fall to the default
    // and be shown as a failed connection.
    case 10: case 12: case 13: case 14: return;
    default: connectResultTip(drawPageText("tvm_connect_video_fail"), true); return;
    }
}

void SADrawPageViewC::playing() {
    _previewView->stopConnectTimer();
    // The picture plays: the progress text and the stored scene picture go, or they stay over the video.
    _previewView->areaStopTimerAndProgress();
    _previewView->hiddenSceneImage();
    // popBack stores a last picture only while the status is 3, so this also marks that there is a
    // picture worth taking.
    _previewView->setVideoStatus(3);
    _previewView->setIsShowVideoView(3);
    // A reconnect, for instance after a return to the foreground, comes through here again. The
    // shapes are loaded only the first time, so those on the page stay as the user left them.
    if (_isFirstConnectSuccess) return;
    _isFirstConnectSuccess = true;
    loadShapes();
}

// The status goes back to 1, its value from setupUI, so a failed connection leaves popBack no
// picture to store. The flag is not used.
void SADrawPageViewC::connectResultTip(const std::string& tip, bool) {
    if (!_previewView) return;
    _previewView->setIsShowVideoView(1);
    _previewView->setVideoStatus(1);
    STProgressHUD::saas_otherShowErrorWithStatus(tip);
    _previewView->areaStopTimerAndProgress();
}

bool SADrawPageViewC::isVisiblePage() const { return SAVideoTool::getCurrentViewController().get() == this; }

void SADrawPageViewC::enterForeground(const NSNotification&) {
    // While another page covers this one nothing is reconnected.
    if (!_isLeft && isVisiblePage()) getMts();
}

// ---- Strip ----

void SADrawPageViewC::registerCells(UICollectionView& strip) {
    strip.registerClass<SADrawAreaManageCell>(kManage);
    strip.registerClass<SADrawAreaAddCell>(kAdd);
    strip.registerClass<SADrawAreaLessCell>(kLess);
}

const UICollectionView::Ptr& SADrawPageViewC::mainCollectionView() {
    if (_mainCollectionView) return _mainCollectionView;
    auto layout = NSNew<UICollectionViewFlowLayout>();
    layout->setScrollDirection(UICollectionViewScrollDirectionHorizontal);
    _mainCollectionView = UICollectionView::collectionViewWithFrame(CGRectZero, layout);
    _mainCollectionView->setShowsHorizontalScrollIndicator(false);
    _mainCollectionView->setShowsVerticalScrollIndicator(false);
    _mainCollectionView->setBackgroundColor(UIColor::clearColor());
    // The strip gets weak pointers, since the page owns the strip and strong ones would keep both
    // alive.
    _mainCollectionView->setDelegate(weakAs<UICollectionViewDelegate>());
    _mainCollectionView->setDataSource(weakAs<UICollectionViewDataSource>());
    _mainCollectionView->setScrollEnabled(false);
    registerCells(*_mainCollectionView);
    _mainCollectionView->setHidden(true);
    return _mainCollectionView;
}

// One section for each identifier in _sectionArray, so what the strip shows follows that list once
// it is reloaded.
NSInteger SADrawPageViewC::numberOfSectionsInCollectionView(UICollectionView&) { return NSInteger(_sectionArray.size()); }

CGFloat SADrawPageViewC::minimumInteritemSpacingForSectionAtIndex(UICollectionView&, UICollectionViewLayout&, NSInteger) {
    return 0;
}

CGSize SADrawPageViewC::referenceSizeForHeaderInSection(UICollectionView&, UICollectionViewLayout&, NSInteger) {
    return CGSizeZero;
}

CGSize SADrawPageViewC::referenceSizeForFooterInSection(UICollectionView&, UICollectionViewLayout&, NSInteger) {
    return CGSizeZero;
}

bool SADrawPageViewC::sectionsContain(const std::string& identifier) const {
    return std::find(_sectionArray.begin(), _sectionArray.end(), identifier) != _sectionArray.end();
}

void SADrawPageViewC::countCollectionViewFrame() {
    const CGFloat width = stripWidth();
    auto strip = mainCollectionView();
    // The right edge stays 20 points from the screen's, and a wider strip grows to the left. With
    // width 120, _L 812 and _S 375 it starts at x 672, y 319, which is 5 points below the canvas
    // bottom at 314.
    strip->setFrame(CGRectMake(_L - width - 20, _S - 56, width, 36));
    strip->reloadData();
}

// ---- Leaving ----

void SADrawPageViewC::saveAreaMethod() {
    // Loaded shapes count as well as present ones, so a user who has removed every loaded shape
    // can still save that. Only a page that had none and has none stays open with the hint.
    if (!hasLoadedShapes() && !hasShapes()) {
        Utils::instance()->showTextHUD(UIApplication::sharedApplication()->keyWindow(), drawPageText("not_set"));
        return;
    }
    goBack();
}

void SADrawPageViewC::goBack() {
    // Leaves without a question when there was and is nothing to save, or when nothing was
    // changed.
    if ((!hasLoadedShapes() && !hasShapes()) || !hasChanges()) {
        popBack();
        return;
    }
    const std::weak_ptr<SADrawPageViewC> weak = weakAs<SADrawPageViewC>();
    askToSave("cancel", [weak] {
        auto page = weak.lock();
        if (!page) return;
        // The shapes are finished before they are sent. If sending went through sendSaveAndLeave
        // the page has already left, and the popBack below returns at once.
        page->makeAreaFinish();
        page->sendShapes();
        page->popBack();
    });
}

// cancelKey only chooses the words on the second button; whatever it says, that button leaves
// without saving.
void SADrawPageViewC::askToSave(const std::string& cancelKey, std::function<void()> onSure) {
    const std::weak_ptr<SADrawPageViewC> weak = weakAs<SADrawPageViewC>();
    auto alert = Alert::hb_alertControllerWithTitle(
        drawPageText("device_save_changed"), "", 0, drawPageText("sure"), NSLocalizedString(cancelKey, ""),
        HBCategory::colorWithHex(0x46B2FF), HBCategory::themeTitleColor(), std::move(onSure), [weak] {
            if (auto page = weak.lock()) page->popBack();
        });
    presentViewController(alert, true);
}

void SADrawPageViewC::popBack() {
    if (_isLeft) return;
    // Has to come before leaveWindow, which disconnects the channel the picture is taken from.
    if (_previewView && _previewView->videoStatus() == 3) {
        const auto& channel = _previewView->channelModel();
        const auto path = channel ? SAVideoTool::getScenePathDeviceSn(channel->deviceSn, channel->channelId, true)
                                  : std::optional<std::string>();
        if (path) QZSPlayerSDK::shareInstanceSDK()->playSnapshotChannel(kLocalChannel, *path, 0);
    }
    leaveWindow();
    // Set before the pop, which may come later, so that replies, events and a second popBack in
    // between do nothing.
    _isLeft = true;
    auto me = self<SADrawPageViewC>();
    auto pop = [me] {
        auto navigation = me->navigationController();
        // By the time a delayed pop runs, another page may be on top or this one already gone;
        // without the test the wrong page would be popped.
        if (navigation && navigation->topViewController() == me) navigation->popViewControllerAnimated(false);
    };
    // "13.7" gives 13 and pops at once; "14.2" gives 14 and waits kPopDelay seconds, with the turn
    // back already asked for by leaveWindow. The block holds the page until it has run.
    if (drawPageSystemMajor() < 14) {
        pop();
        return;
    }
    dispatch_after(dispatch_time(DISPATCH_TIME_NOW, int64_t(kPopDelay * NSEC_PER_SEC)), dispatch_get_main_queue(), pop);
}

std::string SADrawPageViewC::saveFailureText(const PlistValue& code) { return SAVideoTool::getServeceDetailCode(code); }

void SADrawPageViewC::sendSaveAndLeave(SendCall send, const NSDictionary& parame, std::shared_ptr<NSDictionary> shared,
                                       const std::string& key, PlistValue loaded) {
    // The reply comes after the page has left: the page is held until then, the opener's dictionary taken back
    // and the opener reloaded when the device did not take the change.
    auto me = self<SADrawPageViewC>();
    auto undo = [me, shared, key, loaded](const std::string& words) {
        // A null loaded value means the key was not there before the change, so it is erased
        // rather than stored as null; otherwise the earlier value is put back.
        if (shared && loaded.isNull()) shared->erase(key);
        else if (shared) (*shared)[key] = loaded;
        // Comes after the dictionary is restored, so the opener reloads from the old values and
        // not from the refused ones.
        me->reportRefresh("");
        STProgressHUD::saas_otherShowErrorWithStatus(words);
    };
    send(
        parame,
        [me, undo](const std::shared_ptr<NSURLSessionDataTask>&, const PlistValue& reply) {
            const auto outcome = SACloudAlarmReply::examine(reply);
            if (outcome.model) {
                me->reportRefresh("");
                return;
            }
            // The reply's own words come first; only when there are none is the code turned into a
            // text.
            undo(outcome.text.empty() ? saveFailureText(PlistValue(static_cast<long long>(outcome.code))) : outcome.text);
        },
        [undo](const std::shared_ptr<NSURLSessionDataTask>&, const NSError&) {
            STProgressHUD::dismiss();
            undo(drawPageText("network_error_again"));
        });
    // Does not wait for the reply. The two blocks above hold the page, so it can still report to
    // the opener after it has been popped.
    popBack();
}
