// The scene editor and the scene name page against the local service: bodies of create and modify,
// refusals, the notifications in order, member loading, and the name rules.
#include <gtest/gtest.h>

#include "Foundation/NSNotificationCenter.h"
#include "PLXUIKit/UIColor+LVColor.h"
#include "app/home/ScenePagesTestSupport.h"
#include "home/SAChannelModel.h"
#include "home/SADeviceModel.h"
#include "home/scene/SAAddSceneVC.h"
#include "Foundation/NSValueObject.h"
#include "home/scene/SASceneNameVC.h"
#include "home/scene/SASceneSelectDeviceCell.h"
#include "home/search/SASearchDeviceVC.h"
#include "network/SANotificationNames.h"
#include "UIKit/UIScreen.h"
#include "support/TextFit.h"

namespace {

using namespace SceneTest;

// Makes a scene member from a recorder's channel. The id stays the text it was given, so "2" and
// "01" reach the model unconverted; the integer check of the create body and the equal-entry check
// of the delete button depend on that.
SAChannelModel::Ptr recorderChannel(const std::string& serial, const std::string& id, const std::string& name = "ch") {
    auto made = NSNew<SAChannelModel>();
    made->deviceSn = serial;
    made->channelId = id;
    made->channelName = name;
    made->channelType = "NVR";
    return made;
}

class SAAddSceneVCTest : public ScenePageTest {
protected:
    // The observers go first. Their blocks hold a bare this and append to events, so one left
    // registered would write into a destroyed fixture at the next scene notification. The editor
    // reference is dropped before the base class tears down.
    void TearDown() override {
        auto center = NSNotificationCenter::defaultCenter();
        for (const auto& token : observers) center->removeObserver(token);
        observers.clear();
        editor.reset();
        ScenePageTest::TearDown();
    }
    // The editor pushed over a root page, as an opener pushes it.
    void open(NSInteger type, SASceneModel::Ptr model) {
        auto root = show(NSNew<SABaseViewController>());
        editor = NSNew<SAAddSceneVC>();
        // The tests pass 0 to create a scene and 1 to modify one that exists, as the titles they
        // expect show.
        editor->setType(type);
        editor->setModel(std::move(model));
        // The refresh callback writes into the same list as the notifications, so a single
        // comparison checks the order of all of them.
        editor->setRefreshRequestBlock([this](const std::string&) { events.push_back("refresh"); });
        navigation->pushViewController(editor, false);
        window->layoutIfNeeded();
        loop->runUntilIdle();
        (void)root;
    }
    // Adds the notifications to events in the order they arrive, "index" together with the text
    // the notification carries. Call it once per test: a second call would register a second pair
    // of observers and record everything twice.
    void listen() {
        auto center = NSNotificationCenter::defaultCenter();
        observers.push_back(center->addObserverForName(SANotificationSceneChangedComplete, nullptr, nullptr,
                                                       [this](const NSNotification&) { events.push_back("changed"); }));
        observers.push_back(center->addObserverForName(SANotificationSceneChangeIndex, nullptr, nullptr,
                                                       [this](const NSNotification& note) {
            events.push_back("index " + NSValueObject::textOf(note.object()));
        }));
    }
    // Looks the scene up in the service's list and builds a model with its id and name alone. The
    // members are left out on purpose of the modify tests, which need the editor to load them
    // itself. An id that is not listed gives null.
    SASceneModel::Ptr listed(const std::string& id) {
        for (size_t i = 0; i < sceneList().count(); ++i) {
            PlistValue item = sceneList()[i];
            if (item["sceneId"].stringValue() != id) continue;
            auto scene = NSNew<SASceneModel>();
            scene->sceneId = id;
            scene->sceneName = item["sceneName"].stringValue();
            return scene;
        }
        return nullptr;
    }
    // loadsAnswered counts failed answers too, since the failure test waits here after refused,
    // malformed and dropped replies; membersLoaded tells success apart. The ASSERT leaves only
    // this helper, so after a time-out the test is marked failed but its body still goes on.
    void waitMembers() {
        ASSERT_TRUE(waitFor([&] { return editor->loadsAnswered() >= 1; }, 20));
        settle();
    }
    // The save button's normal title colour as hex text. On the create page the button is enabled
    // even while it is grey, so isEnabled cannot tell whether a name has been chosen and the
    // colour has to.
    std::string saveColour() const {
        return LVColor::lv_hexString(editor->createBtn()->titleColorForState(UIControlStateNormal));
    }

