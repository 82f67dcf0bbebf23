#pragma once
// Shared by the control tests: the key window fixture with clean control hooks, control event logs and
// pixels of the window's picture.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Foundation/NSRunLoop.h"
#include "UIKit/UIButton.h"
#include "UIKit/UIControl.h"
#include "UIKit/UIEventInjector.h"
#include "UIKit/UIGraphics.h"
#include "UIKit/UIImage.h"
#include "UIKit/UIKeyboard.h"
#include "UIKit/UIWindow.h"
#include "support/KeyWindowTest.h"
#include "support/Pixels.h"

namespace ControlTest {

class Fixture : public NimbravaTest::KeyWindowTest<> {
protected:
    void SetUp() override {
        resetHooks();
        KeyWindowTest::SetUp();
    }
    void TearDown() override {
        resetHooks();
        KeyWindowTest::TearDown();
    }
    static void resetHooks() {
        UIControl::setSendActionHook(nullptr);
        UIButton::setPointInsideHook(nullptr);
    }
    // The centre of a view in window coordinates.
    CGPoint centreOf(const UIView::Ptr& view) const {
        CGRect b = view->bounds();
        return view->convertPointToView({CGRectGetMidX(b), CGRectGetMidY(b)}, nullptr);
    }
    // The window's picture at the screen's scale, pixel at a point.
    NimbravaTest::Pixel pixel(const std::shared_ptr<CGContext>& bitmap, CGFloat x, CGFloat y) const {
        return NimbravaTest::pixelAtPoint(bitmap, x, y);
    }
};

// Records the named control events a control sends, in order. The record outlives the log, so a
// control may go on sending after the log has gone.
struct EventLog {
    std::shared_ptr<std::vector<std::string>> events = std::make_shared<std::vector<std::string>>();
    void attach(const UIControl::Ptr& control, UIControlEvents mask = UIControlEventAllEvents) {
        static const std::pair<UIControlEvents, const char*> names[] = {
            {UIControlEventTouchDown, "down"},         {UIControlEventTouchDownRepeat, "repeat"},
            {UIControlEventTouchDragInside, "drag-in"}, {UIControlEventTouchDragOutside, "drag-out"},
            {UIControlEventTouchDragEnter, "enter"},    {UIControlEventTouchDragExit, "exit"},
            {UIControlEventTouchUpInside, "up-in"},     {UIControlEventTouchUpOutside, "up-out"},
            {UIControlEventTouchCancel, "cancel"},      {UIControlEventValueChanged, "value"},
            {UIControlEventPrimaryActionTriggered, "primary"}, {UIControlEventEditingDidBegin, "edit-begin"},
            {UIControlEventEditingChanged, "edit-changed"}, {UIControlEventEditingDidEnd, "edit-end"},
            {UIControlEventEditingDidEndOnExit, "edit-exit"},
        };
        for (auto& [event, name] : names) {
            if (!(event & mask)) continue;
            std::string label = name;
            control->addTarget(nullptr, [record = events, label](const UIControl::Ptr&, UIEvent*) { record->push_back(label); },
                               event, label);
        }
    }
    std::vector<std::string> take() { return std::exchange(*events, {}); }
};

using Events = std::vector<std::string>;

// A picture of one colour; with a second colour, its right half in that one.
inline UIImage::Ptr imageOfColor(const UIColor::Ptr& color, CGSize size, CGFloat scale = 1,
                                 const UIColor::Ptr& right = nullptr) {
    UIGraphicsBeginImageContextWithOptions(size, false, scale);
    color->setFill();
    UIRectFill(CGRectMake(0, 0, size.width, size.height));
    if (right) {
        right->setFill();
        UIRectFill(CGRectMake(size.width / 2, 0, size.width / 2, size.height));
    }
    auto image = UIGraphicsGetImageFromCurrentImageContext();
    UIGraphicsEndImageContext();
    return image;
}

}  // namespace ControlTest
