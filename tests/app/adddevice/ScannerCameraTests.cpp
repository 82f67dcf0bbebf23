// The scanner's camera as a person uses it, on the manual clock against the local cloud's world devices: a QR
// code held up to the camera is read and the device added, a branch that stays restarts the capture (a code
// still in view is read again), raw-text mode reads barcodes too; the torch; the album road through the crop
// page and Core Image's detector; the refused camera; the 1.2 s scan line; the layout table.
#include <gtest/gtest.h>

#include "AVFoundation/AVCaptureSession.h"
#include "AddDeviceServiceTest.h"
#include "CameraScene.h"
#include "Foundation/NSBundle.h"
#include "PLXUIKit/UIImage+LVImage.h"
#include "UIKit/UIGraphics.h"
#include "UIKit/UIImagePickerController.h"
#include "UIKit/UILabel.h"
#include "adddevice/SAAddSuccessVC.h"
#include "adddevice/SADeviceAddHelper.h"
#include "adddevice/SAQRScanCodeVC.h"
#include "common/controls/SACropImageViewController.h"
#include "network/requests/SAHomeModuleRequest.h"

namespace NimbravaTest {
namespace {

// Searches the view tree depth first for a label whose whole text matches; part of a text is not
// enough. A hidden view ends the search of its branch, since its subviews cannot be seen either,
// and a null view counts as not showing the text.
bool showsText(const UIView::Ptr& view, const std::string& text) {
    if (!view || view->isHidden()) return false;
    if (auto label = std::dynamic_pointer_cast<UILabel>(view); label && label->text() == text) return true;
    for (const auto& sub : view->subviews())
        if (showsText(sub, text)) return true;
    return false;
}

// The camera, its picture and the authorization belong to the whole process, so they are reset
// before and after each test. The scanner is not opened in SetUp, because the refused-camera test
// changes the authorization and raw-text mode has to be chosen before the page loads.
class ScannerCameraTest : public AddDeviceServiceTest {
protected:
    void SetUp() override {
        AddDeviceServiceTest::SetUp();
        clearHud();
        AVCaptureDevice::resetCameraForTesting();
        AVCaptureDevice::resetAuthorizationForTesting();
        // Granted before a page is opened, so openScanner() gets its session; the refused-camera
        // test overrides it.
        AVCaptureDevice::setAuthorizationStatusForTesting(AVMediaTypeVideo, AVAuthorizationStatusAuthorized);
    }
    void TearDown() override {
        // Taken away first: a scanner still running with a label in view could add a device again
        // while the deletes below are under way.
        AVCaptureDevice::setCameraPicture(nullptr);
        SARequestManager::sharedManager()->setStatus(2);
        for (const auto& serial : {kWorldCloud, kWorldRecorder, kWorldCamera})
            ask(SAHomeModuleRequest::deviceDeleteWithParame, NSDictionary{{"devices", NSArray{NSDictionary{{"deviceSn", serial}}}}});
        placeWorld();
        AddDeviceServiceTest::TearDown();
        AVCaptureDevice::resetCameraForTesting();
        AVCaptureDevice::resetAuthorizationForTesting();
    }
    // The scanner pushed as the "+" menu pushes it, its camera set up and started.
    SAQRScanCodeVC::Ptr openScanner(bool raw = false) {
        show(NSNew<SABaseViewController>());
        scanner = NSNew<SAQRScanCodeVC>();
        // The mode and the handler are set before the push, so they are in place when the page
        // loads and sets up its camera.
        scanner->setFrom4G(raw);
        // In raw-text mode the texts end up in this list instead of the device routing.
        if (raw) scanner->setHandler([this](const std::string& text) { handled.push_back(text); });
        navigation->pushViewController(scanner, false);
        // The session appears some time after the push, so the loop runs until it is there. Giving
        // up after 10 is not reported; a test that needs the session finds it null.
        loop->runUntil([&] { return scanner->session() != nullptr; }, 10);
        settle();
        return scanner;
    }
    // The camera runs on until what it read was handled.
    void look(NSTimeInterval seconds = 0.1) {
        // One frame's work hops from the clock to a background queue and back to the main loop, so
        // a single pass could stop halfway. Four passes share the time: look(0.1) advances 0.025 s
        // in each.
        for (int turn = 0; turn < 4; ++turn) {
            loop->advance(seconds / 4);
            NSDispatchWaitForBackgroundWork();
            loop->runUntilIdle();
        }
        window->layoutIfNeeded();
    }
    template <class Page> std::shared_ptr<Page> top() const { return std::dynamic_pointer_cast<Page>(navigation->topViewController()); }

