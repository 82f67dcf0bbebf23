#pragma once
// What the tests of the line, polygon and e-bike editors share beside the editors' fixture: counting the region
// views of one class on the canvas, a tap on the canvas, the wait for a text HUD to go (it takes the touches
// while it shows; how long it stays depends on the HUD's settings), the "stRegion" entries and the page opened
// on them.

#include <functional>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "SVProgressHUD/SVProgressHUD.h"
#include "app/alarm/regions/SecondRegionEditorTestSupport.h"

namespace SecondRegionListTest {

inline PlistValue pt(double x, double y) { return PlistValue::dictionary({{"x", x}, {"y", y}}); }
// An entry of "stRegion": two points a line, three or more a polygon.
inline PlistValue stEntry(std::initializer_list<PlistValue> points, int type = 0, int mode = 0) {
    return PlistValue::dictionary({{"type", type}, {"stPoints", PlistValue(NSArray(points))}, {"nIvpCheckMode", mode}});
}

class RegionListEditorTest : public SecondRegionTest::SecondRegionEditorTest {
protected:
    // The camera tells the space, keeps its region settings with the list, and the editor is opened on it.
    template <class Editor>
    std::shared_ptr<Editor> openOnRegions(NSArray list, NSDictionary told, NSDictionary settings) {
        space("ivp_rl", std::move(told));
        settings["stRegion"] = PlistValue(std::move(list));
        keep("cmd:ivp_rl", std::move(settings));
        cloud().reset();
        auto opened = openEditor(NSNew<Editor>());
        hudGone();
        return opened;
    }
    // How a save fails: the camera's scripted answer, or the answer lost on the way.
    struct FailedSave {
        const char* name;
        PlistValue script;
        bool transport;
    };
    // A save that fails as told, its answer handled.
    void saveFailing(const std::string& setMethod, const FailedSave& how) {
        script(setMethod, how.script);
        if (how.transport) cloud().force({.path = "/relay", .drop = true});
        hudGone();
        save(setMethod);
    }
    // Three saves in a row, each a success, and what the camera keeps after each.
    void saveThrice(const std::string& setMethod, const std::function<PlistValue()>& stored,
                    std::vector<PlistValue>& seen) {
        for (int i = 0; i < 3; ++i) {
            hudGone();
            save(setMethod);
            ASSERT_EQ(hudText(), SecondRegionTest::text("devset_dev_success")) << i;
            seen.push_back(stored());
        }
    }
    // The save button tapped while the camera holds its answers, until the set command has reached it.
    bool saveHeld(const std::string& setMethod, size_t count) {
        tap(editor->saveBarButton());
        return commandsArrive(setMethod, count);
    }
    void hudGone() {
        for (int i = 0; i < 40 && SVProgressHUD::isVisible(); ++i) settle(0.5);
    }
    template <class View> size_t canvasViews() const {
        size_t n = 0;
        for (const auto& view : editor->backView()->subviews()) n += std::dynamic_pointer_cast<View>(view) != nullptr;
        return n;
    }
    // A tap at a point of the canvas.
    void tapCanvas(CGPoint at) {
        window->layoutIfNeeded();
        input->tap(editor->backView()->convertPointToView(at, nullptr));
        settle();
    }
};

}  // namespace SecondRegionListTest
