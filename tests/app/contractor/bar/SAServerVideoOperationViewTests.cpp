// The installer's operation icon bar: the grid for every set of removed types, the tags and names that follow
// the types, taps reaching the delegate only while there is one, and pictures of the bar.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "Foundation/NSBundle.h"
#include "PLXMacros/LVCGCommon.h"
#include "PLXUIKit/UIColor+LVColor.h"
#include "UIKit/UIButton.h"
#include "UIKit/UIFont.h"
#include "UIKit/UIImage.h"
#include "UIKit/UILabel.h"
#include "UIKit/UIScreen.h"
#include "contractor/SAServerVideoOperationView.h"
#include "support/KeyWindowTest.h"
#include "app/settings/ViewChecks.h"
#include "support/Pixels.h"
#include "support/RunLoopTest.h"
#include "support/TestSupport.h"
#include "support/TextFit.h"

namespace {

using SettingsTest::expectFrame;

// Builds the bar in a test window, takes types out of it and compares what remains with expected
// frames, tags, images and texts. The fixture makes each bar and finds its parts by tag, which is
// the type plus 100, or by class in subview order: the heading, then a button and its title for
// each remaining type. A removal replaces every subview, so a button has to be looked up again
// afterwards. Taps, real or sent straight to a button, end in a delegate that records the types,
// and the loop is run until idle before real taps are judged.
struct Expected {
    const char* icon;
    const char* title;
};
// The bar's table, by type.
const Expected kTable[] = {{"server_ptz_icon", "ptz"},
                           {"server_talk_icon", "talk"},
                           {"server_turn_icon", "device_video_transform"},
                           {"server_lightChange_icon", "second_set_light_night_change"},
                           {"server_lightAlarm_icon", "device_light_alarm"}};

class Recorder : public ServerOperationClickDelegate {
public:
    void serverClickMethodOperationType(NSInteger type) override { types.push_back(type); }
    // In order of arrival with repeats kept, so comparing with an exact list also catches a type
    // reported twice or out of turn.
    std::vector<NSInteger> types;
};

// Expected texts are looked up by key, so the checks hold in whichever language the tests run.
std::string localized(const std::string& key) { return NSLocalizedString(key, ""); }

class OperationBar : public NimbravaTest::KeyWindowTest<NimbravaTest::RunLoopTest> {
protected:
    // The removal-set test leaves the screen 414 wide, while other tests write out positions for
    // 375, such as 295 for the fourth column. Restoring the size here keeps them independent of
    // the order they run in.
    void TearDown() override {
        KeyWindowTest::TearDown();
        UIScreen::mainScreen()->setPortraitSize(CGSizeMake(375, 667));
    }
    // A bar as the preview lays it: the screen's width, under a 16:9 video.
    SAServerVideoOperationView::Ptr makeBar(CGFloat height = 300) {
        // The width is read at the moment of the call, so a test that changes the screen size must
        // do so before making its bar.
        const CGFloat width = UIScreen::mainScreen()->bounds().size.width;
        auto bar = NSAlloc<SAServerVideoOperationView>();
        // At 375 wide the bar starts at 375 * 9 / 16 + 50 = 260.9375. The default height of 300
        // holds two rows even at 414 wide, where the second row's titles end at 267 * 1.104, about
        // 294.8.
        bar->initWithFrame(CGRectMake(0, width * 9 / 16 + 50, width, height));
        bar->setBackgroundColor(UIColor::whiteColor());
        // The window now owns the bar too, so a test that makes several takes each one out before
        // the next.
        window->addSubview(bar);
        return bar;
    }
    // Gives null when the type was removed or the tagged view is not a button, so callers check
    // the result where that matters.
    static UIButton::Ptr button(const SAServerVideoOperationView::Ptr& bar, NSInteger type) {
        return std::dynamic_pointer_cast<UIButton>(bar->viewWithTag(type + 100));
    }
    // Keeps the order of the subviews, which lets the tests read index i as grid cell i.
    static std::vector<UIButton::Ptr> buttons(const SAServerVideoOperationView::Ptr& bar) {
        std::vector<UIButton::Ptr> found;
        for (const auto& subview : bar->subviews())
            if (auto b = std::dynamic_pointer_cast<UIButton>(subview)) found.push_back(b);
        return found;
    }
    // The heading comes before the titles, so front() is the heading even when no type is left.
    static std::vector<UILabel::Ptr> labels(const SAServerVideoOperationView::Ptr& bar) {
        std::vector<UILabel::Ptr> found;
        for (const auto& subview : bar->subviews())
            if (auto l = std::dynamic_pointer_cast<UILabel>(subview)) found.push_back(l);
        return found;
    }
    // Layout comes before rendering and rendering before the snapshot, or the picture would show
    // stale frames.
    void picture(const std::string& name) {
        window->layoutIfNeeded();
        window->render();
        NimbravaTest::savePNG(window->snapshotBitmap().get(), name);
    }
};

// Every one of the 32 sets of removed types, on two screen widths: the remaining types in ascending order in
// the grid's cells, four to a row, each with its own icon, title, tag and name.
TEST_F(OperationBar, EveryRemovalSetLaysTheRemainingTypesOutInOrder) {
    for (const CGFloat screenWidth : {375.0, 414.0}) {
        UIScreen::mainScreen()->setPortraitSize(CGSizeMake(screenWidth, screenWidth * 16 / 9));
        const CGFloat unit = screenWidth / 375;  // every design length is a whole number
        for (int removed = 0; removed < 32; ++removed) {
            const std::string what = "width " + std::to_string(int(screenWidth)) + " removed mask " + std::to_string(removed);
            auto bar = makeBar();
            std::vector<NSInteger> kept;
            for (NSInteger type = 1; type <= 5; ++type) {
                // Bit type - 1 stands for the type: mask 18 is 2 + 16, which removes types 2 and 5
                // and leaves 1, 3 and 4.
                if (removed & (1 << (type - 1)))
                    bar->handleTypeRemoveType(type);
                else
                    kept.push_back(type);
            }
            EXPECT_EQ(bar->typeMuArray, kept) << what;
            // One heading plus a button and a title for each type kept: 11 views for all five, and
            // the heading alone for mask 31. It stops the test on a mismatch because the subviews
            // are indexed below.
            ASSERT_EQ(bar->subviews().size(), 1 + 2 * kept.size()) << what;

            auto heading = labels(bar).front();
            EXPECT_EQ(heading->text(), localized("normal_user_operation")) << what;
            expectFrame(heading, CGRectMake(20 * unit, 24 * unit, screenWidth, 21 * unit), what);
            // Font sizes are the same on both widths; only the frames scale with the unit.
            EXPECT_EQ(heading->font()->pointSize(), 14) << what;
            EXPECT_EQ(NimbravaTest::hex(heading->textColor()), NimbravaTest::hex(LVColor::lv_colorWithHexString("#191F25")));

            // What two margins of 20 and four cells of 60 leave is shared by three gaps: 95 / 3,
            // about 31.67, at 375 wide and 34.96 at 414.
            const CGFloat gap = (screenWidth - 40 * unit - 240 * unit) / 3;
            const auto found = buttons(bar);
            ASSERT_EQ(found.size(), kept.size()) << what;
            for (size_t i = 0; i < kept.size(); ++i) {
                const NSInteger type = kept[i];
                const auto& b = found[i];
                const std::string cell = what + " cell " + std::to_string(i);
                EXPECT_EQ(b->tag(), type + 100) << cell;
                EXPECT_EQ(b->accessibilityIdentifier(), "operation" + std::to_string(type)) << cell;
                // The row is i / 4 in whole numbers before the conversion. At 375 wide, cell 3 is
                // at x 295, y 65, and cell 4 goes back to x 20 at y 65 + 107 = 172.
                const CGRect frame = CGRectMake(20 * unit + (gap + 60 * unit) * CGFloat(i % 4),
                                                45 * unit + 20 * unit + 107 * unit * CGFloat(i / 4), 60 * unit, 60 * unit);
                expectFrame(b, frame, cell);
                const auto icon = UIImage::imageNamed(kTable[type - 1].icon);
                // The image must exist before it is compared, since two nulls would count as
                // equal.
                ASSERT_TRUE(icon) << kTable[type - 1].icon;
                EXPECT_EQ(b->imageForState(UIControlStateNormal), icon) << cell;
                const auto highlighted = UIImage::imageNamed(std::string(kTable[type - 1].icon) + "_height");
                ASSERT_TRUE(highlighted) << cell;
                EXPECT_EQ(b->imageForState(UIControlStateHighlighted), highlighted) << cell;

                // With the heading at 0 and a button before each title, titles sit at 2, 4, 6 and
                // so on.
                auto title = std::dynamic_pointer_cast<UILabel>(bar->subviews()[2 + 2 * i]);
                ASSERT_TRUE(title) << cell;
                EXPECT_EQ(title->text(), localized(kTable[type - 1].title)) << cell;
                // At 375 wide a first-row title runs from 65 + 60 + 17 = 142 to 160, which leaves
                // 12 points above the second row's icons at 172.
                expectFrame(title, CGRectMake(frame.origin.x, CGRectGetMaxY(frame) + 17 * unit, 60 * unit, 18 * unit), cell);
                EXPECT_EQ(title->font()->pointSize(), 13) << cell;
                EXPECT_EQ(title->textAlignment(), NSTextAlignmentCenter) << cell;
                EXPECT_EQ(NimbravaTest::hex(title->textColor()), NimbravaTest::hex(LVColor::lv_colorWithHexString("#191F25")));
            }
            bar->removeFromSuperview();
        }
    }
}

// The grid's numbers written out on the 375-point design screen.
TEST_F(OperationBar, TheGridOnTheDesignScreen) {
    struct Case {
        std::vector<NSInteger> remove;
        std::vector<std::pair<NSInteger, CGPoint>> cells;  // type and origin
    };
    // The step between columns is 60 + 95 / 3, about 91.67, giving origins near 111.67 and 203.33;
    // three steps from 20 come to 295.
    const CGFloat col2 = 20 + 95 / 3.0 + 60, col3 = 20 + 2 * (95 / 3.0 + 60), col4 = 295;
    const std::vector<Case> cases{
        {{}, {{1, {20, 65}}, {2, {col2, 65}}, {3, {col3, 65}}, {4, {col4, 65}}, {5, {20, 172}}}},
        {{5}, {{1, {20, 65}}, {2, {col2, 65}}, {3, {col3, 65}}, {4, {col4, 65}}}},
        {{1, 2}, {{3, {20, 65}}, {4, {col2, 65}}, {5, {col3, 65}}}},
        {{4, 5}, {{1, {20, 65}}, {2, {col2, 65}}, {3, {col3, 65}}}},
        {{1, 2, 5}, {{3, {20, 65}}, {4, {col2, 65}}}},
        {{2, 4}, {{1, {20, 65}}, {3, {col2, 65}}, {5, {col3, 65}}}},
        {{1, 2, 3, 4}, {{5, {20, 65}}}},
    };
    for (const auto& c : cases) {
        auto bar = makeBar();
        for (const NSInteger type : c.remove) bar->handleTypeRemoveType(type);
        const auto found = buttons(bar);
        // Guards the indexing of c.cells in the loop below.
        ASSERT_EQ(found.size(), c.cells.size());
        for (size_t i = 0; i < found.size(); ++i) {
            EXPECT_EQ(found[i]->tag(), c.cells[i].first + 100);
            // A third of 95 has no exact binary form, so the origins are compared with a small
            // tolerance.
            EXPECT_NEAR(found[i]->frame().origin.x, c.cells[i].second.x, 1e-6) << i;
            EXPECT_NEAR(found[i]->frame().origin.y, c.cells[i].second.y, 1e-6) << i;
        }
        bar->removeFromSuperview();
    }
}

// Position and type part ways here: type 3 moves into the first cell but keeps tag 103, so a tap
// there must report 3 and not 1.
TEST_F(OperationBar, WithoutPanAndTalkFlipAndDayNightTakeTheFirstCellsAndKeepTheirTypes) {
    auto bar = makeBar();
    auto recorder = std::make_shared<Recorder>();
    // Set before the removals, so the tap also shows that the delegate survives both rebuilds.
    bar->clickDelegate = recorder;
    bar->handleTypeRemoveType(1);
    bar->handleTypeRemoveType(2);
    const auto found = buttons(bar);
    ASSERT_EQ(found.size(), 3u);
    EXPECT_EQ(found[0]->imageForState(UIControlStateNormal), UIImage::imageNamed("server_turn_icon"));
    EXPECT_EQ(found[1]->imageForState(UIControlStateNormal), UIImage::imageNamed("server_lightChange_icon"));
    EXPECT_EQ(found[0]->tag(), 103);
    EXPECT_EQ(found[1]->tag(), 104);
    EXPECT_EQ(found[0]->frame().origin.x, 20);
    // A real touch on the first cell.
    window->layoutIfNeeded();
    input->tap(found[0]);
    loop->runUntilIdle();
    EXPECT_EQ(recorder->types, std::vector<NSInteger>{3});
}

TEST_F(OperationBar, TheFifthIconStartsASecondRow107Below) {
    auto bar = makeBar();
    const auto first = button(bar, 1), fifth = button(bar, 5);
    ASSERT_TRUE(first && fifth);
    EXPECT_EQ(fifth->frame().origin.x, first->frame().origin.x);
    // The expected step is scaled by the same screen width as the bar instead of being fixed at
    // 107.
    EXPECT_NEAR(fifth->frame().origin.y - first->frame().origin.y, lvAdaptedWidth(107), 1e-9);
}

TEST_F(OperationBar, RemovingTwiceOrATypeNotThereRebuildsTheSamePanel) {
    auto bar = makeBar();
    bar->handleTypeRemoveType(2);
    // This copy holds the old views alive after the bar drops them, so a new view cannot reuse an
    // old address and pass for the same one.
    const auto before = bar->subviews();
    std::vector<CGRect> frames;
    for (const auto& v : before) frames.push_back(v->frame());
    // Type 2 is already gone; 0, 6 and -1 lie outside 1 to 5. Each must leave the list as it was.
    for (const NSInteger type : {NSInteger(2), NSInteger(0), NSInteger(6), NSInteger(-1)}) {
        bar->handleTypeRemoveType(type);
        EXPECT_EQ(bar->typeMuArray, (std::vector<NSInteger>{1, 3, 4, 5})) << type;
        const auto after = bar->subviews();
        ASSERT_EQ(after.size(), before.size()) << type;
        for (size_t i = 0; i < after.size(); ++i) {
            // Every subview is made again, in the same place with the same tag.
            EXPECT_NE(after[i], before[i]) << type;
            EXPECT_TRUE(CGRectEqualToRect(after[i]->frame(), frames[i])) << type << " " << i;
            EXPECT_EQ(after[i]->tag(), before[i]->tag()) << type;
        }
    }
    // The old buttons left the bar: only one of each tag.
    for (NSInteger type : {1, 3, 4, 5}) {
        size_t count = 0;
        // Counts direct subviews of any class, so a title carrying its button's tag would be
        // caught as well.
        for (const auto& v : bar->subviews()) count += v->tag() == type + 100;
        EXPECT_EQ(count, 1u) << type;
    }
}

TEST_F(OperationBar, TapsReachTheDelegateOnlyWhileThereIsOne) {
    auto bar = makeBar();
    window->layoutIfNeeded();
    // Without a delegate: nothing, and no harm.
    input->tap(button(bar, 1));
    loop->runUntilIdle();

    auto recorder = std::make_shared<Recorder>();
    bar->clickDelegate = recorder;
    for (NSInteger type = 1; type <= 5; ++type) {
        // The action is sent directly, without a touch, so neither hit testing nor layout plays a
        // part.
        button(bar, type)->sendActionsForControlEvents(UIControlEventTouchUpInside);
        loop->runUntilIdle();
    }
    EXPECT_EQ(recorder->types, (std::vector<NSInteger>{1, 2, 3, 4, 5}));

    // The delegate outlives a rebuild; the types follow the reduced list.
    bar->handleTypeRemoveType(1);
    bar->handleTypeRemoveType(5);
    // Drops the five earlier entries, so the next comparison sees only what the rebuilt buttons
    // report.
    recorder->types.clear();
    for (const auto& b : buttons(bar)) b->sendActionsForControlEvents(UIControlEventTouchUpInside);
    EXPECT_EQ(recorder->types, (std::vector<NSInteger>{2, 3, 4}));

    // The bar does not keep its delegate: once gone, taps do nothing.
    std::weak_ptr<Recorder> gone = recorder;
    // The test's only strong reference goes here; if the bar held one, the weak pointer would not
    // expire.
    recorder.reset();
    EXPECT_TRUE(gone.expired());
    for (const auto& b : buttons(bar)) b->sendActionsForControlEvents(UIControlEventTouchUpInside);
    // Calls the handler with neither a button nor a delegate. Nothing is left to record, so the
    // check is that these calls return without a crash.
    bar->buttonClickMethod(nullptr);
    loop->runUntilIdle();
}

// A strong reference back to the bar from its own buttons or their actions would form a cycle and
// keep the weak pointer alive past the block.
TEST_F(OperationBar, TheBarDoesNotKeepItselfAlive) {
    std::weak_ptr<SAServerVideoOperationView> weak;
    {
        auto bar = makeBar();
        weak = bar;
        // Forces a rebuild, so the buttons made by a removal are covered as well as the first set.
        bar->handleTypeRemoveType(3);
        // The window's reference has to go too, or the bar would rightly outlive the block.
        bar->removeFromSuperview();
    }
    EXPECT_TRUE(weak.expired());
}

TEST_F(OperationBar, PicturesWithFiveThreeAndTwoIcons) {
    struct Case {
        std::vector<NSInteger> remove;
        const char* name;
    };
    const std::vector<Case> cases{{{}, "contractor_bar_5_icons.png"},
                                  {{4, 5}, "contractor_bar_3_icons.png"},
                                  {{1, 2, 5}, "contractor_bar_2_icons.png"}};
    for (const auto& c : cases) {
        auto bar = makeBar();
        for (const NSInteger type : c.remove) bar->handleTypeRemoveType(type);
        picture(c.name);
        // The heading is as wide as the bar from 20 in, so its frame reaches past the edge; its text does not.
        for (const auto& fault : NimbravaTest::textFaults(window))
            EXPECT_TRUE(fault.text == localized("normal_user_operation") && fault.fault == "leaves the screen")
                << c.name << ": \"" << fault.text << "\" " << fault.fault;
        // The text starts 20 in, so its own width plus 20 must fit the 375-point screen.
        EXPECT_LE(labels(bar).front()->intrinsicContentSize().width + 20, 375);
        // Each icon is drawn in its cell: its pale round tile left of the symbol.
        for (const auto& b : buttons(bar)) {
            // Button frames are in the bar's coordinates and pixels are read in the window's: the
            // first cell's y of 65 becomes 325.9375.
            const CGRect frame = bar->convertRectToView(b->frame(), window);
            const auto tile = windowPixel(frame.origin.x + 5, CGRectGetMidY(frame));
            EXPECT_TRUE(tile.near({255, 235, 244, 255}, 12)) << c.name << " " << b->tag() << " " << tile;
        }
        // Outside the cells the bar stays white.
        EXPECT_TRUE(windowPixel(10, bar->frame().origin.y + 200).near(NimbravaTest::kWhite)) << c.name;
        // Leaves the window empty, so the next picture shows its own bar alone.
        bar->removeFromSuperview();
    }
}

}  // namespace
