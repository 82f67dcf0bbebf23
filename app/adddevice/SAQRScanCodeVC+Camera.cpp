// The scanner's camera, torch, album road, scan line and layout.
#include <cmath>

#include "CoreImage/CIDetector.h"
#include "Foundation/NSBundle.h"
#include "Foundation/NSDispatch.h"
#include "PLXMacros/LVSystemCommon.h"
#include "QuartzCore/CAShapeLayer.h"
#include "UIKit/UIApplication.h"
#include "UIKit/UIBezierPath.h"
#include "UIKit/UIColor.h"
#include "UIKit/UIFont.h"
#include "UIKit/UINavigationController.h"
#include "adddevice/SAQRScanCodeVC.h"
#include "common/alerts/SAAlertView.h"
#include "common/categories/UIButton+ImageTitleSpacing.h"
#include "common/controls/SACropImageViewController.h"
#include "common/hud/STProgressHUD.h"
#include "common/tools/ToolBox.h"

namespace {

// Serves both as the length of one sweep of the scan line and as the timer's interval, so a sweep
// starts as the one before it ends. Using different values for the two would leave a pause or cut
// a sweep short.
constexpr NSTimeInterval kScanLinePeriod = 1.2;

// The layout table's measures for a page of the given size.
struct ScanLayout {
    // Members are initialised in the order declared here, and m needs u, s needs m and y0 needs s,
    // so the order must stay. On a 375 x 812 page u = 1, m = 70, s = 375 - 140 = 235 and y0 = 406
    // - 117.5 - 35 = 253.5: a square of side s, centred across the page, with its middle 35 points
    // above the page's.
    CGFloat u, m, s, y0;
    explicit ScanLayout(CGSize size)
        : u(std::min(size.width, size.height) / 375), m(70 * u), s(size.width - 2 * m),
          y0(size.height / 2 - s / 2 - 35) {}
};

void showCameraKey(const char* key) { STProgressHUD::saas_otherShowErrorWithStatus(NSLocalizedString(key, "")); }

// The height of the line picture grows with the page width and is rounded up to a whole point: 39
// at width 375, 41 at width 390 (40.56 before rounding).
CGFloat scanLineHeight(CGFloat width) { return std::ceil(39 * width / 375); }

// Fills in the normal state only; setUpControls gives the torch button its selected picture and
// title.
UIButton::Ptr toolButton(const char* image, const char* titleKey, CGFloat u) {
    auto button = UIButton::buttonWithType(UIButtonTypeCustom);
    button->setImage(UIImage::imageNamed(image), UIControlStateNormal);
    button->setTitle(NSLocalizedString(titleKey, ""), UIControlStateNormal);
    button->setTitleColor(UIColor::whiteColor(), UIControlStateNormal);
    button->titleLabel()->setFont(UIFont::systemFontOfSize(12 * u));
    return button;
}

}  // namespace