    SAAddSceneVC::Ptr editor;
    std::vector<std::shared_ptr<NSObject>> observers;
    std::vector<std::string> events;
};

TEST_F(SAAddSceneVCTest, CreateSendsTheTrimmedNameAndIntegerMembersThenTellsInOrderAndPops) {
    auto scene = NSNew<SASceneModel>();
    open(0, scene);
    EXPECT_EQ(editor->title(), localized("home_create_scene"));
    EXPECT_EQ(saveColour(), "999999");
    EXPECT_TRUE(editor->createBtn()->isEnabled());
    // Blanks at both ends, so that the body shows whether the name was trimmed: "Back yard" has to
    // come out.
    editor->nameChosen("  Back yard ");
    EXPECT_EQ(saveColour(), "46b2ff");
    // Two kinds of member go straight into the model the editor holds: a recorder channel with the
    // id "2" and a device with the id "0". Both texts must reach the body as integers. The table
    // does not learn of the pushes by itself, hence the reload below.
    scene->devices().push_back(recorderChannel(recorder, "2", "Gate"));
    auto device = NSNew<SADeviceModel>();
    device->deviceSn = camera;
    device->channelId = "0";
    device->deviceName = "Door Cam";
    device->deviceType = "IPC";
    scene->devices().push_back(device);
    editor->tableView()->reloadData();
    window->layoutIfNeeded();
    EXPECT_TRUE(window->renderToPNG(NimbravaTest::artifactPath("SAAddSceneVC_create.png")));
    // Listening starts only now, so nothing from opening the page gets into events.
    listen();
    editor->saveClick();
    ASSERT_TRUE(waitFor([&] { return hudText() == localized("home_add_success"); }, 20));
    auto bodies = sent("/v1/udms/scene/add");
    ASSERT_EQ(bodies.size(), 1u);
    // A new scene has no id yet, so the key itself has to be absent from the body, not just empty.
    EXPECT_FALSE(bodies[0].isDictionary() && bodies[0].dictionaryValue().count("sceneId"));
    EXPECT_EQ(bodies[0]["sceneName"].stringValue(), "Back yard");
    ASSERT_EQ(bodies[0]["devices"].count(), 2u);
    EXPECT_EQ(bodies[0]["devices"][0]["deviceSn"].stringValue(), recorder);
    EXPECT_TRUE(bodies[0]["devices"][0]["channelId"].isInteger());
    EXPECT_EQ(bodies[0]["devices"][0]["channelId"].longLongValue(), 2);
    EXPECT_TRUE(bodies[0]["devices"][1]["channelId"].isInteger());
    EXPECT_EQ(bodies[0]["devices"][1]["channelId"].longLongValue(), 0);
    EXPECT_TRUE(events.empty());
    // Nothing after 0.9 and everything after 1.1 puts the notifications about one second behind
    // the success message.
    loop->advance(0.9);
    EXPECT_TRUE(events.empty());
    loop->advance(0.2);
    EXPECT_EQ(events, (std::vector<std::string>{"changed", "index add", "refresh"}));
    settle(1);
    EXPECT_NE(navigation->topViewController(), editor);
    EXPECT_EQ(sceneList()[0]["sceneName"].stringValue(), "Back yard");
}

TEST_F(SAAddSceneVCTest, AnEmptyOrBlankNameIsRefusedBeforeAnythingIsSent) {
    // Nothing at all, spaces, and a tab with a newline: each has to count as blank.
    for (const char* name : {"", "   ", "\t\n"}) {
        auto scene = NSNew<SASceneModel>();
        scene->sceneName = name;
        open(0, scene);
        editor->saveClick();
        EXPECT_EQ(hudText(), localized("home_sceneName_notNull")) << '"' << name << '"';
        EXPECT_TRUE(sent("/v1/udms/scene/add").empty());
        // Lets go of this round's page stack before the next name opens an editor of its own.
        navigation.reset();
    }
}

TEST_F(SAAddSceneVCTest, AnEmptySceneSendsAnEmptyDevicesList) {
    auto scene = NSNew<SASceneModel>();
    scene->sceneName = "Empty";
    open(0, scene);
    editor->saveClick();
    ASSERT_TRUE(waitFor([&] { return sent("/v1/udms/scene/add").size() == 1; }, 20));
    // A missing key would fail here, while the count alone could not tell it from an empty list.
    EXPECT_TRUE(sent("/v1/udms/scene/add")[0]["devices"].isArray());
    EXPECT_EQ(sent("/v1/udms/scene/add")[0]["devices"].count(), 0u);
}

TEST_F(SAAddSceneVCTest, RefusedSavesShowTheirTextsAndKeepThePageWithItsEdits) {
    struct Case {
        ForcedReply reply;
        std::string text;
    };
    // The codes 1001 and 3030 have texts of the page's own choosing, 3007 gets the text kept for
    // that code, and a reply without a code is told as a network error.
    const std::vector<Case> cases = {
        {refused("/v1/udms/scene/add", 1001), NSString::stringWithFormat(localized("device_inputlimits"), "10")},
        {refused("/v1/udms/scene/add", 3030), localized("home_scene_limit")},
        {refused("/v1/udms/scene/add", 3007), localized("message_code_3007")},
        {withoutCode("/v1/udms/scene/add"), localized("network_error_again")},
    };
    // One editor goes through all the cases, so every refusal must leave the page ready for
    // another save.
    auto scene = NSNew<SASceneModel>();
    scene->sceneName = "Shed";
    open(0, scene);
    listen();
    for (const auto& item : cases) {
        cloud().force(item.reply);
        // The wait needs both conditions. The text of an earlier case may still be up when the new
        // request goes out, and a request in the log does not mean its answer has been shown.
        const size_t before = sent("/v1/udms/scene/add").size();
        editor->saveClick();
        ASSERT_TRUE(waitFor([&] { return sent("/v1/udms/scene/add").size() > before && hudText() == item.text; }, 20))
            << item.text;
        // Longer than the second after which a successful save tells its listeners and pops, so a
        // refusal wrongly taken for a success would be seen in the checks below.
        loop->advance(1.5);
        EXPECT_EQ(navigation->topViewController(), editor);
        EXPECT_EQ(editor->model()->sceneName, "Shed");
        EXPECT_TRUE(events.empty());
    }
    // A dropped connection leaves the network message of the client, nothing of the page's own.
    cloud().force(dropped("/v1/udms/scene/add"));
    editor->saveClick();
    // The four refused saves and this one make five.
    ASSERT_TRUE(waitFor([&] { return sent("/v1/udms/scene/add").size() >= cases.size() + 1; }, 20));
    loop->advance(1.5);
    EXPECT_EQ(navigation->topViewController(), editor);
    EXPECT_TRUE(events.empty());
}

TEST_F(SAAddSceneVCTest, ModifyLoadsTheMembersAndSavesThemWithTheSceneId) {
    const std::string id = addScene("Front", {member(recorder, 1), member(camera, 0)});
    open(1, listed(id));
    EXPECT_EQ(editor->title(), localized("home_scene_modify"));
    ASSERT_TRUE(editor->deleteBtn());
    waitMembers();
    EXPECT_TRUE(editor->membersLoaded());
    EXPECT_TRUE(editor->createBtn()->isEnabled());
    EXPECT_EQ(saveColour(), "46b2ff");
    ASSERT_EQ(editor->model()->devices().size(), 2u);
    // Section 2 holds the member rows; the cell lookup below depends on it as well.
    EXPECT_EQ(editor->tableView()->numberOfRowsInSection(2), 2);
    EXPECT_TRUE(window->renderToPNG(NimbravaTest::artifactPath("SAAddSceneVC_modify.png")));
    // The delete button of a member removes every equal entry; nothing is sent until the save.
    auto duplicate = recorderChannel(recorder, "01");
    editor->model()->devices().push_back(duplicate);
    auto cell = std::dynamic_pointer_cast<SASceneSelectDeviceCell>(
        editor->tableView()->cellForRowAtIndexPath(NSIndexPath::indexPathForRow(0, 2)));
    ASSERT_TRUE(cell);
    cell->deleteBtn()->sendActionsForControlEvents(UIControlEventTouchUpInside);
    ASSERT_EQ(editor->model()->devices().size(), 1u);
    EXPECT_EQ(editor->model()->devices()[0]->deviceSn, camera);
    listen();
    editor->saveClick();
    ASSERT_TRUE(waitFor([&] { return hudText() == localized("home_scene_update"); }, 20));
    auto body = sent("/v1/udms/scene/update").at(0);
    EXPECT_EQ(body["sceneId"].stringValue(), id);
    EXPECT_EQ(body["sceneName"].stringValue(), "Front");
    EXPECT_EQ(body["devices"].count(), 1u);
    // Just past the one-second delay. The order is that of a create, with "index update" in place
    // of "index add".
    loop->advance(1.1);
    EXPECT_EQ(events, (std::vector<std::string>{"changed", "index update", "refresh"}));
}

TEST_F(SAAddSceneVCTest, AFailedMemberLoadKeepsSavingOffUntilARetryLoadsThem) {
    const std::string id = addScene("Back", {member(recorder, 3)});
    struct Case {
        ForcedReply reply;
        const char* why;
    };
    const std::vector<Case> cases = {
        {refused("/v1/udms/scene/channel_list", 3007), "refused"},
        {withBody("/v1/udms/scene/channel_list", std::string("<html>")), "malformed"},
        {dropped("/v1/udms/scene/channel_list"), "dropped"},
    };
    for (const auto& item : cases) {
        // The fault has to be set before the page opens, because opening an editor of type 1
        // starts the member load.
        cloud().force(item.reply);
        open(1, listed(id));
        waitMembers();
        EXPECT_FALSE(editor->membersLoaded()) << item.why;
        EXPECT_FALSE(editor->createBtn()->isEnabled()) << item.why;
        EXPECT_FALSE(editor->retryBtn()->isHidden()) << item.why;
        // Called directly, past the disabled button.
        editor->saveClick();
        // Takes the forced fault back, so that the next load gets the service's own answer.
        cloud().reset();
        editor->chooseMembers();  // asks again rather than open an empty selection
        ASSERT_TRUE(waitFor([&] { return editor->membersLoaded(); }, 20)) << item.why;
        EXPECT_TRUE(sent("/v1/udms/scene/update").empty()) << item.why;
        EXPECT_TRUE(editor->createBtn()->isEnabled());
        EXPECT_TRUE(editor->retryBtn()->isHidden());
        EXPECT_EQ(editor->model()->devices().size(), 1u);
        settle();
        navigation.reset();
    }
}

TEST_F(SAAddSceneVCTest, DeleteHasNoQuestionAndTellsOnlyTheChangeAfterSixTenths) {
    const std::string id = addScene("Gone");
    open(1, listed(id));
    waitMembers();
    listen();
    // The forced refusal holds for one request: the second deleteClick goes through without a
    // reset in between. The first must therefore leave the page open and able to try again.
    cloud().force(refusedUndone("/v1/udms/scene/delete", 3007));
    editor->deleteClick();
    ASSERT_TRUE(waitFor([&] { return hudText() == localized("message_code_3007"); }, 20));
    loop->advance(1);
    EXPECT_TRUE(events.empty());
    editor->deleteClick();
    ASSERT_TRUE(waitFor([&] { return hudText() == localized("device_scence_delete_success"); }, 20));
    // Nothing after 0.5 and both entries after 0.7 put the delay at about six tenths of a second.
    // There is no index entry here, unlike after a create or a modify.
    loop->advance(0.5);
    EXPECT_TRUE(events.empty());
    loop->advance(0.2);
    EXPECT_EQ(events, (std::vector<std::string>{"changed", "refresh"}));
    EXPECT_EQ(sceneList().count(), 0u);
}

TEST_F(SAAddSceneVCTest, TheRowsOpenTheNamePageAndTheSelection) {
    auto scene = NSNew<SASceneModel>();
    scene->sceneName = "Kitchen";
    open(0, scene);
    editor->chooseName();
    settle(1);
    auto name = std::dynamic_pointer_cast<SASceneNameVC>(navigation->topViewController());
    ASSERT_TRUE(name);
    EXPECT_EQ(name->name(), "Kitchen");
    name->block()("");  // an empty text changes nothing
    EXPECT_EQ(scene->sceneName, "Kitchen");
    // The scene came with a name, but the colour stays grey until a text is chosen on the page;
    // the empty one does not count as a choice.
    EXPECT_EQ(saveColour(), "999999");
    name->block()("Pantry");
    EXPECT_EQ(scene->sceneName, "Pantry");
    // Calling the block by hand goes round the name page's own confirm, which is what pops it, so
    // the test has to pop it before the next row is tried.
    navigation->popViewControllerAnimated(false);
    editor->chooseMembers();
    settle(1);
    auto search = std::dynamic_pointer_cast<SASearchDeviceVC>(navigation->topViewController());
    ASSERT_TRUE(search);
    EXPECT_EQ(search->type(), 1);
    // The very same model object, so members picked on the search page land in the scene the
    // editor shows.
    EXPECT_EQ(search->model(), scene);
}

// -- The scene name page --

class SASceneNameVCTest : public ScenePageTest {
protected:
    // Name and block are set before the push, so they are in place when the page loads its view.
    // handed is not cleared here: it goes on counting when a test opens a second page.
    void open(const std::string& name) {
        page = NSNew<SASceneNameVC>();
        page->setName(name);
        page->setBlock([this](const std::string& text) { handed.push_back(text); });
        show(NSNew<SABaseViewController>());
        navigation->pushViewController(page, false);
        window->layoutIfNeeded();
        loop->runUntilIdle();
    }
    // Enters text by insertText, the way a keyboard does, so the field's own filter sees it.
    // Setting the text directly goes past that filter.
    void type(const std::string& text) {
        page->nameField()->becomeFirstResponder();
        page->nameField()->insertText(text);
    }
    SASceneNameVC::Ptr page;
    std::vector<std::string> handed;
};

TEST_F(SASceneNameVCTest, OpeningWithAPresetsTextMarksIt) {
    open(localized("home_scene_shop"));
    ASSERT_EQ(page->presetButtons().size(), 8u);
    EXPECT_EQ(page->selectBtn(), page->presetButtons()[2]);
    EXPECT_TRUE(page->presetButtons()[2]->isSelected());
    EXPECT_TRUE(page->sureButton()->isEnabled());
    // Four buttons share a row. At 375 points wide w is (375 - 60) / 4 = 78.75, and index 5 is the
    // second button of the second row, so it starts at 78.75 + 10 = 88.75 and below zero height.
    const CGFloat w = (window->bounds().size.width - 60) / 4;
    EXPECT_DOUBLE_EQ(page->presetButtons()[5]->frame().origin.x, w + 10);
    EXPECT_GT(page->presetButtons()[5]->frame().origin.y, 0);
    EXPECT_TRUE(window->renderToPNG(NimbravaTest::artifactPath("SASceneNameVC_preset.png")));
    // Tapping the marked preset again changes nothing; another one moves the mark.
    page->presetClick(page->presetButtons()[2]);
    EXPECT_EQ(page->selectBtn(), page->presetButtons()[2]);
    page->presetClick(page->presetButtons()[0]);
    EXPECT_FALSE(page->presetButtons()[2]->isSelected());
    EXPECT_EQ(page->nameField()->text(), localized("home_scene_home"));
    EXPECT_FALSE(page->clearButton()->superview()->isHidden());
}

TEST_F(SASceneNameVCTest, TypingUnmarksTheCutsAtTenAndBlanksCannotBeConfirmed) {
    open("");
    EXPECT_FALSE(page->sureButton()->isEnabled());
    EXPECT_FALSE(page->selectBtn());
    page->presetClick(page->presetButtons()[1]);
    // One more character behind the preset's text is enough to take the mark away from both the
    // page and the button.
    type("x");
    EXPECT_FALSE(page->selectBtn());
    EXPECT_FALSE(page->presetButtons()[1]->isSelected());
    page->clearClick();
    EXPECT_TRUE(page->nameField()->text().empty());
    EXPECT_TRUE(page->clearButton()->superview()->isHidden());
    EXPECT_FALSE(page->sureButton()->isEnabled());
    // The exact text of a preset typed in does not mark it.
    type(localized("home_scene_yard"));
    EXPECT_FALSE(page->selectBtn());
    page->clearClick();
    // Twelve letters go in and the first ten stay.
    type("abcdefghijkl");
    EXPECT_EQ(page->nameField()->text(), "abcdefghij");
    page->clearClick();
    // Blanks do not enable the confirm button, although the field is no longer empty.
    type("   ");
    EXPECT_FALSE(page->sureButton()->isEnabled());
}

TEST_F(SASceneNameVCTest, ConfirmHandsBackTheTextAsTypedOrRefusesIt) {
    open("");
    type(" Den ");
    page->sureClick();
    // The blanks are handed on as typed. Trimming is left to the editor, whose create test checks
    // it.
    EXPECT_EQ(handed, (std::vector<std::string>{" Den "}));
    settle(1);
    EXPECT_NE(navigation->topViewController(), page);
    open("");
    page->nameField()->setText("a\U0001F600");  // past the field's filter: the name rule still refuses it
    page->sureClick();
    // Two characters are far below the limit of ten, so it is the emoji that is refused here, with
    // the same text as a name that is too long.
    EXPECT_EQ(hudText(), NSString::stringWithFormat(localized("device_inputlimits"), "10"));
    page->nameField()->setText("");
    page->sureClick();
    EXPECT_EQ(hudText(), localized("home_input_sceneName"));
    // Still only the " Den " of the first page: neither refusal handed anything on.
    EXPECT_EQ(handed.size(), 1u);
}

}  // namespace

