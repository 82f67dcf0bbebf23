// The record box: rows newest first, the marker at T, the list following a time and read back at rest (3 pt
// past the marker), the ends beyond the rows, records of no length, the empty states, drags and taps.
#include <cmath>

#include "Foundation/NSBundle.h"
#include "PLXMacros/LVCGCommon.h"
#include "TimelineViewTest.h"
#include "UIKit/UIImage.h"
#include "common/tools/SATimeSliderTools.h"
#include "support/Pixels.h"
#include "timeline/SATimeSliderBoxViewForNimbrava.h"
#include "timeline/SATimeSliderBoxVoew.h"

namespace {

using NimbravaTest::TimelineViewTest;

// Keeps the calls in separate lists, so a test can tell a time that came from the ruler from one
// that came from the record list, and can see how often the box said that a time lies outside the
// records.
struct SliderBoxPage : TimeSliderBoxDelegate {
    std::vector<bool> outTimes;
    std::vector<std::optional<NSDate>> rulerTimes;
    std::vector<NSDate> listTimes;
    std::vector<SAVideoRecordFileModel::Ptr> taps;
    std::vector<std::pair<NSInteger, double>> scales;
    void standTimeSliderOutTime(bool out) override { outTimes.push_back(out); }
    void timeSliderStandSelectedTime(const std::optional<NSDate>& t) override { rulerTimes.push_back(t); }
    void timeSliderStandVideoBoxSelectedTime(const NSDate& t) override { listTimes.push_back(t); }
    void timeSliderStandVideoBoxClickFileModel(const SAVideoRecordFileModel::Ptr& m) override { taps.push_back(m); }
    void timeSliderStandSelectedScale(NSInteger c, double s) override { scales.emplace_back(c, s); }
};

class SATimeSliderBoxVoewTest : public TimelineViewTest {
protected:
    void SetUp() override {
        TimelineViewTest::SetUp();
        box = NSAlloc<SATimeSliderBoxVoew>();
        // Given the design height, at which the box's marker and the ruler's reading line fall on
        // the same place.
        box->initWithFrame(CGRectMake(0, top, lvScreenWidth(), SATimeSliderBoxVoew::designHeight()));
        box->setDelegate(page);
        window->addSubview(box);
        window->layoutIfNeeded();
    }
    void TearDown() override {
        // The pointer is null after the test that destroys the box itself.
        if (box) box->removeFromSuperview();
        TimelineViewTest::TearDown();
    }
    CGFloat T() const { return SATimeSliderBoxVoew::markerTop(); }
    CGFloat K() const { return SATimeSliderBoxVoew::pictureHeight(); }
    CGFloat R() const { return SATimeSliderBoxVoew::rowHeight(); }
    // In the list's content coordinates, so an offset of rowTop(row) - T() brings the top of that
    // row to the marker.
    CGFloat rowTop(int row) const { return box->rightView()->rectForRowAtIndexPath(NSIndexPath::indexPathForRow(row, 0)).origin.y; }
    // The list brought to rest at an offset, as the end of a drag without deceleration does.
    void restListAt(CGFloat offset) {
        box->rightView()->setContentOffset(CGPointMake(0, offset));
        // Calls the delegate method directly. False says that no deceleration follows, so the box
        // takes this offset as the final one and reads its time.
        box->scrollViewDidEndDragging(*box->rightView(), false);
    }
    // Gives work queued for a later turn of the main loop, and the scrolling it starts, half a
    // second to finish.
    void settle() { loop->advance(0.5); }

