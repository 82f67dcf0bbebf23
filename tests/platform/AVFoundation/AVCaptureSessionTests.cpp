// The camera's capture sessions on the manual clock: what the camera sees (a picture a test gives) is read by a
// running session for the code types its metadata output asks for, the codes reach the delegate on its queue,
// nothing after a stop, the first frame 1/30 s after a start; the torch and focus only under the configuration
// lock; the preview layer shows the picture while the session runs. The QR detector of Core Image reads the same
// codes from an image.
#include <gtest/gtest.h>

#include <cairo.h>

#include <ZXing/BitMatrix.h>
#include <ZXing/MultiFormatWriter.h>

#include "AVFoundation/AVCaptureSession.h"
#include "CoreImage/CIDetector.h"
#include "Foundation/NSThread.h"
#include "support/RunLoopTest.h"

namespace {

// A grey picture of the size with the code drawn at (left, top), `side` pixels wide.
CGImageRef codePicture(const std::string& text, ZXing::BarcodeFormat format, int width = 640, int height = 480,
                       int left = 100, int top = 60, int side = 240) {
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, height);
    cairo_t* cr = cairo_create(surface);
    cairo_set_source_rgb(cr, 0.5, 0.5, 0.5);
    cairo_paint(cr);
    if (!text.empty()) {
        ZXing::MultiFormatWriter writer(format);
        writer.setMargin(format == ZXing::BarcodeFormat::QRCode ? 2 : 40);
        const ZXing::BitMatrix modules = writer.encode(text, 0, format == ZXing::BarcodeFormat::QRCode ? 0 : 1);
        // Whole pixels a module for a barcode, as a sharp camera picture has them.
        const bool qr = format == ZXing::BarcodeFormat::QRCode;
        if (!qr) side = modules.width() * 3;
        const double w = qr ? double(side) / modules.width() : 3;
        const double h = format == ZXing::BarcodeFormat::QRCode ? w : side / 2.0;
        cairo_set_source_rgb(cr, 1, 1, 1);
        cairo_rectangle(cr, left, top, side, format == ZXing::BarcodeFormat::QRCode ? side : side / 2.0);
        cairo_fill(cr);
        cairo_set_source_rgb(cr, 0, 0, 0);
        for (int y = 0; y < modules.height(); ++y)
            for (int x = 0; x < modules.width(); ++x)
                if (modules.get(x, y))
                    cairo_rectangle(cr, left + x * w, top + (format == ZXing::BarcodeFormat::QRCode ? y * h : 0), w, h);
        cairo_fill(cr);
    }
    cairo_destroy(cr);
    cairo_surface_flush(surface);
    auto image = CGImage::makeWithCopyOfSurface(surface, CGImage::Storage::RGB);
    cairo_surface_destroy(surface);
    return image;
}

struct Recorder : AVCaptureMetadataOutputObjectsDelegate {
    void captureOutputDidOutputMetadataObjects(AVCaptureMetadataOutput&,
                                               const std::vector<AVMetadataObject::Ptr>& objects) override {
        onMain = onMain && NSThread::isMainThread();
        for (const auto& object : objects)
            if (auto code = std::dynamic_pointer_cast<AVMetadataMachineReadableCodeObject>(object))
                seen.push_back(code->type() + " " + code->stringValue());
        ++calls;
    }
    std::vector<std::string> seen;
    int calls = 0;
    bool onMain = true;
};

class AVCaptureSessionTest : public NimbravaTest::RunLoopTest {
protected:
    void SetUp() override {
        RunLoopTest::SetUp();
        AVCaptureDevice::resetAuthorizationForTesting();
        AVCaptureDevice::resetCameraForTesting();
        AVCaptureDevice::setAuthorizationStatusForTesting(AVMediaTypeVideo, AVAuthorizationStatusAuthorized);
    }
    void TearDown() override {
        if (session) session->stopRunning();
        AVCaptureDevice::resetCameraForTesting();
        AVCaptureDevice::resetAuthorizationForTesting();
        loop->advance(0.1);
        RunLoopTest::TearDown();
    }
    // A session with the camera and a metadata output reporting to `recorder` on the main queue.
    void makeSession(const std::vector<AVMetadataObjectType>& types) {
        session = NSNew<AVCaptureSession>();
        NSError error;
        auto input = AVCaptureDeviceInput::deviceInputWithDevice(AVCaptureDevice::defaultDeviceWithMediaType(AVMediaTypeVideo), &error);
        ASSERT_TRUE(input);
        ASSERT_TRUE(session->canAddInput(input));
        session->addInput(input);
        output = NSNew<AVCaptureMetadataOutput>();
        ASSERT_TRUE(session->canAddOutput(output));
        session->addOutput(output);
        EXPECT_FALSE(session->canAddOutput(output));
        output->setMetadataObjectsDelegate(recorder, dispatch_get_main_queue());
        output->setMetadataObjectTypes(types);
    }
    // Frames read off the main thread come back within a bound.
    void deliver(int calls) {
        loop->runUntil([&] { return recorder->calls >= calls; }, 10);
        loop->runUntilIdle();
    }

