// The trail, keep-watch and timed-task tabs of the pan-tilt page on their own: their rows and the base row's
// layout, what each tap tells the page (and only that), the record panel and the empty lists; pictures under
// artifacts/.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "EmptyState/EmptyStateView.h"
#include "Foundation/NSBundle.h"
#include "PLXMacros/LVCGCommon.h"
#include "PLXUIKit/UIControl+FixMultiClick.h"
#include "UIKit/UIImage.h"
#include "common/cells/GYListCell.h"
#include "ptz/SADeviceTimingView.h"
#include "ptz/SADeviceTrackView.h"
#include "ptz/SAKeepWatchView.h"
#include "support/GeometryPrinters.h"
#include "support/KeyWindowTest.h"
#include "support/RunLoopTest.h"
#include "support/TestSupport.h"

namespace {

using Event = std::pair<NSInteger, NSInteger>;  // type, row

// Stands in for the page behind all three tabs. It only records what it is told and never touches
// a model, so a switch or task that changes in these tests was changed by the view itself.
class TabsPage : public TrailClickDelegate, public TimeTaskClickDelegate, public KeepWatchViewDelegate {
public:
    void trailClickCallBackType(NSInteger type, const NSIndexPath& indexPath) override { trail.emplace_back(type, indexPath.row); }
    void timeTaskClickCallBackType(NSInteger type, const NSIndexPath& indexPath) override {
        timing.emplace_back(type, indexPath.row);
    }
    // The three lists grow together, so the same index in each belongs to the same call.
    void keepWatchViewCallBackType(const std::shared_ptr<SAKeepWatchView>& view, const SAGuardModel::Ptr& model,
                                   NSInteger type) override {
        watch.push_back(type);
        watchModels.push_back(model);
        watchViews.push_back(view);
    }
    std::vector<Event> trail, timing;
    std::vector<NSInteger> watch;
    std::vector<SAGuardModel::Ptr> watchModels;
    std::vector<std::shared_ptr<SAKeepWatchView>> watchViews;
};

// Each entry gives the trail's number on the device, whether it is running and how many nodes it
// has. A count of 0 makes a trail that was never recorded.
std::vector<SATrailModel::Ptr> trails(std::initializer_list<std::tuple<int, bool, int>> list) {
    std::vector<SATrailModel::Ptr> made;
    for (auto [id, running, nodes] : list) {
        auto trail = NSNew<SATrailModel>();
        trail->trailid = id;
        trail->bStart = running;
        trail->node_cnt = nodes;
        made.push_back(trail);
    }
    return made;
}

// The hours are fixed, as no test here looks at them. The kind goes to list_id, where 0 means that
// no task is chosen, whatever the name says.
SATimeTaskModel::Ptr tabTask(int id, bool on, int kind, const std::string& name) {
    auto made = NSNew<SATimeTaskModel>();
    made->taskid = id;
    made->bEnable = on;
    made->begin_hour = 8;
    made->end_hour = 12;
    made->list_id = kind;
    made->taskName = name;
    return made;
}

class SAPTZTabViewsTest : public NimbravaTest::KeyWindowTest<NimbravaTest::RunLoopTest> {
protected:
    void SetUp() override {
        LVFixMultiClick::load();
        KeyWindowTest::SetUp();
    }
    void TearDown() override {
        // Works on a copy, since each removal shortens the window's own list.
        const std::vector<UIView::Ptr> shown = window->subviews();
        for (const auto& view : shown) view->removeFromSuperview();
        KeyWindowTest::TearDown();
    }
    // A tab as the page lays it: a screen wide, under the video and the strip.
    template <class T> std::shared_ptr<T> tab() {
        // The tab ends at 261 + 406 = 667. The row and panel frames expected in the tests below
        // follow from this 375 by 406 size.
        auto view = NSNew<T>();
        view->setFrame(CGRectMake(0, 261, 375, 406));
        view->setBackgroundColor(UIColor::whiteColor());
        window->addSubview(view);
        // Laid out before it is returned, so a test can read frames at once.
        window->layoutIfNeeded();
        return view;
    }
    // Lays the table out first, so that rows from the latest setting exist. The result is null
    // when the row has no cell or one of another class, which is why some tests assert it before
    // use.
    template <class Cell> std::shared_ptr<Cell> cell(const UITableView::Ptr& table, NSInteger row) {
        table->layoutIfNeeded();
        return std::dynamic_pointer_cast<Cell>(table->cellForRowAtIndexPath(NSIndexPath::indexPathForRow(row, 0)));
    }
    // Taps a button as a finger does; the plain buttons' repeat guard wants half a second between taps.
    void press(const UIView::Ptr& view) {
        input->tap(view);
        loop->advance(0.6);
    }
    // Only checks that the picture could be written; it is not compared with a stored one. The
    // layout pass comes first so that changes made just before are in it.
    void picture(const std::string& name) {
        window->layoutIfNeeded();
        EXPECT_TRUE(window->renderToPNG(NimbravaTest::artifactPath(name), 2));
    }
    // The fixture owns the page, so it lives through the whole test however a tab holds its
    // delegate.
    std::shared_ptr<TabsPage> page = std::make_shared<TabsPage>();
};

}  // namespace