    // The picture above the box starts at 64 and keeps 1980 to 1080 at a width of 375: 64 + 204.5
    // = 268.5.
    const CGFloat top = 64 + 375 * 1080 / 1980.0;
    SATimeSliderBoxVoew::Ptr box;
    std::shared_ptr<SliderBoxPage> page = std::make_shared<SliderBoxPage>();
};

TEST_F(SATimeSliderBoxVoewTest, MeasuresFollowTheDesignHeight) {
    // What is left of a 667 pt screen under the picture, less three bars: 667 - 268.5 - 44 - 68 -
    // 44 = 242.5. The marker is then at 242.5 / 5 + 30 = 78.5.
    const CGFloat b0 = 667 - 64 - 375 * 1080 / 1980.0 - 0 - 44 - 68 - 44;
    EXPECT_NEAR(SATimeSliderBoxVoew::designHeight(), b0, 1e-9);
    EXPECT_NEAR(T(), b0 / 5 + 30, 1e-9);
    EXPECT_EQ(box->sliderStandView()->frame(), CGRectMake(0, 0, 107, box->bounds().size.height));
    // 14 high and starting 7 above the marker, so the arrow's middle is on it.
    EXPECT_EQ(box->sliderArrowView()->frame(), CGRectMake(72, T() - 7, lvAdaptedWidth(235), 14));
    EXPECT_EQ(box->rightView()->frame().origin.x, 107);
    EXPECT_EQ(box->rightView()->style(), UITableViewStyleGrouped);
    // The footer gives the last rows room to scroll up to the marker. The lower bound of 0 keeps
    // its height from going negative in a box too short for it.
    EXPECT_NEAR(box->rightView()->tableFooterView()->frame().size.height,
                std::max<CGFloat>(0, box->bounds().size.height - T() - lvAdaptedWidth(15) - 3), 1e-9);
    EXPECT_NEAR(CGRectGetMidY(box->currentDateLab()->frame()), T(), 1e-9);
    // The marker is the ruler's reading line when the box is as high as designed.
    EXPECT_NEAR(box->sliderStandView()->bounds().size.height / 5 + 30, T(), 1e-9);
}

TEST_F(SATimeSliderBoxVoewTest, RecordsAreListedNewestFirstAndTheEmptyStateGivesWay) {
    // An empty list is set on purpose: the empty view takes over and the ruler, arrow, time label
    // and alarm part go away together.
    box->setHisBlockArray({});
    EXPECT_FALSE(box->emptyView()->isHidden());
    for (const UIView::Ptr& part : {std::static_pointer_cast<UIView>(box->sliderStandView()),
                                    std::static_pointer_cast<UIView>(box->sliderArrowView()),
                                    std::static_pointer_cast<UIView>(box->currentDateLab()),
                                    std::static_pointer_cast<UIView>(box->alarmView())})
        EXPECT_TRUE(part->isHidden());
    EXPECT_EQ(box->emptyView()->imageName(), "vide_record_nodata");
    EXPECT_EQ(box->emptyView()->titleLabel()->text(), NSLocalizedString("tvm_no_record", ""));
    // The flag changes both the text and the image of the same empty view, and clearing it has to
    // bring back both.
    box->setNoAbility(true);
    EXPECT_EQ(box->emptyView()->titleLabel()->text(), NSLocalizedString("tvm_no_card", ""));
    EXPECT_TRUE(box->emptyView()->imageView()->image()->isEqual(UIImage::imageNamed("vide_record_nocard")));
    savePicture("timeline_record_box_no_card.png");
    box->setNoAbility(false);
    EXPECT_EQ(box->emptyView()->titleLabel()->text(), NSLocalizedString("tvm_no_record", ""));
    EXPECT_TRUE(box->emptyView()->imageView()->image()->isEqual(UIImage::imageNamed("vide_record_nodata")));
    savePicture("timeline_record_box_empty.png");

    // Handed over oldest first. The box keeps them turned round, so row 0 is c and the last row is
    // a.
    auto a = record("010000", "013000"), b = record("050000", "053000", "alarm"), c = record("090000", "093000");
    box->setHisBlockArray({a, b, c});
    EXPECT_TRUE(box->emptyView()->isHidden());
    EXPECT_FALSE(box->sliderStandView()->isHidden());
    EXPECT_FALSE(box->alarmView()->isHidden());
    ASSERT_EQ(box->reverseArr().size(), 3u);
    EXPECT_EQ(box->reverseArr()[0], c);
    EXPECT_EQ(box->reverseArr()[2], a);
    auto cell = std::dynamic_pointer_cast<SABackTimeBoxCell>(box->rightView()->cellForRowAtIndexPath(NSIndexPath::indexPathForRow(0, 0)));
    // The cast gives null for another kind of cell or for a row that is not on screen, and the
    // lines below use the cell.
    ASSERT_TRUE(cell);
    EXPECT_EQ(cell->fileModel(), c);
    EXPECT_EQ(cell->videoBox()->timeLab()->text(), "09:00");
    EXPECT_EQ(cell->videoBox()->frame(), CGRectMake(lvAdaptedWidth(6), lvAdaptedWidth(8), lvAdaptedWidth(145), lvAdaptedWidth(84)));
    // With a header as high as the marker, row 0 has its top on the marker when the list is not
    // scrolled.
    EXPECT_NEAR(rowTop(0), T(), 1e-9) << "the section header is T high";
    EXPECT_NEAR(rowTop(1) - rowTop(0), R(), 1e-9);
}

// Time runs upwards in a picture box: the record's start is at its foot and its end at its top.
// For 16:15 in the record from 15:00 to 17:30, part is 4500 / 9000 = 0.5, so the marker cuts the
// picture in half.
TEST_F(SATimeSliderBoxVoewTest, AFollowedTimeMeetsItsPictureBoxInProportion) {
    box->setHisBlockArray(aDay());  // seven records; row 0 is 22:00 to 23:59:59
    struct Case {
        NSDate time;
        int row;
    } cases[] = {
        {at(15, 0), 2},       // a record's start
        {at(17, 30), 2},      // its end
        {at(16, 15), 2},      // its middle
        {at(0, 30), 6},       // the oldest record's start
        {at(23, 59, 59), 0},  // the newest one's end
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.time.description());
        // Emptied for each case, so that the single false below can come only from this one time.
        page->outTimes.clear();
        box->setCurrentTime(c.time);
        settle();
        EXPECT_EQ(box->getDateIndexInHisArr(c.time), c.row);
        ASSERT_EQ(page->outTimes, std::vector<bool>{false});
        auto span = box->reverseArr()[size_t(c.row)];
        const double length = span->endDate()->timeIntervalSinceDate(*span->startDate());
        const double part = c.time.timeIntervalSinceDate(*span->startDate()) / length;
        // The row's top less T puts the row on the marker, lvAdaptedWidth(8) skips the space above
        // the picture, and K * (1 - part) goes down into it: the whole height for a start, nothing
        // for an end.
        EXPECT_NEAR(box->rightView()->contentOffset().y, rowTop(c.row) - T() + lvAdaptedWidth(8) + K() * (1 - part), 1e-3);
        EXPECT_EQ(box->currentDateLab()->text(), clock(c.time));
        // Read back at rest: the time plus the 3 pt past the marker.
        restListAt(box->rightView()->contentOffset().y);
        ASSERT_FALSE(page->listTimes.empty());
        // The reading is later by the seconds that 3 pt of the picture stand for. With a K of 84
        // and a record of 9000 seconds that is floor(321.4) = 321. One second is allowed because
        // the box reads whole seconds.
        EXPECT_NEAR(page->listTimes.back().timeIntervalSinceDate(c.time), std::floor(3 * length / K()), 1.0);
    }
}