    std::shared_ptr<Recorder> recorder = std::make_shared<Recorder>();
    AVCaptureSession::Ptr session;
    AVCaptureMetadataOutput::Ptr output;
};

TEST_F(AVCaptureSessionTest, ARunningSessionReadsWhatTheCameraSeesForTheTypesAsked) {
    makeSession({AVMetadataObjectTypeQRCode, "org.example.unknown"});
    EXPECT_EQ(output->metadataObjectTypes(), std::vector<AVMetadataObjectType>{AVMetadataObjectTypeQRCode});
    EXPECT_EQ(output->availableMetadataObjectTypes().size(), 4u);
    AVCaptureDevice::setCameraPicture(codePicture("sn=AB12;ct=6;vc=XY7", ZXing::BarcodeFormat::QRCode));
    // Nothing is read before the start.
    loop->advance(0.2);
    NSDispatchWaitForBackgroundWork();
    loop->runUntilIdle();
    EXPECT_EQ(recorder->calls, 0);
    session->startRunning();
    EXPECT_TRUE(session->isRunning());
    EXPECT_EQ(session->startCount(), 1);
    // The first frame 1/30 s later.
    loop->advance(0.02);
    NSDispatchWaitForBackgroundWork();
    loop->runUntilIdle();
    EXPECT_EQ(session->framesRead(), 0);
    loop->advance(0.02);
    deliver(1);
    ASSERT_EQ(recorder->seen, std::vector<std::string>{"org.iso.QRCode sn=AB12;ct=6;vc=XY7"});
    EXPECT_TRUE(recorder->onMain);
    // A new picture is read at once; a picture without a code reports nothing.
    AVCaptureDevice::setCameraPicture(codePicture("SECOND", ZXing::BarcodeFormat::QRCode));
    deliver(2);
    EXPECT_EQ(recorder->seen.back(), "org.iso.QRCode SECOND");
    AVCaptureDevice::setCameraPicture(codePicture("", ZXing::BarcodeFormat::QRCode));
    NSDispatchWaitForBackgroundWork();
    loop->runUntilIdle();
    EXPECT_EQ(recorder->calls, 2);
    EXPECT_EQ(session->framesRead(), 3);
    // A barcode is not asked for.
    AVCaptureDevice::setCameraPicture(codePicture("6901234567892", ZXing::BarcodeFormat::EAN13));
    NSDispatchWaitForBackgroundWork();
    loop->runUntilIdle();
    EXPECT_EQ(recorder->calls, 2);
    // Asked for, it is read (after a restart: a start reads the picture again).
    session->stopRunning();
    output->setMetadataObjectTypes({AVMetadataObjectTypeEAN13Code, AVMetadataObjectTypeCode128Code});
    session->startRunning();
    loop->advance(0.04);
    deliver(3);
    EXPECT_EQ(recorder->seen.back(), "org.gs1.EAN-13 6901234567892");
    AVCaptureDevice::setCameraPicture(codePicture("NBV-128", ZXing::BarcodeFormat::Code128));
    deliver(4);
    EXPECT_EQ(recorder->seen.back(), "org.iso.Code128 NBV-128");
    EXPECT_EQ(session->startCount(), 2);
}

TEST_F(AVCaptureSessionTest, AStopDropsTheFramesOnTheirWayAndAStartWithoutCameraReadsNothing) {
    makeSession({AVMetadataObjectTypeQRCode});
    session->startRunning();
    AVCaptureDevice::setCameraPicture(codePicture("LATE", ZXing::BarcodeFormat::QRCode));
    session->stopRunning();
    EXPECT_FALSE(session->isRunning());
    NSDispatchWaitForBackgroundWork();
    loop->advance(0.1);
    NSDispatchWaitForBackgroundWork();
    loop->runUntilIdle();
    EXPECT_EQ(recorder->calls, 0);
    // The delegate is held weakly.
    session->startRunning();
    recorder.reset();
    AVCaptureDevice::setCameraPicture(codePicture("GONE", ZXing::BarcodeFormat::QRCode));
    NSDispatchWaitForBackgroundWork();
    loop->advance(0.1);
    NSDispatchWaitForBackgroundWork();
    loop->runUntilIdle();
    recorder = std::make_shared<Recorder>();

    // No input without the camera's permission; a session without input reads nothing.
    AVCaptureDevice::setAuthorizationStatusForTesting(AVMediaTypeVideo, AVAuthorizationStatusDenied);
    NSError error;
    EXPECT_FALSE(AVCaptureDeviceInput::deviceInputWithDevice(AVCaptureDevice::defaultDeviceWithMediaType(AVMediaTypeVideo), &error));
    EXPECT_EQ(error.code, -11852);
    EXPECT_FALSE(AVCaptureDevice::defaultDeviceWithMediaType(AVMediaTypeAudio));
    auto bare = NSNew<AVCaptureSession>();
    auto metadata = NSNew<AVCaptureMetadataOutput>();
    bare->addOutput(metadata);
    EXPECT_TRUE(metadata->availableMetadataObjectTypes().empty());
    metadata->setMetadataObjectsDelegate(recorder, nullptr);
    metadata->setMetadataObjectTypes({AVMetadataObjectTypeQRCode});
    bare->startRunning();
    loop->advance(0.1);
    NSDispatchWaitForBackgroundWork();
    loop->runUntilIdle();
    EXPECT_EQ(bare->framesRead(), 0);
    bare->stopRunning();
}

