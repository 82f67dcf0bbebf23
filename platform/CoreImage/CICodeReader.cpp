/*
 * Finds barcodes by handing a picture's Cairo pixels to ZXing and turning each result into a Code
 * with its text and an upright box. The caller's format bits become ZXing's set on the way in, and
 * its formats become ours on the way out.
 */
#include "CoreImage/CICodeReader.h"

#include <cairo.h>

#include <algorithm>

#include <ZXing/ReadBarcode.h>

namespace CICodeReader {

namespace {

constexpr size_t kMaxSide = 8192;

ZXing::BarcodeFormats zxingFormats(unsigned formats) {
    ZXing::BarcodeFormats chosen;
    if (formats & QRCode) chosen |= ZXing::BarcodeFormat::QRCode;
    if (formats & EAN13) chosen |= ZXing::BarcodeFormat::EAN13;
    if (formats & EAN8) chosen |= ZXing::BarcodeFormat::EAN8;
    if (formats & Code128) chosen |= ZXing::BarcodeFormat::Code128;
    return chosen;
}

Format ourFormat(ZXing::BarcodeFormat format) {
    switch (format) {
        case ZXing::BarcodeFormat::EAN13: return EAN13;
        case ZXing::BarcodeFormat::EAN8: return EAN8;
        case ZXing::BarcodeFormat::Code128: return Code128;
        // The search is limited to the formats asked for, so what is left after the other three
        // cases is the QR code.
        default: return QRCode;
    }
}

}  // namespace

std::vector<Code> read(const CGImageRef& picture, unsigned formats) {
    std::vector<Code> codes;
    // Zero formats must stop here, because ZXing takes an empty set to mean every format.
    if (!picture || picture->width() == 0 || picture->height() == 0 || formats == 0) return codes;
    if (picture->width() > kMaxSide || picture->height() > kMaxSide) return codes;
    cairo_surface_t* surface = picture->colorSurface();
    // The view below assumes four bytes a pixel, which an A8 surface does not have.
    if (!surface || cairo_image_surface_get_format(surface) == CAIRO_FORMAT_A8) return codes;
    cairo_surface_flush(surface);
    // Cairo's ARGB32 and RGB24 are native-endian words: B, G, R, X in memory here.
    const ZXing::ImageView view(cairo_image_surface_get_data(surface), cairo_image_surface_get_width(surface),
                                cairo_image_surface_get_height(surface), ZXing::ImageFormat::BGRX,
                                cairo_image_surface_get_stride(surface));
    const auto hints = ZXing::DecodeHints().setFormats(zxingFormats(formats)).setTryHarder(true).setTryRotate(true);
    for (const ZXing::Result& result : ZXing::ReadBarcodes(view, hints)) {
        if (!result.isValid()) continue;
        Code code;
        code.format = ourFormat(result.format());
        code.text = result.text();
        const auto& corners = result.position();
        // A code may lie turned in the picture, so the box spans all four corners. Corners (10,
        // 20), (50, 10), (60, 50) and (20, 60) give left 10, top 10, width 50 and height 50.
        int left = corners[0].x, right = left, top = corners[0].y, bottom = top;
        for (int i = 1; i < 4; ++i) {
            left = std::min(left, corners[i].x), right = std::max(right, corners[i].x);
            top = std::min(top, corners[i].y), bottom = std::max(bottom, corners[i].y);
        }
        code.bounds = CGRectMake(left, top, right - left, bottom - top);
        codes.push_back(std::move(code));
    }
    return codes;
}

}  // namespace CICodeReader
