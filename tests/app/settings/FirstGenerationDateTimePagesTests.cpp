// The date-and-time page and the zone list of first-generation devices, created as the advanced page opens them,
// on a window linked to the simulated camera over loopback: the rows from the phone's clock, the zone table's
// edges, every packet's bytes as the SDK got them, the device's basic information confirming or refusing a
// change, the 16-s guard and the 0.2-s question on the manual clock, and the zone list's judgement.
#include <gtest/gtest.h>

#include <mutex>
#include <regex>
#include <string>
#include <vector>

#include "QZSPlayerSDK/QZSPlayerSDK.h"
#include "SVProgressHUD/SVProgressHUD.h"
#include "UIKit/UIApplication.h"
#include "UIKit/UIButton.h"
#include "UIKit/UILabel.h"
#include "UIKit/UISwitch.h"
#include "UIKit/UIWindow.h"
#include "app/settings/FirstGenerationWindowTestSupport.h"
#include "app/settings/SettingsPagesTestSupport.h"
#include "common/cells/SAListRightSwitchCell.h"
#include "common/hud/STProgressHUD.h"
#include "common/pickers/SAHDateTimePickerView.h"
#include "common/tools/XQFastMethod.h"
#include "home/SAChannelModel.h"
#include "network/devicelink/SAOneRecevieTools.h"
#include "network/devicelink/SAOneSendData.h"
#include "settings/SAAdjustTimeController.h"
#include "settings/SATiemAreaSettingController.h"
#include "settings/storage/SAOneRecordTypeView.h"

// Named, not anonymous: the settings tests are compiled together, and their helpers' names repeat.
namespace first_generation_date_time {

using namespace SettingsTest;
using FirstGenerationTest::Bytes;
using FirstGenerationTest::kDeviceWait;

constexpr int kWindow = 2;

Bytes bytesOf(const std::string& text) { return Bytes(text.begin(), text.end()); }
Bytes word(uint32_t value) { return {uint8_t(value), uint8_t(value >> 8), uint8_t(value >> 16), uint8_t(value >> 24)}; }
Bytes operator+(Bytes left, const Bytes& right) {
    left.insert(left.end(), right.begin(), right.end());
    return left;
}
// Short form 3: the text from byte 4, then 16 zero bytes.
Bytes settingsPacket(const std::string& text) { return word(3) + bytesOf(text) + Bytes(16, 0); }
// Short form 10: the text from byte 4.
Bytes clockPacket(const std::string& text) { return word(10) + bytesOf(text); }
const Bytes kBasicInfo{0x05, 0x40, 0, 0, 1, 0, 0, 0};

class DateTimePagesTest : public FirstGenerationTest::FirstGenerationWindowTest {
protected:
    void TearDown() override {
        // Pickers and pop-ups live on the window, over any page.
        if (auto key = UIApplication::sharedApplication()->keyWindow()) {
            const auto views = key->subviews();
            for (const auto& each : views)
                if (std::dynamic_pointer_cast<SAHDateTimePickerView>(each) || std::dynamic_pointer_cast<SAOneRecordTypeView>(each))
                    each->removeFromSuperview();
        }
        FirstGenerationWindowTest::TearDown();
    }

    // The page as the advanced page opens it.
    SAAdjustTimeController::Ptr openTime(const std::string& zone, const std::string& format, bool networkTime,
                                         int window = kWindow) {
        auto page = NSNew<SAAdjustTimeController>();
        page->setChannelModel(cameraModel);
        page->selectLocalChannel = window;
        page->currenZoneStr = zone;
        page->formatteStr = format;
        page->switchIsOn = networkTime;
        return push(page);
    }
    SATiemAreaSettingController::Ptr openZones(int32_t selected) {
        auto page = NSNew<SATiemAreaSettingController>();
        page->timeAreaArr = SAAdjustTimeController::zoneTexts();
        page->selectAreaIndex = selected;
        page->selectLocalChannel = kWindow;
        page->indexCallBack = [this](NSInteger row) { reported.push_back(row); };
        page->netTimeCallBack = [this](bool on) { netTimeReported.push_back(on); };
        return push(page);
    }
    std::vector<Bytes> packets(int ch = kWindow) const { return FirstGenerationWindowTest::packets(ch); }
    bool confirmed(const SAAdjustTimeController::Ptr& page) {
        return waitFor([&] { return !page->isConfirming(); }, kDeviceWait);
    }
    bool judged(const SATiemAreaSettingController::Ptr& page) {
        return waitFor([&] { return !page->isWaiting(); }, kDeviceWait);
    }
    bool spinnerShows() const { return SVProgressHUD::isVisible() && hudText().empty(); }
    static std::vector<std::string> rightTitles(const SAAdjustTimeController::Ptr& page, size_t section) {
        std::vector<std::string> found;
        for (const auto& item : page->dataArray().at(section)) found.push_back(item->rightTitle);
        return found;
    }
    // The rows the zone list marks.
    static std::vector<NSInteger> marked(const SATiemAreaSettingController::Ptr& page) {
        std::vector<NSInteger> rows;
        for (NSInteger row = 0; row < NSInteger(page->dataArray().size()); ++row) {
            auto cell = page->cellForRowAtIndexPath(*page->areaTableView(), NSIndexPath::indexPathForRow(row, 0));
            if (cell->accessoryType() == UITableViewCellAccessoryCheckmark) rows.push_back(row);
        }
        return rows;
    }
    // What the page writes for the phone's clock now in the format: date and time.
    static std::pair<std::string, std::string> phoneClockIn(const std::string& format) {
        const std::string written = SAAdjustTimeController::dateInFormat(XQFastMethod::getCurrentTime(), format);
        const size_t blank = written.find(' ');
        return {written.substr(0, blank), blank == std::string::npos ? "" : written.substr(blank + 1)};
    }