TEST_F(AVCaptureSessionTest, TorchAndFocusChangeOnlyUnderTheLock) {
    auto camera = AVCaptureDevice::defaultDeviceWithMediaType(AVMediaTypeVideo);
    ASSERT_TRUE(camera);
    EXPECT_TRUE(camera->hasTorch());
    camera->setTorchMode(AVCaptureTorchModeOn);
    EXPECT_EQ(camera->torchMode(), AVCaptureTorchModeOff);
    ASSERT_TRUE(camera->lockForConfiguration());
    camera->setTorchMode(AVCaptureTorchModeOn);
    camera->setFocusMode(AVCaptureFocusModeContinuousAutoFocus);
    camera->unlockForConfiguration();
    EXPECT_EQ(camera->torchMode(), AVCaptureTorchModeOn);
    EXPECT_EQ(camera->focusMode(), AVCaptureFocusModeContinuousAutoFocus);
    AVCaptureDevice::setHasTorchForTesting(false);
    EXPECT_FALSE(camera->hasFlash());
    EXPECT_EQ(camera->torchMode(), AVCaptureTorchModeOff);
    camera->lockForConfiguration();
    camera->setTorchMode(AVCaptureTorchModeOn);
    camera->unlockForConfiguration();
    EXPECT_EQ(camera->torchMode(), AVCaptureTorchModeOff);
}

TEST_F(AVCaptureSessionTest, ThePreviewShowsThePictureWhileTheSessionRuns) {
    makeSession({AVMetadataObjectTypeQRCode});
    auto preview = AVCaptureVideoPreviewLayer::layerWithSession(session);
    preview->setVideoGravity(AVLayerVideoGravityResizeAspectFill);
    EXPECT_EQ(preview->contentsGravity(), kCAGravityResizeAspectFill);
    const CGImageRef picture = codePicture("PREVIEW", ZXing::BarcodeFormat::QRCode);
    AVCaptureDevice::setCameraPicture(picture);
    loop->runUntilIdle();
    EXPECT_FALSE(preview->contents());
    session->startRunning();
    loop->runUntilIdle();
    EXPECT_EQ(preview->contents(), picture);
    session->stopRunning();
}

TEST(CIDetectorTest, TheQRDetectorReadsTheCodesOfAnImageAndNothingElse) {
    EXPECT_FALSE(CIDetector::detectorOfType("CIDetectorTypeFace", CIContext::context(), {}));
    auto detector = CIDetector::detectorOfType(CIDetectorTypeQRCode, CIContext::context(),
                                               {{CIDetectorAccuracy, CIDetectorAccuracyHigh}});
    ASSERT_TRUE(detector);
    EXPECT_EQ(detector->accuracy(), CIDetectorAccuracyHigh);
    const auto features = detector->featuresInImage(
        CIImage::imageWithCGImage(codePicture("DEVICESHARE:tok-9", ZXing::BarcodeFormat::QRCode, 640, 480, 100, 60, 240)));
    ASSERT_EQ(features.size(), 1u);
    EXPECT_EQ(features[0]->messageString(), "DEVICESHARE:tok-9");
    // Core Image's y grows upwards: the code's box lies 60 pixels under the picture's top edge.
    const CGRect box = features[0]->bounds();
    // (its symbol inside the two white modules around it, some 17 pixels).
    EXPECT_NEAR(box.origin.y + box.size.height, 480 - 60 - 17, 6);
    EXPECT_NEAR(box.origin.x, 100 + 17, 6);
    // A barcode, an empty picture and a nil image hold no QR code.
    EXPECT_TRUE(detector->featuresInImage(CIImage::imageWithCGImage(codePicture("NBV-1", ZXing::BarcodeFormat::Code128))).empty());
    EXPECT_TRUE(detector->featuresInImage(CIImage::imageWithCGImage(codePicture("", ZXing::BarcodeFormat::QRCode))).empty());
    EXPECT_TRUE(detector->featuresInImage(nullptr).empty());
}

}  // namespace