// The row is used without a table, so its frame and layout pass are given by hand. The parts join
// up from the right: the switch ends at 261 + 60 = 321, where the set button begins, and that one
// ends at 369, six points before the edge.
TEST_F(SAPTZTabViewsTest, TheBaseRowLaysItsPartsOutFromTheContentsSize) {
    auto row = NSAlloc<SATrailTableCell>();
    row->initWithStyle(UITableViewCellStyleDefault, "row");
    row->setFrame(CGRectMake(0, 0, 375, 72));
    row->layoutIfNeeded();
    EXPECT_EQ(row->selectionStyle(), UITableViewCellSelectionStyleNone);
    EXPECT_EQ(row->titleLabel()->frame(), CGRectMake(16, 14, 375, 22));
    EXPECT_EQ(row->subTitleLabel()->frame(), CGRectMake(16, 39, 375, 20));
    EXPECT_EQ(row->setButton()->frame(), CGRectMake(321, 0, 48, 72));
    EXPECT_EQ(row->openButton()->frame(), CGRectMake(261, 0, 60, 72));
    // The line takes the row's last point, 71 + 1 = 72, and runs from the text's left edge to the
    // right edge, 16 + 359 = 375.
    EXPECT_EQ(row->lineView()->frame(), CGRectMake(16, 71, 359, 1));
    EXPECT_EQ(row->titleLabel()->font()->pointSize(), 16);
    EXPECT_EQ(row->subTitleLabel()->font()->pointSize(), 14);
    EXPECT_EQ(row->openButton()->imageForState(UIControlStateNormal), UIImage::imageNamed("device_off"));
    EXPECT_EQ(row->openButton()->imageForState(UIControlStateSelected), UIImage::imageNamed("device_on"));
    // The base cell has a text of its own for the set button; the trail and task rows below show
    // theirs instead.
    auto plain = NSAlloc<SAPTZSetBaseCell>();
    plain->initWithStyle(UITableViewCellStyleDefault, "plain");
    EXPECT_EQ(plain->setButton()->titleForState(UIControlStateNormal), NSLocalizedString("Setting", ""));
    // Rows count from 1 where devices count from 0, and a device's largest number does not wrap.
    EXPECT_EQ(SAPTZSetBaseCell::numberedTitle("ptz_trail", 0), NSLocalizedString("ptz_trail", "") + "-1");
    // The hyphen only separates the number from the name. The number is 2147483647 + 1, which a
    // 32-bit int cannot hold, so the sum has to be made in a wider type; a wrapped one would show
    // a second hyphen.
    EXPECT_EQ(SAPTZSetBaseCell::numberedTitle("ptz_trail", 2147483647), NSLocalizedString("ptz_trail", "") + "-2147483648");
}

