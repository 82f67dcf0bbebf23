#pragma once
// Pictures for the image tests: solid and patterned images, a main bundle of the test's own, and waiting for
// asynchronous image results on the main run loop. Pixels come from support/Pixels.h.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>

#include "Foundation/NSRunLoop.h"
#include "UIKit/UIGraphics.h"
#include "UIKit/UIImage.h"
#include "support/Pixels.h"
#include "support/TestSupport.h"

namespace LVImageTest {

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