// Both ends of a record belong to it, so 09:00 is in both records and the upper row wins. One
// second after the last end there is no match, and the index is -99.
TEST_F(SATimeSliderBoxVoewTest, SharedBoundariesPickTheLaterRecordAndGapsLeaveTheList) {
    auto early = record("080000", "090000"), late = record("090000", "100000");
    box->setHisBlockArray({early, late});
    EXPECT_EQ(box->getDateIndexInHisArr(at(9)), 0) << "the later record, whose row is higher";
    EXPECT_EQ(box->getDateIndexInHisArr(at(8)), 1);
    EXPECT_EQ(box->getDateIndexInHisArr(at(10)), 0);
    EXPECT_EQ(box->getDateIndexInHisArr(at(10, 0, 1)), -99);
    box->setCurrentTime(at(9, 30));
    settle();
    const CGFloat offset = box->rightView()->contentOffset().y;
    page->outTimes.clear();
    // No record holds 12:00, so the page is told true once and the list stays where 09:30 left it.
    box->setCurrentTime(at(12));
    settle();
    EXPECT_EQ(page->outTimes, std::vector<bool>{true});
    EXPECT_EQ(box->rightView()->contentOffset().y, offset);
}

TEST_F(SATimeSliderBoxVoewTest, ARestBeyondTheRowsReadsTheNewestEndOrTheOldestStart) {
    auto early = record("080000", "090000"), late = record("120000", "123000");
    box->setHisBlockArray({early, late});
    // Row 0 begins at T, so this offset is -1 and the marker lies in the header.
    restListAt(rowTop(0) - T() - 1);  // the marker over the header, above row 0
    ASSERT_EQ(page->listTimes.size(), 1u);
    EXPECT_EQ(page->listTimes[0], at(12, 30)) << "above the rows: the newest record's end";
    // The marker is 5 pt below the last row. That is more than the 3 pt by which the reading
    // differs from it, so the point read is outside the rows too.
    restListAt(rowTop(1) + R() + 5 - T());  // in the footer, below the last row
    ASSERT_EQ(page->listTimes.size(), 2u);
    EXPECT_EQ(page->listTimes[1], at(8)) << "below the rows: the oldest record's start";
    // The time read from the list is also passed to the ruler, so both halves of the box show the
    // same time.
    EXPECT_EQ(box->sliderStandView()->currentTime(), at(8));
}