// The title's number comes from the trail's own id and not from its row: the ids 0, 1 and 3 read
// as 1, 2 and 4. The subtitle depends on the node count alone, so the third trail counts as set up
// or not regardless of its switch, which follows bStart.
TEST_F(SAPTZTabViewsTest, TrailRowsShowNumberStateAndWhetherRecorded) {
    auto view = tab<SADeviceTrackView>();
    view->setTrailS(trails({{0, true, 24}, {1, false, 0}, {3, false, 7}}));
    EXPECT_EQ(view->tableView()->numberOfRowsInSection(0), 3);
    EXPECT_TRUE(view->emptyStateView()->isHidden());
    auto first = cell<SATrailTableCell>(view->tableView(), 0);
    auto second = cell<SATrailTableCell>(view->tableView(), 1);
    auto third = cell<SATrailTableCell>(view->tableView(), 2);
    ASSERT_TRUE(first && second && third);
    EXPECT_EQ(first->titleLabel()->text(), NSLocalizedString("ptz_trail", "") + "-1");
    EXPECT_EQ(third->titleLabel()->text(), NSLocalizedString("ptz_trail", "") + "-4");
    EXPECT_EQ(first->subTitleLabel()->text(), NSLocalizedString("device_already_set", ""));
    EXPECT_EQ(second->subTitleLabel()->text(), NSLocalizedString("notSet", ""));
    EXPECT_TRUE(first->openButton()->isSelected());
    EXPECT_FALSE(second->openButton()->isSelected());
    EXPECT_EQ(first->setButton()->titleForState(UIControlStateNormal), NSLocalizedString("ptz_record_text", ""));
    EXPECT_EQ(first->frame().size.height, 72);
    EXPECT_EQ(view->tableView()->rectForHeaderInSection(0).size.height, 30);
    picture("SADeviceTrackView-list.png");

    // The list shows the page's objects: a change there shows at the next setting.
    view->trailS()[1]->node_cnt = 5;
    view->setTrailS(view->trailS());
    // The second trail read as not set while its count was 0; with 5 nodes the same object reads
    // as set.
    EXPECT_EQ(cell<SATrailTableCell>(view->tableView(), 1)->subTitleLabel()->text(), NSLocalizedString("device_already_set", ""));
}

// The trail tab tells its page four types: 1 for a row's record button, 2 for stopping the record,
// 3 for the panel's back button and 4 for a row's switch. The row goes along with each.
TEST_F(SAPTZTabViewsTest, TrailTapsReachThePageWithTheRowLastTapped) {
    auto view = tab<SADeviceTrackView>();
    view->setClickDelegate(page);
    view->setTrailS(trails({{0, false, 24}, {1, false, 0}}));
    press(cell<SATrailTableCell>(view->tableView(), 1)->openButton());
    press(cell<SATrailTableCell>(view->tableView(), 0)->setButton());
    EXPECT_EQ(page->trail, (std::vector<Event>{{4, 1}, {1, 0}}));
    EXPECT_FALSE(cell<SATrailTableCell>(view->tableView(), 1)->openButton()->isSelected()) << "only the page changes it";
    // The view remembers the row of the latest tap. The panel's buttons belong to no row, so their
    // events below carry this one.
    EXPECT_EQ(view->indexPath().row, 0);

    // The panel is hidden until it is opened, and it needs a layout pass before a tap can land on
    // its buttons.
    view->recordOpenStatus(true);
    window->layoutIfNeeded();
    press(view->recordBackView()->viewWithTag(SADeviceTrackView::stopRecordTag));
    press(view->recordBackView()->viewWithTag(SADeviceTrackView::recordBackTag));
    EXPECT_EQ(page->trail, (std::vector<Event>{{4, 1}, {1, 0}, {2, 0}, {3, 0}}));

    // Other cell events are dropped, and without a page nothing is told.
    view->trailCellClickCallBackType(7, NSIndexPath::indexPathForRow(1, 0));
    EXPECT_EQ(page->trail.size(), 4u);
    view->setClickDelegate({});
    // Type 1 was passed on earlier in this test, so the unchanged count comes from the missing
    // delegate and not from the type.
    view->trailCellClickCallBackType(1, NSIndexPath::indexPathForRow(1, 0));
    EXPECT_EQ(page->trail.size(), 4u);
}