    std::vector<NSInteger> reported;
    std::vector<bool> netTimeReported;
};

// ---- What the page shows ----

TEST(DateTimeConversionTest, ThePhonesClockIsWrittenInEachFormat) {
    struct Case {
        const char* input;
        const char* format;
        const char* written;
    };
    for (const Case& each : {Case{"2026-12-14 16:18:00", "MM/DD/YYYY", "12/14/2026 16:18:00"},
                             Case{"2026-12-14 16:18:00", "YYYY-MM-DD", "2026-12-14 16:18:00"},
                             Case{"2026-12-14 16:18:00", "DD/MM/YYYY", "14/12/2026 16:18:00"},
                             Case{"2026-03-05 00:00:09", "MM/DD/YYYY", "03/05/2026 00:00:09"},
                             // None of the names, no date, an incomplete date: nothing.
                             Case{"2026-12-14 16:18:00", "YYYY/MM/DD", ""}, Case{"2026-12-14 16:18:00", "", ""},
                             Case{"14/12/2026 16:18:00", "DD/MM/YYYY", ""}, Case{"", "DD/MM/YYYY", ""},
                             Case{"2026-12 16:18:00", "DD/MM/YYYY", ""}}) {
        SCOPED_TRACE(std::string(each.input) + " in " + each.format);
        EXPECT_EQ(SAAdjustTimeController::dateInFormat(each.input, each.format), each.written);
    }
    EXPECT_EQ(SAAdjustTimeController::formatNames(), (std::vector<std::string>{"MM/DD/YYYY", "YYYY-MM-DD", "DD/MM/YYYY"}));
}

TEST(DateTimeConversionTest, TheZoneTableRunsFromTwelveEastToTwelveWest) {
    struct Case {
        const char* zone;
        std::optional<int> row;
    };
    for (const Case& each : {Case{"12", 0}, Case{"8", 4}, Case{"+8", 4}, Case{"0", 12}, Case{"-5", 17}, Case{"-12", 24},
                             Case{"13", std::nullopt}, Case{"-13", std::nullopt}, Case{"x", std::nullopt},
                             Case{"", std::nullopt}, Case{"8.5", std::nullopt}, Case{" 8", std::nullopt},
                             Case{"8x", std::nullopt}, Case{"+", std::nullopt}, Case{"99999999999", std::nullopt}}) {
        SCOPED_TRACE(each.zone);
        EXPECT_EQ(SAAdjustTimeController::zoneRow(each.zone), each.row);
    }
    // The texts name the offsets in that order.
    const auto texts = SAAdjustTimeController::zoneTexts();
    ASSERT_EQ(texts.size(), 25u);
    EXPECT_EQ(texts[0], "UTC+12:00");
    EXPECT_EQ(texts[4], "UTC+08:00");
    EXPECT_EQ(texts[12], "UTC+00:00");
    EXPECT_EQ(texts[17], "UTC-05:00");
    EXPECT_EQ(texts[24], "UTC-12:00");
}

// A zone without a row is shown as it came and opens the list with nothing marked.
TEST_F(DateTimePagesTest, TheZoneRowAndTheListItOpensAtTheTablesEdges) {
    struct Case {
        const char* zone;
        const char* shown;  // else the row's text
        int row;
    };
    for (const Case& each : {Case{"8", nullptr, 4}, Case{"12", nullptr, 0}, Case{"-12", nullptr, 24},
                             Case{"13", "13", -1}, Case{"x", "x", -1}, Case{"", "", -1}}) {
        SCOPED_TRACE(each.zone);
        auto page = openTime(each.zone, "YYYY-MM-DD", true, 0);
        EXPECT_EQ(page->zoneIndex(), each.row);
        const std::string shown = each.shown ? each.shown : SAAdjustTimeController::zoneTexts()[size_t(each.row)];
        EXPECT_EQ(page->dataArray().at(1).at(0)->rightTitle, shown);
        page->didSelectRowAtIndexPath(*page->itemTableView(), NSIndexPath::indexPathForRow(0, 1));
        settle();
        auto list = std::dynamic_pointer_cast<SATiemAreaSettingController>(navigation->topViewController());
        ASSERT_TRUE(list);
        EXPECT_EQ(list->selectAreaIndex, each.row);
        EXPECT_EQ(list->selectLocalChannel, 0);
        EXPECT_EQ(list->timeAreaArr, page->timeAreaArray());
        EXPECT_EQ(marked(list), each.row < 0 ? std::vector<NSInteger>{} : std::vector<NSInteger>{each.row});
        EXPECT_TRUE(packets(0).empty()) << "opening sends nothing";
        if (each.row == 4) picture("first-gen-zone-list.png");
    }
}

TEST_F(DateTimePagesTest, TheRowsFollowNetworkTimeAndShowThePhonesClockInTheFormat) {
    auto on = openTime("8", "DD/MM/YYYY", true, 0);
    EXPECT_EQ(on->title(), localized("device_video_timing"));
    ASSERT_EQ(on->dataArray().size(), 2u);
    ASSERT_EQ(on->dataArray()[0].size(), 1u);
    EXPECT_EQ(on->dataArray()[0][0]->title, localized("device_set_adjustnettime"));
    EXPECT_EQ(on->dataArray()[1][0]->title, localized("device_set_timearea"));
    EXPECT_EQ(on->dataArray()[1][1]->title, localized("device_set_dateformate"));
    EXPECT_EQ(rightTitles(on, 1), (std::vector<std::string>{"UTC+08:00", "DD/MM/YYYY"}));
    auto switchCell = std::dynamic_pointer_cast<SAListRightSwitchCell>(
        on->cellForRowAtIndexPath(*on->itemTableView(), NSIndexPath::indexPathForRow(0, 0)));
    ASSERT_TRUE(switchCell);
    EXPECT_EQ(switchCell->reuseIdentifier(), "SwitchListCell");
    EXPECT_TRUE(switchCell->controlSwitch()->isOn());
    EXPECT_EQ(on->itemTableView()->frame().origin.y, 0);
    EXPECT_EQ(on->heightForRowAtIndexPath(*on->itemTableView(), NSIndexPath::indexPathForRow(0, 1)), 60);
    picture("first-gen-date-time-network-on.png");

    for (const char* format : {"MM/DD/YYYY", "YYYY-MM-DD", "DD/MM/YYYY"}) {
        SCOPED_TRACE(format);
        auto off = openTime("0", format, false, 0);
        ASSERT_EQ(off->dataArray()[0].size(), 3u);
        EXPECT_EQ(off->dataArray()[0][1]->title, localized("device_set_date"));
        EXPECT_EQ(off->dataArray()[0][2]->title, localized("device_set_time"));
        const auto [date, time] = phoneClockIn(format);
        EXPECT_EQ(off->dataArray()[0][1]->rightTitle, date);
        EXPECT_TRUE(std::regex_match(off->dataArray()[0][2]->rightTitle, std::regex("\\d\\d:\\d\\d:\\d\\d")));
        EXPECT_EQ(off->timeFormatteIndex(), *SAAdjustTimeController::formatIndex(format));
        EXPECT_TRUE(std::regex_match(off->selectDate(), std::regex("\\d{4}-\\d\\d-\\d\\d")));
        EXPECT_TRUE(std::regex_match(off->selecTimee(), std::regex("\\d\\d:\\d\\d:\\d\\d")));
        if (std::string(format) == "MM/DD/YYYY") picture("first-gen-date-time-network-off.png");
    }

    // A format that is none of the names leaves the date and time rows empty.
    auto odd = openTime("0", "YY.MM.DD", false, 0);
    EXPECT_EQ(rightTitles(odd, 0), (std::vector<std::string>{"", "", ""}));
    EXPECT_EQ(odd->dataArray()[1][1]->rightTitle, "YY.MM.DD");
}

// ---- The network-time switch ----

TEST_F(DateTimePagesTest, TheSwitchSendsItsPacketAndTheDevicesBasicInformationConfirmsIt) {
    ASSERT_TRUE(link(kWindow));
    auto page = openTime("8", "YYYY-MM-DD", true);
    page->switchControlAction(false);
    EXPECT_TRUE(spinnerShows());
    EXPECT_EQ(page->guardCount(), 15);
    EXPECT_EQ(packets(), (std::vector<Bytes>{settingsPacket("bSntp=0;"), kBasicInfo}));
    EXPECT_EQ(packets()[0].size(), 8u + 20u);
    EXPECT_EQ(page->dataArray()[0].size(), 3u) << "the date and time rows come back at once";
    ASSERT_TRUE(confirmed(page));
    settle();
    EXPECT_FALSE(SVProgressHUD::isVisible());
    EXPECT_FALSE(page->guardCount()) << "the answer stops the guard";
    EXPECT_FALSE(page->switchIsOn);
    EXPECT_EQ(deviceKeeps("bSntp"), "0");

    sdk->clearDataSendRecord();
    page->switchControlAction(true);
    EXPECT_EQ(packets(), (std::vector<Bytes>{settingsPacket("bSntp=1;"), kBasicInfo}));
    EXPECT_EQ(page->dataArray()[0].size(), 1u);
    ASSERT_TRUE(confirmed(page));
    settle();
    EXPECT_EQ(hudText(), "");
    EXPECT_EQ(deviceKeeps("bSntp"), "1");
}

// A device that does not take the switch: its basic information says so, and the switch shows the device's.
TEST_F(DateTimePagesTest, ASwitchTheDeviceDidNotTakeFailsAndShowsTheDevicesState) {
    ASSERT_TRUE(link(kWindow));
    script("settings", "refused");
    auto page = openTime("8", "YYYY-MM-DD", true);
    page->switchControlAction(false);
    ASSERT_TRUE(confirmed(page));
    EXPECT_EQ(hudText(), localized("devset_dev_Fail"));
    EXPECT_TRUE(page->switchIsOn);
    EXPECT_EQ(page->dataArray()[0].size(), 1u);
    EXPECT_EQ(deviceKeeps("bSntp"), "");  // never written: the device's default ("1") stands
    settle(3);

    // Basic information without its items confirms nothing: the switch goes back to what it showed.
    script("settings", "");
    script("basic_info", "empty_msg");
    page->switchControlAction(false);
    ASSERT_TRUE(confirmed(page));
    EXPECT_EQ(hudText(), localized("devset_dev_Fail"));
    EXPECT_TRUE(page->switchIsOn);
}

// The guard: a 1-s timer from 15 per command hides the spinner at the sixteenth second; a change nobody
// confirmed by then is said to have failed.
TEST_F(DateTimePagesTest, TheGuardHidesTheSpinnerAtTheSixteenthSecond) {
    // Window 0 carries nothing, so no answer comes.
    auto page = openTime("8", "YYYY-MM-DD", false, 0);
    page->switchControlAction(true);
    EXPECT_TRUE(spinnerShows());
    loop->advance(5);
    EXPECT_EQ(page->guardCount(), 10);
    page->switchControlAction(false);  // a new command, a new count
    EXPECT_EQ(page->guardCount(), 15);
    loop->advance(15);
    EXPECT_TRUE(spinnerShows()) << "15 s after the second command";
    EXPECT_EQ(page->guardCount(), 0);
    loop->advance(1);
    EXPECT_FALSE(page->guardCount());
    EXPECT_EQ(hudText(), localized("devset_dev_Fail"));
    EXPECT_FALSE(page->isConfirming());
    EXPECT_FALSE(page->switchIsOn) << "what it showed before the unconfirmed change";
    settle(3);

    // A device whose basic information never comes: its echo hides the spinner, the guard still ends the wait.
    ASSERT_TRUE(link(kWindow));
    script("basic_info", "silent");
    auto linked = openTime("8", "YYYY-MM-DD", true);
    linked->switchControlAction(false);
    ASSERT_TRUE(waitFor([&] { return !SVProgressHUD::isVisible(); }, kDeviceWait)) << "any answer hides the spinner";
    EXPECT_TRUE(linked->isConfirming());
    loop->advance(16);
    EXPECT_EQ(hudText(), localized("devset_dev_Fail"));
    EXPECT_TRUE(linked->switchIsOn);
}

// ---- Date, time and format ----

TEST_F(DateTimePagesTest, ThePickersSendTheDateAndTimeInTheFormatThenAskForTheBasicInformation) {
    ASSERT_TRUE(link(kWindow));
    auto page = openTime("8", "MM/DD/YYYY", false);
    page->didSelectRowAtIndexPath(*page->itemTableView(), NSIndexPath::indexPathForRow(1, 0));
    settle(1);
    auto picker = page->dateTimePicker();
    ASSERT_TRUE(picker);
    EXPECT_EQ(picker->datePickerMode(), 0);
    EXPECT_EQ(picker->title(), localized("device_set_alertdate"));
    EXPECT_EQ(picker->superview(), window);
    EXPECT_EQ(picker->frame().size.width, window->bounds().size.width);
    picture("first-gen-date-picker.png");
    EXPECT_TRUE(packets().empty()) << "opening a picker sends nothing";

    // OK hands over the picked date (today), written in the format with the time row's time.
    picker->selectedButtons(picker->okBtn());
    settle(1);
    const std::string today = page->selectDate();
    ASSERT_EQ(packets().size(), 2u);
    EXPECT_EQ(packets()[0], clockPacket("0:" + SAAdjustTimeController::dateInFormat(today + " " + page->selecTimee(), "MM/DD/YYYY")));
    EXPECT_EQ(packets()[1], kBasicInfo);
    ASSERT_TRUE(confirmed(page));
    settle(3);

    sdk->clearDataSendRecord();
    ASSERT_TRUE(picker->clickedOkBtn());
    picker->clickedOkBtn()("2026-03-05");
    const std::string timeBefore = page->selecTimee();
    EXPECT_TRUE(spinnerShows());
    EXPECT_EQ(page->dataArray()[0][1]->rightTitle, "03/05/2026");
    ASSERT_TRUE(confirmed(page));
    settle(3);
    page->didSelectRowAtIndexPath(*page->itemTableView(), NSIndexPath::indexPathForRow(2, 0));
    settle(1);
    ASSERT_TRUE(page->dateTimePicker());
    EXPECT_EQ(page->dateTimePicker()->datePickerMode(), 1);
    EXPECT_EQ(page->dateTimePicker()->title(), localized("device_set_alerttime"));
    page->dateTimePicker()->clickedOkBtn()("16:18:00");
    EXPECT_EQ(page->dataArray()[0][2]->rightTitle, "16:18:00");
    EXPECT_EQ(page->dataArray()[0][1]->rightTitle, "03/05/2026");
    const auto sent = packets();
    ASSERT_EQ(sent.size(), 4u);
    EXPECT_EQ(sent[0], clockPacket("0:03/05/2026 " + timeBefore));
    EXPECT_EQ(sent[1], kBasicInfo);
    EXPECT_EQ(sent[2], clockPacket("0:03/05/2026 16:18:00")) << "the same date again with the new time";
    EXPECT_EQ(sent[3], kBasicInfo);
    ASSERT_TRUE(confirmed(page));
    settle();
    EXPECT_EQ(hudText(), "");
    EXPECT_EQ(deviceKeeps("timeFormat"), "MM/DD/YYYY hh:mm:ss");
    EXPECT_EQ(deviceKeeps("timeSetting"), "0:03/05/2026 16:18:00");
}

TEST_F(DateTimePagesTest, TheFormatPopUpSendsTheClockInTheChosenFormat) {
    ASSERT_TRUE(link(kWindow));
    auto page = openTime("8", "YYYY-MM-DD", false);
    page->didSelectRowAtIndexPath(*page->itemTableView(), NSIndexPath::indexPathForRow(1, 1));
    settle();
    auto popUp = page->formatteView();
    ASSERT_TRUE(popUp);
    EXPECT_EQ(popUp->titleLabel()->text(), localized("device_set_dateformate"));
    ASSERT_EQ(popUp->mDataArr().size(), 3u);
    std::vector<std::string> titles, tags;
    std::vector<bool> marks;
    for (const auto& entry : popUp->mDataArr()) {
        titles.push_back(entry->title);
        tags.push_back(entry->ext);
        marks.push_back(entry->switchIsOn);
        EXPECT_EQ(entry->accessoryType, 1);
    }
    EXPECT_EQ(titles, SAAdjustTimeController::formatNames());
    EXPECT_EQ(tags, (std::vector<std::string>{"0", "1", "2"}));
    EXPECT_EQ(marks, (std::vector<bool>{false, true, false}));
    picture("first-gen-date-format-popup.png");

    popUp->didSelectRowAtIndexPath(*popUp->tableView(), NSIndexPath::indexPathForRow(2, 0));
    popUp->sureButtonDidClicked();
    settle();
    EXPECT_FALSE(popUp->superview()) << "closed";
    EXPECT_EQ(page->formatteStr, "DD/MM/YYYY");
    EXPECT_EQ(page->dataArray()[1][1]->rightTitle, "DD/MM/YYYY");
    EXPECT_EQ(page->dataArray()[0][1]->rightTitle, phoneClockIn("DD/MM/YYYY").first) << "the rows rebuilt in it";
    const auto sent = packets();
    ASSERT_EQ(sent.size(), 2u);
    const std::string text(sent[0].begin() + 4, sent[0].end());
    EXPECT_TRUE(std::regex_match(text, std::regex("2:\\d\\d/\\d\\d/\\d{4} \\d\\d:\\d\\d:\\d\\d"))) << text;
    EXPECT_EQ(sent[0].size(), text.size() + 4);
    EXPECT_EQ(sent[1], kBasicInfo);
    ASSERT_TRUE(confirmed(page));
    settle(3);
    EXPECT_EQ(hudText(), "");
    EXPECT_EQ(deviceKeeps("timeFormat"), "DD/MM/YYYY hh:mm:ss");

    // A device that does not take the clock keeps its format: the page says so and shows the device's.
    script("clock", "refused");
    page->openFormatView();
    settle();
    page->formatteView()->didSelectRowAtIndexPath(*page->formatteView()->tableView(), NSIndexPath::indexPathForRow(0, 0));
    page->formatteView()->sureButtonDidClicked();
    ASSERT_TRUE(confirmed(page));
    settle();
    EXPECT_EQ(hudText(), localized("devset_dev_Fail"));
    EXPECT_EQ(page->formatteStr, "DD/MM/YYYY");
    EXPECT_EQ(page->dataArray()[1][1]->rightTitle, "DD/MM/YYYY");
}

// A format that is none of the three cannot be written: nothing goes to the device rather than "0:".
TEST_F(DateTimePagesTest, AnUnknownFormatSendsNoClock) {
    ASSERT_TRUE(link(kWindow));
    auto page = openTime("8", "YY.MM.DD", false);
    page->dateTimePicked("2026-03-05");
    page->dateTimePicked("16:18:00");
    EXPECT_TRUE(packets().empty());
    EXPECT_FALSE(SVProgressHUD::isVisible());
    EXPECT_FALSE(page->guardCount());
    EXPECT_EQ(page->dataArray()[0][1]->rightTitle, "");
    EXPECT_EQ(page->dataArray()[0][2]->rightTitle, "16:18:00");

    // The pop-up opens with nothing marked; confirming nothing sends nothing and leaves it open.
    page->openFormatView();
    settle();
    ASSERT_TRUE(page->formatteView());
    for (const auto& entry : page->formatteView()->mDataArr()) EXPECT_FALSE(entry->switchIsOn);
    page->formatteView()->sureButtonDidClicked();
    settle();
    EXPECT_TRUE(page->formatteView());
    EXPECT_TRUE(packets().empty());
    // A choice then writes the picked date in it.
    page->formatteView()->didSelectRowAtIndexPath(*page->formatteView()->tableView(), NSIndexPath::indexPathForRow(1, 0));
    page->formatteView()->sureButtonDidClicked();
    ASSERT_EQ(packets().size(), 2u);
    EXPECT_EQ(packets()[0], clockPacket("1:2026-03-05 16:18:00"));
    ASSERT_TRUE(confirmed(page));
    settle();
    EXPECT_EQ(hudText(), "");
}

// ---- The zone list ----

TEST_F(DateTimePagesTest, AZoneIsSentAndTheBasicInformationAskedAFifthOfASecondLater) {
    ASSERT_TRUE(link(kWindow));
    auto list = openZones(12);
    EXPECT_EQ(list->title(), localized("device_set_timeareaset"));
    ASSERT_EQ(list->dataArray().size(), 25u);
    EXPECT_EQ(list->dataArray()[4]->title, "UTC+08:00");
    EXPECT_EQ(marked(list), std::vector<NSInteger>{12});
    EXPECT_EQ(list->heightForRowAtIndexPath(*list->areaTableView(), NSIndexPath::indexPathForRow(0, 0)), 60);

    list->didSelectRowAtIndexPath(*list->areaTableView(), NSIndexPath::indexPathForRow(4, 0));
    EXPECT_TRUE(spinnerShows());
    EXPECT_EQ(marked(list), std::vector<NSInteger>{4});
    EXPECT_TRUE(reported.empty()) << "nothing is reported before the device tells";
    EXPECT_EQ(packets(), std::vector<Bytes>{settingsPacket("timezone=8;bSntp=1;")});
    loop->advance(0.19);
    EXPECT_EQ(packets().size(), 1u);
    loop->advance(0.01);
    EXPECT_EQ(packets(), (std::vector<Bytes>{settingsPacket("timezone=8;bSntp=1;"), kBasicInfo}));
    ASSERT_TRUE(judged(list));
    EXPECT_EQ(hudText(), localized("device_set_success"));
    EXPECT_EQ(reported, std::vector<NSInteger>{4});
    EXPECT_EQ(netTimeReported, std::vector<bool>{true});
    EXPECT_EQ(list->preIndex(), 4);
    settle();
    EXPECT_NE(navigation->topViewController(), list) << "the page closes";
    EXPECT_EQ(deviceKeeps("timezone"), "8");

    // The table's last row is 12 hours west.
    auto again = openZones(4);
    again->chooseRow(24);
    EXPECT_EQ(packets().back(), settingsPacket("timezone=-12;bSntp=1;"));
    again->chooseRow(25);
    again->chooseRow(-1);
    EXPECT_EQ(packets().back(), settingsPacket("timezone=-12;bSntp=1;")) << "rows outside the list send nothing";
    loop->advance(0.2);
    ASSERT_TRUE(judged(again));
    EXPECT_EQ(reported.back(), 24);
    settle();
}

TEST_F(DateTimePagesTest, OnlyTheBasicInformationJudgesAndARefusalMarksTheOpeningRowAgain) {
    ASSERT_TRUE(link(kWindow));
    struct Case {
        const char* kind;
        const char* how;
    };
    // The device keeps its zone (the refused packet) or tells none (basic information without items).
    for (const Case& each : {Case{"settings", "refused"}, Case{"basic_info", "empty_msg"}}) {
        SCOPED_TRACE(each.kind);
        script("settings", "");
        script("basic_info", "");
        script(each.kind, each.how);
        // A zone no row below stands for, so only a taken packet could match.
        cloud().setDeviceSetting(firstCamera, -1, "timezone", PlistValue("3"));
        auto list = openZones(12);
        list->chooseRow(4);
        loop->advance(0.2);
        ASSERT_TRUE(judged(list));
        EXPECT_EQ(hudText(), localized("devset_dev_Fail"));
        EXPECT_EQ(list->currentSelectIndex(), 12);
        EXPECT_EQ(marked(list), std::vector<NSInteger>{12});
        EXPECT_TRUE(reported.empty());
        EXPECT_TRUE(netTimeReported.empty());
        settle();
        EXPECT_EQ(navigation->topViewController(), list);
        settle(3);
    }

    // The zone packet's own echo is no judgement: without basic information the mark and the spinner stay.
    script("settings", "");
    script("basic_info", "silent");
    auto list = openZones(12);
    list->chooseRow(6);
    loop->advance(0.2);
    ASSERT_TRUE(waitFor([&] { return deviceKeeps("timezone") == "6"; }, kDeviceWait));
    settle();
    EXPECT_TRUE(list->isWaiting());
    EXPECT_TRUE(spinnerShows());
    EXPECT_EQ(marked(list), std::vector<NSInteger>{6});
    loop->advance(STProgressHUD::afterDismissDelay);
    EXPECT_FALSE(SVProgressHUD::isVisible()) << "the HUD's own safety dismissal";

    // A later basic information that tells the zone closes the page.
    script("basic_info", "");
    SAOneSendData::sendRemoteGetBasicInfo(kWindow);
    ASSERT_TRUE(judged(list));
    EXPECT_EQ(hudText(), localized("device_set_success"));
    EXPECT_EQ(reported, std::vector<NSInteger>{6});
    settle();
}

// From the date page: a confirmed zone reaches its row, and the network time the zone packet turned on its switch.
TEST_F(DateTimePagesTest, TheDatePageTakesTheConfirmedZoneAndNetworkTime) {
    ASSERT_TRUE(link(kWindow));
    script("settings", "");
    auto page = openTime("0", "YYYY-MM-DD", false);
    // The device shows network time off, as the page does.
    page->switchControlAction(false);
    ASSERT_TRUE(confirmed(page));
    settle();
    page->didSelectRowAtIndexPath(*page->itemTableView(), NSIndexPath::indexPathForRow(0, 1));
    settle();
    auto list = std::dynamic_pointer_cast<SATiemAreaSettingController>(navigation->topViewController());
    ASSERT_TRUE(list);
    EXPECT_EQ(list->selectAreaIndex, 12);
    EXPECT_EQ(list->selectLocalChannel, kWindow);
    list->chooseRow(17);
    EXPECT_EQ(page->zoneIndex(), 12) << "nothing before the device tells";
    loop->advance(0.2);
    ASSERT_TRUE(judged(list));
    settle();
    EXPECT_EQ(navigation->topViewController(), page);
    EXPECT_EQ(page->zoneIndex(), 17);
    EXPECT_EQ(page->currenZoneStr, "-5");
    EXPECT_EQ(page->dataArray()[1][0]->rightTitle, "UTC-05:00");
    EXPECT_TRUE(page->switchIsOn);
    EXPECT_EQ(page->dataArray()[0].size(), 1u);

    // A refused zone leaves the page's row as it was, and the page's next command still reaches it.
    script("settings", "refused");
    page->didSelectRowAtIndexPath(*page->itemTableView(), NSIndexPath::indexPathForRow(0, 1));
    settle();
    list = std::dynamic_pointer_cast<SATiemAreaSettingController>(navigation->topViewController());
    ASSERT_TRUE(list);
    list->chooseRow(4);
    loop->advance(0.2);
    ASSERT_TRUE(judged(list));
    navigation->popViewControllerAnimated(false);
    settle(3);
    EXPECT_EQ(page->dataArray()[1][0]->rightTitle, "UTC-05:00");
    EXPECT_EQ(page->zoneIndex(), 17);
    script("settings", "");
    page->switchControlAction(false);
    ASSERT_TRUE(confirmed(page));
    settle();
    EXPECT_EQ(hudText(), "");
    EXPECT_FALSE(page->switchIsOn);
}


// What the pages read of the device's answers, by name and type, as the application's own reader gives them.
class Collector : public NimbravaSendDataDelegate {
public:
    void nimbravaSendDataCallBackChannel(int channel, int state, const NSDictionary& reply) override {
        {
            std::lock_guard lock(mutex);
            answers.push_back(SAOneRecevieTools::nimbravaSendDataCallBackChannel(channel, state, PlistValue(reply)));
        }
        dispatch_async(dispatch_get_main_queue(), [] {});
    }
    size_t count() {
        std::lock_guard lock(mutex);
        return answers.size();
    }
    std::mutex mutex;
    std::vector<SAOneRecevieData::Ptr> answers;
};

TEST_F(DateTimePagesTest, TheDevicesAnswersCarryWhatThePagesRead) {
    ASSERT_TRUE(link(kWindow));
    auto collector = std::make_shared<Collector>();
    sdk->setNimbravaSendDataDelegate(collector);
    SAOneSendData::RemoteSetDeviceNetTimer(kWindow, 1024, 0);
    SAOneSendData::RemoteSetDeviceWithTimezone(kWindow, -5);
    SAOneSendData::RemoteSetDeviceNetTimer(kWindow, 1024, 0);
    SAOneSendData::RemoteSetDeviceTimerInfo(kWindow, "2:14/12/2030 16:18:00");
    ASSERT_TRUE(waitFor([&] { return collector->count() == 5; }, kDeviceWait));
    EXPECT_EQ(packets(), (std::vector<Bytes>{settingsPacket("bSntp=0;"), settingsPacket("timezone=-5;bSntp=1;"),
                                             settingsPacket("bSntp=0;"), clockPacket("2:14/12/2030 16:18:00"), kBasicInfo}));
    // The short forms' echoes are no basic information and tell nothing.
    for (size_t i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        EXPECT_NE(collector->answers[i]->chatType(), SAOneRecevieData::kBasicInfo);
        EXPECT_FALSE(collector->answers[i]->afterDict());
    }
    const auto& basic = collector->answers[4];
    ASSERT_EQ(basic->chatType(), SAOneRecevieData::kBasicInfo);
    ASSERT_TRUE(basic->afterDict());
    const auto& items = *basic->afterDict();
    // "timezone": whole hours as decimal text; "timeFormat": a format name, a blank, a time format; "bSntp": "0"/"1".
    EXPECT_EQ(items.at("timezone"), "-5");
    EXPECT_EQ(SAAdjustTimeController::zoneRow(items.at("timezone")), 17);
    EXPECT_EQ(items.at("timeFormat"), "DD/MM/YYYY hh:mm:ss");
    EXPECT_EQ(items.at("bSntp"), "0");
    EXPECT_TRUE(std::regex_match(items.at("deviceTime"), std::regex("2030-12-14 16:18:0\\d"))) << items.at("deviceTime");
    sdk->setNimbravaSendDataDelegate({});
}

}  // namespace first_generation_date_time