// Start and end are equal, so the share of the record that has passed would be 0 / 0. The box has
// to treat it as 0, which puts the foot of the picture on the marker.
TEST_F(SATimeSliderBoxVoewTest, ARecordWithoutLengthDividesByNothing) {
    auto point = record("100000", "100000");
    box->setHisBlockArray({point});
    box->setCurrentTime(at(10));
    settle();
    const CGFloat offset = box->rightView()->contentOffset().y;
    EXPECT_TRUE(std::isfinite(offset));
    EXPECT_NEAR(offset, rowTop(0) - T() + lvAdaptedWidth(8) + K(), 1e-6) << "its start on the marker";
    // The second way to move the list has its own division to guard, and must end at the same
    // offset.
    box->onlySetRightViewOffsetForDate(at(10));
    settle();
    EXPECT_NEAR(box->rightView()->contentOffset().y, offset, 1e-6);
    restListAt(offset);
    ASSERT_EQ(page->listTimes.size(), 1u);
    // The 3 pt add nothing here, as 3 * 0 / K is 0 seconds.
    EXPECT_EQ(page->listTimes[0], at(10));
}

TEST_F(SATimeSliderBoxVoewTest, WhileTheListIsDraggedTimesMoveTheLabelAndTheRulerOnly) {
    box->setHisBlockArray(aDay());
    box->setCurrentTime(at(16));
    settle();
    const CGFloat offset = box->rightView()->contentOffset().y;
    // Called directly, as the list does when a finger begins to pull it. This sets the drag flag,
    // which holds the list back from the times set below.
    box->scrollViewWillBeginDragging(*box->rightView());
    ASSERT_TRUE(box->isTimeDragging());
    box->setCurrentTime(at(9));
    settle();
    EXPECT_EQ(box->currentDateLab()->text(), "09:00:00");
    EXPECT_EQ(box->sliderStandView()->currentTime(), at(9));
    EXPECT_EQ(box->rightView()->contentOffset().y, offset);
    // The page moves it on its own road, on a later turn of the main queue.
    box->onlySetRightViewOffsetForDate(at(9));
    EXPECT_EQ(box->rightView()->contentOffset().y, offset);
    settle();
    // The flag is still set at this point, so this call moves the list even where setCurrentTime
    // does not.
    EXPECT_NE(box->rightView()->contentOffset().y, offset);
}

TEST_F(SATimeSliderBoxVoewTest, TheRulersDragFlagIsTheBoxsAndItsRestIsReported) {
    box->setHisBlockArray(aDay());
    box->setCurrentTime(at(16));
    settle();
    auto ruler = box->sliderStandView();
    // x = 50 is inside the ruler, which is 107 wide, and y is inside the box's 242 pt. The later
    // moves go past its lower edge, but the touch stays with the ruler it began on.
    const CGPoint centre = CGPointMake(50, top + 200);
    input->touchDown(centre);
    for (int i = 1; i <= 10; ++i) {
        input->touchMove(CGPointMake(50, top + 200 + 8 * i));
        loop->advance(0.016);
    }
    EXPECT_TRUE(ruler->isTimeDragging());
    EXPECT_TRUE(box->isTimeDragging());
    EXPECT_EQ(box->currentDateLab()->text(), clock(ruler->as_getDateForOffset())) << "the label follows the finger";
    // The finger rests before it lifts, so the ruler stops where the finger left it.
    loop->advance(0.5);
    input->touchMove(CGPointMake(50, top + 280));
    loop->advance(0.1);
    input->touchUp();
    loop->runUntilIdle();
    // Reported once, after the lift. The list of times read from the record list is a separate
    // one.
    ASSERT_EQ(page->rulerTimes.size(), 1u);
    EXPECT_EQ(page->rulerTimes[0], ruler->currentTime());
    EXPECT_GT(*page->rulerTimes[0], at(16)) << "the ruler pulled down: later, as time runs upwards";
    ruler->setIsTimeDragging(false);
    EXPECT_FALSE(box->isTimeDragging()) << "the page clearing the ruler's flag clears the box's";
}