// Creates the views without frames; viewWillLayoutSubviews places them. The order of the
// addSubview calls is the stacking order, so the shade comes first and the frame, texts and
// buttons lie above it. The tip text and the manual entry button depend on _from4G, so setFrom4G
// must be called before the view loads. Fonts are scaled once, from the screen size at this
// moment.
void SAQRScanCodeVC::setUpControls() {
    const CGSize size = UIScreen::mainScreen()->bounds().size;
    const ScanLayout l(size);
    auto weak = NSWeak(this);
    // Turns a member function into a button action. The page owns its buttons, so the action holds
    // the page weakly; a strong pointer would make a cycle and keep the page alive.
    const auto on = [weak](void (SAQRScanCodeVC::*action)()) {
        return [weak, action](const std::shared_ptr<UIControl>&, UIEvent*) {
            if (auto page = weak.lock()) ((*page).*action)();
        };
    };
    view()->setBackgroundColor(UIColor::blackColor());

    overlay = NSNew<UIView>();
    overlay->setUserInteractionEnabled(false);
    auto shade = NSNew<CAShapeLayer>();
    // With the even-odd rule the area inside two nested rectangles stays unfilled.
    // viewWillLayoutSubviews gives this layer the page's rectangle plus the scan square, so only
    // the surroundings are darkened; under the default non-zero rule the square could be filled as
    // well.
    shade->setFillRule(kCAFillRuleEvenOdd);
    shade->setFillColor(UIColor::colorWithWhite(0, 0.55)->CGColor());
    overlay->layer()->addSublayer(shade);
    view()->addSubview(overlay);

    scanFrame = UIImageView::imageViewWithImage(UIImage::imageNamed("scnner_border"));
    // Clipping hides the scan line while it rests above the frame and after it has run past the
    // lower edge.
    scanFrame->setClipsToBounds(true);
    scanLine = UIImageView::imageViewWithImage(UIImage::imageNamed("saoyisao_Icon_new"));
    scanFrame->addSubview(scanLine);
    view()->addSubview(scanFrame);

    tipLabel = NSNew<UILabel>();
    tipLabel->setText(NSLocalizedString(_from4G ? "please_let_qrscan_to_code" : "device_scane_tips", ""));
    tipLabel->setTextColor(UIColor::whiteColor());
    tipLabel->setFont(UIFont::systemFontOfSize(17 * l.u));
    tipLabel->setTextAlignment(NSTextAlignmentCenter);
    tipLabel->setNumberOfLines(0);
    view()->addSubview(tipLabel);

    titleLabel = NSNew<UILabel>();
    titleLabel->setText(NSLocalizedString("device_add_scane", ""));
    titleLabel->setTextColor(UIColor::whiteColor());
    titleLabel->setFont(UIFont::systemFontOfSize(17 * l.u, UIFontWeightMedium));
    titleLabel->setTextAlignment(NSTextAlignmentCenter);
    view()->addSubview(titleLabel);
    navigationItem()->setTitle(NSLocalizedString("device_add_scane", ""));

    backButton = UIButton::buttonWithType(UIButtonTypeCustom);
    backButton->setImage(UIImage::imageNamed("bar_fanhui_white"), UIControlStateNormal);
    backButton->setAccessibilityIdentifier("scannerBack");
    backButton->addTarget(nullptr, on(&SAQRScanCodeVC::back), UIControlEventTouchUpInside, "back");
    view()->addSubview(backButton);

    lightButton = toolButton("light_off", "device_taps_on", l.u);
    // The selected state stands for a lit torch. Picture and title follow that state, so openLight
    // only has to change the selection.
    lightButton->setImage(UIImage::imageNamed("light_on"), UIControlStateSelected);
    lightButton->setTitle(NSLocalizedString("device_taps_off", ""), UIControlStateSelected);
    lightButton->setAccessibilityIdentifier("scannerTorch");
    lightButton->addTarget(nullptr, on(&SAQRScanCodeVC::lightClick), UIControlEventTouchUpInside, "lightClick:");
    view()->addSubview(lightButton);

    picButton = toolButton("see_pic", "see_pic", l.u);
    picButton->setAccessibilityIdentifier("scannerAlbum");
    picButton->addTarget(nullptr, on(&SAQRScanCodeVC::chosePicButtonDidClicked), UIControlEventTouchUpInside,
                         "chosePicButtonDidClicked");
    view()->addSubview(picButton);

    inputButton = UIButton::buttonWithType(UIButtonTypeCustom);
    inputButton->setTitle(NSLocalizedString("home_add_device1", ""), UIControlStateNormal);
    inputButton->setTitleColor(UIColor::whiteColor(), UIControlStateNormal);
    inputButton->titleLabel()->setFont(UIFont::systemFontOfSize(17 * l.u));
    inputButton->setBackgroundColor(UIColor::colorWithRed(0.2, 0.2, 0.2, 0.6));
    inputButton->layer()->setCornerRadius(23);
    inputButton->setAccessibilityIdentifier("scannerManualEntry");
    inputButton->addTarget(nullptr, on(&SAQRScanCodeVC::inputButtonClick), UIControlEventTouchUpInside,
                           "inputButtonClick");
    inputButton->setHidden(_from4G);
    view()->addSubview(inputButton);
}

