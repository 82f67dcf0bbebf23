#pragma once
// What the tests of the second-generation region editors share: the second-generation settings fixture (a
// local cloud, a camera "Door Cam" over the relay) with an editor pushed and its load answered, the camera's
// settings and region space scripted, the commands as the camera received them, the page's buttons, alerts and
// HUD text, saves on the manual clock, and pictures under artifacts/.

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Foundation/NSBundle.h"
#include "SVProgressHUD/SVProgressHUD.h"
#include "UIKit/UIButton.h"
#include "UIKit/UILabel.h"
#include "UIKit/UINavigationController.h"
#include "UIKit/UIViewFinder.h"
#include "alarm/regions/SASecondRegionEditorVC.h"
#include "app/settings/SecondSettingsTestSupport.h"
#include "common/alerts/SAAlertView.h"

namespace SecondRegionTest {

using SceneTest::dropped;
using SceneTest::LocalCloud;
using SecondTest::SecondSettingsTest;

inline std::string text(const char* key) { return NSLocalizedString(key, ""); }

// A device rectangle {"x", "y", "w", "h"}.
inline PlistValue rectEntry(double x, double y, double w, double h) {
    return PlistValue::dictionary({{"x", PlistValue(x)}, {"y", PlistValue(y)}, {"w", PlistValue(w)}, {"h", PlistValue(h)}});
}

// Public, so that the table cases' blocks can reach the steps.
class SecondRegionEditorTest : public SecondSettingsTest {
public:
    void TearDown() override {
        if (auto alert = shownAlert()) alert->removeFromSuperview();
        if (editor) editor->viewWillDisappear(false);
        STProgressHUD::dismiss();
        loop->advance(3);
        editor.reset();
        SecondSettingsTest::TearDown();
    }

    // The camera's settings object of a kind ("cmd:mdetect", "cmd:ivp_facercg", "cmd:ivp_rl", "cmd:ebike").
    void keep(const std::string& kind, NSDictionary members) {
        cloud().setDeviceSetting(camera, 0, kind, PlistValue(std::move(members)));
    }
    PlistValue kept(const std::string& kind) { return cloud().deviceSetting(camera, 0, kind); }
    // The space and limits the camera tells for a kind ("mdetect", "ivp_rl", "ivp_facercg", "ebike"); a null
    // member leaves that one out.
    void space(const std::string& kind, NSDictionary members) {
        cloud().setDeviceSetting(camera, -1, "regions:" + kind, PlistValue(std::move(members)));
    }
    // How the camera answers one command: {"errorcode": N}, {"unreadable": true}, {"data": "..."},
    // {"silent": true}; null for its own answer.
    void script(const std::string& method, PlistValue how) {
        cloud().setDeviceSetting(camera, -1, "script:" + method, std::move(how));
    }

    // The editor pushed over a plain root with the camera's channel and a recording success block, its load
    // answered.
    template <class Editor> std::shared_ptr<Editor> openEditor(std::shared_ptr<Editor> page) {
        editor = page;
        handedBack = 0;
        page->setDeviceModel(channel);
        page->setSetSuccessBlock([this](NSDictionary handed) {
            ++handedBack;
            lastHanded = std::move(handed);
        });
        show(NSNew<SABaseViewController>());
        navigation->pushViewController(page, false);
        window->layoutIfNeeded();
        answered();
        settle();
        return page;
    }
    bool onTop() const { return navigation->topViewController() == editor; }