// The panel and the list are never shown together: recordOpenStatus shows the one and hides the
// other, both ways.
TEST_F(SAPTZTabViewsTest, TheRecordPanelTakesThePadAndReplacesTheList) {
    auto view = tab<SADeviceTrackView>();
    view->setTrailS(trails({{0, false, 24}}));
    EXPECT_TRUE(view->recordBackView()->isHidden());
    EXPECT_FALSE(view->tableView()->isHidden());
    // The pad arrives with y at 0, so the position checked below is the one recordViewAddView
    // gives it.
    auto pad = UIView::viewWithFrame(CGRectMake(0, 0, 375, 180));
    pad->setBackgroundColor(UIColor::colorWithRed(0.9, 0.9, 0.95, 1));
    view->recordViewAddView(pad);
    EXPECT_EQ(pad->superview(), view->recordBackView());
    EXPECT_EQ(pad->frame().origin.y, lvAdaptedWidth(128));
    view->recordOpenStatus(true);
    window->layoutIfNeeded();
    EXPECT_FALSE(view->recordBackView()->isHidden());
    EXPECT_TRUE(view->tableView()->isHidden());
    EXPECT_EQ(view->recordBackView()->frame(), view->bounds());
    const auto stop = view->recordBackView()->viewWithTag(SADeviceTrackView::stopRecordTag);
    const auto back = view->recordBackView()->viewWithTag(SADeviceTrackView::recordBackTag);
    ASSERT_TRUE(stop && back);
    // The button sits in the middle to within half a point: 135 + 53 = 188, against 187.5 for a
    // width of 375.
    EXPECT_EQ(stop->frame(), CGRectMake(135, 56, 106, 32));
    // Half the height of 32, which makes the ends fully round.
    EXPECT_EQ(stop->layer()->cornerRadius(), 16);
    EXPECT_EQ(back->frame(), CGRectMake(0, 0, 40, 40));
    EXPECT_EQ(std::dynamic_pointer_cast<UIButton>(back)->imageForState(UIControlStateNormal), UIImage::imageNamed("ptz_trail_back"));
    // Starts as false, so a button with no label at all fails instead of slipping through an empty
    // loop.
    bool labelled = false;
    for (const auto& part : stop->subviews())
        if (auto label = std::dynamic_pointer_cast<UILabel>(part)) {
            labelled = label->text() == NSLocalizedString("ptz_trail_stop_record", "");
            // Compares the width the text wants with the width it has, so a longer translation
            // that would be cut off fails here.
            EXPECT_LE(label->intrinsicContentSize().width, label->frame().size.width) << "the text fits its 60 points";
        }
    EXPECT_TRUE(labelled);
    picture("SADeviceTrackView-record.png");
    view->recordOpenStatus(false);
    EXPECT_TRUE(view->recordBackView()->isHidden());
    EXPECT_FALSE(view->tableView()->isHidden());
}

// The empty state shows both before a list was ever set and after an empty one, and a single row
// is enough to hide it.
TEST_F(SAPTZTabViewsTest, ListsWithoutRowsShowTheEmptyState) {
    auto track = tab<SADeviceTrackView>();
    EXPECT_FALSE(track->emptyStateView()->isHidden()) << "before the first reading";
    track->setTrailS(trails({}));
    EXPECT_FALSE(track->emptyStateView()->isHidden());
    EXPECT_EQ(track->emptyStateView()->imageName(), "ptz_loading_fail");
    EXPECT_EQ(track->emptyStateView()->titleLabel()->text(), NSLocalizedString("second_setting_playback_pic_download_error4", ""));
    picture("SADeviceTrackView-empty.png");
    // Both tabs take the same frame, so the first leaves the window before the second is added and
    // pictured.
    track->removeFromSuperview();

    auto timing = tab<SADeviceTimingView>();
    timing->setTimeTaskS({});
    EXPECT_FALSE(timing->emptyStateView()->isHidden());
    EXPECT_EQ(timing->emptyStateView()->imageName(), "ptz_loading_fail");
    EXPECT_EQ(timing->tableView()->frame(), timing->bounds());
    picture("SADeviceTimingView-empty.png");
    timing->setTimeTaskS({tabTask(0, true, 1, "Patrol 1")});
    EXPECT_TRUE(timing->emptyStateView()->isHidden());
}