void SAQRScanCodeVC::viewWillLayoutSubviews() {
    SABaseViewController::viewWillLayoutSubviews();
    // inputButton is the last view setUpControls makes, so once it is set the other views used
    // below exist too.
    if (!inputButton) return;
    const CGRect bounds = view()->bounds();
    const ScanLayout l(bounds.size);
    const CGFloat statusBar = ToolBox::instance()->getStatusBarHeight();
    // The preview layer is made only after camera permission and may be null here; viewDidLoad
    // asks for another layout once it exists.
    if (_preview) _preview->setFrame(bounds);
    overlay->setFrame(bounds);
    // setUpControls adds the shade as the overlay's first sublayer, and it has to stay first to be
    // found here. The check for an empty list comes before front(), which is undefined on an empty
    // vector.
    if (auto shade = std::dynamic_pointer_cast<CAShapeLayer>(overlay->layer()->sublayers().empty()
                                                                  ? nullptr
                                                                  : overlay->layer()->sublayers().front())) {
        auto path = UIBezierPath::bezierPathWithRect(bounds);
        path->appendPath(UIBezierPath::bezierPathWithRect(CGRectMake(l.m + 1, l.y0 + 1, l.s - 3, l.s - 2)));
        shade->setFrame(bounds);
        shade->setPath(path->CGPath());
    }
    const CGFloat back = std::ceil(15 * bounds.size.width / 375);
    backButton->setFrame(CGRectMake(16, statusBar + 19, back, back));
    titleLabel->setFrame(CGRectMake((bounds.size.width - 200) / 2, statusBar + 17, 200, 20));
    // The frame picture reaches 6 points beyond the scan square on each side, hence s + 12. The
    // scan line is its subview, so the line's coordinates count from this frame's corner and not
    // from the page's.
    scanFrame->setFrame(CGRectMake(l.m - 6, l.y0 - 6, l.s + 12, l.s + 12));
    const CGFloat line = scanLineHeight(bounds.size.width);
    // A sweep in progress is left alone, as a new frame would disturb it. At rest the line is
    // parked at y = -line, just above the frame and clipped from view.
    if (scanLine->layer()->animationKeys().empty()) scanLine->setFrame(CGRectMake(5, -line, l.s + 1, line));
    tipLabel->setFrame(CGRectMake(0, l.y0 - 65, bounds.size.width, 20));
    lightButton->setFrame(CGRectMake(l.m, l.y0 + l.s + 45, 60, 72));
    // On a 375 x 812 page the torch button starts at 253.5 + 235 + 45 = 533.5 and ends at 605.5.
    // The album button is 60 high and starts at 545.5, so both end on the same level; the manual
    // entry button follows at 650.5.
    const CGFloat torchBottom = l.y0 + l.s + 45 + 72;
    picButton->setFrame(CGRectMake(l.m + l.s - 60, torchBottom - 60, 60, 60));
    inputButton->setFrame(CGRectMake(l.m, torchBottom + 45, l.s, 44));
    // The picture above its title in both tool buttons.
    for (const auto& tool : {lightButton, picButton})
        ImageTitleSpacing::layoutButtonWithEdgeInsetsStyle(tool, ImageTitleSpacing::ButtonEdgeInsetsStyleTop, 6);
}

void SAQRScanCodeVC::viewWillAppear(bool animated) {
    SABaseViewController::viewWillAppear(animated);
    if (auto navigation = navigationController()) navigation->setNavigationBarHidden(true, true);
    // Set on each showing, because a branch that pushed another page left the flag false without
    // calling resume. startScan does nothing while there is no session; on a first showing before
    // permission is known, the callback in viewDidLoad starts the camera instead.
    _scanning = true;
    startScan();
    if (!_lineTimer) {
        auto weak = NSWeak(this);
        // The run loop holds the timer and the timer holds this block, so a strong pointer would
        // keep the page alive. The first sweep comes one period after the page appears.
        _lineTimer = NSTimer::timerWithTimeInterval(kScanLinePeriod, true, [weak](NSTimer&) {
            if (auto page = weak.lock()) page->scanLineAnimation();
        });
    }
    NSRunLoop::mainRunLoop()->addTimer(_lineTimer);
}

void SAQRScanCodeVC::viewWillDisappear(bool animated) {
    SABaseViewController::viewWillDisappear(animated);
    stopScan();
    // The run loop keeps a repeating timer until it is invalidated, and an invalidated timer
    // cannot be used again. Clearing the pointer makes viewWillAppear create a new one.
    if (_lineTimer) _lineTimer->invalidate();
    _lineTimer = nullptr;
    openLight(false);
}

// ---- camera ----

