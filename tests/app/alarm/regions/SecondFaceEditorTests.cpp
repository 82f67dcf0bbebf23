// The second-generation face-rectangle editor against the relay and the simulated camera: what it changes from
// the motion editor (its commands with "channelid" inside, "maxW", "maxH" and "stRect", its title and delete
// colours), the settings handed back, untouched regions across saves, unusable maxima, failed saves and the
// back question, which its back runs.

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "alarm/regions/QZCSecondFaceAlarmAreaViewController.h"
#include "alarm/settings/SASecondAlarmRows.h"
#include "alarm/settings/SASecondAlarmSetVC.h"
#include "app/alarm/regions/SecondRegionEditorTestSupport.h"
#include "support/Pixels.h"

namespace SecondFaceEditorTests {

using namespace SecondRegionTest;
using Editor = QZCSecondFaceAlarmAreaViewController;

// Drives the face-rectangle editor from loading through dragging, adding and deleting to saving
// and leaving, with a simulated camera at the other end. Most tests store settings with keepFace,
// open the page, change something and then compare three places: the command sent, the settings
// the camera keeps and the settings handed back. Rectangles are stored in the device's units and
// drawn in canvas units, so the expected values repeat the page's single-precision arithmetic. The
// last test reaches the editors through the alarm page instead of opening them directly.
PlistValue faceRect(double x, double y, double w, double h) { return rectEntry(x, y, w, h); }

// Runs the shared rectangle-editor fixture with the face editor as its page and adds the face
// settings and their set command.
class SecondFaceEditorTest : public RectangleEditorTest<Editor> {
public:
    // Puts a complete set of face settings into the camera, replacing the rectangles of an earlier
    // case. The enable flag and "alarmType" are there so that a test can see keys the editor does
    // not draw come back unchanged.
    void keepFace(long long maxW, long long maxH, NSArray rects) {
        keep("cmd:ivp_facercg", {{"bIVPFaceRCGEn", PlistValue(true)},
                                 {"alarmType", PlistValue("FaceDet")},
                                 {"maxW", PlistValue(maxW)},
                                 {"maxH", PlistValue(maxH)},
                                 {"stRect", PlistValue(std::move(rects))}});
    }
    std::vector<PlistValue> sets() { return commands("ivp_facercg_set_param"); }
};

// Region views are tagged from 200 upwards by position, and tag 204 stands alone when there are no
// rectangles. In the last case the entries of width 0 and of height 0.25 get no view, and the one
// between them takes tag 200 and not 201; the 9 by 9 rectangle of the case before is still drawn.
TEST_F(SecondFaceEditorTest, LoadsTheFaceRectanglesWithItsOwnCommandKeysAndLooks) {
    const struct {
        const char* name;
        NSArray rects;
        std::vector<NSInteger> views;
    } cases[] = {
        {"empty", {}, {204}},
        {"one", {faceRect(1000, 1000, 4000, 3000)}, {200}},
        {"four", {faceRect(0, 0, 1000, 1000), faceRect(2000, 0, 1000, 1000), faceRect(0, 2000, 1000, 1000), faceRect(0, 4000, 9, 9)},
         {200, 201, 202, 203}},
        {"skipped", {faceRect(5, 5, 0, 100), faceRect(100, 100, 900, 900), faceRect(5, 5, 100, 0.25)}, {200}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        keepFace(8192, 6144, c.rects);
        open();
        EXPECT_EQ(page->title(), text("second_face_sense_area"));
        // The commands of earlier cases may still be recorded, so the latest one is compared, and
        // as a whole, which also rules out extra keys.
        EXPECT_EQ(commands("ivp_facercg_get_param").back(),
                  PlistValue::dictionary({{"method", PlistValue("ivp_facercg_get_param")},
                                          {"param", PlistValue::dictionary({{"channelid", PlistValue(0)}})}}));
        // The editor shares its behaviour with the motion editor but must not read the motion
        // settings.
        EXPECT_TRUE(commands("mdetect_get_param").empty());
        EXPECT_EQ(regionViewTags(), c.views);
        if (std::string(c.name) == "one") {
            // The factors are rounded to float before they are multiplied, because the frames are
            // compared exactly. On a canvas 320 wide, for example, kx is 320 / 8192 = 0.0390625
            // and x = 1000 is drawn at 39.0625.
            const float kx = float(page->canvasWidth() / 8192.0), ky = float(page->canvasHeight() / 6144.0);
            EXPECT_TRUE(CGRectEqualToRect(page->areaNumberMuArray()[0],
                                          CGRectMake(double(kx * 1000.0f), double(ky * 1000.0f), double(kx * 4000.0f), double(ky * 3000.0f))));
            // The delete button's normal gradient starts at #FF6C70 (the motion editor's is blue).
            auto picture = page->deleteButtonView()->backgroundImageForState(UIControlStateNormal);
            ASSERT_TRUE(picture);
            // Column 0 at half height is where the gradient starts, away from the top and bottom
            // edges; the margin of 3 allows for rounding in drawing.
            const auto pixel = NimbravaTest::pixelAt(picture, 0, NimbravaTest::pixelHeight(picture) / 2);
            EXPECT_NEAR(pixel.r, 0xFF, 3);
            EXPECT_NEAR(pixel.g, 0x6C, 3);
            EXPECT_NEAR(pixel.b, 0x70, 3);
        }
        picture(std::string("face-") + c.name);
        // Each case leaves its page before the next one opens a new one on the same navigation
        // stack.
        page->viewWillDisappear(false);
        navigation->popViewControllerAnimated(false);
        settle();
    }
}

TEST_F(SecondFaceEditorTest, ASaveSendsTheSettingsWithTheChannelInsideAndHandsThemBack) {
    keepFace(8192, 6144, {faceRect(1000, 1000, 4000, 3000)});
    open();
    // Fractions in the drag leave the frame off whole canvas units, so the truncation in the
    // expected values below matters.
    drag(0, 11.5, 7.25);
    cloud().reset();
    save("ivp_facercg_set_param");
    ASSERT_EQ(sets().size(), 1u);
    const PlistValue param = sets()[0]["param"];
    EXPECT_EQ(param["channelid"], PlistValue(0)) << "inside the settings";
    // Neither the motion command's wrapper nor its list name may appear in a face command.
    EXPECT_FALSE(param.contains("md"));
    EXPECT_EQ(param["alarmType"], PlistValue("FaceDet")) << "every other key as read";
    EXPECT_FALSE(param.contains("rects"));
    // The way back to device units uses its own float factors, device size over canvas size, and
    // not the inverse of the loading factors.
    const float fx = float(8192 / page->canvasWidth()), fy = float(6144 / page->canvasHeight());
    const CGRect r = page->areaNumberMuArray()[0];
    // A canvas value is cut to a whole number before it is multiplied. With a canvas 320 wide, a
    // left edge at 50.5625 becomes 50, and 50 × 25.6 gives 1280.
    const auto device = [](float f, double v) { return double(f * float(std::trunc(v))); };
    EXPECT_EQ(param["stRect"], PlistValue::array({faceRect(device(fx, r.origin.x), device(fy, r.origin.y), device(fx, r.size.width),
                                                           device(fy, r.size.height))}));
    EXPECT_EQ(kept("cmd:ivp_facercg")["stRect"], param["stRect"]);
    EXPECT_EQ(handedBack, 1);
    EXPECT_EQ(lastHanded.at("channelid"), PlistValue(0)) << "the settings page keeps it too";
    EXPECT_EQ(PlistValue(lastHanded)["stRect"], param["stRect"]);
    EXPECT_EQ(page->resultMuDic().at("channelid"), PlistValue(0));
}

// The command is complete before it leaves the main thread: the global queue carries a copy and never writes
// into the page's settings.
TEST_F(SecondFaceEditorTest, TheSetCommandIsBuiltOnTheMainThreadFromTheSettingsAsTheyStand) {
    keepFace(8192, 6144, {faceRect(1000, 1000, 4000, 3000)});
    open();
    drag(0, 30, 0);
    // Holding the relay keeps the save unanswered, so the reply cannot change the page's settings
    // while they are compared.
    cloud().hold("/relay");
    page->saveButton(page->saveBarButton());
    // Nothing has run on another queue yet.
    EXPECT_EQ(page->resultMuDic().at("channelid"), PlistValue(0));
    // A copy, so that later changes to the page's settings cannot hide a difference from the
    // command sent.
    const NSDictionary atTheTap = page->resultMuDic();
    EXPECT_TRUE(commandsArrive("ivp_facercg_set_param", 1));
    EXPECT_EQ(sets()[0]["param"], PlistValue(atTheTap));
    // The reply has to be let through before the wait for it; the settings handed back must then
    // still equal those at the tap.
    cloud().release("/relay");
    answered();
    EXPECT_EQ(PlistValue(lastHanded), PlistValue(atTheTap));
}

// The page can be saved without any change, and having no rectangles is sent as an empty list, not
// by leaving "stRect" out.
TEST_F(SecondFaceEditorTest, WithoutRegionsItSendsAnEmptyListAndTheChannel) {
    keepFace(8192, 6144, {});
    open();
    save("ivp_facercg_set_param");
    EXPECT_EQ(sets().back()["param"]["stRect"], PlistValue::array());
    EXPECT_EQ(sets().back()["param"]["channelid"], PlistValue(0));
}

// The numbers are chosen so that a conversion there and back would show. On a canvas 320 wide, a
// width of 401 out of 1920 is drawn at 66.83, is cut to 66 and would return as 396. Untouched
// rectangles must therefore go back with the values they were loaded with.
TEST_F(SecondFaceEditorTest, UntouchedRectanglesGoBackAsLoadedAcrossThreeSaves) {
    keepFace(1920, 1080, {faceRect(1000, 500, 401, 333)});
    open();
    // The same page saves three times, so a small loss on each save would add up and be seen.
    for (int visit = 0; visit < 3; ++visit) {
        SCOPED_TRACE(visit);
        save("ivp_facercg_set_param");
        EXPECT_EQ(sets().back()["param"]["stRect"], PlistValue::array({faceRect(1000, 500, 401, 333)}));
    }
    EXPECT_EQ(kept("cmd:ivp_facercg")["stRect"], PlistValue::array({faceRect(1000, 500, 401, 333)}));
}

// One case gives a zero width and the other a null height. Neither yields a usable scale, so the
// page shows no view at all, not even the one tagged 204.
TEST_F(SecondFaceEditorTest, MaximaOfZeroOrNoneDrawNothingAndSendNoSet) {
    for (const NSDictionary& told : {NSDictionary{{"maxW", PlistValue(0)}}, NSDictionary{{"maxH", PlistValue()}}}) {
        SCOPED_TRACE(PlistValue(told).description());
        // The stored settings are good ones, which leaves the maxima told separately as the only
        // thing wrong.
        keepFace(8192, 6144, {faceRect(1000, 1000, 4000, 3000)});
        space("ivp_facercg", told);
        open();
        EXPECT_TRUE(regionViewTags().empty());
        EXPECT_FALSE(page->saveBarButton()->isEnabled());
        // Calls the handler directly, because the button is disabled; the handler itself must also
        // refuse to send.
        page->saveButton(nullptr);
        answered();
        EXPECT_TRUE(sets().empty());
        page->viewWillDisappear(false);
        navigation->popViewControllerAnimated(false);
        settle();
    }
    cloud().setDeviceSetting(camera, -1, "regions:ivp_facercg", PlistValue());
}

// Covers a refusal by the device, a reply that cannot be read and a request that is dropped. All
// three must show the same failure text, hand nothing back and leave the camera with the rectangle
// as it was loaded.
TEST_F(SecondFaceEditorTest, ARefusedOrUnreadableSaveFails) {
    for (const PlistValue& how : {PlistValue::dictionary({{"errorcode", 32602}}), PlistValue::dictionary({{"unreadable", true}}),
                                  PlistValue("dropped")}) {
        SCOPED_TRACE(how.description());
        keepFace(8192, 6144, {faceRect(1000, 1000, 4000, 3000)});
        open();
        drag(0, 20, 0);
        // The string stands for the dropped request, which is forced on the relay; the
        // dictionaries are scripted as the answer to the set command.
        if (how.isString()) cloud().force(dropped("/relay"));
        else script("ivp_facercg_set_param", how);
        tap(page->saveBarButton());
        answered();
        settle();
        EXPECT_EQ(hudText(), text("devset_dev_Fail"));
        EXPECT_EQ(handedBack, 0);
        EXPECT_EQ(kept("cmd:ivp_facercg")["stRect"], PlistValue::array({faceRect(1000, 1000, 4000, 3000)}));
        // The scripted answer and the forced drop are cleared before the next case, which must
        // fail for its own reason.
        script("ivp_facercg_set_param", PlistValue());
        cloud().reset();
        page->viewWillDisappear(false);
        navigation->popViewControllerAnimated(false);
        settle();
    }
}

TEST_F(SecondFaceEditorTest, AddSelectHideAndDeleteWorkAsInTheMotionEditor) {
    keepFace(8192, 6144, {faceRect(1000, 1000, 4000, 3000)});
    open();
    // With one rectangle on the page, button 101 belongs to the next free place, so tapping it
    // adds a rectangle and selects it. Button 100 already has one, so tapping it only selects.
    tap(pageButton(101));
    ASSERT_EQ(page->areaNumberMuArray().size(), 2u);
    EXPECT_EQ(page->selectNumber(), 1);
    tap(pageButton(100));
    EXPECT_EQ(page->selectNumber(), 0);
    // Hiding leaves the selected rectangle visible and hides the other.
    tap(page->hideButton());
    EXPECT_FALSE(page->areaView(0)->isHidden());
    EXPECT_TRUE(page->areaView(1)->isHidden());
    picture("face-hidden");
    tap(page->deleteButtonView());
    // The question counts from 1, so selection 0 is named as 1.
    EXPECT_TRUE(alertSays(NSString::stringWithFormat(text("devset_dev_alarm_deleteArea"), 1)));
    tapAlertButton(1);
    EXPECT_EQ(page->areaNumberMuArray().size(), 1u);
    tap(page->deleteButtonView());
    // Deleting the last rectangle asks with a different text, and once confirmed the page returns
    // to the single view tagged 204.
    EXPECT_TRUE(alertSays(text("devset_dev_alarm_delect_tip")));
    tapAlertButton(1);
    EXPECT_EQ(regionViewTags(), std::vector<NSInteger>{204});
}

TEST_F(SecondFaceEditorTest, AReplyAfterTheCountdownStillCounts) {
    keepFace(8192, 6144, {faceRect(1000, 1000, 4000, 3000)});
    open();
    drag(0, 20, 0);
    cloud().hold("/relay");
    page->saveButton(page->saveBarButton());
    EXPECT_TRUE(commandsArrive("ivp_facercg_set_param", 1));
    // Runs the clock past the countdown while the reply is held: the timer ends and failure is
    // shown, but the request is not given up.
    loop->advance(16);
    EXPECT_FALSE(page->timer());
    EXPECT_EQ(hudText(), text("devset_dev_Fail"));
    cloud().release("/relay");
    answered();
    // The late reply replaces the failure text and hands the settings back once, so the page
    // agrees with what the camera already keeps.
    EXPECT_EQ(hudText(), text("devset_dev_success"));
    EXPECT_EQ(handedBack, 1);
    EXPECT_EQ(kept("cmd:ivp_facercg")["stRect"], sets()[0]["param"]["stRect"]);
}

TEST_F(SecondFaceEditorTest, BackAsksBeforeDroppingChanges) {
    keepFace(8192, 6144, {faceRect(1000, 1000, 4000, 3000)});
    open();
    page->back();
    settle();
    EXPECT_FALSE(onTop()) << "nothing changed: leaves at once";

    // The first page has left, so a new one is opened for the case with changes.
    open();
    drag(0, 25, 0);
    page->back();
    settle();
    EXPECT_TRUE(onTop());
    EXPECT_TRUE(alertSays(text("devset_dev_alarm_change_tip")));
    picture("face-alert-change");
    // Button 1 saves, and the page leaves only after the reply, hence the waits before the checks.
    tapAlertButton(1);
    answered();
    settle();
    EXPECT_FALSE(onTop()) << "saved, then left";
    EXPECT_EQ(sets().size(), 1u);
    EXPECT_EQ(handedBack, 1);
}

// The alarm page opens each rectangle editor from its row and keeps what the device accepted as its own copy.
TEST_F(SecondFaceEditorTest, TheAlarmPageOpensTheEditorsAndKeepsWhatTheDeviceAccepted) {
    const struct {
        const char* name;
        bool face;
        int32_t row;
        const char* setMethod;
        const char* listKey;
    } cases[] = {
        {"motion", false, SASecondAlarmRowArea, "mdetect_set_param", "rects"},
        {"face", true, SASecondAlarmRowFaceArea, "ivp_facercg_set_param", "stRect"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Motion detection is switched on only in the motion case, and the other two kinds are
        // switched off for both.
        keep("cmd:mdetect", {{"bEnable", PlistValue(!c.face)}, {"maxRectW", PlistValue(8192)}, {"maxRectH", PlistValue(8192)},
                             {"rects", PlistValue::array({faceRect(0, 0, 4096, 4096)})}});
        for (const char* kind : {"cmd:ivp_rl", "cmd:ivp_hide"}) keep(kind, {{"bEnable", PlistValue(false)}});
        keepFace(8192, 6144, {faceRect(1000, 1000, 4000, 3000)});
        if (c.face) {
            NSDictionary face = kept("cmd:ivp_facercg").dictionaryValue();
            face["bIVPFaceRCGEn"] = PlistValue(true);
            keep("cmd:ivp_facercg", face);
        }
        auto alarm = NSNew<SASecondAlarmSetVC>();
        alarm->setChannelModel(channel);
        show(NSNew<SABaseViewController>());
        navigation->pushViewController(alarm, false);
        window->layoutIfNeeded();
        // The page loads its settings in a group and rebuilds its rows, so the rows are searched
        // only when the group is done and at least two rebuilds have run.
        answeredAfter([&] { return !alarm->isGroupInFlight() && alarm->rebuildCount() >= 2; });
        settle();
        std::optional<NSIndexPath> path;
        const auto& sections = alarm->sourceArray();
        for (size_t s = 0; s < sections.size(); ++s)
            for (size_t r = 0; r < sections[s].size(); ++r)
                if (sections[s][r]->contentType == c.row) path = NSIndexPath::indexPathForRow(NSInteger(r), NSInteger(s));
        ASSERT_TRUE(path);
        alarm->didSelectRowAtIndexPath(*alarm->tableView(), *path);
        settle();
        // Both editors pass this cast, since the face editor is also a motion editor by type; the
        // check after it tells them apart.
        auto opened = std::dynamic_pointer_cast<QZCSecondAlarmAreaViewController>(navigation->topViewController());
        ASSERT_TRUE(opened);
        EXPECT_EQ(bool(std::dynamic_pointer_cast<Editor>(opened)), c.face);
        // This test does not call open(), so the fixture is given the page that the alarm page
        // pushed.
        editor = opened;
        answered();
        settle();
        ASSERT_EQ(opened->areaNumberMuArray().size(), 1u);
        dragFromCentre(opened->areaView(0)->zoomView(), 17, 9);
        save(c.setMethod);
        const PlistValue accepted = kept(c.face ? "cmd:ivp_facercg" : "cmd:mdetect")[c.listKey];
        ASSERT_EQ(accepted.count(), 1u);
        const NSDictionary& copy = c.face ? alarm->alarmData().faceResultDic : alarm->alarmData().resultMuDic;
        EXPECT_EQ(PlistValue(copy)[c.listKey], accepted);
        // "channelid" stays in the face copy because the face command carries it inside the
        // settings; the motion command has it beside "md", so the motion copy must not gain it.
        EXPECT_EQ(copy.count("channelid"), c.face ? 1u : 0u);
        opened->viewWillDisappear(false);
        navigation->popToRootViewControllerAnimated(false);
        settle();
        editor.reset();
    }
}

}  // namespace SecondFaceEditorTests
