// The alarm filter: the tree's rebuild from a device list (selection, search), its rows, the filter
// calendar, and the page reached from a category's list against the local cloud service, in a window on
// the manual clock: what it asks the service, what it hands back and what the list then sends.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <ctime>

#include "AlarmServiceTest.h"
#include "Foundation/NSBundle.h"
#include "Foundation/NSCalendar.h"
#include "Foundation/NSUserDefaults.h"
#include "PLXFoundation/NSDate+LVDate.h"
#include "PLXMacros/LVCGCommon.h"
#include "PLXUIKit/UIColor+LVColor.h"
#include "SVProgressHUD/SVProgressHUD.h"
#include "UIKit/NSAttributedString.h"
#include "UIKit/UIImage.h"
#include "UIKit/UINavigationController.h"
#include "common/tools/SATimeSliderTools.h"
#include "messages/list/SAMessageCalendarView.h"
#include "messages/list/SAMessageFilterViewController.h"
#include "messages/list/SAMessageWarnListController.h"
#include "support/KeyWindowTest.h"
#include "support/Pixels.h"
#include "support/RunLoopTest.h"

namespace NimbravaTest {
namespace {

// Checks the alarm filter from its smallest part outwards. Trees are first built from a small
// made-up account without any window, then single rows and the calendar run with delegates that
// record what they are told, and last the whole page runs on a navigation stack. A page test goes
// through openFilter, which lets the category's list load, empties the request record, taps the
// filter button and waits for the tree to be installed. From there, submitting or resetting
// returns to the list, whose next request shows what the filter handed over. Window tests have to
// advance the loop past animations before they look at the result.
SAChannelModel::Ptr channel(const std::string& serial, int number, const std::string& name, bool online) {
    auto made = NSNew<SAChannelModel>();
    made->deviceSn = serial;
    made->channelId = std::to_string(number);
    made->channelName = name;
    made->channelState = online ? "ONLINE" : "OFFLINE";
    return made;
}

SADeviceModel::Ptr device(const std::string& serial, const std::string& name, const std::string& type,
                          std::vector<SAChannelModel::Ptr> channels) {
    // No channelName is set, so the name helpers below show such a record by its serial. The state
    // starts as ONLINE, and a test that needs another one writes it afterwards.
    auto made = NSNew<SADeviceModel>();
    made->deviceSn = serial;
    made->deviceName = name;
    made->deviceType = type;
    made->onlineState = "ONLINE";
    made->channelList = std::move(channels);
    return made;
}

// A camera with its one channel, one listed without channels, a recorder with three and one with none.
std::vector<SADeviceModel::Ptr> account() {
    // The order matters: the tests expect leaves 0 CAM1, 1 CAM0, 2 Till, 3 Door and 4 Back, and
    // NVR2 adds none. Moving or inserting a device shifts those numbers.
    return {device("CAM1", "Porch cam", "IPC", {channel("CAM1", 0, "Porch", true)}),
            device("CAM0", "Bare cam", "IPC", {}),
            device("NVR1", "Shop", "NVR", {channel("NVR1", 0, "Till", true), channel("NVR1", 1, "Door", false),
                                           channel("NVR1", 2, "Back", true)}),
            device("NVR2", "Empty", "DVR", {})};
}

// The channel id is taken as a plist value so that a test can pass the text "1" as well as the
// number 1.
NSDictionary entry(const std::string& serial, const PlistValue& channelId) {
    return {{"deviceSn", serial}, {"channelId", channelId}};
}

// Reads a record as its channel name, or as its serial when it has none. Account's first camera
// therefore reads CAM1 and not Porch.
std::vector<std::string> names(const std::vector<SADeviceModel::Ptr>& models) {
    std::vector<std::string> out;
    for (const auto& model : models) out.push_back(model->channelName.empty() ? model->deviceSn : model->channelName);
    return out;
}

// Each entry reads as index and name, such as 3:Door, where the index is the leaf's place in the
// full leaf list. The map is ordered by key, so the result can be compared with a fixed list.
std::vector<std::string> names(const std::map<size_t, SADeviceModel::Ptr>& selection) {
    std::vector<std::string> out;
    for (const auto& [index, model] : selection) out.push_back(std::to_string(index) + ":" + (model->channelName.empty() ? model->deviceSn : model->channelName));
    return out;
}

using Names = std::vector<std::string>;

// The calendar is named outright, so day and month sums do not hang on the calendar set for the
// device.
std::shared_ptr<NSCalendar> gregorian() { return NSCalendar::calendarWithIdentifier(NSCalendarIdentifierGregorian); }

TEST(AlarmFilterTree, WithoutAFilterEveryLeafIsSelectedAndEmptyRecordersAreHidden) {
    const auto devices = account();
    // An empty key means no search and an empty array means no filter, which marks every leaf.
    const auto built = SAMessageFilterViewController::buildTree(devices, "", {});
    EXPECT_EQ(names(built.shown), (Names{"CAM1", "CAM0", "NVR1"}));
    EXPECT_EQ(names(built.leaves), (Names{"CAM1", "CAM0", "Till", "Door", "Back"}));
    EXPECT_EQ(names(built.selection), (Names{"0:CAM1", "1:CAM0", "2:Till", "3:Door", "4:Back"}));
    ASSERT_EQ(built.groups.size(), 2u);
    // The first group is the recorder Shop, although two cameras stand before it in the account.
    // Its online count is 2 because Door is offline.
    EXPECT_EQ(built.groups[0].onlineCount, 2);
    EXPECT_TRUE(built.groups[0].allSelected);
    EXPECT_EQ(built.groups[0].children.size(), 3u);
    // The rows: the recorder opened whole, one level deeper.
    ASSERT_EQ(built.rows.size(), 6u);
    // Three shown devices and three channels make the six rows: CAM1, CAM0, Shop, Till, Door,
    // Back. Row 2 is thus the recorder and row 3 its first channel.
    EXPECT_TRUE(built.rows[2].expanded);
    EXPECT_EQ(built.rows[3].level, 1);
    EXPECT_EQ(built.rows[3].parent, devices[2]);
    // Channel leaves are new records with the device's serial and the channel's own fields.
    const auto& till = built.leaves[2];
    // The two records have different types, so both pointers are cast to the common base before
    // they are compared.
    EXPECT_NE(std::static_pointer_cast<NSObject>(till), std::static_pointer_cast<NSObject>(devices[2]->channelList[0]));
    EXPECT_EQ(till->deviceSn, "NVR1");
    EXPECT_EQ(till->remoteChannel(), 0);
    EXPECT_EQ(till->onlineState, "ONLINE");
    EXPECT_TRUE(devices[2]->children.empty()) << "the build changes no shown record; the page installs it";
}

TEST(AlarmFilterTree, TheFilterInForceSelectsCamerasBySerialAndChannelsBySerialAndNumber) {
    struct Case {
        const char* name;
        NSArray chosen;
        Names selected;
        bool recorderMarked;
    };
    // Traced on the account: number 1 of NVR1 is Door, leaf 3, while CAM1 matches leaf 0 even with
    // channel 5, a number it does not have.
    const Case cases[] = {
        {"a camera by serial alone, whatever its channel", {entry("CAM1", 5LL)}, {"0:CAM1"}, false},
        {"a channel by serial and number", {entry("NVR1", 1LL)}, {"3:Door"}, false},
        {"every channel marks the recorder", {entry("NVR1", 0LL), entry("NVR1", 1LL), entry("NVR1", 2LL)},
         {"2:Till", "3:Door", "4:Back"}, true},
        {"a number as text is no channel number", {entry("NVR1", "1")}, {}, false},
        {"another device's serial", {entry("OTHER", 0LL)}, {}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A new account for each case keeps records from being shared between builds.
        const auto built = SAMessageFilterViewController::buildTree(account(), "", c.chosen);
        // A filter that matches nothing gives an empty selection. That differs from an empty
        // filter, which selects everything.
        EXPECT_EQ(names(built.selection), c.selected);
        // The recorder is marked when all three of its channels are chosen; one of three is not
        // enough.
        EXPECT_EQ(built.groups[0].allSelected, c.recorderMarked);
    }
}

TEST(AlarmFilterTree, TheSearchIgnoresCaseAndDropsTheHiddenDevicesLeavesFromTheSelection) {
    struct Case {
        const char* key;
        Names shown;
        Names selected;
    };
    // A hit on one channel keeps the whole recorder: dOOr matches Door alone, yet Till and Back
    // stay shown and selected with it.
    const Case cases[] = {
        {"SHOP", {"NVR1"}, {"2:Till", "3:Door", "4:Back"}},  // the recorder's name: all its channels
        {"nvr1", {"NVR1"}, {"2:Till", "3:Door", "4:Back"}},
        {"dOOr", {"NVR1"}, {"2:Till", "3:Door", "4:Back"}},
        {"porch", {"CAM1"}, {"0:CAM1"}},                     // the camera's first channel
        {"cam", {"CAM1", "CAM0"}, {"0:CAM1", "1:CAM0"}},     // a camera without channels by its own serial
        {"empty", {}, {}},                                   // a recorder without channels never shows
        {"zzz", {}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.key);
        // With no filter all five leaves start out marked, so what is missing from the selection
        // was removed by the search.
        const auto built = SAMessageFilterViewController::buildTree(account(), c.key, {});
        EXPECT_EQ(names(built.shown), c.shown);
        // The indices stay those of the full list. Shop's channels keep 2 to 4 even when both
        // cameras are hidden, because hidden leaves hold their places.
        EXPECT_EQ(names(built.selection), c.selected);
        EXPECT_EQ(built.leaves.size(), 5u) << "the leaf list keeps the hidden devices' leaves";
    }
}

// A camera's row reads its own name while its one channel may carry another ("Channel 1"): the name on the row
// finds it, as the serial and the channel's name do.
TEST(AlarmFilterTree, ACameraIsFoundByTheNameItsRowShows) {
    // Both devices have a channel with the same name, so a search for it must find the two of
    // them, while nbv3 matches the start of the camera's serial alone.
    const std::vector<SADeviceModel::Ptr> devices = {
        device("NBV300000003", "Garden camera", "IPC", {channel("NBV300000003", 0, "Channel 1", true)}),
        device("NBV200000002", "Warehouse NVR", "NVR", {channel("NBV200000002", 0, "Channel 1", true)})};
    const struct {
        const char* key;
        Names shown;
    } cases[] = {{"Garden", {"NBV300000003"}}, {"garden CAM", {"NBV300000003"}}, {"nbv3", {"NBV300000003"}},
                 {"warehouse", {"NBV200000002"}}, {"camera", {"NBV300000003"}},
                 {"channel 1", {"NBV300000003", "NBV200000002"}}, {"porch", {}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.key);
        EXPECT_EQ(names(SAMessageFilterViewController::buildTree(devices, c.key, {}).shown), c.shown);
    }
}

// The rows on their own.
class AlarmFilterCellTest : public KeyWindowTest<RunLoopTest> {
protected:
    // The standard defaults are shared by the whole process. A landscape flag left behind would
    // change the colours and positions that later tests expect.
    void TearDown() override {
        NSUserDefaults::standardUserDefaults()->removeObjectForKey("GYLand");
        KeyWindowTest::TearDown();
    }
    // The row starts with neither delegate nor tree; a test that needs them sets them itself.
    SARAMsgTableViewCell::Ptr cell() {
        auto made = NSAlloc<SARAMsgTableViewCell>();
        made->initWithStyle(UITableViewCellStyleDefault, SARAMsgTableViewCell::kIdentifier);
        made->setFrame(CGRectMake(0, 0, 375, 60));
        return made;
    }
};

// Stands in for the page: it notes each reported item and changes no mark, so any change seen on
// the row would be the row's own doing.
struct Tapped : RAMsgTableViewDeleagte {
    std::vector<SADeviceModel::Ptr> items;
    void msgTableViewWithTreeView(TreeView&, const SADeviceModel::Ptr& item) override { items.push_back(item); }
};

TEST_F(AlarmFilterCellTest, AHeaderReadsNameOnlineOutOfAllWithTheCountInBlue) {
    auto shop = device("NVR1", "Shop", "NVR", {});
    // The counts are set by hand on a recorder without channels, which shows that the title reads
    // onlineCount and children, not channelList.
    shop->onlineCount = 3;
    for (int i = 0; i < 8; ++i) shop->children.push_back(NSNew<SADeviceModel>());
    auto row = cell();
    // With false as third argument the row is a header and shows its expand image; the fourth sets
    // the select button's state.
    row->setupWithTitle(shop, 0, false, true);
    const auto& text = row->customTitleLabel->attributedText();
    EXPECT_EQ(text.string(), "Shop(3/8)");
    // Positions in Shop(3/8): the name takes 0 to 3, the bracket 4, the online count 5, the slash
    // 6 and the total 7.
    const auto colourAt = [&](NSUInteger at) {
        return text.attributesAtIndex(at).at(NSForegroundColorAttributeName).objectAs<UIColor>();
    };
    EXPECT_TRUE(colourAt(5)->isEqual(LVColor::lv_colorWithHexString("#46B2FF"))) << "the online count";
    EXPECT_TRUE(colourAt(0)->isEqual(LVColor::lv_colorWithHexString("#333333")));
    EXPECT_TRUE(colourAt(7)->isEqual(LVColor::lv_colorWithHexString("#333333")));
    EXPECT_EQ(row->detailedLabel->text(), "");
    EXPECT_FALSE(row->expandImageV->isHidden());
    EXPECT_TRUE(row->selectButton->isSelected());
    // Landscape: the light name colour.
    NSUserDefaults::standardUserDefaults()->setBool(true, "GYLand");
    // The row is set up again because the title's colour is chosen during setup; the text made
    // earlier keeps the old one.
    row->setupWithTitle(shop, 0, true, false);
    EXPECT_TRUE(row->customTitleLabel->attributedText().attributesAtIndex(0).at(NSForegroundColorAttributeName)
                    .objectAs<UIColor>()
                    ->isEqual(LVColor::lv_colorWithHexString("#F1F2F5")));
}

TEST_F(AlarmFilterCellTest, LeafRowsShowTheirStateAndAHeaderReusedShowsNoneOfIt) {
    auto row = cell();
    auto leaf = device("CAM1", "Porch cam", "IPC", {});
    struct Case {
        std::string state, channelName, shownName, detail;
    };
    // The cases cover two choices: a channel name, when there is one, replaces the device name,
    // and an empty state reads as offline just like OFFLINE.
    for (const auto& c : {Case{"ONLINE", "", "Porch cam", "tvm_online"}, Case{"OFFLINE", "Porch", "Porch", "tvm_offline"},
                          Case{"", "", "Porch cam", "tvm_offline"}}) {
        SCOPED_TRACE(c.state);
        leaf->onlineState = c.state;
        leaf->channelName = c.channelName;
        row->setupWithTitle(leaf, 0, true, false);
        EXPECT_EQ(row->customTitleLabel->text(), c.shownName);
        EXPECT_EQ(row->detailedLabel->text(), NSLocalizedString(c.detail, ""));
        EXPECT_TRUE(row->expandImageV->isHidden());
    }
    row->layoutIfNeeded();
    // Offsets are given for a screen 750 wide and scaled by the shorter side, which turning the
    // screen does not change. With a shorter side of 375 the three offsets checked here are 46, 70
    // and 20.
    const CGFloat m = std::min(lvScreenWidth(), lvScreenHeight());
    EXPECT_DOUBLE_EQ(row->deviceImageV->frame().origin.x, m * 92 / 750);
    auto shop = device("NVR1", "Shop", "NVR", {});
    // The same row has just shown a leaf. This is the order in which a table reuses it, so a state
    // text left over would show up here.
    row->prepareForReuse();
    row->setupWithTitle(shop, 0, false, false);
    EXPECT_EQ(row->detailedLabel->text(), "");
    EXPECT_EQ(row->customTitleLabel->text(), "Shop(0/0)");
    // A channel row sits deeper, and in landscape further left.
    row->setupWithTitle(leaf, 1, true, false);
    row->layoutIfNeeded();
    EXPECT_DOUBLE_EQ(row->deviceImageV->frame().origin.x, m * 140 / 750);
    NSUserDefaults::standardUserDefaults()->setBool(true, "GYLand");
    // Writing the flag does not mark the row for layout, and layoutIfNeeded does nothing on a view
    // that is not marked.
    row->setNeedsLayout();
    row->layoutIfNeeded();
    EXPECT_DOUBLE_EQ(row->deviceImageV->frame().origin.x, m * 40 / 750);
}

TEST_F(AlarmFilterCellTest, TheSelectButtonReportsOnlyToADelegateWithATreeAndChangesNothingItself) {
    auto row = cell();
    auto leaf = device("CAM1", "Porch cam", "IPC", {});
    row->setupWithTitle(leaf, 0, true, false);
    row->selectBtnAction();  // no delegate: nothing
    auto tapped = std::make_shared<Tapped>();
    auto tree = NSAlloc<TreeView>();
    tree->initWithFrame(CGRectMake(0, 0, 375, 400));
    row->delegate = tapped;
    row->selectBtnAction();  // no tree: nothing
    EXPECT_TRUE(tapped->items.empty());
    row->treeView = tree;
    row->selectBtnAction();
    // One entry after three presses: the two made without a delegate or without a tree were
    // dropped, not kept for later.
    ASSERT_EQ(tapped->items.size(), 1u);
    EXPECT_EQ(tapped->items[0], leaf);
    // The mark is left to whoever receives the report, which may have to change other rows too,
    // such as a recorder with its channels.
    EXPECT_FALSE(row->selectButton->isSelected());
    // The call returns the state it has just switched to: the button starts unselected, so the
    // first gives true and the second false.
    EXPECT_TRUE(row->clickSelectButtonMethod());
    EXPECT_FALSE(row->clickSelectButtonMethod());
}

// The calendar on its own.
struct CalendarHost : MessageCalenderViewDelegate {
    // Reports are kept in order of arrival, so a test can count them and also see that a refused
    // action left none.
    std::vector<NSDate> picked, months;
    int all = 0;
    void calenderViewSelectCalendarDate(const NSDate& date) override { picked.push_back(date); }
    void calenderViewChangeCalendarMonth(const NSDate& date) override { months.push_back(date); }
    void calenderViewSelectAllDate() override { ++all; }
};

// The progress HUD is shared between tests, so it is reset both before and after each one.
// Otherwise a text from one test could be read by the next.
class AlarmFilterCalendarTest : public KeyWindowTest<RunLoopTest> {
protected:
    void SetUp() override {
        KeyWindowTest::SetUp();
        SVProgressHUD::resetForTesting();
        view = NSNew<SAMessageCalendarView>();
        host = std::make_shared<CalendarHost>();
        view->setDelegate(host);
        gregorian = NSCalendar::calendarWithIdentifier(NSCalendarIdentifierGregorian);
    }
    void TearDown() override {
        // The pop-up has to leave the window first: letting go of this pointer does not take it
        // out of a window that still holds it.
        view->hideAlertview();
        view.reset();
        SVProgressHUD::resetForTesting();
        KeyWindowTest::TearDown();
    }
    // Gives midnight at the start of the day, since no time parts are set. The result is
    // dereferenced at once, so the parts must form a real date.
    NSDate day(NSInteger year, NSInteger month, NSInteger dayOfMonth) const {
        NSDateComponents parts;
        parts.setYear(year);
        parts.setMonth(month);
        parts.setDay(dayOfMonth);
        return *gregorian->dateFromComponents(parts);
    }
    // Works for days that have a cell in the grid, which includes days of the neighbouring months.
    // A failed assertion leaves this helper alone; the calling test carries on.
    void tapDay(const NSDate& date) {
        auto cell = view->calendar()->cellForDate(date);
        ASSERT_TRUE(cell);
        window->layoutIfNeeded();
        input->tap(cell);
        loop->runUntilIdle();
    }
    // Shown, its opening animation over.
    void showNow() {
        view->show();
        loop->advance(0.3);
        window->layoutIfNeeded();
    }
    // An empty result stands for a HUD that is not visible, which is how the tests check that
    // nothing was said.
    std::string hudText() const { return SVProgressHUD::isVisible() ? SVProgressHUD::sharedView()->statusLabel()->text() : ""; }

    SAMessageCalendarView::Ptr view;
    std::shared_ptr<CalendarHost> host;
    std::shared_ptr<NSCalendar> gregorian;
};

TEST_F(AlarmFilterCalendarTest, OnlyTheMarkedDayOfTheShownMonthCanBeChosen) {
    // A past month with 31 days is used, so all its days lie before today and the bitmap alone
    // decides what can be chosen.
    view->setCurrentDate(day(2024, 5, 10));
    showNow();
    EXPECT_TRUE(view->isShow());
    EXPECT_TRUE(view->bitMap().empty()) << "a new month waits for its bitmap";
    // Character d - 1 stands for day d. The single 1 is the fifth character, at index 4, so it
    // marks 5 May.
    view->setBitMap("0000100000000000000000000000000");
    for (int d = 1; d <= 31; ++d) EXPECT_EQ(view->calendar()->eventCountForDate(day(2024, 5, d)), d == 5 ? 1 : 0) << d;
    tapDay(day(2024, 5, 6));
    EXPECT_TRUE(host->picked.empty());
    EXPECT_TRUE(view->isShow()) << "a bare day keeps the pop-up open";
    EXPECT_EQ(hudText(), NSLocalizedString("msg_filter_calendar_tips", ""));
    loop->advance(3);  // the HUD's text goes
    // The tip is cleared before the second tap, so that the tap meets the pop-up as it was before
    // the first.
    SVProgressHUD::resetForTesting();
    window->layoutIfNeeded();
    tapDay(day(2024, 5, 5));
    ASSERT_EQ(host->picked.size(), 1u);
    // Compared as text because only the day matters here, not the time of day the date carries.
    EXPECT_EQ(LVDate::lv_getDateStringWithDate(host->picked[0], "yyyy-MM-dd"), "2024-05-05");
    EXPECT_FALSE(view->isShow());
    // Closing takes the view out of the window instead of merely hiding it.
    EXPECT_FALSE(view->superview());
}

TEST_F(AlarmFilterCalendarTest, AShortBitmapLeavesTheLaterDaysSilentlyBare) {
    view->setCurrentDate(day(2024, 5, 10));
    showNow();
    // Ten characters cover days 1 to 10. Day 10 reads index 9, while day 11 would need index 10,
    // past the end, and counts as bare.
    view->setBitMap("1111111111");
    EXPECT_EQ(view->calendar()->eventCountForDate(day(2024, 5, 10)), 1);
    EXPECT_EQ(view->calendar()->eventCountForDate(day(2024, 5, 11)), 0);
    tapDay(day(2024, 5, 20));
    EXPECT_TRUE(host->picked.empty());
    // Silence is what sets this apart from a 0 in the bitmap, which brings up the tip.
    EXPECT_EQ(hudText(), "") << "past the bitmap's end nothing is said";
    // A day of the month before shown in the grid can be chosen: it lies in the past.
    const NSDate april = day(2024, 4, 30);
    // 1 May 2024 was a Wednesday, so the first week of the grid starts in April whether weeks
    // begin on Sunday or Monday. The assertion makes sure the tap lands on such a day.
    ASSERT_TRUE(view->calendar()->isPlaceholder(april));
    tapDay(april);
    ASSERT_EQ(host->picked.size(), 1u);
}

TEST_F(AlarmFilterCalendarTest, MonthStepsGoBackFreelyStopAtThisMonthAndEmptyTheBitmap) {
    const NSDate now = NSDate::date();
    view->setCurrentDate(now);
    EXPECT_FALSE(view->nextBtn()->isEnabled());
    // Filled with marks first, so that the emptying by the month step can be seen.
    view->setBitMap("1111111111111111111111111111111");
    view->preButtonAction();
    EXPECT_TRUE(view->bitMap().empty());
    EXPECT_TRUE(view->nextBtn()->isEnabled());
    EXPECT_TRUE(view->preBtn()->isEnabled());
    ASSERT_EQ(host->months.size(), 1u);
    // The calendar moves a day that the shorter month lacks to that month's last day, so 31 March
    // gives the end of February. The checks below therefore compare no more than month and year.
    const auto before = gregorian->dateByAddingUnit(NSCalendarUnitMonth, -1, now);
    EXPECT_EQ(LVDate::lv_getDateStringWithDate(host->months[0], "yyyyMM"), LVDate::lv_getDateStringWithDate(*before, "yyyyMM"));
    EXPECT_EQ(view->titleLab()->text(), LVDate::lv_getDateStringWithDate(*before, NSLocalizedString("msg_timeformate_1", "")));
    view->setBitMap("1");
    // The shown page's date is the first of its month, and the one-character bitmap marks just
    // that day. Adding zero days leaves the date as it is.
    EXPECT_EQ(view->calendar()->eventCountForDate(gregorian->startOfDayForDate(*gregorian->dateByAddingUnit(NSCalendarUnitDay, 0, view->calendar()->currentPage()))), 1)
        << "a bitmap that comes later marks again";
    // Two steps forward but one report: the first returns to this month and the second is refused.
    // With the step back, that makes two in months.
    view->nextButtonAction();
    view->nextButtonAction();
    EXPECT_EQ(host->months.size(), 2u) << "never past the current month";
    EXPECT_FALSE(view->nextBtn()->isEnabled());
    // A later day of this month is dimmed.
    const NSDate tomorrow = gregorian->startOfDayForDate(*gregorian->dateByAddingUnit(NSCalendarUnitDay, 1, now));
    // On the last day of a month tomorrow belongs to the next one, so the colour check is skipped
    // then.
    if (LVDate::lv_getDateStringWithDate(tomorrow, "yyyyMM") == LVDate::lv_getDateStringWithDate(now, "yyyyMM"))
        EXPECT_TRUE(view->calendar()->titleColorForDate(tomorrow)->isEqual(
            UIColor::colorWithRed(74.0 / 255, 75.0 / 255, 91.0 / 255, 0.3)));
}

TEST_F(AlarmFilterCalendarTest, AllDatesReportsAndClosesCancelAndTheVeilCloseSilently) {
    showNow();
    // Not to be confused with preBtn, which steps a month back: preBtn1 closes the pop-up without
    // a report, and nextBtn1 below chooses all dates.
    input->tap(view->preBtn1());
    EXPECT_FALSE(view->isShow());
    showNow();
    window->layoutIfNeeded();
    input->tap(view->tapCatcher());
    loop->runUntilIdle();
    EXPECT_FALSE(view->isShow());
    // Checked before the all-dates button is pressed, so these zeros cover the two silent ways of
    // closing.
    EXPECT_EQ(host->all, 0);
    EXPECT_TRUE(host->picked.empty());
    showNow();
    input->tap(view->nextBtn1());
    EXPECT_EQ(host->all, 1);
    EXPECT_FALSE(view->isShow());
    // The sheet as laid out: A(425) + the safe margin at the bottom.
    EXPECT_DOUBLE_EQ(view->containerView()->frame().size.height, lvAdaptedWidth(425) + lvTabbarSafeBottomMargin());
    EXPECT_EQ(view->titleLab1()->text(), NSLocalizedString("msg_calendar_title", ""));
}

// The page against the local cloud: the home tests' recorder (three channels), two cameras, and whatever the
// demo account holds besides.
class AlarmFilterPageTest : public AlarmServiceTest {
protected:
    void SetUp() override {
        AlarmServiceTest::SetUp();
        // Alarms stored earlier would appear in the lists and bitmaps. The clearing is itself a
        // request, which is why the record is emptied after it.
        send(SAMessageRequest::clearMsgWarnWithParame, {});
        cloud->reset();
    }
    void TearDown() override {
        // An open calendar sits in the window, so it is hidden while the page can still be
        // reached. The pointer is null when a test made no filter page through openFilter.
        if (filter) filter->calendarView()->hideAlertview();
        filter.reset();
        list.reset();
        stack.reset();
        AlarmServiceTest::TearDown();
    }
    void settle() {
        // Four steps of 0.3 make 1.2 seconds. Going in steps lets what one step sets off, such as
        // a page closing after a tap, run in the next.
        for (int i = 0; i < 4; ++i) loop->advance(0.3);
    }
    // A category's list, then its filter button as a person taps it.
    void openFilter(const std::string& category = "MOTION_DETECTION") {
        list = NSNew<SAMessageWarnListController>();
        list->setAlarmCategory(category);
        stack = NSNew<UINavigationController>();
        stack->initWithRootViewController(list);
        window->setRootViewController(stack);
        list->view()->layoutIfNeeded();
        // The list's own first load has to finish before the record is emptied, or its request
        // would be counted with those of the filter.
        ASSERT_TRUE(waitFor([&] { return sentTo("/v1/uac/alarm_msg/list") == 1 && serviceClientsIdle(); }, 20));
        settle();
        // From here the count for the list's address starts at zero, so exactly one request after
        // submitting is the reload that the filter caused.
        cloud->reset();
        window->layoutIfNeeded();
        input->tap(list->filterBtn());
        settle();
        // The cast gives null while another kind of page is on top. The assertion then ends this
        // helper alone, so the tests check filter again themselves.
        filter = std::dynamic_pointer_cast<SAMessageFilterViewController>(stack->topViewController());
        ASSERT_TRUE(filter);
        waitBuilt();
    }
    // Both counters are zero until the device reply arrives, and two zeros are equal. Without the
    // test for more than zero the wait could end before any tree was built.
    void waitBuilt() {
        ASSERT_TRUE(waitFor([&] {
            return serviceClientsIdle() && filter->rebuildsStarted() > 0 &&
                   filter->rebuildsInstalled() == filter->rebuildsStarted();
        }, 20));
        window->layoutIfNeeded();
        settle();
    }
    // Looks among the shown top-level records, cameras and recorders, and returns null for a
    // device that a search has hidden.
    SADeviceModel::Ptr shown(const std::string& serial) const {
        for (const auto& model : filter->deviceSourceArray())
            if (model->deviceSn == serial) return model;
        return nullptr;
    }
    // Needs the channel number as well, since a recorder's channels share its serial. The records
    // searched are the leaves, not the recorder itself.
    SADeviceModel::Ptr leaf(const std::string& serial, int number) const {
        for (const auto& model : filter->allDeviceArray())
            if (model->deviceSn == serial && model->remoteChannel() == number) return model;
        return nullptr;
    }
    void tapRow(const SADeviceModel::Ptr& item) {
        // The layout and the cell check come first so that a test cannot choose a row the tree
        // does not show. The choice itself is then made through the page's delegate method.
        filter->deviceTreeView()->layoutIfNeeded();
        const auto cell = filter->deviceTreeView()->cellForItem(item);
        ASSERT_TRUE(cell) << item->deviceSn;
        filter->treeViewDidSelectRowForItem(*filter->deviceTreeView(), item);
    }
    // Inserts at the cursor and does not clear the field, so a second call would add to the search
    // text. It returns once the tree for the new text is installed.
    void type(const std::string& text) {
        auto field = filter->topView()->searchField;
        field->becomeFirstResponder();
        field->insertText(text);
        waitBuilt();
    }
    // Turns each entry into text such as CAM1/0. Order counts in the comparison, so it also checks
    // that the leaves are handed over in tree order.
    std::vector<std::string> handedSerials(const NSArray& entries) const {
        std::vector<std::string> out;
        for (const auto& e : entries) out.push_back(e["deviceSn"].stringValue() + "/" + std::to_string(e["channelId"].integerValue()));
        return out;
    }
    void savePicture(const std::string& name) {
        window->layoutIfNeeded();
        EXPECT_TRUE(window->renderToPNG(artifactPath(name), 2));
    }

    SAMessageWarnListController::Ptr list;
    SAMessageFilterViewController::Ptr filter;
    UINavigationController::Ptr stack;
};

TEST_F(AlarmFilterPageTest, OpeningAsksForTheDevicesAndThisMonthsBitmapAndSelectsEverything) {
    openFilter();
    ASSERT_TRUE(filter);
    ASSERT_EQ(sentTo("/v1/udms/device/list"), 1u);
    const auto masks = bodiesTo("/v1/uac/alarm_msg/date_mask");
    ASSERT_EQ(masks.size(), 1u);
    EXPECT_EQ(masks[0]["alarmCategories"].stringValue(), "MOTION_DETECTION") << "one text, not a list";
    EXPECT_EQ(masks[0]["yearMonth"].stringValue(), LVDate::lv_getDateStringWithDate(NSDate::date(), "yyyyMM"));
    // The bitmap is asked for across all devices, so the request carries no serial.
    EXPECT_FALSE(masks[0].dictionaryValue().count("deviceSn"));
    // One character for each day of the month, so the length is between 28 and 31.
    EXPECT_EQ(filter->timeBitmap().size(), size_t(gregorian()->rangeOfUnit(NSCalendarUnitDay, NSCalendarUnitMonth, NSDate::date()).length));
    EXPECT_EQ(filter->calendarView()->bitMap(), filter->timeBitmap());
    // The recorder with its three channels, both cameras; every leaf selected and the recorder marked.
    auto shop = shown(kRecorder);
    ASSERT_TRUE(shop);
    EXPECT_EQ(shop->children.size(), 3u);
    EXPECT_TRUE(shop->isShowSelect);
    EXPECT_TRUE(shown(kCloudCamera));
    EXPECT_TRUE(shown(kRelayCamera));
    // Equal sizes mean that every leaf is selected, because the selection is keyed by the leaf's
    // index and holds each one at most once.
    EXPECT_EQ(filter->selectDeviceMuDic().size(), filter->allDeviceArray().size());
    EXPECT_TRUE(filter->deviceTreeView()->isCellForItemExpanded(shop));
    EXPECT_EQ(filter->titleViewBtn()->titleViewBtn->titleForState(UIControlStateNormal), NSLocalizedString("msg_filter_date_all", ""));
    EXPECT_TRUE(filter->bottomView()->submitBtn->isEnabled());
    savePicture("alarm-filter.png");

    // Submitting at once hands back every leaf in tree order; the list sends them with no day.
    const NSArray all = filter->getAllSelectIds();
    // The selection was read before this tap, since submitting takes the page off the stack.
    input->tap(filter->bottomView()->submitBtn);
    settle();
    EXPECT_EQ(stack->topViewController(), list);
    ASSERT_TRUE(waitFor([&] { return sentTo("/v1/uac/alarm_msg/list") == 1 && serviceClientsIdle(); }, 20));
    const auto body = bodiesTo("/v1/uac/alarm_msg/list")[0];
    EXPECT_EQ(handedSerials(body["devices"].arrayValue()), handedSerials(all));
    // With all dates chosen the key is left out altogether, not sent empty.
    EXPECT_FALSE(body.dictionaryValue().count("alarmDate"));
    // The icon shows a filter in force although every device is chosen: submitting sets a filter,
    // whatever it contains.
    EXPECT_EQ(list->filterBtn()->imageForState(UIControlStateNormal), UIImage::imageNamed("msg_filter_sel_icon"));
}

TEST_F(AlarmFilterPageTest, RowsAndTheHeaderButtonChangeTheSelectionAndSubmitFollowsIt) {
    openFilter();
    ASSERT_TRUE(filter);
    auto shop = shown(kRecorder);
    ASSERT_TRUE(shop);
    // A channel's row: the channel goes, the header's mark with it.
    tapRow(leaf(kRecorder, 1));
    EXPECT_FALSE(leaf(kRecorder, 1)->isShowSelect);
    // One channel off is enough to unmark the recorder, as its mark means that all its channels
    // are selected.
    EXPECT_FALSE(shop->isShowSelect);
    auto header = NSDynamicCast<SARAMsgTableViewCell>(filter->deviceTreeView()->cellForItem(shop));
    ASSERT_TRUE(header);
    EXPECT_FALSE(header->selectButton->isSelected());
    // The header's own row changes nothing; its button takes all its channels.
    const size_t before = filter->selectDeviceMuDic().size();
    tapRow(shop);
    EXPECT_EQ(filter->selectDeviceMuDic().size(), before);
    // This is the method a row's select button reports to, called directly here. On a recorder
    // that is not fully marked it selects all the channels.
    filter->msgTableViewWithTreeView(*filter->deviceTreeView(), shop);
    EXPECT_TRUE(shop->isShowSelect);
    EXPECT_EQ(filter->selectDeviceMuDic().size(), before + 1);
    filter->msgTableViewWithTreeView(*filter->deviceTreeView(), shop);
    // Before stands for all leaves but one. The first press added that one, the second took off
    // the recorder's three: before + 1 - 3 = before - 2.
    EXPECT_EQ(filter->selectDeviceMuDic().size(), before - 2);
    for (int c = 0; c < 3; ++c) EXPECT_FALSE(leaf(kRecorder, c)->isShowSelect);
    // Selecting the recorder's last channel by its row marks the header again.
    for (int c = 0; c < 3; ++c) tapRow(leaf(kRecorder, c));
    EXPECT_TRUE(shop->isShowSelect);
    // Every leaf off: submit is disabled; one back on enables it.
    for (const auto& [index, chosen] : std::map<size_t, SADeviceModel::Ptr>(filter->selectDeviceMuDic()))
        filter->msgTableViewWithTreeView(*filter->deviceTreeView(), chosen);
    // The loop above walks a copy of the selection, because each call removes an entry from the
    // live map and would break an iteration over it.
    EXPECT_TRUE(filter->selectDeviceMuDic().empty());
    EXPECT_FALSE(filter->bottomView()->submitBtn->isEnabled());
    // A camera's row is the device itself, so the shown record can be tapped like a leaf. It is
    // handed over below with channel 0.
    tapRow(shown(kCloudCamera));
    EXPECT_TRUE(filter->bottomView()->submitBtn->isEnabled());
    input->tap(filter->bottomView()->submitBtn);
    settle();
    ASSERT_TRUE(waitFor([&] { return sentTo("/v1/uac/alarm_msg/list") == 1 && serviceClientsIdle(); }, 20));
    EXPECT_EQ(handedSerials(bodiesTo("/v1/uac/alarm_msg/list")[0]["devices"].arrayValue()),
              std::vector<std::string>{kCloudCamera + "/0"});
}

TEST_F(AlarmFilterPageTest, TheFilterInForceComesBackAndASearchRestoresItsMarks) {
    openFilter();
    ASSERT_TRUE(filter);
    tapRow(leaf(kRecorder, 0));
    tapRow(shown(kRelayCamera));
    input->tap(filter->bottomView()->submitBtn);
    settle();
    ASSERT_TRUE(waitFor([&] { return serviceClientsIdle(); }, 20));
    // The page has already left the stack, but this pointer keeps it alive and its selection
    // readable.
    const NSArray handed = filter->getAllSelectIds();
    // Dropped so that the page checked next is the one the button opens, and its marks must have
    // come from the list.
    filter.reset();
    // Opened again: only the leaves handed back are marked.
    cloud->reset();
    input->tap(list->filterBtn());
    settle();
    filter = std::dynamic_pointer_cast<SAMessageFilterViewController>(stack->topViewController());
    ASSERT_TRUE(filter);
    waitBuilt();
    // The new page knows the earlier choice through the list that opened it, so equal lists prove
    // the way out and back again.
    EXPECT_EQ(handedSerials(filter->getAllSelectIds()), handedSerials(handed));
    EXPECT_FALSE(leaf(kRecorder, 0)->isShowSelect);
    EXPECT_TRUE(leaf(kRecorder, 1)->isShowSelect);
    EXPECT_FALSE(shown(kRecorder)->isShowSelect);
    EXPECT_FALSE(shown(kRelayCamera)->isShowSelect);
    // A change on the page, then a search: the marks of the filter in force for what is still shown.
    tapRow(leaf(kRecorder, 1));
    // The tap just above was not submitted. A search rebuilds the marks from the filter in force,
    // so channel 1 comes back marked.
    type("homeNVR");
    EXPECT_EQ(filter->deviceSourceArray().size(), 1u);
    EXPECT_TRUE(leaf(kRecorder, 1)->isShowSelect);
    // Leaves of devices hidden by the search drop out of what would be handed over, which leaves
    // the recorder's alone.
    for (const auto& entry : filter->getAllSelectIds()) EXPECT_EQ(entry["deviceSn"].stringValue(), kRecorder);
    savePicture("alarm-filter-search.png");
    // Clearing by the clear button shows everything again.
    EXPECT_FALSE(filter->topView()->clearBtn->isHidden());
    filter->topView()->clearAction();
    waitBuilt();
    EXPECT_TRUE(filter->topView()->clearBtn->isHidden());
    EXPECT_TRUE(shown(kCloudCamera));
    EXPECT_TRUE(shown(kRecorder));
}

TEST_F(AlarmFilterPageTest, ResetHandsBackNoFilterAndBackHandsBackNothing) {
    openFilter();
    ASSERT_TRUE(filter);
    input->tap(filter->bottomView()->resetBtn);
    settle();
    EXPECT_EQ(stack->topViewController(), list);
    ASSERT_TRUE(waitFor([&] { return sentTo("/v1/uac/alarm_msg/list") == 1 && serviceClientsIdle(); }, 20));
    const auto body = bodiesTo("/v1/uac/alarm_msg/list")[0];
    // No filter means no key at all, in contrast to submitting with everything selected, which
    // names each leaf.
    EXPECT_FALSE(body.dictionaryValue().count("devices"));
    EXPECT_FALSE(body.dictionaryValue().count("alarmDate"));
    EXPECT_EQ(list->filterBtn()->imageForState(UIControlStateNormal), UIImage::imageNamed("msg_filter_icon"));
    // The back control: no hand-back, no new load.
    cloud->reset();
    input->tap(list->filterBtn());
    settle();
    filter = std::dynamic_pointer_cast<SAMessageFilterViewController>(stack->topViewController());
    ASSERT_TRUE(filter);
    waitBuilt();
    // Emptied again once the page has loaded, so the zero below speaks for the way back alone.
    cloud->reset();
    filter->back();
    settle();
    ASSERT_TRUE(waitFor([&] { return serviceClientsIdle(); }, 20));
    EXPECT_EQ(sentTo("/v1/uac/alarm_msg/list"), 0u);
}

TEST_F(AlarmFilterPageTest, ADayChosenOnTheCalendarNarrowsTheListAndStaysInForce) {
    // The phone's manual clock keeps a day of its own; the alarm is raised a minute before the phone's now, so its
    // day is one the phone's calendar shows (the service would otherwise date it by the real clock).
    const long age = std::max(0L, long(std::time(nullptr) - std::llround(NSDate::date().timeIntervalSince1970())) + 60);
    // The age is counted back from the real clock. If that reads 1000 seconds and the phone 400,
    // the alarm must be 600 + 60 = 660 seconds old. With the phone ahead by more than a minute the
    // sum would be negative and is held at zero.
    const int64_t id = cloud->raiseAlarm({kCloudCamera, 0, "MOTION_DETECTION", {}, 30, "base64", {}, age})["id"].integerValue();
    ASSERT_GT(id, 0);
    // The alarm's day as the service wrote it.
    const std::string alarmDay = listOf("MOTION_DETECTION")[0]["alarmTime"].stringValue().substr(0, 10);
    // The first ten characters of the alarm time are its date. It is read back from the service,
    // so the expected day is the one the service stored.
    const auto parsed = SATimeSliderTools::dateformString(alarmDay, "yyyy-MM-dd");
    ASSERT_TRUE(parsed);
    const NSDate day = gregorian()->startOfDayForDate(*parsed);
    // Reading the alarm's day sent a list request of its own, which must not be counted below.
    cloud->reset();
    openFilter();
    ASSERT_TRUE(filter);
    ASSERT_TRUE(filter);
    input->tap(filter->titleViewBtn()->titleViewBtn);
    loop->runUntilIdle();
    auto calendar = filter->calendarView();
    ASSERT_TRUE(calendar->isShow());
    loop->advance(0.3);
    // The bitmap covers the shown month alone, so the index below makes sense only if the alarm's
    // day lies in that month.
    ASSERT_EQ(LVDate::lv_getDateStringWithDate(day, "yyyyMM"),
              LVDate::lv_getDateStringWithDate(calendar->calendar()->currentPage(), "yyyyMM"));
    const NSInteger dayNumber = gregorian()->component(NSCalendarUnitDay, day);
    ASSERT_EQ(calendar->bitMap()[size_t(dayNumber - 1)], '1') << calendar->bitMap();
    savePicture("alarm-filter-calendar.png");
    window->layoutIfNeeded();
    input->tap(calendar->calendar()->cellForDate(day));
    loop->runUntilIdle();
    EXPECT_FALSE(calendar->isShow());
    const bool today = LVDate::lv_checkTodayWithDate(day);
    // The page tells today, type 1, from any other chosen day, type 2, and the button's title
    // follows the same choice.
    EXPECT_EQ(filter->type(), today ? 1 : 2);
    const std::string title = today ? NSLocalizedString("msg_filter_date_today", "")
                                    : LVDate::lv_getDateStringWithDate(day, NSLocalizedString("msg_timeformate_2", ""));
    EXPECT_EQ(filter->titleViewBtn()->titleViewBtn->titleForState(UIControlStateNormal), title);
    input->tap(filter->bottomView()->submitBtn);
    settle();
    ASSERT_TRUE(waitFor([&] { return sentTo("/v1/uac/alarm_msg/list") == 1 && serviceClientsIdle(); }, 20));
    EXPECT_EQ(bodiesTo("/v1/uac/alarm_msg/list")[0]["alarmDate"].stringValue(), alarmDay);
    settle();
    // SetUp cleared the stored alarms, so the one raised here is the whole result.
    ASSERT_EQ(list->dataSource().size(), 1u);
    EXPECT_EQ(list->dataSource()[0]->ID, id);
    // Opened again with that day in force: untouched, it hands the same day back, not all dates; a month step
    // asks for that month's bitmap.
    cloud->reset();
    input->tap(list->filterBtn());
    settle();
    filter = std::dynamic_pointer_cast<SAMessageFilterViewController>(stack->topViewController());
    ASSERT_TRUE(filter);
    waitBuilt();
    EXPECT_EQ(filter->titleViewBtn()->titleViewBtn->titleForState(UIControlStateNormal), title);
    filter->calendarView()->preButtonAction();
    // The first request came from opening the page and the second from the month step, which is
    // why the second body, at index 1, is read below.
    ASSERT_TRUE(waitFor([&] { return sentTo("/v1/uac/alarm_msg/date_mask") == 2 && serviceClientsIdle(); }, 20));
    EXPECT_EQ(bodiesTo("/v1/uac/alarm_msg/date_mask")[1]["yearMonth"].stringValue().size(), 6u);
    cloud->reset();
    input->tap(filter->bottomView()->submitBtn);
    settle();
    ASSERT_TRUE(waitFor([&] { return sentTo("/v1/uac/alarm_msg/list") == 1 && serviceClientsIdle(); }, 20));
    // Leafing through the months does not touch the chosen day: without a tap on a day the earlier
    // one is sent again.
    EXPECT_EQ(bodiesTo("/v1/uac/alarm_msg/list")[0]["alarmDate"].stringValue(), alarmDay);
}

TEST_F(AlarmFilterPageTest, TheTitleOpensNothingUnderAnotherPageAndCoverAlarmsAskForAll) {
    openFilter("COVER_ALARM");
    ASSERT_EQ(sentTo("/v1/uac/alarm_msg/date_mask"), 1u);
    // The cover alarm's own category is not sent for the bitmap, while the list's category stays
    // as it was set.
    EXPECT_EQ(bodiesTo("/v1/uac/alarm_msg/date_mask")[0]["alarmCategories"].stringValue(), "ALL");
    stack->pushViewController(NSNew<SABaseViewController>(), false);
    settle();
    // Called directly, since with another page on top the title button cannot be tapped. The page
    // has to notice for itself that it is not the top one.
    filter->selectDateAction();
    EXPECT_FALSE(filter->calendarView()->isShow());
    stack->popViewControllerAnimated(false);
    settle();
    filter->selectDateAction();
    EXPECT_TRUE(filter->calendarView()->isShow());
}

TEST_F(AlarmFilterPageTest, RefusedAndBrokenRepliesLeaveTheTreeAndTheCalendarEmpty) {
    // Both replies are forced in each case, because the page sends its two requests independently
    // and either could fill its part.
    struct Case {
        const char* name;
        ForcedReply list, mask;
    };
    // In the second case the mask reply is valid JSON, but its bitmap is a number instead of text.
    // It tests the type check, while the device list tests the parsing.
    const Case cases[] = {
        {"refused", {"/udms/device/list", 1005}, {"/alarm_msg/date_mask", 1005}},
        {"not JSON", {"/udms/device/list", {}, false, 0, std::string("<html>")},
         {"/alarm_msg/date_mask", {}, false, 0, std::string("{\"code\":1000,\"data\":{\"bitmap\":7}}")}},
        {"lost", {"/udms/device/list", {}, false, 0, std::nullopt, 0, true},
         {"/alarm_msg/date_mask", {}, false, 0, std::nullopt, 0, true}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto page = NSNew<SAMessageFilterViewController>();
        // Set before the view is first asked for, because loading the view sends the bitmap
        // request that carries the category.
        page->alarmCategory = "MOTION_DETECTION";
        cloud->reset();
        // The replies have to be in place before the page loads, or the real ones would answer.
        cloud->force(c.list);
        cloud->force(c.mask);
        stack = NSNew<UINavigationController>();
        stack->initWithRootViewController(page);
        window->setRootViewController(stack);
        page->view()->layoutIfNeeded();
        // waitBuilt cannot be used here: it waits for a rebuild to start, and with a failed device
        // list none does.
        ASSERT_TRUE(waitFor([&] { return sentTo("/v1/uac/alarm_msg/date_mask") == 1 && serviceClientsIdle(); }, 20));
        settle();
        EXPECT_TRUE(page->deviceSourceArray().empty());
        EXPECT_EQ(page->rebuildsStarted(), 0u);
        EXPECT_TRUE(page->calendarView()->bitMap().empty());
        page->calendarView()->hideAlertview();
        // Gives an error text time to go before the next case puts up a new page.
        loop->advance(3);
    }
}

}  // namespace
}  // namespace NimbravaTest