    SAQRScanCodeVC::Ptr scanner;
    // What the raw-mode handler was given, in order, so a text delivered twice shows up as a
    // second entry.
    std::vector<std::string> handled;
};

TEST_F(ScannerCameraTest, ACodeHeldUpToTheCameraAddsTheDevice) {
    openScanner();
    ASSERT_TRUE(scanner->session());
    EXPECT_TRUE(scanner->session()->isRunning());
    EXPECT_EQ(scanner->session()->sessionPreset(), AVCaptureSessionPresetHigh);
    EXPECT_EQ(scanner->metadataOutput()->metadataObjectTypes(), std::vector<AVMetadataObjectType>{AVMetadataObjectTypeQRCode});
    EXPECT_EQ(AVCaptureDevice::defaultDeviceWithMediaType(AVMediaTypeVideo)->focusMode(), AVCaptureFocusModeContinuousAutoFocus);
    EXPECT_TRUE(navigation->isNavigationBarHidden());
    // The picture is put up after the set-up checks above; earlier, the scanner might have left
    // the page before they ran.
    AVCaptureDevice::setCameraPicture(qrCameraScene("sn=" + kWorldCloud + ";ct=7;vc=" + kWorldCloudCode)->CGImage());
    loop->runUntilIdle();
    saveArtifact("scanner-camera");
    ASSERT_TRUE(waitFor([&] { return top<SAAddSuccessVC>() != nullptr; }, 20));
    // A detection stops the capture; the add went with the label's code.
    EXPECT_FALSE(scanner->session()->isRunning());
    EXPECT_EQ(top<SAAddSuccessVC>()->deviceSn, kWorldCloud);
    const auto bodies = bodiesTo("/v1/udms/device/add");
    // One add although the label stays in view: the detection stops the capture, so later frames
    // cannot send a second request.
    ASSERT_EQ(bodies.size(), 1u);
    EXPECT_EQ(bodies[0]["validateCode"].stringValue(), kWorldCloudCode);
    EXPECT_EQ(bodies[0]["ct"].integerValue(), 7);
    // Leaving stops the scan line's timer.
    EXPECT_FALSE(scanner->scanLineTimer());
}

TEST_F(ScannerCameraTest, ABranchThatStaysRestartsTheCaptureAndACodeStillInViewIsReadAgain) {
    openScanner();
    // Opening the scanner has already started the session, so restarts are counted from here.
    const int starts = scanner->session()->startCount();
    AVCaptureDevice::setCameraPicture(qrCameraScene("sn=" + kWorldCloud + ";ct=7;vc=WRONG1")->CGImage());
    ASSERT_TRUE(waitFor([&] { return scanner->resumeCount() == 1; }, 20));
    EXPECT_EQ(hudText(), localized("device_code_error"));
    EXPECT_TRUE(scanner->session()->isRunning());
    // One restart for one resume; the second reading below brings it to starts + 2.
    EXPECT_EQ(scanner->session()->startCount(), starts + 1);
    // The same label still in view: read again one frame after the restart.
    look();
    ASSERT_TRUE(waitFor([&] { return scanner->resumeCount() == 2; }, 20));
    // The second reading sends its own request: a text that failed is not remembered and skipped.
    EXPECT_EQ(bodiesTo("/v1/udms/device/add").size(), 2u);
    EXPECT_EQ(scanner->session()->startCount(), starts + 2);
    // Taken away: nothing more is read.
    AVCaptureDevice::setCameraPicture(nullptr);
    // A full second, ten times what the repeated reading above was given, so an unchanged count
    // means that nothing was read.
    look(1);
    EXPECT_EQ(scanner->resumeCount(), 2);
    EXPECT_EQ(navigation->topViewController(), scanner);
}

TEST_F(ScannerCameraTest, RawTextModeReadsBarcodesTooAndTheDeviceModeQRCodesOnly) {
    UIImage::Ptr barcode;
    LVImage::lv_asyncCreate128BarcodeImageWithString("NBV-42-LABEL", 30, [&](UIImage::Ptr image) { barcode = image; });
    // The barcode is delivered through a callback into the local variable, so it has to be there
    // before the scene is built from its size.
    ASSERT_TRUE(waitFor([&] { return barcode != nullptr; }, 20));
    // The barcode at its own size in a wider scene.
    auto barcodeScene = cameraScene(barcode, {std::max<CGFloat>(640, barcode->size().width + 300), 480});

    openScanner();
    AVCaptureDevice::setCameraPicture(barcodeScene->CGImage());
    // The capture still runs and no resume was counted, so the barcode was not detected at all;
    // one detected and then refused would have raised the count.
    look(0.5);
    EXPECT_TRUE(scanner->session()->isRunning());
    EXPECT_EQ(scanner->resumeCount(), 0);
    EXPECT_TRUE(bodiesTo("/v1/udms/device/get_device_protocol").empty());
    // Taken away so that the second scanner's types, button and hint are checked before it has
    // anything to read.
    AVCaptureDevice::setCameraPicture(nullptr);

    openScanner(true);
    EXPECT_EQ(scanner->metadataOutput()->metadataObjectTypes().size(), 4u);
    EXPECT_TRUE(scanner->inputButton->isHidden());
    EXPECT_TRUE(showsText(scanner->view(), localized("please_let_qrscan_to_code")));
    AVCaptureDevice::setCameraPicture(barcodeScene->CGImage());
    ASSERT_TRUE(waitFor([&] { return !handled.empty(); }, 20));
    // A single entry with the label still in view: delivering a text stops the capture, and in
    // this mode the page does not restart it by itself.
    EXPECT_EQ(handled, std::vector<std::string>{"NBV-42-LABEL"});
    EXPECT_FALSE(scanner->session()->isRunning());
}

TEST_F(ScannerCameraTest, TheTorchFollowsItsButtonAndGoesOffOnADetectionAndOnLeaving) {
    openScanner();
    // The lamp is read from the device itself, apart from the button, because the two can disagree
    // and are checked side by side below.
    auto camera = AVCaptureDevice::defaultDeviceWithMediaType(AVMediaTypeVideo);
    scanner->lightButton->sendActionsForControlEvents(UIControlEventTouchUpInside);
    EXPECT_TRUE(scanner->lightButton->isSelected());
    EXPECT_EQ(camera->torchMode(), AVCaptureTorchModeOn);
    EXPECT_EQ(scanner->lightButton->titleForState(UIControlStateSelected), localized("device_taps_off"));
    saveArtifact("scanner-torch-on");
    scanner->lightClick();
    EXPECT_FALSE(scanner->lightButton->isSelected());
    EXPECT_EQ(camera->torchMode(), AVCaptureTorchModeOff);
    // Asked for "on" while on: only the button follows.
    scanner->openLight(true);
    scanner->openLight(true);
    EXPECT_TRUE(scanner->lightButton->isSelected());
    // A detection switches it off.
    AVCaptureDevice::setCameraPicture(qrCameraScene("sn=" + kWorldCloud + ";ct=7;vc=WRONG1")->CGImage());
    ASSERT_TRUE(waitFor([&] { return scanner->resumeCount() == 1; }, 20));
    EXPECT_EQ(camera->torchMode(), AVCaptureTorchModeOff);
    EXPECT_FALSE(scanner->lightButton->isSelected());
    AVCaptureDevice::setCameraPicture(nullptr);
    // Leaving switches it off too.
    scanner->lightClick();
    EXPECT_EQ(camera->torchMode(), AVCaptureTorchModeOn);
    navigation->popViewControllerAnimated(false);
    settle();
    EXPECT_EQ(camera->torchMode(), AVCaptureTorchModeOff);
    EXPECT_FALSE(scanner->session()->isRunning());
    // A camera without a torch leaves the button unselected.
    AVCaptureDevice::setHasTorchForTesting(false);
    // The page has left the navigation stack but the fixture still holds it, so its click can be
    // called directly. The button must follow what the lamp did, not the click.
    scanner->lightClick();
    EXPECT_FALSE(scanner->lightButton->isSelected());
}

TEST_F(ScannerCameraTest, AnAlbumPictureIsCroppedAndReadByTheDetector) {
    openScanner();
    // The picture with a code: picked, cropped (the crop frame takes the whole picture), read, the device added.
    UIImagePickerController::setNextPickedImageForTesting(qrCameraScene("sn=" + kWorldCloud + ";ct=7;vc=" + kWorldCloudCode));
    scanner->chosePicButtonDidClicked();
    // The capture stops as soon as the album is asked for, so the camera cannot read a label
    // behind it.
    EXPECT_FALSE(scanner->session()->isRunning());
    settle();
    auto picker = std::dynamic_pointer_cast<UIImagePickerController>(scanner->presentedViewController());
    ASSERT_TRUE(picker);
    EXPECT_EQ(picker->modalTransitionStyle(), UIModalTransitionStyleCrossDissolve);
    // The first settle brings up the picker; this one lets it deliver the picture, which opens the
    // crop page on top of the picker.
    settle();
    auto crop = std::dynamic_pointer_cast<SACropImageViewController>(picker->presentedViewController());
    ASSERT_TRUE(crop);
    saveArtifact("scanner-album-crop");
    crop->shareBtnAction();
    settle(1);
    ASSERT_TRUE(waitFor([&] { return top<SAAddSuccessVC>() != nullptr; }, 20));
    // The crop page was presented by the picker and the picker by the scanner, so both have to be
    // closed before the success page can be seen.
    EXPECT_FALSE(scanner->presentedViewController());
    EXPECT_EQ(bodiesTo("/v1/udms/device/add").size(), 1u);
}

TEST_F(ScannerCameraTest, AnAlbumWithoutACodeACancelledCropAndACancelledPickerResume) {
    openScanner();
    // The pick step runs once the album has settled, and "failed" tells whether the user is to see
    // scan_failed.
    struct Case {
        const char* name;
        std::function<void(SAQRScanCodeVC&)> pick;
        bool failed;
    };
    // Builds the pick step that confirms or cancels the crop. An ASSERT inside it leaves just the
    // lambda, so the test body goes on to its own checks after such a failure.
    const auto cropThen = [this](bool done) {
        return [this, done](SAQRScanCodeVC&) {
            auto picker = std::dynamic_pointer_cast<UIImagePickerController>(scanner->presentedViewController());
            ASSERT_TRUE(picker);
            auto crop = std::dynamic_pointer_cast<SACropImageViewController>(picker->presentedViewController());
            ASSERT_TRUE(crop);
            if (done) crop->shareBtnAction();
            else crop->deleteBtnAction();
        };
    };
    const Case cases[] = {
        {"a picture without a code", cropThen(true), true},
        {"the crop cancelled", cropThen(false), false},
        // The picker is cancelled as soon as it shows.
        {"the picker cancelled", [](SAQRScanCodeVC&) {}, false},
    };
    // Carried from case to case: each one needs a count above the last one seen, not a fixed
    // number.
    int resumes = 0;
    for (const Case& each : cases) {
        SCOPED_TRACE(each.name);
        clearHud();
        // The picker's answer is queued before it is opened, a cancel for the last case and a
        // scene without a code for the others.
        if (std::string(each.name) == "the picker cancelled") UIImagePickerController::setNextPickCancelledForTesting();
        else UIImagePickerController::setNextPickedImageForTesting(cameraScene(nullptr));
        scanner->chosePicButtonDidClicked();
        settle();
        settle();
        each.pick(*scanner);
        settle(1);
        ASSERT_TRUE(waitFor([&] { return scanner->resumeCount() > resumes; }, 20));
        resumes = scanner->resumeCount();
        EXPECT_TRUE(scanner->session()->isRunning());
        // A picture that could not be read is reported; both cancels resume without a message,
        // since the user chose them.
        EXPECT_EQ(hudText(), each.failed ? localized("scan_failed") : std::string());
        settle(1);
        if (std::string(each.name) == "the crop cancelled") {
            // Back in the picker (which delivers once here): closed for the next case.
            EXPECT_TRUE(std::dynamic_pointer_cast<UIImagePickerController>(scanner->presentedViewController()));
            scanner->dismissViewControllerAnimated(false);
            settle(1);
        }
        // Nothing may stay presented, or the next case could not put up its own picker.
        EXPECT_FALSE(scanner->presentedViewController());
    }
    EXPECT_EQ(navigation->topViewController(), scanner);
}

TEST_F(ScannerCameraTest, ARefusedCameraAsksForTheSettingsAndTheRestStillWorks) {
    // Replaces the grant from SetUp before the page loads. openScanner() is not used, because it
    // would wait for a session that a refused camera does not get.
    AVCaptureDevice::setAuthorizationStatusForTesting(AVMediaTypeVideo, AVAuthorizationStatusDenied);
    show(NSNew<SABaseViewController>());
    scanner = NSNew<SAQRScanCodeVC>();
    navigation->pushViewController(scanner, false);
    settle();
    // The whole window is searched, so the question is found even when it stands outside the
    // scanner's own view.
    loop->runUntil([&] { return showsText(window, localized("device_photo_private_tips")); }, 10);
    EXPECT_TRUE(showsText(window, localized("device_photo_private_tips")));
    EXPECT_FALSE(scanner->session());
    saveArtifact("scanner-camera-refused");
    // Manual entry still opens.
    scanner->inputButtonClick();
    settle();
    EXPECT_NE(navigation->topViewController(), scanner);
}

TEST_F(ScannerCameraTest, TheScanLineRunsEveryOnePointTwoSecondsAndTheControlsStandAsTabled) {
    openScanner();
    ASSERT_TRUE(scanner->scanLineTimer());
    EXPECT_DOUBLE_EQ(scanner->scanLineTimer()->timeInterval(), 1.2);
    // At 375 x 667: u 1, m 70, s 235, the square's top 181.
    const CGFloat line = std::ceil(39.0);
    // The frame stands 6 points outside the square on every side: 70 - 6 = 64, 181 - 6 = 175, 235
    // + 12 = 247.
    EXPECT_EQ(scanner->scanFrame->frame(), CGRectMake(64, 175, 247, 247));
    // At rest the line lies wholly above the frame, from -39 to 0. The clipping checked below
    // keeps it out of sight until it moves.
    EXPECT_EQ(scanner->scanLine->frame(), CGRectMake(5, -line, 236, line));
    EXPECT_EQ(scanner->tipLabel->frame(), CGRectMake(0, 116, 375, 20));
    EXPECT_EQ(scanner->lightButton->frame(), CGRectMake(70, 461, 60, 72));
    // The button ends where the square does, 245 + 60 = 305 = 70 + 235, and shares its lower edge
    // with the light button: 473 + 60 = 461 + 72 = 533.
    EXPECT_EQ(scanner->picButton->frame(), CGRectMake(245, 473, 60, 60));
    EXPECT_EQ(scanner->inputButton->frame(), CGRectMake(70, 578, 235, 44));
    EXPECT_EQ(scanner->titleLabel->text(), localized("device_add_scane"));
    EXPECT_TRUE(scanner->scanFrame->clipsToBounds());
    // One whole interval fires the timer for the first time, and only then does the line have an
    // animation.
    loop->advance(1.2);
    EXPECT_FALSE(scanner->scanLine->layer()->animationKeys().empty());
    loop->advance(0.6);
    saveArtifact("scanner-scan-line");
    // Leaving drops the timer; showing again makes a new one.
    navigation->pushViewController(NSNew<SABaseViewController>(), false);
    settle();
    EXPECT_FALSE(scanner->scanLineTimer());
    navigation->popViewControllerAnimated(false);
    settle();
    ASSERT_TRUE(scanner->scanLineTimer());
    EXPECT_TRUE(scanner->session()->isRunning());
}

}  // namespace
}  // namespace NimbravaTest