// The subtitle is chosen by list_id first: 0 reads as not set even when a name is there, as in the
// second task. Other kinds show the name as it is, so the third task's subtitle stays empty.
TEST_F(SAPTZTabViewsTest, TimedTaskRowsShowNumberSwitchAndTaskName) {
    auto view = tab<SADeviceTimingView>();
    view->setTimeTaskDelegate(page);
    const SADeviceTimingView::TimeTasks list{tabTask(0, true, 1, "Patrol 1"), tabTask(1, false, 0, "Named but none"),
                                             tabTask(2, false, 3, ""), tabTask(3, false, 0, "")};
    view->setTimeTaskS(list);
    EXPECT_EQ(view->tableView()->numberOfRowsInSection(0), 4);
    const struct {
        std::string title, subtitle;
        bool on;
    } rows[] = {
        {NSLocalizedString("ptz_task_text", "") + "-1", "Patrol 1", true},
        {NSLocalizedString("ptz_task_text", "") + "-2", NSLocalizedString("ptz_no_set", ""), false},
        {NSLocalizedString("ptz_task_text", "") + "-3", "", false},  // its kind's name never came
        {NSLocalizedString("ptz_task_text", "") + "-4", NSLocalizedString("ptz_no_set", ""), false},
    };
    for (NSInteger row = 0; row < 4; ++row) {
        // Adds the row to the message of a failure inside the loop.
        SCOPED_TRACE(row);
        auto shown = cell<SATimeTaskTableCell>(view->tableView(), row);
        ASSERT_TRUE(shown);
        EXPECT_EQ(shown->titleLabel()->text(), rows[row].title);
        EXPECT_EQ(shown->subTitleLabel()->text(), rows[row].subtitle);
        EXPECT_EQ(shown->openButton()->isSelected(), rows[row].on);
        EXPECT_EQ(shown->setButton()->titleForState(UIControlStateNormal), NSLocalizedString("ptz_set", ""));
        // The cell carries its own index path, and the page is told this row on a tap.
        EXPECT_EQ(shown->indexPath().row, row);
    }
    picture("SADeviceTimingView-list.png");

    press(cell<SATimeTaskTableCell>(view->tableView(), 2)->openButton());
    press(cell<SATimeTaskTableCell>(view->tableView(), 3)->setButton());
    // The types differ from the trail tab's: here 1 is the switch and 2 is the set button.
    EXPECT_EQ(page->timing, (std::vector<Event>{{1, 2}, {2, 3}}));
    // The list holds the same task objects as the view, so a change made by the view would be seen
    // here.
    EXPECT_FALSE(list[2]->bEnable) << "only the page changes a task";
    // The same switch is pressed as before, now without a delegate, and the count stays at 2.
    view->setTimeTaskDelegate({});
    press(cell<SATimeTaskTableCell>(view->tableView(), 2)->openButton());
    EXPECT_EQ(page->timing.size(), 2u);
}