// Three spreading events add 0.25 each to the step of 5, which gives 5.75. The factor stays 1, so
// the code reported is 0.
TEST_F(SATimeSliderBoxVoewTest, APinchOnTheRulerZoomsItAndIsReported) {
    box->setHisBlockArray(aDay());
    box->setCurrentTime(at(12));
    pinchThrough(CGPointMake(53, top + 150), {1.01, 1.02, 1.03}, 60);
    EXPECT_EQ(SATimeSliderZoom::portrait().stepSpace, 5.75);
    ASSERT_EQ(page->scales.size(), 1u);
    EXPECT_EQ(page->scales[0], (std::pair<NSInteger, double>{0, 5.75}));
}

// The tap is sent through the window, so whatever lies on top at that point gets it. The picture
// is therefore chosen by where it is.
TEST_F(SATimeSliderBoxVoewTest, ATapOnAPictureBoxReportsItsRecordAndMovesNothing) {
    box->setHisBlockArray(aDay());
    box->setCurrentTime(at(16));
    settle();
    const CGFloat offset = box->rightView()->contentOffset().y;
    // A picture box clear of the time label, which takes its own touches.
    SABackTimeBoxCell::Ptr cell;
    const CGRect label = box->convertRectToView(box->currentDateLab()->frame(), window);
    for (const auto& visible : box->rightView()->visibleCells()) {
        auto candidate = std::dynamic_pointer_cast<SABackTimeBoxCell>(visible);
        // Skips visible cells of another class.
        if (!candidate) continue;
        const CGRect picture = candidate->videoBox()->convertRectToView(candidate->videoBox()->bounds(), window);
        // The picture has to lie wholly between the box's upper and lower edges and must not touch
        // the label. If several do, the last one is taken.
        if (!CGRectIntersectsRect(picture, label) && CGRectGetMinY(picture) > top &&
            CGRectGetMaxY(picture) < top + box->bounds().size.height)
            cell = candidate;
    }
    ASSERT_TRUE(cell);
    input->tap(cell->videoBox());
    loop->runUntilIdle();
    ASSERT_EQ(page->taps.size(), 1u);
    EXPECT_EQ(page->taps[0], cell->fileModel());
    // Choosing a record is left to the page: the box reports it and does not scroll to it.
    EXPECT_EQ(box->rightView()->contentOffset().y, offset);
    savePicture("timeline_record_box.png");
}

TEST_F(SATimeSliderBoxVoewTest, TheBoxDropsItsObserversWithItself) {
    // Held here so that the ruler outlives the box and its observers can be counted afterwards.
    auto ruler = box->sliderStandView();
    box->removeFromSuperview();
    box.reset();
    EXPECT_EQ(ruler->isTimeDraggingObserverCount(), 0u);
    // Either call would reach into the destroyed box through an observer left behind.
    ruler->setIsTimeDragging(true);
    ruler->setContentOffset(CGPointMake(0, 10));
}

// A plain TEST, as the view is neither put in a window nor laid out. The flag can be read back,
// but setting it adds no subviews.
TEST(SATimeSliderBoxViewForNimbravaTest, TheFlagIsKeptAndShowsNothing) {
    auto box = NSNew<SATimeSliderBoxViewForNimbrava>();
    EXPECT_FALSE(box->noAbility());
    box->setNoAbility(true);
    EXPECT_TRUE(box->noAbility());
    EXPECT_TRUE(box->subviews().empty());
}

}  // namespace
