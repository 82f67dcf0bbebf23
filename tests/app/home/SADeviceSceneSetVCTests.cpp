// The scenes of one device against the local service: belong marks, the save body, toggles across
// scrolling, refusals and the editor opened from the page.
#include <gtest/gtest.h>

#include "Foundation/NSNotificationCenter.h"
#include "app/home/ScenePagesTestSupport.h"
#include "home/scene/SAAddSceneVC.h"
#include "home/scene/SADeviceSceneCell.h"
#include "home/scene/SADeviceSceneSetVC.h"
#include "network/SANotificationNames.h"

namespace {

using namespace SceneTest;

// Tests that need scenes add them before open(), whose first load then brings them into the page.
// After that they work through sceneCell() and save(), both of which need an open page.
class SADeviceSceneSetVCTest : public ScenePageTest {
protected:
    void TearDown() override {
        // The observer block refers to a local of the test body, which has already returned by
        // now, so it is unhooked before the page and the base teardown run any further code.
        if (token) NSNotificationCenter::defaultCenter()->removeObserver(token);
        page.reset();
        ScenePageTest::TearDown();
    }
    void open(const std::string& serial, const std::string& channel) {
        auto row = NSNew<SADeviceSetModel>();
        row->setDict({{"deviceSn", PlistValue(serial)}, {"channelId", PlistValue(channel)}, {"deviceName", "Shop"}});
        page = NSNew<SADeviceSceneSetVC>();
        page->setSetModel(row);
        show(NSNew<SABaseViewController>());
        navigation->pushViewController(page, false);
        window->layoutIfNeeded();
        loop->runUntilIdle();
        waitLoads(1);
    }
    // The count is the page's running total, not the number of further loads: open() waits for 1,
    // and a reload after it needs 2. On a timeout the assertion leaves before settle().
    void waitLoads(int count) {
        ASSERT_TRUE(waitFor([&] { return page->loadsAnswered() >= count; }, 20));
        settle();
    }
    void save() {
        // Requests are counted before the click so that an earlier save cannot satisfy the wait.
        // The wait needs a request to go out, so a save that sends nothing has to call saveClick()
        // directly.
        const size_t before = sent("/v1/udms/scene/add_device_scenes").size();
        page->saveClick();
        ASSERT_TRUE(waitFor([&] { return sent("/v1/udms/scene/add_device_scenes").size() > before; }, 20));
        settle();
    }
    SADeviceSceneCell::Ptr sceneCell(size_t index) {
        // Scenes are the last of the page's sections, whatever comes before them. The row is
        // scrolled into view and laid out first because a table has cells only for visible rows;
        // the result is null if the row holds another kind of cell.
        const NSInteger section = NSInteger(page->sources().size()) - 1;
        auto path = NSIndexPath::indexPathForRow(NSInteger(index), section);
        page->tableView()->scrollToRowAtIndexPath(path, UITableViewScrollPositionNone, false);
        page->tableView()->layoutIfNeeded();
        return std::dynamic_pointer_cast<SADeviceSceneCell>(page->tableView()->cellForRowAtIndexPath(path));
    }
    std::vector<std::string> actions(const PlistValue& body) {
        std::vector<std::string> out;
        for (size_t i = 0; i < body["scenes"].count(); ++i) out.push_back(body["scenes"][i]["action"].stringValue());
        return out;
    }

