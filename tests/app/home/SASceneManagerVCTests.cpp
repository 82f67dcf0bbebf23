// The scene manager against the local service: the list and its limit, the drag order, swipe deletion
// and the notifications.
#include <gtest/gtest.h>

#include "Foundation/NSNotificationCenter.h"
#include "PLXUIKit/UIColor+LVColor.h"
#include "UIKit/UIEventInjector.h"
#include "app/home/ScenePagesTestSupport.h"
#include "home/scene/SAAddSceneVC.h"
#include "home/scene/SASceneManagerVC.h"
#include "network/SANotificationNames.h"

namespace {

using namespace SceneTest;

// Drives a real page against the test service and uses loadsAnswered() as its clock: a test acts,
// waits until that counter or a request log moves, then checks. Checks on what happens at once
// must come before the next wait, because waiting lets replies in.
class SASceneManagerVCTest : public ScenePageTest {
protected:
    // The observer's block captures this fixture, so it has to be unregistered before the fixture
    // goes away. Tests that never call countNotices() leave it null, hence the check. The page is
    // let go before the base class tears down.
    void TearDown() override {
        auto center = NSNotificationCenter::defaultCenter();
        if (observer) center->removeObserver(observer);
        page.reset();
        ScenePageTest::TearDown();
    }
    // Scenes added before this call are already in the first answered load, which makes the
    // counter at least 1 for everything that follows.
    void open() {
        page = show(NSNew<SASceneManagerVC>());
        ASSERT_TRUE(waitFor([&] { return page->loadsAnswered() >= 1; }, 20));
        settle();
    }
    // The counter is read before the request goes out, so the wait ends only on a later answer,
    // however many loads came before. Refused and dropped loads must count as answered too, as the
    // broken list cases wait here.
    void reloadAndWait() {
        const int before = page->loadsAnswered();
        page->loadList();
        ASSERT_TRUE(waitFor([&] { return page->loadsAnswered() > before; }, 20));
        settle();
    }
    std::vector<std::string> names() const {
        std::vector<std::string> out;
        for (const auto& scene : page->sources()) out.push_back(scene->sceneName);
        return out;
    }
    // Call it once per test, before the action under test. A second call would overwrite the
    // token, and TearDown() could then remove only the newer observer.
    void countNotices() {
        observer = NSNotificationCenter::defaultCenter()->addObserverForName(
            SANotificationSceneChangedComplete, nullptr, nullptr, [this](const NSNotification&) { ++notices; });
    }
    // Reads the title colour for the state the button is in now, so the result changes when the
    // button is enabled or disabled.
    std::string buttonColour() const {
        auto button = page->createBtn();
        return LVColor::lv_hexString(button->titleColorForState(button->state()));
    }