namespace {

// The editor of a scene with members on the narrow, the common and the wide phone: its texts show whole.
class SAAddSceneVCTextFitTest : public SAAddSceneVCTest, public testing::WithParamInterface<CGSize> {
protected:
    void SetUp() override {
        // The size has to be in place before the base SetUp runs, or the window would be set up
        // for the previous size.
        UIScreen::mainScreen()->setPortraitSize(GetParam());
        SAAddSceneVCTest::SetUp();
    }
    void TearDown() override {
        SAAddSceneVCTest::TearDown();
        // The main screen is shared by the whole process, so without this later suites would run
        // at the last parameter's size. It comes after the base TearDown, when the page is gone.
        UIScreen::mainScreen()->setPortraitSize(CGSizeMake(375, 667));
    }
};

TEST_P(SAAddSceneVCTextFitTest, TheEditorOfAScene) {
    const std::string id = addScene("Downstairs", {member(recorder, 1), member(camera, 0)});
    open(1, listed(id));
    waitMembers();
    // Measured only once the members are in, so that their rows are covered too.
    const auto faults = NimbravaTest::textFaults(window);
    EXPECT_TRUE(faults.empty()) << GetParam().width << " points:\n" << NimbravaTest::describe(faults);
}

INSTANTIATE_TEST_SUITE_P(Widths, SAAddSceneVCTextFitTest, NimbravaTest::phoneSizes(), NimbravaTest::phoneSizeName);

}  // namespace