void SAQRScanCodeVC::setUpScanner() {
    // The session is made at most once. Without a camera input _session stays null, which turns
    // startScan and stopScan into no-ops, while the album and manual entry do not depend on it.
    if (_session) return;
    NSError error;
    auto input = AVCaptureDeviceInput::deviceInputWithDevice(AVCaptureDevice::defaultDeviceWithMediaType(AVMediaTypeVideo),
                                                             &error);
    if (!input) return;
    _session = NSNew<AVCaptureSession>();
    _session->setSessionPreset(AVCaptureSessionPresetHigh);
    if (_session->canAddInput(input)) _session->addInput(input);
    _output = NSNew<AVCaptureMetadataOutput>();
    // Results arrive on the main queue because handling them touches views and navigation. The
    // delegate is passed weakly, since the page itself holds the output.
    _output->setMetadataObjectsDelegate(std::weak_ptr<AVCaptureMetadataOutputObjectsDelegate>(self<SAQRScanCodeVC>()),
                                        dispatch_get_main_queue());
    if (_session->canAddOutput(_output)) _session->addOutput(_output);
    // The types are set after the output has joined the session: AVFoundation offers them only
    // once the output is connected to a camera input, and asking for an unavailable type raises an
    // exception. Raw-text mode accepts three bar code kinds besides QR.
    if (_from4G)
        _output->setMetadataObjectTypes({AVMetadataObjectTypeQRCode, AVMetadataObjectTypeEAN13Code,
                                         AVMetadataObjectTypeEAN8Code, AVMetadataObjectTypeCode128Code});
    else
        _output->setMetadataObjectTypes({AVMetadataObjectTypeQRCode});
    // Codes anywhere in the picture: the frame on screen only guides the eye.
    _output->setRectOfInterest(CGRectMake(0, 0, 1, 1));
    _preview = AVCaptureVideoPreviewLayer::layerWithSession(_session);
    _preview->setVideoGravity(AVLayerVideoGravityResizeAspectFill);
    _preview->setFrame(view()->bounds());
    // Index 0 puts the camera picture beneath the shade and the controls, which setUpControls has
    // added by then.
    view()->layer()->insertSublayer(_preview, 0);
}

void SAQRScanCodeVC::startScan() {
    if (!_session) return;
    auto camera = AVCaptureDevice::defaultDeviceWithMediaType(AVMediaTypeVideo);
    if (camera && camera->isFocusPointOfInterestSupported() &&
        camera->isFocusModeSupported(AVCaptureFocusModeAutoFocus) && camera->lockForConfiguration()) {
        camera->setFocusMode(AVCaptureFocusModeContinuousAutoFocus);
        camera->unlockForConfiguration();
    }
    _session->startRunning();
}

void SAQRScanCodeVC::stopScan() {
    if (_session) _session->stopRunning();
}

void SAQRScanCodeVC::captureOutputDidOutputMetadataObjects(AVCaptureMetadataOutput&,
                                                           const std::vector<AVMetadataObject::Ptr>& metadataObjects) {
    if (metadataObjects.empty()) return;
    openLight(false);
    // Stopping before the text is handled keeps a code that is still in view from being delivered
    // again during the query. Of several codes the last one is used. An object that is not a
    // machine-readable code gives an empty text, which addDeviceQRString answers by resuming.
    stopScan();
    auto code = std::dynamic_pointer_cast<AVMetadataMachineReadableCodeObject>(metadataObjects.back());
    addDeviceQRString(code ? code->stringValue() : std::string());
}

void SAQRScanCodeVC::showCameraRefused() {
    SAAlertView::showWithTitle("", NSLocalizedString("device_photo_private_tips", ""),
                               {NSLocalizedString("cancel", ""), NSLocalizedString("sure", "")}, [](NSInteger index) {
                                   // Index 1 is the second button, "sure"; cancelling leaves the
                                   // page open without a camera.
                                   if (index == 1) lvOpenURL(UIApplicationOpenSettingsURLString);
                               });
}

// ---- torch ----

void SAQRScanCodeVC::lightClick() {
    // The selection flips first and its new value is the state asked for. On a device without a
    // torch openLight clears it again, so the button does not stay lit.
    lightButton->setSelected(!lightButton->isSelected());
    openLight(lightButton->isSelected());
}

void SAQRScanCodeVC::openLight(bool on) {
    auto camera = AVCaptureDevice::defaultDeviceWithMediaType(AVMediaTypeVideo);
    if (!camera || !camera->hasTorch() || !camera->hasFlash()) {
        if (lightButton) lightButton->setSelected(false);
        return;
    }
    // The torch mode may be changed only while the configuration lock is held, so each path after
    // this line must reach the unlock.
    if (!camera->lockForConfiguration()) return;
    if (on) {
        if (camera->torchMode() != AVCaptureTorchModeOn) camera->setTorchMode(AVCaptureTorchModeOn);
        if (lightButton) lightButton->setSelected(true);
    } else {
        if (camera->torchMode() != AVCaptureTorchModeOff) camera->setTorchMode(AVCaptureTorchModeOff);
        if (lightButton) lightButton->setSelected(false);
    }
    camera->unlockForConfiguration();
    // Its title changed: the picture and title are placed again.
    if (lightButton) view()->setNeedsLayout();
}

// ---- album ----

