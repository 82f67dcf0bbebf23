// The e-bike region editor over the alarm page's own e-bike parameters, saving to the simulated
// second-generation camera over the relay: the full-frame defaults, the placeholder, the opener's limits kept
// within the layout, the points sent as whole numbers of the fixed space, a refused save that leaves the holder as
// it was, untouched regions as loaded, and the back question on rounded points.

#include <climits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "alarm/regions/MoreShapeView.h"
#include "alarm/regions/QZCElectricVehicleShapeViewController.h"
#include "alarm/regions/SASecondRegionEntries.h"
#include "app/alarm/regions/SecondRegionListTestSupport.h"

namespace EbikeEditorTests {

using namespace SecondRegionTest;

std::string tr(const char* key) { return text(key); }
// Coordinates are whole numbers in the fixed space, not view units, so stored and sent regions can
// be compared exactly with the constants below.
PlistValue pt(long long x, long long y) { return PlistValue::dictionary({{"x", x}, {"y", y}}); }
PlistValue region(std::initializer_list<PlistValue> points) {
    return PlistValue::dictionary({{"points", PlistValue(NSArray(points))}});
}
// Three points, the fewest an entry can have and still be shown: the two-point one further down is
// dropped. The coordinates don't survive conversion to view units and back, which the drift test
// relies on.
const PlistValue kTriangle = region({pt(10000, 20000), pt(40000, 21000), pt(30000, 50000)});
const PlistValue kQuad = region({pt(5000, 5000), pt(20000, 5000), pt(20000, 15000), pt(5000, 15000)});

// Three copies of the regions are compared throughout: the opener's holder, which the page shares
// and changes in place; the parameters kept by the simulated camera, read by storedRegions(); and
// the last command sent, read by sentParam(). A successful save must bring all three together,
// while a failed one may change only what was sent.
class EbikeEditorTest : public SecondRegionListTest::RegionListEditorTest {
protected:
    // The alarm page's parameters as it read them; "regions" only when given.
    std::shared_ptr<QZCElectricVehicleShapeViewController> openEbike(std::optional<NSArray> regions,
                                                                     long long regionCount = 4,
                                                                     long long pointCount = 6) {
        // A fresh dictionary per call, so a test can open the editor several times without one
        // round's changes reaching the next. The page gets this same pointer, so its writes show
        // up in holder.
        holder = std::make_shared<NSDictionary>(NSDictionary{{"enable", true},
                                                             {"sensitivity", 50},
                                                             {"max_region_cnt", regionCount},
                                                             {"everyregion_max_point_cnt", pointCount}});
        if (regions) (*holder)["regions"] = *regions;
        // The camera starts with the same parameters as the holder, which gives storedRegions() a
        // baseline when a save is refused.
        keep("cmd:ebike", *holder);
        cloud().reset();
        auto made = NSNew<QZCElectricVehicleShapeViewController>();
        // Limits and dictionary go in before the page is opened, since it builds its regions,
        // buttons and default regions from them.
        made->setMaxCount(regionCount);
        made->setMaxPointShape(pointCount);
        made->setParamDic(holder);
        page = openEditor(made);
        hudGone();
        return page;
    }
    // Null when there is no region i or its view is of another type, so assert on it first where
    // the region may be missing.
    MoreShapeView::Ptr shape(NSInteger i) { return std::dynamic_pointer_cast<MoreShapeView>(page->regionView(i)); }
    MoreShapeView::Ptr placeholder() {
        return std::dynamic_pointer_cast<MoreShapeView>(
            page->backView()->viewWithTag(QZCElectricVehicleShapeViewController::kEbikePlaceholderTag));
    }
    void saveEbike() {
        // Any earlier message has to be gone first, or hudText() could report that one instead of
        // the result of this save.
        hudGone();
        save("intelligence_ebike_detection_set_param");
    }
    PlistValue storedRegions() { return kept("cmd:ebike")["regions"]; }
    // Takes the latest such command, so at least one save must have been sent before this is
    // called.
    PlistValue sentParam() { return commands("intelligence_ebike_detection_set_param").back()["param"]; }