    SADeviceSceneSetVC::Ptr page;
    std::shared_ptr<NSObject> token;
};

TEST_F(SADeviceSceneSetVCTest, TwoOfFiveMarkedAreSentAsAddAndTheRestAsRemove) {
    // Scenes 1 and 3 hold the recorder's channel 2, the same pair that is opened below, so these
    // two start out marked.
    for (int i = 0; i < 5; ++i) addScene("S" + std::to_string(i), (i == 1 || i == 3) ? NSArray{member(recorder, 2)} : NSArray{});
    open(recorder, "2");
    ASSERT_EQ(page->scenes().size(), 5u);
    ASSERT_GE(page->sources().size(), 2u);  // the table's sections, then the scenes
    EXPECT_EQ(page->sources().back().size(), 5u);
    EXPECT_TRUE(sceneCell(1)->selectBtn()->isSelected());
    EXPECT_FALSE(sceneCell(0)->selectBtn()->isSelected());
    EXPECT_EQ(page->sources().front().front()->dict->at("deviceSn").stringValue(), recorder);
    EXPECT_TRUE(window->renderToPNG(NimbravaTest::artifactPath("SADeviceSceneSetVC.png")));
    int notices = 0;
    // Observing starts only after the page has loaded, so just the notices posted from the save
    // onwards are counted.
    token = NSNotificationCenter::defaultCenter()->addObserverForName(SANotificationNoShowSceneChangedComplete, nullptr,
                                                                      nullptr, [&](const NSNotification&) { ++notices; });
    save();
    auto body = sent("/v1/udms/scene/add_device_scenes").back();
    EXPECT_EQ(body["deviceSn"].stringValue(), recorder);
    // The row was given its channel as the string "2", yet the body has to carry the number 2.
    EXPECT_TRUE(body["channelId"].isInteger());
    EXPECT_EQ(body["channelId"].longLongValue(), 2);
    EXPECT_EQ(actions(body), (std::vector<std::string>{"REMOVE", "ADD", "REMOVE", "ADD", "REMOVE"}));
    ASSERT_TRUE(waitFor([&] { return notices == 1; }, 5));
}

TEST_F(SADeviceSceneSetVCTest, AToggleSurvivesScrollingAndUnseenScenesCarryTheirAction) {
    for (int i = 0; i < 30; ++i) addScene("R" + std::to_string(i), i == 29 ? NSArray{member(camera, 0)} : NSArray{});
    open(camera, "0");
    ASSERT_EQ(page->sources().back().size(), 30u);
    sceneCell(0)->selectClick();  // mark the first
    // Only the scrolling matters here, so the cell is dropped. Row 0 leaves the screen, and its
    // mark has to come from the scene's data when the row is shown again.
    sceneCell(29);                // scroll to the end and back
    EXPECT_TRUE(sceneCell(0)->selectBtn()->isSelected());
    save();
    auto sentActions = actions(sent("/v1/udms/scene/add_device_scenes").back());
    ASSERT_EQ(sentActions.size(), 30u);
    EXPECT_EQ(sentActions.front(), "ADD");
    EXPECT_EQ(sentActions.back(), "ADD");
    // Of 30 scenes, the first was marked by hand and the last already belonged to the camera,
    // which leaves 28.
    EXPECT_EQ(std::count(sentActions.begin(), sentActions.end(), "REMOVE"), 28);
    // The service now holds both memberships.
    PlistValue again = post("/v1/udms/scene/device_list",
                            PlistValue::dictionary({{"deviceSn", camera}, {"channelId", PlistValue(0LL)}}))["data"];
    EXPECT_EQ(again[0]["belongStatus"].stringValue(), "BELONG");
}

TEST_F(SADeviceSceneSetVCTest, WithoutScenesSavingSaysSoAndSendsNothing) {
    open(camera, "0");
    EXPECT_TRUE(page->sources().back().empty());
    page->saveClick();
    EXPECT_EQ(hudText(), localized("no_sence"));
    EXPECT_TRUE(sent("/v1/udms/scene/add_device_scenes").empty());
}

TEST_F(SADeviceSceneSetVCTest, RefusalsShowTheCodesTextAndKeepTheMarks) {
    addScene("One", {member(camera, 0)});
    open(camera, "0");
    // The scene starts out marked, so this click unmarks it and turns its action into REMOVE.
    sceneCell(0)->selectClick();
    cloud().force(refused("/v1/udms/scene/add_device_scenes", 3007));
    save();
    ASSERT_TRUE(waitFor([&] { return hudText() == localized("message_code_3007"); }, 5));
    // The service still has the camera in the scene, but the page keeps the user's unsaved choice.
    EXPECT_FALSE(sceneCell(0)->selectBtn()->isSelected());
    EXPECT_EQ(page->scenes()[0]->action, "REMOVE");
    // A refused or broken reload keeps the rows; a lost one too.
    for (const ForcedReply& reply : {refused("/v1/udms/scene/device_list", 3007),
                                     withBody("/v1/udms/scene/device_list", std::string("oops")),
                                     dropped("/v1/udms/scene/device_list")}) {
        cloud().force(reply);
        const int before = page->loadsAnswered();
        page->loadScenes();
        // Failed loads must count as answered too, or this wait would run out.
        waitLoads(before + 1);
        EXPECT_EQ(page->sources().back().size(), 1u);
    }
}

TEST_F(SADeviceSceneSetVCTest, ANewSceneFromTheEditorIsListedUnmarked) {
    open(camera, "0");
    page->addSceneClick();
    settle(1);
    auto editor = std::dynamic_pointer_cast<SAAddSceneVC>(navigation->topViewController());
    ASSERT_TRUE(editor);
    EXPECT_EQ(editor->type(), 0);
    editor->nameChosen("Fresh");
    editor->saveClick();
    ASSERT_TRUE(waitFor([&] { return hudText() == localized("home_add_success"); }, 20));
    loop->advance(1.1);
    // The first load came from open(); the second has to follow the editor's save, without the
    // test asking for it.
    waitLoads(2);
    ASSERT_EQ(page->sources().back().size(), 1u);
    EXPECT_EQ(page->scenes()[0]->sceneName, "Fresh");
    EXPECT_EQ(page->scenes()[0]->action, "REMOVE");
}

}  // namespace