    // The page's button with the tag (100 + i region buttons and the add button), or nil.
    UIButton::Ptr pageButton(NSInteger tag) const {
        return editor ? std::dynamic_pointer_cast<UIButton>(editor->view()->viewWithTag(tag)) : nullptr;
    }
    // Tags of the page's region and add buttons, in order.
    std::vector<NSInteger> buttonTags() const {
        std::vector<NSInteger> tags;
        for (NSInteger tag = 100; tag <= 105; ++tag)
            if (pageButton(tag)) tags.push_back(tag);
        return tags;
    }
    std::vector<NSInteger> regionViewTags() const {
        std::vector<NSInteger> tags;
        for (const auto& view : editor->backView()->subviews())
            if (view->tag() >= 200 && view->tag() <= 204) tags.push_back(view->tag());
        // The active one is brought to the front: the order of the subviews says nothing else.
        std::sort(tags.begin(), tags.end());
        return tags;
    }
    // A pan from the view's centre by (dx, dy), the HUD's text out of the way first.
    void dragFromCentre(const UIView::Ptr& view, CGFloat dx, CGFloat dy) {
        clearHud();
        window->layoutIfNeeded();
        ASSERT_TRUE(view);
        const CGRect frame = view->convertRectToView(view->bounds(), nullptr);
        const CGPoint from = CGPointMake(CGRectGetMidX(frame), CGRectGetMidY(frame));
        input->pan(from, CGPointMake(from.x + dx, from.y + dy));
        settle();
    }
    void tap(const UIView::Ptr& view) {
        window->layoutIfNeeded();
        ASSERT_TRUE(view);
        input->tap(view);
        settle();
    }

    SAAlertView::Ptr shownAlert() const {
        return window ? std::dynamic_pointer_cast<SAAlertView>(window->viewWithTag(SAAlertView::alertTag)) : nullptr;
    }
    bool alertSays(const std::string& title) const {
        auto alert = shownAlert();
        if (!alert) return false;
        for (const auto& label : UIViewFinder::viewsOfClass<UILabel>(alert))
            if (label->text() == title) return true;
        return false;
    }
    // The alert's button texts, left to right.
    std::vector<std::string> alertButtons() const {
        std::vector<std::string> titles;
        auto alert = shownAlert();
        for (NSInteger i = 0; alert && i < 4; ++i)
            if (auto button = std::dynamic_pointer_cast<UIButton>(alert->viewWithTag(SAAlertView::firstButtonTag + i)))
                titles.push_back(button->titleForState(UIControlStateNormal));
        return titles;
    }
    void tapAlertButton(NSInteger index) {
        auto alert = shownAlert();
        ASSERT_TRUE(alert);
        input->tap(alert->viewWithTag(SAAlertView::firstButtonTag + index));
        settle();
    }
    static std::string hudText() {
        return SVProgressHUD::isVisible() ? SVProgressHUD::sharedView()->statusLabel()->text() : "";
    }

    // The HUD's text gone, which would take the next touch.
    void clearHud() {
        STProgressHUD::dismiss();
        settle();
    }
    // Exactly count commands of the method have reached the camera (the run loop turned while waiting).
    bool commandsArrive(const std::string& method, size_t count) {
        return waitFor(
            [&] {
                loop->runUntilIdle();
                return commands(method).size() == count;
            },
            20);
    }
    // The save button tapped and the camera's answer to the set command handled.
    void save(const std::string& setMethod) {
        clearHud();
        const size_t before = commands(setMethod).size();
        tap(editor->saveBarButton());
        answeredAfter([&] { return commands(setMethod).size() > before; });
        settle();
    }

    void picture(const std::string& name) {
        settle();
        window->layoutIfNeeded();
        NimbravaTest::savePNG(window->snapshotBitmap().get(), "regions-second-" + name + ".png");
    }

    SASecondRegionEditorVC::Ptr editor;
    int handedBack = 0;
    NSDictionary lastHanded;
};

// The motion and face rectangle editors' fixture: the page opened on the camera's settings, a rectangle dragged
// by its centre.
template <class Editor> class RectangleEditorTest : public SecondRegionEditorTest {
public:
    std::shared_ptr<Editor> open() {
        page = openEditor(NSNew<Editor>());
        return page;
    }
    void drag(NSInteger index, CGFloat dx, CGFloat dy) { dragFromCentre(page->areaView(index)->zoomView(), dx, dy); }

    std::shared_ptr<Editor> page;
};

}  // namespace SecondRegionTest