    SASceneManagerVC::Ptr page;
    std::shared_ptr<NSObject> observer;
    int notices = 0;
};

TEST_F(SASceneManagerVCTest, ListsTheScenesInServiceOrderWithTheEmptyStateWhenThereAreNone) {
    open();
    EXPECT_TRUE(page->sources().empty());
    // The view exists in both cases; having a superview is what tells shown from hidden.
    EXPECT_TRUE(page->emptyImageView()->superview());
    EXPECT_EQ(page->titleLab()->text(), localized("home_no_scene"));
    EXPECT_TRUE(window->renderToPNG(NimbravaTest::artifactPath("SASceneManagerVC_empty.png")));

    addScene("Door");
    addScene("Yard");
    addScene("Shop");
    reloadAndWait();
    EXPECT_EQ(names(), (std::vector<std::string>{"Door", "Yard", "Shop"}));
    EXPECT_FALSE(page->emptyImageView()->superview());
    EXPECT_EQ(page->tableView()->numberOfRowsInSection(0), 3);
    EXPECT_TRUE(page->createBtn()->isEnabled());
    EXPECT_TRUE(window->renderToPNG(NimbravaTest::artifactPath("SASceneManagerVC.png")));
}

TEST_F(SASceneManagerVCTest, TheCreateButtonFollowsTheHundredSceneLimit) {
    for (int i = 0; i < 99; ++i) addScene("S" + std::to_string(i));
    open();
    EXPECT_EQ(page->sources().size(), 99u);
    EXPECT_TRUE(page->createBtn()->isEnabled());
    EXPECT_EQ(buttonColour(), "46b2ff");
    // Numbering starts at 0, so S99 is the hundredth scene and the first count at which the button
    // goes off.
    addScene("S99");
    reloadAndWait();
    EXPECT_EQ(page->sources().size(), 100u);
    EXPECT_FALSE(page->createBtn()->isEnabled());
    EXPECT_EQ(buttonColour(), "999999");
    // Deleting one enables it again once the service agreed.
    page->deleteSceneAtIndex(0);
    // The row has already left the list, but the button waits for the service's reply. This check
    // has to stay ahead of the wait below.
    EXPECT_FALSE(page->createBtn()->isEnabled());
    ASSERT_TRUE(waitFor([&] { return hudText() == localized("device_scence_delete_success"); }, 20));
    EXPECT_TRUE(page->createBtn()->isEnabled());
}

TEST_F(SASceneManagerVCTest, ADeleteRemovesTheRowAtOnceAndTellsTheHomePageOneAndAHalfSecondsLater) {
    const std::string only = addScene("Only");
    open();
    countNotices();
    ASSERT_TRUE(page->tableView()->showSwipeActionsForRow(NSIndexPath::indexPathForRow(0, 0)));
    auto actions = page->editActionsForRowAtIndexPath(*page->tableView(), NSIndexPath::indexPathForRow(0, 0));
    ASSERT_EQ(actions.size(), 1u);
    EXPECT_EQ(actions[0]->title(), localized("delete"));
    EXPECT_EQ(LVColor::lv_hexString(actions[0]->backgroundColor()), "46b2ff");
    page->deleteSceneAtIndex(0);
    // Gone and the empty state shown before the reply.
    EXPECT_TRUE(page->sources().empty());
    EXPECT_TRUE(page->emptyImageView()->superview());
    EXPECT_FALSE(page->tableView()->isEditing());
    // The success text marks the reply's arrival, and the delay before the notice is measured from
    // about here.
    ASSERT_TRUE(waitFor([&] { return sent("/v1/udms/scene/delete").size() == 1 && !hudText().empty() &&
                                     hudText() == localized("device_scence_delete_success"); }, 20));
    EXPECT_EQ(sent("/v1/udms/scene/delete")[0]["sceneId"].stringValue(), only);
    EXPECT_EQ(notices, 0);
    // 1.4 s falls just short of the 1.5 s delay; the further 0.2 s makes 1.6 s and passes it.
    loop->advance(1.4);
    EXPECT_EQ(notices, 0);
    loop->advance(0.2);
    EXPECT_EQ(notices, 1);
    EXPECT_EQ(sceneList().count(), 0u);
}

TEST_F(SASceneManagerVCTest, ARefusedDeleteShowsTheCodesTextAndBringsTheSceneBack) {
    addScene("Kept");
    open();
    countNotices();
    cloud().force(refusedUndone("/v1/udms/scene/delete", 3007));
    page->deleteSceneAtIndex(0);
    EXPECT_TRUE(page->sources().empty());
    // The first load came from open(). The second is the page's own, started by the refusal, and
    // it restores the row.
    ASSERT_TRUE(waitFor([&] { return page->loadsAnswered() >= 2; }, 20));
    settle();
    EXPECT_EQ(names(), (std::vector<std::string>{"Kept"}));
    // Longer than the 1.5 s a successful delete waits, so a delayed notice would have shown up by
    // now.
    loop->advance(2);
    EXPECT_EQ(notices, 0);
    // A transport failure and a reply without a code leave what the next load shows.
    cloud().force(dropped("/v1/udms/scene/delete"));
    page->deleteSceneAtIndex(0);
    // The log also holds the refused delete, so the dropped one is the second entry.
    ASSERT_TRUE(waitFor([&] { return sent("/v1/udms/scene/delete").size() >= 2; }, 20));
    loop->advance(2);
    cloud().reset();
    reloadAndWait();
    EXPECT_EQ(names(), (std::vector<std::string>{"Kept"}));
    cloud().force(withBody("/v1/udms/scene/delete", "{\"msg\":\"no code\"}"));
    page->deleteSceneAtIndex(0);
    // The four loads are open(), the one after the refusal, reloadAndWait(), and the page's own
    // after the reply without a code.
    ASSERT_TRUE(waitFor([&] { return page->loadsAnswered() >= 4; }, 20));
    settle();
    EXPECT_EQ(names(), (std::vector<std::string>{"Kept"}));
    EXPECT_EQ(notices, 0);
}

TEST_F(SASceneManagerVCTest, DraggingTheThirdSceneToTheTopSendsTheNewOrderFromZero) {
    for (const char* name : {"A", "B", "C", "D", "E"}) addScene(name);
    open();
    countNotices();
    // Keeps the object itself, so the check after the drop can tell a moved scene from a rebuilt
    // one.
    const auto third = page->sources()[2];
    auto table = page->tableView();
    // The row's rectangle is in table coordinates while the touches are given in the window's,
    // hence the conversion.
    CGRect row = table->convertRectToView(table->rectForRowAtIndexPath(NSIndexPath::indexPathForRow(2, 0)), window);
    UIEventInjector fingers(window);
    CGPoint start = CGPointMake(CGRectGetMidX(row), CGRectGetMidY(row));
    fingers.touchDown(start);
    // The finger rests without moving so that the long press takes hold; the moves below would
    // otherwise not carry the row.
    loop->advance(1.05);
    ASSERT_TRUE(table->isMoving());
    auto copy = table->snapshot();
    ASSERT_TRUE(copy);
    EXPECT_EQ(copy->layer()->cornerRadius(), 10);
    EXPECT_EQ(copy->layer()->shadowRadius(), 10);
    EXPECT_EQ(copy->layer()->shadowOpacity(), 1);
    // Clipping to the bounds would cut off the shadow, which is drawn outside them.
    EXPECT_FALSE(copy->layer()->masksToBounds());
    // Ten steps of 12 points each, 120 in total over 0.2 s, carry the row past the two above it.
    for (int i = 1; i <= 10; ++i) {
        fingers.touchMove(CGPointMake(start.x, start.y - 120 * i / 10.0));
        loop->advance(0.02);
    }
    fingers.touchUp();
    loop->advance(0.1);
    EXPECT_EQ(names(), (std::vector<std::string>{"C", "A", "B", "D", "E"}));
    EXPECT_EQ(page->sources()[0], third);
    ASSERT_TRUE(waitFor([&] { return notices == 1; }, 20));
    auto bodies = sent("/v1/udms/scene/order");
    // One request for the whole drag, sent after the release, although the row crossed two others
    // on its way.
    ASSERT_EQ(bodies.size(), 1u);
    const PlistValue& scenes = bodies[0]["scenes"];
    ASSERT_EQ(scenes.count(), 5u);
    // Position and sort must agree: C is sent with 0, A with 1, B with 2, D with 3 and E with 4.
    for (size_t i = 0; i < 5; ++i) {
        EXPECT_EQ(scenes[i]["sceneId"].stringValue(), page->sources()[i]->sceneId);
        EXPECT_TRUE(scenes[i]["sort"].isInteger());
        EXPECT_EQ(scenes[i]["sort"].longLongValue(), (long long)i);
    }
    EXPECT_EQ(sceneList()[0]["sceneName"].stringValue(), "C");
}

TEST_F(SASceneManagerVCTest, ARefusedOrderShowsTheCodesTextAndReloadsTheServicesOrder) {
    for (const char* name : {"A", "B"}) addScene(name);
    open();
    countNotices();
    // sources() gives access to the page's own list, so the swap stands in for a drag and
    // sendOrder() sends B before A.
    std::swap(page->sources()[0], page->sources()[1]);
    cloud().force(refusedUndone("/v1/udms/scene/order", 1001));
    page->sendOrder();
    // The refusal makes the page load again by itself, which puts A back in front.
    ASSERT_TRUE(waitFor([&] { return page->loadsAnswered() >= 2; }, 20));
    settle();
    EXPECT_EQ(names(), (std::vector<std::string>{"A", "B"}));
    EXPECT_EQ(notices, 0);
    // A lost reply changes nothing and tells nobody.
    cloud().force(dropped("/v1/udms/scene/order"));
    page->sendOrder();
    ASSERT_TRUE(waitFor([&] { return sent("/v1/udms/scene/order").size() >= 2; }, 20));
    loop->advance(1);
    EXPECT_EQ(notices, 0);
}

TEST_F(SASceneManagerVCTest, ARefusedOrBrokenListKeepsWhatIsShown) {
    addScene("Here");
    open();
    struct Case {
        ForcedReply reply;
        const char* why;
    };
    // Four ways for a load to fail: an error code, no code at all, a body that does not parse, and
    // no reply.
    const std::vector<Case> cases = {
        {refused("/v1/udms/scene/list", 3007), "refused"},
        {withoutCode("/v1/udms/scene/list"), "no code"},
        {withBody("/v1/udms/scene/list", std::string("{not json")), "malformed"},
        {dropped("/v1/udms/scene/list"), "dropped"},
    };
    for (const auto& item : cases) {
        cloud().force(item.reply);
        reloadAndWait();
        EXPECT_EQ(names(), (std::vector<std::string>{"Here"})) << item.why;
        // A failed load must not be taken for an empty list, which would bring up the empty state
        // over a scene that still exists.
        EXPECT_FALSE(page->emptyImageView()->superview()) << item.why;
    }
}

TEST_F(SASceneManagerVCTest, RowsOpenTheEditorOnACopyAndTheButtonOnANewScene) {
    addScene("Hall");
    open();
    page->tableView()->tableDelegate().lock()->didSelectRowAtIndexPath(*page->tableView(), NSIndexPath::indexPathForRow(0, 0));
    settle(1);
    auto editor = std::dynamic_pointer_cast<SAAddSceneVC>(navigation->topViewController());
    ASSERT_TRUE(editor);
    EXPECT_EQ(editor->type(), 1);
    // A different object with the same id: edits in the editor cannot alter the listed scene
    // directly, yet still refer to it.
    EXPECT_NE(editor->model(), page->sources()[0]);
    EXPECT_EQ(editor->model()->sceneId, page->sources()[0]->sceneId);
    EXPECT_TRUE(editor->refreshRequestBlock());
    // Popped without animation so the manager is on top again before createClick() opens the next
    // editor.
    navigation->popViewControllerAnimated(false);
    page->createClick();
    settle(1);
    editor = std::dynamic_pointer_cast<SAAddSceneVC>(navigation->topViewController());
    ASSERT_TRUE(editor);
    // Type 0 goes with a new scene that has no id yet, type 1 above with an existing one.
    EXPECT_EQ(editor->type(), 0);
    EXPECT_TRUE(editor->model()->sceneId.empty());
}

}  // namespace
