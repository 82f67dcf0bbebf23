// The second-generation motion-rectangle editor, and with it the editor frame, against the relay and the
// simulated camera: loading (no region, one, four, skipped entries, unusable maxima, failures), the buttons and
// views, select, add, delete with its questions, hide, saving on the manual clock (success, refusal, transport
// failure, unreadable replies, a reply after the countdown), the commands as the camera received them and what
// it then keeps, untouched regions across saves, and the unsaved-change question.

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "alarm/regions/QZCSecondAlarmAreaViewController.h"
#include "app/alarm/regions/SecondRegionEditorTestSupport.h"

namespace SecondMotionEditorTests {

using namespace SecondRegionTest;
using Editor = QZCSecondAlarmAreaViewController;

PlistValue rect(double x, double y, double w, double h) { return rectEntry(x, y, w, h); }

class SecondMotionEditorTest : public RectangleEditorTest<Editor> {
public:
    // The camera's motion settings with the given space and rectangles (and a member the editor never reads).
    void keepMotion(long long maxW, long long maxH, NSArray rects) {
        // This replaces what the camera keeps and must come before the page is opened, as the
        // editor reads the settings on loading. The member bUseGrids is there to show that a save
        // returns what it doesn't understand.
        keep("cmd:mdetect", {{"bEnable", PlistValue(true)},
                             {"sensitivity", PlistValue(55)},
                             {"bUseGrids", PlistValue(false)},
                             {"maxRectW", PlistValue(maxW)},
                             {"maxRectH", PlistValue(maxH)},
                             {"rects", PlistValue(std::move(rects))}});
    }
    // Canvas value of a device value: the scale in single precision, the product too.
    float sx(long long maxW) const { return float(page->canvasWidth() / double(maxW)); }
    // The division is done in double and only its result is narrowed. Dividing two floats could
    // end in another last bit and break the exact comparisons.
    float sy(long long maxH) const { return float(page->canvasHeight() / double(maxH)); }
    // The rectangle's centre in window coordinates.
    CGPoint centreOf(NSInteger index) const {
        // The conversion to a null view gives window coordinates, which the simulated touches
        // need. The middle is used so that the touch starts a move of the whole rectangle.
        auto zoom = page->areaView(index)->zoomView();
        const CGRect frame = zoom->convertRectToView(zoom->bounds(), nullptr);
        return CGPointMake(CGRectGetMidX(frame), CGRectGetMidY(frame));
    }
    std::vector<PlistValue> sets() { return commands("mdetect_set_param"); }
    // The editor pushed while the service holds its load.
    void openHeld() {
        // The relay must be held before the push, because the page sends its load when it appears.
        // Otherwise the reply could be in before the test looks at the waiting state.
        cloud().hold("/relay");
        page = NSNew<Editor>();
        editor = page;
        page->setDeviceModel(channel);
        // A plain page lies under the editor so that there is something to return to when the
        // editor is popped or closes itself.
        show(NSNew<SABaseViewController>());
        navigation->pushViewController(page, false);
        window->layoutIfNeeded();
    }
};

// ---- Conversions ----

TEST(SecondMotionConversion, TheWorkedExampleBothWays) {
    // A 400 x 300 canvas over an 800 x 600 space, and over a 1000-wide one.
    const float fx = Editor::scale(800, 400), fy = Editor::scale(600, 300);
    // Both scales are 2 here and fractions are cut first: 100.6 becomes 100 and then 200, 75.9
    // becomes 75 and then 150. Scaling first would give 201.2 and 151.8.
    EXPECT_EQ(Editor::toDevice(CGRectMake(100.6, 75.9, 200.2, 150.7), fx, fy), rect(200, 150, 400, 300));
    // The way back uses the inverse scale of 0.5, as the target size is the first argument of
    // scale. 200 returns to 100 and not to the 100.6 it came from, so the round trip loses the
    // fraction.
    const auto shown = Editor::toCanvas(rect(200, 150, 400, 300), Editor::scale(400, 800), Editor::scale(300, 600));
    ASSERT_TRUE(shown);
    EXPECT_TRUE(CGRectEqualToRect(*shown, CGRectMake(100, 75, 200, 150)));
    // Only the canvas value is cut, not the product: 33.9 becomes 33, and 33 times 2.5 is sent as
    // 82.5.
    EXPECT_DOUBLE_EQ(Editor::toDevice(CGRectMake(33.9, 0, 10, 10), Editor::scale(1000, 400), fy)["x"].doubleValue(), 82.5);
    // Fractions of the device are dropped on reading.
    EXPECT_DOUBLE_EQ(Editor::toCanvas(rect(82.5, 0, 10, 10), 1, 1)->origin.x, 82);
    // Widths or heights that read as 0 are not shown.
    for (const PlistValue& entry : {rect(1, 1, 0, 5), rect(1, 1, 5, 0), rect(1, 1, 0.5, 5), rect(1, 1, 5, 0.9)})
        EXPECT_FALSE(Editor::toCanvas(entry, 1, 1));
    // Single precision: 1000 on a 375 canvas of 1920 is 195.3125 * ..., not the double product.
    const float k = Editor::scale(375, 1920);
    EXPECT_DOUBLE_EQ(Editor::toCanvas(rect(1000, 0, 1, 1), k, k)->origin.x, double(k * 1000.0f));
}

TEST(SecondRegionReply, OnlyAnAnswerWithErrorCodeZeroIsASuccess) {
    // The camera's answer travels as text inside the member data, so it has to be parsed a second
    // time. Either layer can be missing or unreadable.
    const auto reply = [](const std::string& data) { return PlistValue::dictionary({{"data", PlistValue(data)}}); };
    const struct {
        const char* name;
        PlistValue reply;
        // An empty map and no value mean different things: the first is a success that brought
        // nothing, the second a failure. Callers must not treat an empty result as an error.
        std::optional<NSDictionary> result;
    } cases[] = {
        {"success", reply(R"({"method":"m","error":{"errorcode":0,"message":""},"result":{"a":1}})"), NSDictionary{{"a", PlistValue(1)}}},
        {"no result", reply(R"({"method":"m","error":{"errorcode":0}})"), NSDictionary{}},
        {"refused", reply(R"({"error":{"errorcode":32602},"result":{"a":1}})"), std::nullopt},
        {"no error", reply(R"({"method":"m","result":{"a":1}})"), std::nullopt},
        {"error without code", reply(R"({"error":{"message":"x"},"result":{}})"), std::nullopt},
        {"code no number", reply(R"({"error":{"errorcode":"x"},"result":{}})"), std::nullopt},
        {"unreadable data", reply("{\"method\": \"m\", \"result\": {"), std::nullopt},
        {"no data", PlistValue::dictionary({{"code", 1000}}), std::nullopt},
        {"not a map", PlistValue("text"), std::nullopt},
    };
    // An error code that is text must not be read as 0, and an absent error member must not pass
    // as a success, even when a result stands beside it.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(SASecondRegionEditorVC::handleCallBackData(c.reply), c.result);
    }
}

