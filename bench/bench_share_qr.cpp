// The share-by-QR page's card code: "DEVICESHARE:" and a 24-character token encoded at level M, scaled without
// interpolation to the code's side, recoloured (light pixels clear, dark ones black) and drawn with the logo
// over its centre (SAQRShareViewController's steps, the code view with its logo rendered), beside a bare
// zxing-cpp encode, the same nearest-neighbour scaling and threshold loop into an ARGB buffer and a Cairo paint
// of the logo, on the same thread.
#include <benchmark/benchmark.h>

#include <ZXing/BarcodeFormat.h>
#include <ZXing/BitMatrix.h>
#include <ZXing/CharacterSet.h>
#include <ZXing/MultiFormatWriter.h>
#include <cairo.h>

#include <cmath>
#include <string>
#include <vector>

#include "BenchGoal.h"
#include "CoreGraphics/CGBitmapContext.h"
#include "CoreGraphics/CGContext.h"
#include "Foundation/NSBundle.h"
#include "PLXMacros/LVCGCommon.h"
#include "UIKit/UIImageView.h"
#include "share/SAQRShareViewController.h"

namespace {

const std::string kText = "DEVICESHARE:Zq3vK8mW2pLx9TbR4nYc7HdE";  // the prefix and a 24-character token

std::string logoPath() { return NSBundle::mainBundle()->resourcePath() + "/images/AppIcon@2x.png"; }

void Bare_ShareQRCard(benchmark::State& state) {
    const int side = int(lvAdaptedWidth(163)), logoSide = int(lvAdaptedWidth(30));
    cairo_surface_t* logo = cairo_image_surface_create_from_png(logoPath().c_str());
    if (cairo_surface_status(logo) != CAIRO_STATUS_SUCCESS) state.SkipWithError("no logo");
    const double logoScale = double(logoSide) / cairo_image_surface_get_width(logo);
    for (auto _ : state) {
        ZXing::MultiFormatWriter writer(ZXing::BarcodeFormat::QRCode);
        writer.setEncoding(ZXing::CharacterSet::UTF8).setEccLevel(4).setMargin(0);
        const ZXing::BitMatrix modules = writer.encode(kText, 0, 0);
        const int count = modules.width() + 2;  // one clear module around, as Core Image draws it
        const double scale = double(side) / count;
        const int pixels = int(count * scale);
        cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, pixels, pixels);
        uint8_t* data = cairo_image_surface_get_data(surface);
        const int stride = cairo_image_surface_get_stride(surface);
        for (int y = 0; y < pixels; ++y) {
            auto* row = reinterpret_cast<uint32_t*>(data + size_t(y) * size_t(stride));
            const int r = int(y / scale) - 1;
            for (int x = 0; x < pixels; ++x) {
                const int c = int(x / scale) - 1;
                const bool dark = r >= 0 && c >= 0 && r < modules.height() && c < modules.width() && modules.get(c, r);
                const uint32_t grey = dark ? 0 : 0xFFFFFF;
                row[x] = grey >= 0x999999u ? 0u : 0xFF000000u;
            }
        }
        cairo_surface_mark_dirty(surface);
        cairo_t* cr = cairo_create(surface);
        const double origin = (pixels - logoSide) / 2.0;
        cairo_new_sub_path(cr);
        const double radius = 3;
        cairo_arc(cr, origin + logoSide - radius, origin + radius, radius, -M_PI / 2, 0);
        cairo_arc(cr, origin + logoSide - radius, origin + logoSide - radius, radius, 0, M_PI / 2);
        cairo_arc(cr, origin + radius, origin + logoSide - radius, radius, M_PI / 2, M_PI);
        cairo_arc(cr, origin + radius, origin + radius, radius, M_PI, 3 * M_PI / 2);
        cairo_close_path(cr);
        cairo_clip(cr);
        cairo_translate(cr, origin, origin);
        cairo_scale(cr, logoScale, logoScale);
        cairo_set_source_surface(cr, logo, 0, 0);
        cairo_paint(cr);
        cairo_destroy(cr);
        cairo_surface_flush(surface);
        benchmark::DoNotOptimize(cairo_image_surface_get_data(surface));
        cairo_surface_destroy(surface);
    }
    cairo_surface_destroy(logo);
}

void Ours_ShareQRCard(benchmark::State& state) {
    const CGFloat side = lvAdaptedWidth(163), logoSide = lvAdaptedWidth(30);
    auto codeView = NSNew<UIImageView>();
    codeView->setFrame(CGRectMake(0, 0, side, side));
    for (auto _ : state) {
        // The page's steps: the symbol, its sharp scaling, the recolouring, the logo over the centre.
        auto code = SAQRShareViewController::codeImage(kText);
        codeView->setImage(code);
        for (const auto& subview : std::vector<UIView::Ptr>(codeView->subviews())) subview->removeFromSuperview();
        auto logo = NSNew<UIImageView>();
        logo->setImage(UIImage::imageNamed("AppIcon"));
        logo->setFrame(CGRectMake((side - logoSide) / 2, (side - logoSide) / 2, logoSide, logoSide));
        logo->layer()->setCornerRadius(3);
        logo->setClipsToBounds(true);
        codeView->addSubview(logo);
        // What a screen shows of it: the code and the logo drawn into one bitmap.
        auto context = CGBitmapContextCreate(nullptr, size_t(side), size_t(side), 8, 0, CGColorSpaceCreateDeviceRGB(),
                                             kCGImageAlphaPremultipliedFirst | kCGBitmapByteOrder32Host);
        codeView->layer()->renderInContext(context);
        if (!code) state.SkipWithError("no code");
        benchmark::DoNotOptimize(CGBitmapContextGetData(context));
    }
}

}  // namespace

BENCHMARK(Bare_ShareQRCard)->Unit(benchmark::kMicrosecond);
BENCHMARK(Ours_ShareQRCard)->Unit(benchmark::kMicrosecond);
NIMBRAVA_BENCH_GOAL(ShareQRCard, 1.3);
