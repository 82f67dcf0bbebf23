#pragma once
// What the ToolBox tests share: an application delegate with a window, and reading pixels of images.

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "CoreGraphics/CGBitmapContext.h"
#include "CoreGraphics/CGColorSpace.h"
#include "CoreGraphics/CGContext.h"
#include "CoreGraphics/CGImage.h"
#include "Foundation/NSRunLoop.h"
#include "UIKit/UIApplication.h"
#include "UIKit/UIImage.h"
#include "UIKit/UIScreen.h"
#include "UIKit/UIWindow.h"

namespace ToolBoxTest {

// The application's delegate as far as the tool box needs it: the main window.
class WindowDelegate : public UIApplicationDelegate {
public:
    std::shared_ptr<UIWindow> window() const override { return _window; }
    std::shared_ptr<UIWindow> _window;
};

// A fresh application whose delegate holds a visible full-screen window.
class WindowFixture : public testing::Test {
protected:
    void SetUp() override {
        UIApplication::sharedApplication()->resetForTesting();
        UIScreen::mainScreen()->resetToDefaults();
        delegate = std::make_shared<WindowDelegate>();
        window = UIWindow::windowWithScreenBounds();
        window->makeKeyAndVisible();
        delegate->_window = window;
        UIApplication::sharedApplication()->setDelegate(delegate);
    }
    void TearDown() override {
        window->setRootViewController(nullptr);
        NSRunLoop::mainRunLoop()->advance(1);
        UIApplication::sharedApplication()->setDelegate(nullptr);
        delegate->_window = nullptr;
        window = nullptr;
        UIScreen::mainScreen()->resetToDefaults();
    }
    std::shared_ptr<WindowDelegate> delegate;
    std::shared_ptr<UIWindow> window;
};

struct RGBA {
    int r = 0, g = 0, b = 0, a = 0;
    bool operator==(const RGBA&) const = default;
};
inline std::ostream& operator<<(std::ostream& out, const RGBA& p) {
    return out << "(" << p.r << ", " << p.g << ", " << p.b << ", a " << p.a << ")";
}

// The image's pixels as premultiplied RGBA rows, top row first.
inline std::vector<RGBA> pixels(const std::shared_ptr<UIImage>& image, size_t* width = nullptr) {
    const CGImageRef& cg = image->CGImage();
    size_t w = CGImageGetWidth(cg), h = CGImageGetHeight(cg);
    std::vector<uint8_t> bytes(w * h * 4);
    auto context = CGBitmapContextCreate(bytes.data(), w, h, 8, w * 4, CGColorSpaceCreateDeviceRGB(),
                                         kCGImageAlphaPremultipliedLast);
    CGContextDrawImage(context, CGRectMake(0, 0, double(w), double(h)), cg);
    std::vector<RGBA> out;
    for (size_t i = 0; i < w * h; ++i)
        out.push_back({bytes[i * 4], bytes[i * 4 + 1], bytes[i * 4 + 2], bytes[i * 4 + 3]});
    if (width) *width = w;
    return out;
}

inline RGBA pixelAt(const std::shared_ptr<UIImage>& image, size_t x, size_t y) {
    size_t width = 0;
    auto all = pixels(image, &width);
    return all.at(y * width + x);
}

}  // namespace ToolBoxTest