TEST_F(SAPTZTabViewsTest, KeepWatchRowsShowTheSettingAndTellTheirType) {
    auto view = tab<SAKeepWatchView>();
    view->setDelegate(page);
    // The table leaves 30 points free above it and fills the rest of the tab: 30 + 376 = 406.
    EXPECT_EQ(view->tableView()->frame(), CGRectMake(0, 30, 375, 376));
    ASSERT_EQ(view->dataArr().size(), 3u);
    // The list holds the very objects that the three getters return, so a change to an item is a
    // change to its row.
    EXPECT_EQ(view->dataArr()[0], view->swtichItem());
    EXPECT_EQ(view->dataArr()[1], view->presetItem());
    EXPECT_EQ(view->dataArr()[2], view->timeItem());
    const struct {
        const char* key;
        const char* ext;
        int64_t accessory;
    } rows[] = {{"device_keepWatch", "1", GYListBaseItem::AccessorySwitch},
                {"device_preSetPoint", "2", GYListBaseItem::AccessoryArrow},
                {"waitting_time", "3", GYListBaseItem::AccessoryArrow}};
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(view->dataArr()[i]->title, NSLocalizedString(rows[i].key, ""));
        // The item's ext is the type, as text, that the page is told when the row is chosen; the
        // taps below give the same 1, 2 and 3.
        EXPECT_EQ(view->dataArr()[i]->ext, rows[i].ext);
        EXPECT_EQ(view->dataArr()[i]->accessoryType, rows[i].accessory);
        EXPECT_EQ(view->dataArr()[i]->rightTitle, "") << "nothing before the first reading";
    }
    EXPECT_EQ(cell<GYListCell>(view->tableView(), 0)->frame().size.height, 48);

    auto setting = NSNew<SAGuardModel>();
    setting->bstart = true;
    setting->preset = 2;
    setting->presetName = "Driveway";
    setting->stayseconds = 60;
    // One call fills all three items from the setting: the switch from bstart, the second row from
    // the preset's name and not its number, and the third from the seconds with their unit.
    view->setModel(setting);
    EXPECT_TRUE(view->swtichItem()->switchIsOn);
    EXPECT_EQ(view->presetItem()->rightTitle, "Driveway");
    EXPECT_EQ(view->timeItem()->rightTitle, "60" + NSLocalizedString("second", ""));
    // The line above holds for any translation; this one pins the text itself, with the space
    // before the unit.
    EXPECT_EQ(view->timeItem()->rightTitle, "60 s") << "read as seconds, not as \"60S\"";
    view->tableView()->layoutIfNeeded();
    EXPECT_EQ(cell<GYListCell>(view->tableView(), 2)->rightLabel()->text(), "60" + NSLocalizedString("second", ""));
    picture("SAKeepWatchView-set.png");

    // The switch, the switch row's text and the two other rows; the switch waits for the page.
    auto switchRow = cell<GYListCell>(view->tableView(), 0);
    press(switchRow->mSwitch());
    // The switch was on and is still on after the tap, although the page has been told.
    EXPECT_TRUE(switchRow->mSwitch()->isSelected());
    press(switchRow->titleLabel());
    press(cell<GYListCell>(view->tableView(), 1));
    press(cell<GYListCell>(view->tableView(), 2));
    // The switch and the text of its row both tell type 1, so the first two entries are equal; the
    // preset row tells 2 and the time row 3.
    EXPECT_EQ(page->watch, (std::vector<NSInteger>{1, 1, 2, 3}));
    // Every call hands over the setting object itself, not a copy, so the page can change what the
    // view shows.
    for (const auto& told : page->watchModels) EXPECT_EQ(told, setting);
    for (const auto& told : page->watchViews) EXPECT_EQ(told, view);
    EXPECT_TRUE(setting->bstart);

    // A row the view does not have is an empty cell; choosing it tells nothing.
    auto outside = view->cellForRowAtIndexPath(*view->tableView(), NSIndexPath::indexPathForRow(5, 0));
    // The table still needs a cell for such a row, so the view returns one without an item instead
    // of null.
    ASSERT_TRUE(std::dynamic_pointer_cast<GYListCell>(outside));
    EXPECT_FALSE(std::dynamic_pointer_cast<GYListCell>(outside)->item());
    view->didSelectRowAtIndexPath(*view->tableView(), NSIndexPath::indexPathForRow(5, 0));
    EXPECT_EQ(page->watch.size(), 4u);
}

// A setting full of zeros and no setting at all are different: the first shows a time of 0 with
// its unit, while null empties the time text again.
TEST_F(SAPTZTabViewsTest, AnAllZeroSettingReadsAsSwitchedOffWithoutAName) {
    auto view = tab<SAKeepWatchView>();
    view->setModel(NSNew<SAGuardModel>());
    EXPECT_FALSE(view->swtichItem()->switchIsOn);
    EXPECT_EQ(view->presetItem()->rightTitle, "");
    EXPECT_EQ(view->timeItem()->rightTitle, "0" + NSLocalizedString("second", ""));
    view->setModel(nullptr);
    EXPECT_EQ(view->timeItem()->rightTitle, "");
}
