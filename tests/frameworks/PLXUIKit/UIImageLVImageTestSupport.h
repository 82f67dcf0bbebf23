#pragma once
// Pictures for the image tests: solid and patterned images, reading pixels, saving PNGs, a main
// bundle of the test's own, and waiting for asynchronous image results on the main run loop.

#include <gtest/gtest.h>

#include <cairo.h>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <ostream>
#include <string>

#include "Foundation/NSRunLoop.h"
#include "UIKit/UIGraphics.h"
#include "UIKit/UIImage.h"
#include "support/TestSupport.h"

namespace LVImageTest {

// Unpremultiplied is not needed here: components as stored (premultiplied), 0...255.
struct Pixel {
    int a = 0, r = 0, g = 0, b = 0;
    bool near(const Pixel& o, int tolerance = 3) const {
        return std::abs(a - o.a) <= tolerance && std::abs(r - o.r) <= tolerance && std::abs(g - o.g) <= tolerance &&
               std::abs(b - o.b) <= tolerance;
    }
};
inline std::ostream& operator<<(std::ostream& out, const Pixel& p) {
    return out << "(a " << p.a << ", r " << p.r << ", g " << p.g << ", b " << p.b << ")";
}
inline const Pixel kRed{255, 255, 0, 0}, kBlue{255, 0, 0, 255}, kWhite{255, 255, 255, 255}, kBlack{255, 0, 0, 0},
    kClear{0, 0, 0, 0};

// The pixel at column x, row y of the image's bitmap (orientation up).
inline Pixel pixelAt(const UIImage::Ptr& image, int x, int y) {
    cairo_surface_t* s = image->CGImage()->colorSurface();
    cairo_surface_flush(s);
    const uint8_t* data = cairo_image_surface_get_data(s);
    const int stride = cairo_image_surface_get_stride(s);
    if (cairo_image_surface_get_format(s) == CAIRO_FORMAT_A8) return {data[y * stride + x], 0, 0, 0};
    uint32_t w = *reinterpret_cast<const uint32_t*>(data + y * stride + x * 4);
    bool opaque = cairo_image_surface_get_format(s) == CAIRO_FORMAT_RGB24;
    return {opaque ? 255 : int(w >> 24), int((w >> 16) & 0xFF), int((w >> 8) & 0xFF), int(w & 0xFF)};
}
inline size_t pixelWidth(const UIImage::Ptr& image) { return CGImageGetWidth(image->CGImage()); }
inline size_t pixelHeight(const UIImage::Ptr& image) { return CGImageGetHeight(image->CGImage()); }

// An image drawn by the block in an image context of the size and scale.
inline UIImage::Ptr drawn(CGSize size, CGFloat scale, const std::function<void(CGContextRef)>& draw) {
    UIGraphicsBeginImageContextWithOptions(size, false, scale);
    draw(UIGraphicsGetCurrentContext());
    auto image = UIGraphicsGetImageFromCurrentImageContext();
    UIGraphicsEndImageContext();
    return image;
}
inline UIImage::Ptr solid(CGSize size, const CGColor& color, CGFloat scale = 1) {
    return drawn(size, scale, [&](CGContextRef c) {
        CGContextSetFillColorWithColor(c, color);
        CGContextFillRect(c, {CGPointZero, size});
    });
}

inline void save(const UIImage::Ptr& image, const std::string& name) {
    if (!image) return;
    if (auto png = UIImagePNGRepresentation(image))
        NimbravaTest::writeFile(NimbravaTest::artifactPath(name), std::string(png->bytes(), png->bytes() + png->length()));
}
inline void writeData(const std::string& path, const NSData& data) {
    NimbravaTest::writeFile(path, std::string(data.bytes(), data.bytes() + data.length()));
}

// The main bundle is a fresh folder for the life of the object (the previous one comes back after).
class ScopedResources {
public:
    ScopedResources() : _path(NimbravaTest::makeTemporaryDirectory("nimbrava-images-")) {
        if (const char* previous = std::getenv("NIMBRAVA_RESOURCES")) _previous = previous;
        setenv("NIMBRAVA_RESOURCES", _path.c_str(), 1);
        UIImage::purgeNamedImageCache();
    }
    ~ScopedResources() {
        if (_previous.empty()) unsetenv("NIMBRAVA_RESOURCES");
        else setenv("NIMBRAVA_RESOURCES", _previous.c_str(), 1);
        UIImage::purgeNamedImageCache();
        std::error_code error;
        std::filesystem::remove_all(_path, error);
    }
    ScopedResources(const ScopedResources&) = delete;
    ScopedResources& operator=(const ScopedResources&) = delete;
    const std::string& path() const { return _path; }
    // Writes a PNG of the image at the path under the folder (folders made).
    void addPNG(const std::string& relative, const UIImage::Ptr& image) const {
        std::filesystem::create_directories(std::filesystem::path(_path + "/" + relative).parent_path());
        writeData(_path + "/" + relative, *UIImagePNGRepresentation(image));
    }
    void addFile(const std::string& relative, const NSData& data) const {
        std::filesystem::create_directories(std::filesystem::path(_path + "/" + relative).parent_path());
        writeData(_path + "/" + relative, data);
    }

private:
    std::string _path;
    std::string _previous;
};

// Collects what asynchronous operations deliver; wait() runs the main run loop until they did.
struct Results {
    int calls = 0;
    UIImage::Ptr image;
    std::function<void(UIImage::Ptr)> completion() {
        return [this](UIImage::Ptr result) {
            ++calls;
            image = std::move(result);
        };
    }
    bool wait(int expectedCalls = 1) {
        return NSRunLoop::mainRunLoop()->runUntil([&] { return calls >= expectedCalls; }, 30.0);
    }
};

}  // namespace LVImageTest