void SAQRScanCodeVC::chosePicButtonDidClicked() {
    stopScan();
    openLight(false);
    auto picker = NSAlloc<UIImagePickerController>();
    picker->init();
    picker->setSourceType(UIImagePickerControllerSourceTypePhotoLibrary);
    // With editing off the picker delivers the untouched picture under
    // UIImagePickerControllerOriginalImage, the key read in didFinishPickingMediaWithInfo;
    // cropping happens on a page of its own.
    picker->setAllowsEditing(false);
    picker->setModalPresentationStyle(UIModalPresentationFullScreen);
    picker->setModalTransitionStyle(UIModalTransitionStyleCrossDissolve);
    picker->navigationBar()->setBarTintColor(UIColor::whiteColor());
    picker->navigationBar()->setTintColor(UIColor::blackColor());
    picker->setDelegate(std::weak_ptr<UIImagePickerControllerDelegate>(self<SAQRScanCodeVC>()));
    presentViewController(picker, true);
}

// Leads the chosen picture through the crop page, which is presented over the picker, to
// readCroppedPicture. The crop blocks hold the scanner weakly and do nothing once it is gone.
// Without a usable picture the user gets a message, scanning resumes and the picker closes.
void SAQRScanCodeVC::didFinishPickingMediaWithInfo(UIImagePickerController& picker, const UIImagePickerInfo& info) {
    const auto found = info.find(UIImagePickerControllerOriginalImage);
    auto picture = found == info.end() ? nullptr : std::dynamic_pointer_cast<UIImage>(found->second);
    if (!picture) {
        showCameraKey("scan_failed");
        resume();
        picker.dismissViewControllerAnimated(true);
        return;
    }
    auto crop = NSNew<SACropImageViewController>();
    crop->setPrepareImage(picture);
    crop->setModalPresentationStyle(UIModalPresentationFullScreen);
    crop->setModalTransitionStyle(UIModalTransitionStyleCrossDissolve);
    auto weak = NSWeak(this);
    crop->setCancelBlock([weak] {
        if (auto page = weak.lock()) page->resume();
    });
    crop->setCropImageBlock([weak](const UIImage::Ptr& cropped) {
        auto page = weak.lock();
        if (!page) return;
        page->stopScan();
        // The crop page dismisses itself first; then the picker goes, and the picture is read once both are gone.
        dispatch_async(dispatch_get_main_queue(), [weak, cropped] {
            auto page = weak.lock();
            if (!page) return;
            // Called on the scanner, beneath the picker, so the dismissal takes down what is
            // presented above it. Reading waits for the completion because its result may push or
            // present a page, which should not happen while a dismissal is still running.
            page->dismissViewControllerAnimated(true, [weak, cropped] {
                if (auto page = weak.lock()) page->readCroppedPicture(cropped);
            });
        });
    });
    picker.presentViewController(crop, true);
}

void SAQRScanCodeVC::imagePickerControllerDidCancel(UIImagePickerController& picker) {
    resume();
    // A delegate that handles the cancel also has to close the picker.
    picker.dismissViewControllerAnimated(true);
}

void SAQRScanCodeVC::readCroppedPicture(const UIImage::Ptr& picture) {
    auto detector = CIDetector::detectorOfType(CIDetectorTypeQRCode, CIContext::context(),
                                               {{CIDetectorAccuracy, CIDetectorAccuracyHigh}});
    // A null picture or a missing detector gives an empty list, so both end like a picture without
    // a code: a message, then scanning again.
    const auto features = picture && detector ? detector->featuresInImage(CIImage::imageWithCGImage(picture->CGImage()))
                                              : std::vector<CIQRCodeFeature::Ptr>{};
    if (features.empty()) {
        showCameraKey("scan_failed");
        resume();
        return;
    }
    // Only the first code found is used; if its message is empty, addDeviceQRString resumes
    // scanning.
    addDeviceQRString(features.front()->messageString());
}

// ---- scan line ----

void SAQRScanCodeVC::scanLineAnimation() {
    if (!scanLine) return;
    const ScanLayout l(view()->bounds().size);
    const CGFloat line = scanLineHeight(view()->bounds().size.width);
    scanLine->setFrame(CGRectMake(5, -line, l.s + 1, line));
    auto weak = NSWeak(this);
    UIView::animateWithDuration(
        kScanLinePeriod,
        [weak, l, line] {
            if (auto page = weak.lock()) page->scanLine->setFrame(CGRectMake(5, l.s + 25, l.s + 1, line));
        },
        [weak, l, line](bool) {
            // Returns the line to its resting place above the frame, ready for the next tick.
            if (auto page = weak.lock()) page->scanLine->setFrame(CGRectMake(5, -line, l.s + 1, line));
        });
}
