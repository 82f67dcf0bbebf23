// A 1280 x 720 camera frame holding a device's QR code, from the capture stand-in (the camera's picture read by
// a running session, its metadata reported on the main queue) to the scanner page's addDeviceQRString: on the
// main thread (the page in raw-text mode, whose handler takes the text, so that no service is asked), beside a bare
// zxing-cpp read of the same frame for the same four formats (QR, EAN-13, EAN-8, Code-128) on a serial worker
// queue and one bare main-queue post of the text.

#include <ZXing/BitMatrix.h>
#include <ZXing/MultiFormatWriter.h>
#include <ZXing/ReadBarcode.h>
#include <benchmark/benchmark.h>
#include <cairo.h>

#include "AVFoundation/AVCaptureSession.h"
#include "BenchGoal.h"
#include "CoreGraphics/CGImage.h"
#include "Foundation/NSDispatch.h"
#include "Foundation/NSRunLoop.h"
#include "adddevice/SAQRScanCodeVC.h"

namespace {

const std::string kCode = "sn=NBV770000077;ct=7;vc=QR7A2C9F";

// The frame: a grey scene with the code's label, 330 pixels a side, off centre.
struct Frame {
    cairo_surface_t* surface = nullptr;
    CGImageRef image;
    Frame() {
        surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, 1280, 720);
        cairo_t* cr = cairo_create(surface);
        cairo_set_source_rgb(cr, 0.42, 0.45, 0.47);
        cairo_paint(cr);
        ZXing::MultiFormatWriter writer(ZXing::BarcodeFormat::QRCode);
        writer.setMargin(2);
        const ZXing::BitMatrix modules = writer.encode(kCode, 0, 0);
        const double module = 330.0 / modules.width(), left = 560, top = 180;
        cairo_set_source_rgb(cr, 1, 1, 1);
        cairo_rectangle(cr, left, top, 330, 330);
        cairo_fill(cr);
        cairo_set_source_rgb(cr, 0, 0, 0);
        for (int y = 0; y < modules.height(); ++y)
            for (int x = 0; x < modules.width(); ++x)
                if (modules.get(x, y)) cairo_rectangle(cr, left + x * module, top + y * module, module, module);
        cairo_fill(cr);
        cairo_destroy(cr);
        cairo_surface_flush(surface);
        image = CGImage::makeWithCopyOfSurface(surface, CGImage::Storage::RGB);
    }
};

const Frame& frame() {
    static const Frame shared;
    return shared;
}

void Bare_QRCaptureToPage(benchmark::State& state) {
    const Frame& picture = frame();
    auto worker = dispatch_queue_create("bench.frames", DISPATCH_QUEUE_SERIAL);
    auto loop = NSRunLoop::mainRunLoop();
    std::string got;
    for (auto _ : state) {
        got.clear();
        dispatch_async(worker, [&picture, &got] {
            const ZXing::ImageView view(cairo_image_surface_get_data(picture.surface), 1280, 720, ZXing::ImageFormat::BGRX,
                                        cairo_image_surface_get_stride(picture.surface));
            // The formats the page asks for in raw-text mode.
            const auto hints = ZXing::DecodeHints()
                                   .setFormats(ZXing::BarcodeFormat::QRCode | ZXing::BarcodeFormat::EAN13 |
                                               ZXing::BarcodeFormat::EAN8 | ZXing::BarcodeFormat::Code128)
                                   .setTryHarder(true)
                                   .setTryRotate(true);
            const auto results = ZXing::ReadBarcodes(view, hints);
            std::string text = results.empty() ? std::string("none") : results.back().text();
            dispatch_async(dispatch_get_main_queue(), [&got, text] { got = text; });
        });
        loop->runUntil([&] { return !got.empty(); }, 10);
    }
    if (got != kCode) state.SkipWithError("the bare read lost the code");
}

void Ours_QRCaptureToPage(benchmark::State& state) {
    AVCaptureDevice::setAuthorizationStatusForTesting(AVMediaTypeVideo, AVAuthorizationStatusAuthorized);
    AVCaptureDevice::setCameraPicture(nullptr);
    auto loop = NSRunLoop::mainRunLoop();
    std::string got;
    auto page = NSNew<SAQRScanCodeVC>();
    page->setFrom4G(true);
    page->setHandler([&got](const std::string& text) { got = text; });
    page->view();
    loop->runUntil([&] { return page->session() != nullptr; }, 10);
    if (!page->session()) {
        state.SkipWithError("the scanner has no camera");
        return;
    }
    const CGImageRef picture = frame().image;
    for (auto _ : state) {
        got.clear();
        page->startScan();
        AVCaptureDevice::setCameraPicture(picture);
        loop->runUntil([&] { return !got.empty(); }, 10);
    }
    if (got != kCode) state.SkipWithError("the page lost the code");
    page->stopScan();
    AVCaptureDevice::setCameraPicture(nullptr);
}

}  // namespace

BENCHMARK(Bare_QRCaptureToPage)->Unit(benchmark::kMillisecond);
BENCHMARK(Ours_QRCaptureToPage)->Unit(benchmark::kMillisecond);

NIMBRAVA_BENCH_GOAL(QRCaptureToPage, 1.2);