    std::shared_ptr<NSDictionary> holder;
    std::shared_ptr<QZCElectricVehicleShapeViewController> page;
};

TEST_F(EbikeEditorTest, WithoutRegionsTheWholePictureIsRegionOne) {
    openEbike(std::nullopt);
    ASSERT_TRUE(onTop());
    EXPECT_EQ(page->title(), tr("devset_dev_alarm_setarea"));
    EXPECT_TRUE(commands().empty()) << "no get command";
    // The default is written into the shared holder on opening, before any save.
    EXPECT_EQ(holder->at("regions"), PlistValue(SASecondRegionEntries::ebikeFullFrame()));
    ASSERT_EQ(page->areaNumberMuArray().size(), 1u);
    const auto& corners = *page->areaNumberMuArray()[0]->pointsMuArray;
    ASSERT_EQ(corners.size(), 4u);
    // Corner 2 lies opposite the origin, so the full frame covers the whole 375 by 281.25 canvas.
    EXPECT_NEAR(corners[2].x, 375, 1e-3);
    EXPECT_NEAR(corners[2].y, 281.25, 1e-3);
    EXPECT_EQ(buttonTags(), (std::vector<NSInteger>{100, 101})) << "region 1, then the add button";
    EXPECT_TRUE(pageButton(100)->isSelected());
    picture("ebike-one");

    saveEbike();
    EXPECT_EQ(hudText(), tr("devset_dev_success"));
    EXPECT_EQ(storedRegions(), PlistValue(SASecondRegionEntries::ebikeFullFrame()));
    EXPECT_EQ(sentParam()["channelid"], PlistValue(0));
    EXPECT_EQ(sentParam()["sensitivity"], PlistValue(50));
    EXPECT_EQ(holder->at("channelid"), PlistValue(0));
    EXPECT_EQ(handedBack, 0) << "the holder is the opener's: no block";
}

// An empty list is not treated like a missing one: no region is created and the holder's default
// isn't used as region 1. The placeholder only stands in on screen until a region is added or a
// save succeeds.
TEST_F(EbikeEditorTest, AnEmptyListShowsThePlaceholderAndSavesTheFullFrame) {
    openEbike(NSArray{});
    EXPECT_TRUE(page->areaNumberMuArray().empty());
    ASSERT_TRUE(placeholder());
    EXPECT_TRUE(placeholder()->isChangeColor()) << "blue, without handles";
    EXPECT_FALSE(page->backView()->viewWithTag(204));
    EXPECT_EQ(buttonTags(), (std::vector<NSInteger>{100}));
    EXPECT_TRUE(page->deleteButtonView()->isHidden());
    picture("ebike-empty");
    saveEbike();
    EXPECT_EQ(storedRegions(), PlistValue(SASecondRegionEntries::ebikeFullFrame()));
    // What was saved is region 1 from now on, as on the next opening.
    EXPECT_EQ(page->areaNumberMuArray().size(), 1u);
    EXPECT_FALSE(placeholder());
    page->back();
    settle();
    EXPECT_FALSE(onTop()) << "saved: nothing to ask";
}

TEST_F(EbikeEditorTest, TheOpenersLimitsAreClamped) {
    struct Case {
        long long regions, points;
        int regionLimit, pointLimit;
    };
    // Zero selects the defaults of 4 regions and 10 points, a negative value is raised to the
    // minimum of 1 and 3, a huge one is cut to 8 and 20, and 2 and 6 are in range and stay.
    const Case cases[] = {{0, 0, 4, 10}, {-1, -1, 1, 3}, {INT32_MAX, INT32_MAX, 8, 20}, {2, 6, 2, 6}};
    for (const Case& c : cases) {
        openEbike(NSArray{}, c.regions, c.points);
        ASSERT_TRUE(onTop()) << c.regions;
        EXPECT_EQ(page->regionLimit(), c.regionLimit) << c.regions;
        EXPECT_EQ(page->pointLimit(), c.pointLimit) << c.points;
        EXPECT_EQ(page->addNumber(), c.regionLimit) << c.regions;
        // With no regions, tag 100 is the add button; tapping it creates region 1 and removes the
        // placeholder.
        tap(pageButton(100));
        ASSERT_TRUE(shape(0)) << c.regions;
        EXPECT_EQ(shape(0)->maxPointShape(), c.pointLimit) << c.points;
        EXPECT_FALSE(placeholder());
    }
}

TEST_F(EbikeEditorTest, RegionsAndPointsStopAtTheLimits) {
    openEbike(NSArray{}, 2, 6);
    tap(pageButton(100));
    // Six taps on a region that already has its starting point would make seven points, so with a
    // limit of 6 the last tap must be ignored.
    for (CGPoint at : {CGPoint{20, 20}, {120, 20}, {200, 40}, {220, 140}, {150, 200}, {60, 200}}) tapCanvas(at);
    EXPECT_EQ(shape(0)->pointArray()->size(), 6u) << "the starting point and five taps";
    tap(pageButton(101));
    EXPECT_EQ(page->areaNumberMuArray().size(), 2u);
    EXPECT_EQ(buttonTags(), (std::vector<NSInteger>{100, 101})) << "two allowed: the add button is gone";
}

TEST_F(EbikeEditorTest, FourRegionsAndShortEntries) {
    openEbike(NSArray{kTriangle, region({pt(1, 1), pt(2, 2)}), kQuad});
    EXPECT_EQ(page->areaNumberMuArray().size(), 2u) << "the two-point entry is not shown";
    // The limit is 4 and three entries were loaded, leaving 1: the short entry still uses up a
    // place although it isn't shown.
    EXPECT_EQ(page->addNumber(), 1);
    saveEbike();
    EXPECT_EQ(storedRegions(), PlistValue(NSArray{kTriangle, kQuad})) << "and is gone after the next save";

    openEbike(NSArray{kTriangle, kQuad, kTriangle, kQuad});
    EXPECT_EQ(buttonTags(), (std::vector<NSInteger>{100, 101, 102, 103}));
    picture("ebike-four");
}

TEST_F(EbikeEditorTest, ARefusedSaveLeavesTheHolderAsItWas) {
    openEbike(NSArray{kTriangle});
    // Moves the first point, as handle numbers start at 1. Without an edit, the drawn regions
    // would equal the loaded ones and a wrong write to the holder would go unnoticed.
    shape(0)->reloadViewWithPoint({40, 30}, 1);
    const NSDictionary before = *holder;
    const FailedSave cases[] = {
        {"refused", PlistValue::dictionary({{"errorcode", 32602}}), false},
        {"unreadable", PlistValue::dictionary({{"unreadable", true}}), false},
        {"transport", PlistValue(), true},
    };
    // The edit stays on the page through all three failures, so the final save still has it to
    // send.
    for (const FailedSave& c : cases) {
        saveFailing("intelligence_ebike_detection_set_param", c);
        EXPECT_EQ(hudText(), tr("devset_dev_Fail")) << c.name;
        EXPECT_EQ(*holder, before) << c.name << ": neither the drawn regions nor \"channelid\" reach the opener";
        EXPECT_EQ(storedRegions(), PlistValue(NSArray{kTriangle})) << c.name;
    }
    EXPECT_NE(sentParam()["regions"], PlistValue(NSArray{kTriangle})) << "the moved point was sent";
    script("intelligence_ebike_detection_set_param", PlistValue());
    saveEbike();
    EXPECT_EQ(hudText(), tr("devset_dev_success"));
    EXPECT_EQ(holder->at("regions"), storedRegions());
    EXPECT_EQ(holder->at("regions"), sentParam()["regions"]);
    EXPECT_EQ(holder->at("channelid"), PlistValue(0));
}

TEST_F(EbikeEditorTest, ALateSaveOnTheClock) {
    openEbike(NSArray{kTriangle});
    shape(0)->reloadViewWithPoint({40, 30}, 1);
    // The relay is held before saving so that the timeout runs out ahead of the answer.
    cloud().hold("/relay");
    hudGone();
    ASSERT_TRUE(saveHeld("intelligence_ebike_detection_set_param", 1));
    loop->advance(14);
    EXPECT_TRUE(page->timer());
    // The wait ends at 15 on the loop's clock: the timer is still there at 14 and gone one step
    // later.
    loop->advance(1);
    EXPECT_FALSE(page->timer());
    EXPECT_EQ(hudText(), tr("devset_dev_Fail"));
    EXPECT_EQ(holder->at("regions"), PlistValue(NSArray{kTriangle}));
    cloud().release("/relay");
    // Timing out doesn't cancel the save. When the answer arrives afterwards, it still updates the
    // holder and replaces the failure message with success.
    answeredAfter([&] { return holder->at("regions") != PlistValue(NSArray{kTriangle}); });
    EXPECT_EQ(hudText(), tr("devset_dev_success"));
}

TEST_F(EbikeEditorTest, NoDriftAcrossThreeSaves) {
    openEbike(NSArray{kTriangle, kQuad});
    // One save could hide a small rounding loss; repeating it shows that untouched regions are
    // sent as loaded each time.
    for (int i = 0; i < 3; ++i) {
        saveEbike();
        ASSERT_EQ(hudText(), tr("devset_dev_success")) << i;
        // (10000, 20000) would go back as (9999, 20000) once converted.
        EXPECT_EQ(storedRegions(), PlistValue(NSArray{kTriangle, kQuad})) << i;
    }
}

TEST_F(EbikeEditorTest, BackComparesRoundedPoints) {
    // In numbers, x goes from 28.61 to 28.81, both rounding to 29, and y from 21.46 to 21.47, both
    // rounding to 21, so back leaves without asking.
    openEbike(NSArray{kQuad});
    // (5000, 5000) shows at about (28.61, 21.46): 0.2 further still rounds the same.
    shape(0)->reloadViewWithPoint({0.2, 0.01}, 1);
    page->back();
    settle();
    EXPECT_FALSE(onTop());

    openEbike(NSArray{kQuad});
    // A whole unit takes x from 28.61 to 29.61, which rounds to 30 instead of 29, so this counts
    // as a change.
    shape(0)->reloadViewWithPoint({1, 0}, 1);
    page->back();
    settle();
    EXPECT_TRUE(alertSays(tr("second_Intrusion_different")));
    picture("ebike-alert-change");
    // This button saves and then closes the page, so the stored point is read only once the page
    // has gone.
    tapAlertButton(1);
    answeredAfter([&] { return !onTop(); });
    EXPECT_NE(storedRegions()[0]["points"][0], pt(5000, 5000)) << "the moved point as drawn";
}

}  // namespace EbikeEditorTests