// ---- Loading ----

TEST_F(SecondMotionEditorTest, LoadsNoneOneOrFourRectanglesWithTheirButtons) {
    const struct {
        const char* name;
        NSArray rects;
        // Buttons count from 100 and region views from 200. 204 lies just after the four possible
        // regions and belongs to the placeholder shown when there is none.
        std::vector<NSInteger> buttons, views;
        bool deleteShown;
    } cases[] = {
        {"none", {}, {100}, {204}, false},
        {"one", {rect(800, 600, 1600, 1200)}, {100, 101}, {200}, true},
        {"four", {rect(0, 0, 400, 400), rect(400, 0, 400, 400), rect(0, 400, 400, 400), rect(400, 400, 400, 400)},
         {100, 101, 102, 103}, {200, 201, 202, 203}, true},
        // An entry of no width or height is not shown: only the other one.
        {"skipped", {rect(10, 10, 0, 50), rect(100, 200, 300, 400), rect(10, 10, 50, 0.5)}, {100, 101}, {200}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        keepMotion(3200, 2400, c.rects);
        open();
        EXPECT_EQ(page->title(), text("devset_dev_alarm_area_select"));
        EXPECT_EQ(commands("mdetect_get_param").back()["param"], PlistValue::dictionary({{"channelid", PlistValue(0)}}));
        EXPECT_EQ(buttonTags(), c.buttons);
        EXPECT_EQ(regionViewTags(), c.views);
        // Deleting and hiding need a region, so both buttons follow the same condition and are
        // hidden beside the placeholder.
        EXPECT_EQ(page->deleteButtonView()->isHidden(), !c.deleteShown);
        EXPECT_EQ(page->hideButton()->isHidden(), !c.deleteShown);
        EXPECT_TRUE(page->canSave());
        EXPECT_TRUE(page->saveBarButton()->isEnabled());
        // The placeholder is only a picture. It is in no region list, and letting it be selected
        // would make an index that points to nothing.
        if (c.views.front() == 204) {
            auto placeholder = std::dynamic_pointer_cast<AreaAlarmViewC>(page->backView()->viewWithTag(204));
            ASSERT_TRUE(placeholder);
            EXPECT_FALSE(placeholder->centerView()->isUserInteractionEnabled()) << "never selectable";
            EXPECT_TRUE(page->areaNumberMuArray().empty());
        } else {
            EXPECT_EQ(page->areaNumberMuArray().size(), c.views.size());
            // firstAreaArray is the state that counts as saved. It has to equal the working list
            // right after loading, or the back question would come up without a change.
            EXPECT_EQ(page->firstAreaArray(), page->areaNumberMuArray());
            EXPECT_TRUE(pageButton(100)->isSelected());
            EXPECT_TRUE(page->areaView(0)->centerView()->isUserInteractionEnabled()) << "the first one is active";
            // Only the active rectangle takes touches. Overlapping ones would otherwise be dragged
            // when another was meant.
            for (size_t i = 1; i < c.views.size(); ++i) EXPECT_FALSE(page->areaView(NSInteger(i))->centerView()->isUserInteractionEnabled());
        }
        if (std::string(c.name) == "one") {
            const CGRect shown = page->areaNumberMuArray()[0];
            // Expected values repeat the single-precision product of the editor, so the comparison
            // can be exact instead of allowing a tolerance.
            EXPECT_DOUBLE_EQ(shown.origin.x, double(sx(3200) * 800.0f));
            EXPECT_DOUBLE_EQ(shown.origin.y, double(sy(2400) * 600.0f));
            EXPECT_DOUBLE_EQ(shown.size.width, double(sx(3200) * 1600.0f));
            EXPECT_DOUBLE_EQ(shown.size.height, double(sy(2400) * 1200.0f));
            EXPECT_TRUE(CGRectEqualToRect(page->areaView(0)->zoomView()->frame(), shown));
            picture("motion-one");
        }
        if (std::string(c.name) == "none") picture("motion-empty");
        if (std::string(c.name) == "four") picture("motion-four");
        // Each case opens a page of its own, so this one is taken off first. Without that the
        // pages would pile up and later checks for the top page would mean less.
        page->viewWillDisappear(false);
        navigation->popViewControllerAnimated(false);
        settle();
    }
}

TEST_F(SecondMotionEditorTest, MaximaOfZeroOrNoneDrawNothingAndSendNoSet) {
    const struct {
        const char* name;
        // A member given here replaces the one from keepMotion, and an empty value takes it out of
        // the camera's answer. The other maximum stays usable, so each side is tested by itself.
        NSDictionary space;
    } cases[] = {
        {"width 0", {{"maxRectW", PlistValue(0)}}},
        {"height 0", {{"maxRectH", PlistValue(0)}}},
        {"width absent", {{"maxRectW", PlistValue()}}},
        {"both absent", {{"maxRectW", PlistValue()}, {"maxRectH", PlistValue()}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        keepMotion(3200, 2400, {rect(100, 100, 800, 800)});
        // The override comes after keepMotion, which writes whole settings with good maxima, and
        // before open, which reads them.
        space("mdetect", c.space);
        open();
        // Unlike the line editor, this page stays open on unusable maxima. It must then keep
        // itself from saving, since no scale to device values exists.
        EXPECT_TRUE(onTop());
        EXPECT_TRUE(regionViewTags().empty()) << "no frame of a space of no size";
        EXPECT_TRUE(buttonTags().empty()) << "nothing to add into";
        EXPECT_TRUE(page->deleteButtonView()->isHidden());
        EXPECT_FALSE(page->canSave());
        EXPECT_FALSE(page->saveBarButton()->isEnabled());
        EXPECT_EQ(hudText(), text("get_failed"));
        // Neither the bar button nor the back question's save sends anything.
        page->saveButton(page->saveBarButton());
        page->saveButton(nullptr);
        // Time is given for a command to arrive before its absence is checked. Otherwise a send
        // still under way would pass unnoticed.
        answered();
        EXPECT_TRUE(sets().empty());
        EXPECT_FALSE(page->timer());
        page->viewWillDisappear(false);
        navigation->popViewControllerAnimated(false);
        settle();
        space("mdetect", {});
    }
    // Once the device tells a space again, the page draws and saves.
    cloud().setDeviceSetting(camera, -1, "regions:mdetect", PlistValue());
    // The camera is read anew on opening. The refusal to save belonged to the earlier page and
    // doesn't carry over.
    open();
    EXPECT_EQ(regionViewTags(), std::vector<NSInteger>{200});
    EXPECT_TRUE(page->canSave());
}

TEST_F(SecondMotionEditorTest, AFailedOrUnreadableLoadClosesThePage) {
    const struct {
        const char* name;
        // The faults are functions because they act in different places: three script the camera's
        // answer, one drops the connection before there is any answer.
        std::function<void(SecondMotionEditorTest&)> fault;
    } cases[] = {
        {"refused", [](SecondMotionEditorTest& t) { t.script("mdetect_get_param", PlistValue::dictionary({{"errorcode", 32602}})); }},
        {"unreadable", [](SecondMotionEditorTest& t) { t.script("mdetect_get_param", PlistValue::dictionary({{"unreadable", true}})); }},
        {"no error code", [](SecondMotionEditorTest& t) {
             t.script("mdetect_get_param", PlistValue::dictionary({{"data", R"({"method": "mdetect_get_param", "result": {"maxRectW": 10}})"}}));
         }},
        {"connection dropped", [](SecondMotionEditorTest& t) { t.cloud().force(dropped("/relay")); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The reset comes before the fault, so commands of the previous case are forgotten and the
        // check for no set command speaks of this case alone.
        cloud().reset();
        c.fault(*this);
        open();
        // Closing the page follows the failed reply, so the queued work is run once more before
        // the test looks at what is on top.
        settle();
        EXPECT_FALSE(onTop());
        EXPECT_TRUE(sets().empty());
        script("mdetect_get_param", PlistValue());
    }
}

// ---- Select, add, delete, hide ----

TEST_F(SecondMotionEditorTest, AddSelectDeleteAndHide) {
    keepMotion(3200, 2400, {});
    open();
    const CGFloat W = page->canvasWidth(), H = page->canvasHeight();
    tap(pageButton(100));  // the add button with no region
    ASSERT_EQ(page->areaNumberMuArray().size(), 1u);
    // A new rectangle has half the canvas in each direction and starts at a quarter, which centres
    // it. A canvas of 400 x 300 would give 100, 75, 200, 150.
    EXPECT_TRUE(CGRectEqualToRect(page->areaNumberMuArray()[0], CGRectMake(W / 4, H / 4, W / 2, H / 2)));
    EXPECT_EQ(regionViewTags(), std::vector<NSInteger>{200});
    EXPECT_FALSE(page->deleteButtonView()->isHidden());
    // With i regions the add button has the tag 100 + i, so tapping 101, 102 and 103 adds one each
    // time. After the last tap 103 is the fourth region's own button.
    for (int i = 1; i < 4; ++i) tap(pageButton(100 + i));
    EXPECT_EQ(buttonTags(), (std::vector<NSInteger>{100, 101, 102, 103})) << "no add button at four";
    EXPECT_EQ(page->selectNumber(), 3);
    EXPECT_TRUE(pageButton(103)->isSelected());

    // Selecting takes the moved rectangles in and makes the tapped one active.
    drag(3, -20, -10);
    // The frame is read before the next tap. A drag moves only the view, and the list learns of it
    // when the selection changes or a save is made.
    const CGRect moved = page->areaView(3)->zoomView()->frame();
    tap(pageButton(101));
    EXPECT_EQ(page->selectNumber(), 1);
    EXPECT_TRUE(CGRectEqualToRect(page->areaNumberMuArray()[3], moved));
    EXPECT_TRUE(page->areaView(1)->centerView()->isUserInteractionEnabled());
    EXPECT_FALSE(page->areaView(3)->centerView()->isUserInteractionEnabled());
    EXPECT_FALSE(pageButton(103)->isSelected());
    // Views drawn later lie on top, so the active one is moved to the end of the subviews and
    // stays reachable where rectangles overlap.
    EXPECT_EQ(page->backView()->subviews().back(), page->areaView(1)) << "the active one in front";

    // Hide shows only the active one; the next select keeps hiding the others.
    tap(page->hideButton());
    for (int i = 0; i < 4; ++i) EXPECT_EQ(page->areaView(i)->isHidden(), i != 1) << i;
    picture("motion-hidden");
    tap(pageButton(102));
    for (int i = 0; i < 4; ++i) EXPECT_EQ(page->areaView(i)->isHidden(), i != 2) << i;

    // Delete asks with the region's number; cancel keeps it.
    tap(page->deleteButtonView());
    // The question counts from 1, so the active index 2 is asked for as number 3.
    EXPECT_TRUE(alertSays(NSString::stringWithFormat(text("devset_dev_alarm_deleteArea"), 3)));
    EXPECT_EQ(alertButtons(), (std::vector<std::string>{text("cancel"), text("sure")}));
    picture("motion-alert-delete-numbered");
    tapAlertButton(0);
    EXPECT_EQ(page->areaNumberMuArray().size(), 4u);
    // Moved since the last select, then another deleted: the moved one comes back where it was last taken.
    tap(pageButton(100));
    drag(0, 15, 15);
    // This selection takes the drag of the first rectangle into the list, which makes the next
    // line's value the moved one.
    tap(pageButton(102));
    const CGRect zeroBefore = page->areaNumberMuArray()[0];
    drag(2, 10, 0);
    tap(pageButton(101));
    drag(1, 12, 0);
    // The drag of the second rectangle is taken in here, and the third becomes active again so
    // that it is the one deleted.
    tap(pageButton(102));
    const CGRect oneTaken = page->areaNumberMuArray()[1];
    tap(page->deleteButtonView());
    tapAlertButton(1);
    EXPECT_EQ(page->areaNumberMuArray().size(), 3u);
    // Four regions less one leaves the indexes 0 to 2, and the last of them, 2, is selected,
    // whatever was deleted.
    EXPECT_EQ(page->selectNumber(), 2) << "the last one is active";
    EXPECT_EQ(buttonTags(), (std::vector<NSInteger>{100, 101, 102, 103})) << "1-3 and the add button again";
    EXPECT_EQ(pageButton(102)->titleForState(UIControlStateNormal), "3");
    // The views are built again from the list after a delete. A move that had not been taken in
    // would be lost, so the untouched selection order above matters.
    EXPECT_TRUE(CGRectEqualToRect(page->areaView(0)->zoomView()->frame(), zeroBefore));
    EXPECT_TRUE(CGRectEqualToRect(page->areaView(1)->zoomView()->frame(), oneTaken));
    // The rebuilt views are all visible although the hide button stays selected.
    EXPECT_TRUE(page->hideButton()->isSelected());
    for (int i = 0; i < 3; ++i) EXPECT_FALSE(page->areaView(i)->isHidden());

    // Down to one: the single question; then none: the placeholder and selectNumber -1.
    tap(page->deleteButtonView());
    // Two confirmed deletes bring three regions down to one. Only then does the question drop its
    // number, as there is nothing left to tell apart.
    tapAlertButton(1);
    tap(page->deleteButtonView());
    tapAlertButton(1);
    tap(page->deleteButtonView());
    EXPECT_TRUE(alertSays(text("devset_dev_alarm_delect_tip")));
    picture("motion-alert-delete-one");
    tapAlertButton(1);
    EXPECT_EQ(page->selectNumber(), -1);
    EXPECT_EQ(regionViewTags(), std::vector<NSInteger>{204});
    EXPECT_TRUE(page->deleteButtonView()->isHidden());
    // With no region the hidden state is given up as well, so the first region added later doesn't
    // start under a selected hide button.
    EXPECT_FALSE(page->hideButton()->isSelected());
    tap(pageButton(100));
    EXPECT_EQ(page->selectNumber(), 0) << "the next add selects the new region";
}

TEST_F(SecondMotionEditorTest, DeleteBeforeTheFirstReplyTellsThereIsNone) {
    openHeld();
    EXPECT_FALSE(page->deleteButtonView()->isHidden());
    EXPECT_FALSE(page->saveBarButton()->isEnabled()) << "no settings to save into yet";
    // The method is called while the list is still empty. It must show the short text and not ask,
    // since there is no index a confirmed delete could use.
    page->deleteButton(page->deleteButtonView());
    EXPECT_EQ(hudText(), text("devset_dev_alarm_areaNoDelect"));
    EXPECT_FALSE(shownAlert());
    // The held reply is let through before the test ends, so the page is not left waiting for an
    // answer while the fixture is taken down.
    cloud().release("/relay");
    answered();
}

TEST_F(SecondMotionEditorTest, AMidDragPicture) {
    keepMotion(3200, 2400, {rect(800, 600, 1600, 1200)});
    open();
    window->layoutIfNeeded();
    const CGPoint from = centreOf(0);
    input->touchDown(from);
    for (int step = 1; step <= 5; ++step) {
        loop->advance(0.02);
        // Each point is reckoned from the start and not from the last one, so the five steps end
        // 30 to the right and 15 down, where the picture is taken.
        input->touchMove(CGPointMake(from.x + 6 * step, from.y + 3 * step));
    }
    window->layoutIfNeeded();
    // The view reads 9 while a move is under way and 0 once the finger is up. A value that stayed
    // would make the next touch continue an old gesture.
    EXPECT_EQ(page->areaView(0)->isOnlyG(), 9) << "a move under way";
    NimbravaTest::savePNG(window->snapshotBitmap().get(), "regions-second-motion-mid-drag.png");
    input->touchUp();
    settle();
    EXPECT_EQ(page->areaView(0)->isOnlyG(), 0);
}

// ---- Saving ----

TEST_F(SecondMotionEditorTest, ASaveSendsTheRectanglesBesideTheChannelAndTheDeviceKeepsThem) {
    keepMotion(3200, 2400, {rect(800, 600, 1600, 1200)});
    open();
    // The fractions in the drag are wanted: they leave the frame at broken canvas values, so
    // cutting before scaling shows in what is sent.
    drag(0, 12.7, 8.3);
    tap(pageButton(101));  // a second one, new
    // The commands recorded while loading are cleared, so the list of set commands holds this save
    // and nothing else.
    cloud().reset();
    save("mdetect_set_param");
    ASSERT_EQ(sets().size(), 1u);
    const PlistValue param = sets()[0]["param"];
    EXPECT_EQ(param["channelid"], PlistValue(0));
    EXPECT_FALSE(param["md"].contains("channelid")) << "beside \"md\", not inside";
    EXPECT_EQ(param["md"]["sensitivity"], PlistValue(55)) << "every other key as read";
    EXPECT_EQ(param["md"]["bUseGrids"], PlistValue(false));
    const float fx = float(3200 / page->canvasWidth()), fy = float(2400 / page->canvasHeight());
    // This repeats the order of toDevice: cut to a whole canvas value, then multiply in single
    // precision. Any other order gives values the exact comparison rejects.
    const auto device = [](float f, double v) { return double(f * float(std::trunc(v))); };
    ASSERT_EQ(param["md"]["rects"].count(), 2u);
    for (size_t i = 0; i < 2; ++i) {
        const CGRect r = page->areaNumberMuArray()[i];
        EXPECT_EQ(param["md"]["rects"][i], rect(device(fx, r.origin.x), device(fy, r.origin.y), device(fx, r.size.width),
                                                device(fy, r.size.height)))
            << i;
    }
    EXPECT_EQ(kept("cmd:mdetect")["rects"], param["md"]["rects"]);
    EXPECT_EQ(hudText(), text("devset_dev_success"));
    EXPECT_TRUE(onTop());
    EXPECT_FALSE(page->timer());
    // The block gets the settings as saved.
    EXPECT_EQ(handedBack, 1);
    EXPECT_EQ(PlistValue(lastHanded), param["md"]);
    // After a success the working list becomes the state that back compares with. Leaving now
    // would ask nothing.
    EXPECT_EQ(page->firstAreaArray(), page->areaNumberMuArray()) << "counts as saved";
    // The settings page's copy is its own: changing the editor's later leaves it.
    const NSDictionary copy = lastHanded;
    // The text of the first save is wiped, so the success seen after the second save can't be the
    // old one.
    clearHud();
    tap(page->deleteButtonView());
    tapAlertButton(1);
    save("mdetect_set_param");
    // The first copy still has two rectangles while the new one has one. Sharing the list would
    // have changed the settings page behind its back.
    EXPECT_EQ(PlistValue(copy)["rects"].count(), 2u);
    EXPECT_EQ(PlistValue(lastHanded)["rects"].count(), 1u);
}

TEST_F(SecondMotionEditorTest, NoRegionSavesAnEmptyList) {
    keepMotion(3200, 2400, {});
    open();
    save("mdetect_set_param");
    // An empty list is sent and not left out. If the member were missing, the camera would have no
    // word that its last region is gone.
    EXPECT_EQ(sets().back()["param"]["md"]["rects"], PlistValue::array());
    EXPECT_EQ(kept("cmd:mdetect")["rects"], PlistValue::array());
}

TEST_F(SecondMotionEditorTest, UntouchedRectanglesGoBackAsLoadedAcrossThreeSaves) {
    // 1920 wide on this canvas does not divide evenly: a round trip through the canvas loses a little.
    keepMotion(1920, 1080, {rect(1000, 500, 401, 333), rect(77, 55, 999, 777)});
    open();
    {
        // Converted there and back, these values would move on this canvas.
        const float kx = float(page->canvasWidth() / 1920), ky = float(page->canvasHeight() / 1080);
        const float fx = float(1920 / page->canvasWidth()), fy = float(1080 / page->canvasHeight());
        // These two checks guard the test itself. If the canvas happened to give the values back
        // unchanged, the saves below would pass even when the editor converted rectangles nobody
        // moved.
        EXPECT_NE(Editor::toDevice(*Editor::toCanvas(rect(77, 55, 999, 777), kx, ky), fx, fy), rect(77, 55, 999, 777));
        EXPECT_NE(Editor::toDevice(*Editor::toCanvas(rect(1000, 500, 401, 333), kx, ky), fx, fy), rect(1000, 500, 401, 333));
    }
    NSArray first;
    // The first save follows no change, the second a drag of the first rectangle, the third
    // nothing again. The second rectangle must go out the same each time.
    for (int visit = 0; visit < 3; ++visit) {
        SCOPED_TRACE(visit);
        if (visit == 1) drag(0, 10, 10);
        save("mdetect_set_param");
        const PlistValue rects = sets().back()["param"]["md"]["rects"];
        ASSERT_EQ(rects.count(), 2u);
        EXPECT_EQ(rects[1], rect(77, 55, 999, 777)) << "never moved: the device's own values";
        if (visit == 0) EXPECT_EQ(rects[0], rect(1000, 500, 401, 333));
        // The values sent after the drag are kept because they were converted once. The third save
        // must repeat them and not convert the canvas frame again.
        if (visit == 1) first = rects.arrayValue();
        if (visit == 2) EXPECT_EQ(rects[0], first[0]) << "moved once, then left: sent as the device took it";
    }
    // The same page reopened reads the device's values: still no drift.
    page->viewWillDisappear(false);
    navigation->popViewControllerAnimated(false);
    settle();
    open();
    save("mdetect_set_param");
    EXPECT_EQ(sets().back()["param"]["md"]["rects"][1], rect(77, 55, 999, 777));
}

TEST_F(SecondMotionEditorTest, ARefusedLostOrUnreadableSaveFailsAndKeepsTheRegions) {
    const struct {
        const char* name;
        std::function<void(SecondMotionEditorTest&)> fault;
        bool reachesDevice;
    } cases[] = {
        {"refused", [](SecondMotionEditorTest& t) { t.script("mdetect_set_param", PlistValue::dictionary({{"errorcode", 32602}})); }, true},
        {"connection dropped", [](SecondMotionEditorTest& t) { t.cloud().force(dropped("/relay")); }, false},
        {"unreadable", [](SecondMotionEditorTest& t) { t.script("mdetect_set_param", PlistValue::dictionary({{"unreadable", true}})); }, true},
        {"no error code", [](SecondMotionEditorTest& t) {
             t.script("mdetect_set_param", PlistValue::dictionary({{"data", R"({"method": "mdetect_set_param", "result": {}})"}}));
         }, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        keepMotion(3200, 2400, {rect(800, 600, 1600, 1200)});
        open();
        drag(0, 20, 0);
        const CGRect drawn = page->areaView(0)->zoomView()->frame();
        // The fault is set only after the page is open and changed, so loading succeeds and just
        // the save fails.
        c.fault(*this);
        tap(page->saveBarButton());
        answered();
        settle();
        EXPECT_EQ(hudText(), text("devset_dev_Fail"));
        EXPECT_TRUE(onTop());
        EXPECT_EQ(handedBack, 0);
        EXPECT_FALSE(page->timer());
        EXPECT_TRUE(CGRectEqualToRect(page->areaView(0)->zoomView()->frame(), drawn));
        // The camera keeps its old list in each case, so the page still differs from it. That is
        // why the drawn position stays and back has to ask.
        EXPECT_EQ(kept("cmd:mdetect")["rects"], PlistValue::array({rect(800, 600, 1600, 1200)})) << "the device's as it was";
        // Not counted as saved.
        page->back();
        settle();
        EXPECT_TRUE(alertSays(text("devset_dev_alarm_change_tip")));
        tapAlertButton(0);
        EXPECT_FALSE(onTop());
        // Recorded commands, the forced drop and the scripted answer are cleared, so the next case
        // starts from a working relay.
        cloud().reset();
        script("mdetect_set_param", PlistValue());
    }
}

TEST_F(SecondMotionEditorTest, TheCountdownGivesUpAtFifteenSecondsAndALateReplyStillCounts) {
    keepMotion(3200, 2400, {rect(800, 600, 1600, 1200)});
    open();
    drag(0, 20, 0);
    cloud().hold("/relay");
    tap(page->saveBarButton());
    // The loop is run without moving the manual clock until the camera has the command. The
    // countdown then starts from a known point, whatever real time the transport takes.
    EXPECT_TRUE(waitFor([&] {
        loop->runUntilIdle();
        return sent("/relay").size() >= 1 && !commands("mdetect_set_param").empty();
    }, 20));
    EXPECT_EQ(page->second(), 14) << "the first tick at once";
    // The countdown began at 15 and the first tick took it to 14. Fourteen more seconds use it up
    // but don't yet reach the tick that gives up.
    loop->advance(14);  // 14.5 s after the tap
    EXPECT_TRUE(page->timer()) << "still counting at 14.5 s";
    EXPECT_EQ(hudText(), "");
    loop->advance(1);  // past the tick at 15 s
    EXPECT_FALSE(page->timer());
    EXPECT_EQ(hudText(), text("devset_dev_Fail"));
    EXPECT_EQ(handedBack, 0);
    // The reply at 16 s.
    loop->advance(0.5);
    cloud().release("/relay");
    answered();
    EXPECT_EQ(hudText(), text("devset_dev_success"));
    EXPECT_EQ(handedBack, 1);
    // The camera has taken the values although the page had already reported a failure, so they
    // count as saved and back would not ask about them.
    EXPECT_EQ(page->firstAreaArray(), page->areaNumberMuArray());
}

// ---- Leaving ----

TEST_F(SecondMotionEditorTest, BackAsksOnlyAfterAChangeAndBothAnswersDoWhatTheySay) {
    const struct {
        const char* name;
        std::function<void(SecondMotionEditorTest&)> change;  // null: none
        // -1 means that no question is expected. Otherwise it is the alert button to tap: 0
        // leaves, 1 saves first.
        NSInteger answer;
        bool refuse;
        // A save counts here when a set command was sent, even if it was refused. The last case
        // therefore saves but doesn't leave.
        bool leaves, saves;
    } cases[] = {
        {"nothing changed", nullptr, -1, false, true, false},
        {"moved, leave", [](SecondMotionEditorTest& t) { t.drag(0, 20, 0); }, 0, false, true, false},
        {"added, save and leave", [](SecondMotionEditorTest& t) { t.tap(t.pageButton(101)); }, 1, false, true, true},
        {"deleted, save and leave refused", [](SecondMotionEditorTest& t) {
             t.tap(t.page->deleteButtonView());
             t.tapAlertButton(1);
         }, 1, true, false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        keepMotion(3200, 2400, {rect(800, 600, 1600, 1200)});
        open();
        if (c.change) c.change(*this);
        // The load's commands are forgotten before going back, so any set command seen later comes
        // from the answer to the question.
        cloud().reset();
        if (c.refuse) script("mdetect_set_param", PlistValue::dictionary({{"errorcode", 32602}}));
        page->back();
        settle();
        if (c.answer < 0) {
            EXPECT_FALSE(shownAlert());
        } else {
            EXPECT_TRUE(alertSays(text("devset_dev_alarm_change_tip")));
            EXPECT_EQ(alertButtons(), (std::vector<std::string>{text("devset_dev_exit"), text("devset_dev_saveAndExit")}));
            if (std::string(c.name) == "moved, leave") picture("motion-alert-change");
            tapAlertButton(c.answer);
            answered();
            settle();
        }
        EXPECT_EQ(!onTop(), c.leaves);
        EXPECT_EQ(!sets().empty(), c.saves);
        if (c.refuse) EXPECT_EQ(hudText(), text("devset_dev_Fail"));
        // Only the refused save leaves the page in place. It is taken off by hand so that the next
        // case does not open on top of it.
        if (onTop()) {
            page->viewWillDisappear(false);
            navigation->popViewControllerAnimated(false);
            settle();
        }
        script("mdetect_set_param", PlistValue());
    }
}

TEST_F(SecondMotionEditorTest, LeavingStopsTheCountdown) {
    keepMotion(3200, 2400, {});
    open();
    cloud().hold("/relay");
    tap(page->saveBarButton());
    // The timer starts with the tap and not with the reply, so it is already running while the
    // relay is held.
    EXPECT_TRUE(page->timer());
    navigation->popViewControllerAnimated(false);
    settle();
    // A timer that went on would report a failure on behalf of a page that is no longer shown.
    EXPECT_FALSE(page->timer());
    // The reply now arrives for a page already popped, and letting it through here shows that it
    // can be taken without the page on screen.
    cloud().release("/relay");
    answered();
}

TEST_F(SecondMotionEditorTest, AFailedLoadAfterTheUserLeftClosesNoOtherPage) {
    script("mdetect_get_param", PlistValue::dictionary({{"errorcode", 32602}}));
    openHeld();
    // The load must have reached the camera before the user leaves. Otherwise the refusal might
    // never come and the test would prove nothing.
    EXPECT_TRUE(waitFor([&] {
        loop->runUntilIdle();
        return !commands("mdetect_get_param").empty();
    }, 20));
    navigation->popViewControllerAnimated(false);
    auto next = NSNew<SABaseViewController>();
    navigation->pushViewController(next, false);
    settle();
    cloud().release("/relay");
    answered();
    settle();
    // A failed load normally closes the editor. Popping whatever is on top would take away this
    // other page, so the editor has to check that it is still the one shown.
    EXPECT_EQ(navigation->topViewController(), next);
    // The plain page from openHeld and the new one remain, so neither was popped by the late
    // failure.
    EXPECT_EQ(navigation->viewControllers().size(), 2u);
}

}  // namespace SecondMotionEditorTests
