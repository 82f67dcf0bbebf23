// The read-only pages and the rename page a settings row opens: the ability grid (its lines, heights, the
// list it draws, names outside the vocabulary), the offline help row's height, and renames against the local
// service by kind and road with the name rules and the offline answer.
#include <gtest/gtest.h>

#include "Foundation/NSJSONSerialization.h"
#include "Foundation/NSString.h"
#include "SettingsPagesTestSupport.h"
#include "UIKit/UIScreen.h"
#include "home/SAHomeDeviceConfig.h"
#include "settings/general/SADeviceAbilityCell.h"
#include "settings/general/SADeviceAbilityVC.h"
#include "settings/general/SADeviceOfflineHelpVC.h"
#include "settings/general/SADeviceSetNameCell.h"
#include "common/alerts/SAAlertView.h"
#include "UIKit/UIApplication.h"
#include "settings/general/SAEditDeviceNameVC.h"
#include "settings/general/SAOfflineHelpCell.h"

namespace {

using namespace SettingsTest;

// Builds a list of exactly `count` ability names by walking the app's own table and starting again
// at its beginning when `count` is larger than the table. The modulo needs that table to hold at
// least one name.
PlistValue names(size_t count) {
    PlistValue::Array list;
    const auto& known = SAHomeDeviceConfig::abilityNames();
    for (size_t i = 0; i < count; ++i) list.emplace_back(known[i % known.size()]);
    return PlistValue(std::move(list));
}

class SADeviceInfoPagesTest : public SettingsPageTest {
protected:
    // The navigation controller goes first, and with it its hold on the pages pushed by the test,
    // before the shared fixture takes down the rest.
    void TearDown() override {
        navigation.reset();
        SettingsPageTest::TearDown();
    }
};

TEST_F(SADeviceInfoPagesTest, TheAbilityGridDrawsFourALineAndItsRowGrowsByLines) {
    // The 226 is four 54-point places plus 5 points at each side, and what is left is split into
    // five gaps. On a 375-point screen the gap is 29.8, so the icons start at 34.8, 118.6, 202.4
    // and 286.2.
    const CGFloat width = UIScreen::mainScreen()->bounds().size.width, gap = (width - 226) / 5;
    const struct Case {
        size_t count;
        // The expected height is 114 for each started line of four, plus 114 once: 9 abilities
        // take 3 lines, so 4 * 114 = 456. No abilities still leave 114.
        CGFloat height;
    } cases[] = {{0, 114}, {1, 228}, {4, 228}, {5, 342}, {9, 456}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.count);
        // Both lists get the same names, so the result does not depend on whether the row counts
        // as a device or as a recorder's channel.
        auto row = cameraRow();
        (*row->dict)["ability"] = names(c.count);
        (*row->dict)["channelAbility"] = names(c.count);
        auto page = NSNew<SADeviceAbilityVC>();
        page->setSetModel(row);
        push(page);
        ASSERT_EQ(page->sources().size(), 2u);
        EXPECT_DOUBLE_EQ(page->heightForRowAtIndexPath(*page->tableView(), NSIndexPath::indexPathForRow(0, 1)), c.height);
        EXPECT_DOUBLE_EQ(page->heightForRowAtIndexPath(*page->tableView(), NSIndexPath::indexPathForRow(0, 0)), 88);
        // The cell is asked of the page itself and not of the table, so it is built even when the
        // row would lie below the visible part.
        auto cell = std::dynamic_pointer_cast<SADeviceAbilityCell>(
            page->cellForRowAtIndexPath(*page->tableView(), NSIndexPath::indexPathForRow(0, 1)));
        ASSERT_TRUE(cell);
        ASSERT_EQ(cell->icons().size(), c.count);
        for (size_t i = 0; i < c.count; ++i) {
            const CGRect frame = cell->icons()[i]->frame();
            EXPECT_DOUBLE_EQ(frame.origin.x, gap + 5 + (gap + 54) * CGFloat(i % 4));
            EXPECT_DOUBLE_EQ(frame.origin.y, CGFloat(i / 4) * 114 + 16);
            EXPECT_TRUE(cell->icons()[i]->image()) << i;
            EXPECT_FALSE(cell->labels()[i]->text().empty());
        }
        if (c.count == 9) picture("settings-abilities.png");
        // Empties the stack so that the next count is pushed onto a bare navigation controller and
        // not on top of this page.
        navigation->setViewControllers({}, false);
    }
}

TEST_F(SADeviceInfoPagesTest, AChannelDrawsItsOwnListAndAnUnknownNameKeepsAnEmptyPlace) {
    auto row = cameraRow();
    (*row->dict)["ability"] = PlistValue::array({"ptz", "talk"});
    (*row->dict)["channelAbility"] = PlistValue::array({"motiondetect", "no_such_ability", "coveralarm"});
    auto cell = NSNew<SADeviceAbilityCell>();
    cell->initWithStyle(UITableViewCellStyleDefault, "SADeviceAbilityCell");
    cell->setModel(row);
    EXPECT_EQ(cell->icons().size(), 2u) << "a device draws its device list";
    (*row->dict)["isBelongtoNVR"] = PlistValue(1);
    // The same cell is filled a second time on purpose, to show that setModel removes the two
    // icons and labels of the first fill before it draws the new ones.
    cell->setModel(row);
    ASSERT_EQ(cell->icons().size(), 3u) << "a recorder's channel its channel list, drawn anew";
    // Three icons and three labels. Leftovers of the first fill would bring the total to ten.
    EXPECT_EQ(cell->contentView()->subviews().size(), 6u);
    // The unknown name still takes the middle place, with neither picture nor text, so the third
    // ability is not shifted to the left.
    EXPECT_FALSE(cell->icons()[1]->image());
    EXPECT_EQ(cell->labels()[1]->text(), "");
    EXPECT_EQ(cell->labels()[0]->text(), SAHomeDeviceConfig::getDeviceAbility()["motiondetect"]["name"].stringValue());
    // "1" as text counts too; a list that is no list draws nothing.
    (*row->dict)["isBelongtoNVR"] = PlistValue("1");
    (*row->dict)["channelAbility"] = PlistValue("motiondetect");
    cell->setModel(row);
    EXPECT_TRUE(cell->icons().empty());
}

TEST_F(SADeviceInfoPagesTest, TheOfflineHelpRowIsAsHighAsItsLongTextAndShowsWhenTheDeviceWentOffline) {
    auto row = cameraRow();
    (*row->dict)["onlineState"] = PlistValue("OFFLINE");
    (*row->dict)["offlineTime"] = PlistValue("2026-12-17 08:15:02");
    auto page = NSNew<SADeviceOfflineHelpVC>();
    page->setSetModel(row);
    push(page);
    EXPECT_EQ(page->title(), localized("device_offline_helper"));
    ASSERT_EQ(page->sources().size(), 2u);
    auto cell = std::dynamic_pointer_cast<SAOfflineHelpCell>(
        page->cellForRowAtIndexPath(*page->tableView(), NSIndexPath::indexPathForRow(0, 1)));
    ASSERT_TRUE(cell);
    EXPECT_EQ(cell->offLineTimeLab()->text(), "2026-12-17 08:15:02");
    EXPECT_EQ(cell->titleLabel()->text(), localized("connect_code_1006"));
    // The text height is taken from the cell and not written as a number, since it follows the
    // font and the language. The page must add 70 points to the same measure for the remainder of
    // the row.
    const CGFloat text = cell->getAttrbutedHeight();
    EXPECT_GT(text, 40) << "several lines of help";
    EXPECT_DOUBLE_EQ(page->heightForRowAtIndexPath(*page->tableView(), NSIndexPath::indexPathForRow(0, 1)), text + 70);
    picture("settings-offline-help.png");
}

class SAEditDeviceNameVCTest : public SettingsPageTest {
protected:
    // The page holds blocks that point back into this fixture, so it is let go before the shared
    // teardown starts.
    void TearDown() override {
        page.reset();
        SettingsPageTest::TearDown();
    }
    // Opens a fresh page for the row. Both callbacks are set before the push, so nothing the page
    // reports from its loading onwards can be missed, and what they receive is kept in `told` and
    // `requests`.
    void open(const SADeviceSetModel::Ptr& row) {
        page = NSNew<SAEditDeviceNameVC>();
        page->setSetModel(row);
        page->setRefreshVoidBlock([this](const std::string& text) { told.push_back(text); });
        page->setRefreshRequestBlock([this](const std::string&) { ++requests; });
        push(page);
    }
    // The rename with its answer waited for.
    void rename(const std::string& name, const std::string& path) {
        // Requests pile up over a test, so the wait compares with the number already there; a
        // plain check for one request would be met at once by an earlier rename to the same path.
        const size_t before = sent(path).size();
        ASSERT_TRUE(page->renameWithTitle(name));
        // A recorded request only proves that the rename arrived. The clients must also be idle
        // before the answer's effects on the row and the callbacks can be checked.
        ASSERT_TRUE(waitFor([&] { return sent(path).size() > before && NimbravaTest::serviceClientsIdle(); }, 20));
        settle();
    }
    SAEditDeviceNameVC::Ptr page;
    // Texts handed to the opener, in order: "1" follows a rename that went through, "3" one
    // answered as offline.
    std::vector<std::string> told;
    // Counts calls of the other callback, which the renames checked here must leave at zero.
    int requests = 0;
};

TEST_F(SAEditDeviceNameVCTest, TheCloudCameraIsRenamedOnTheServiceAndTheOpenerHearsIt) {
    auto row = cameraRow();
    (*row->dict)["accessProtocol"] = PlistValue("PUBLICCLOUD");
    open(row);
    ASSERT_EQ(page->sources().size(), 2u) << "the plain form drops the detail section";
    EXPECT_TRUE(page->sources()[0][0]->isShowEdit);
    EXPECT_EQ(page->sources()[1].size(), 2u) << "a cloud device keeps the firmware row";
    EXPECT_FALSE(page->footView());
    picture("settings-device-detail.png");
    rename("Front garden", "/v1/udms/device/edit_device_name");
    const PlistValue body = sent("/v1/udms/device/edit_device_name").back();
    EXPECT_EQ(body["deviceSn"].stringValue(), cloudCamera);
    EXPECT_EQ(body["accessProtocol"].stringValue(), "PUBLICCLOUD");
    EXPECT_EQ(row->fact("deviceName").stringValue(), "Front garden");
    EXPECT_EQ(told, std::vector<std::string>{"1"});
    EXPECT_EQ(requests, 0);

    // Offline: the opener hears "3" and the name stays.
    cloud().force(refusedUndone("/v1/udms/device/edit_device_name", 3004));
    // A forced refusal is still recorded by the service, so the helper's wait for one more request
    // also works for this failing rename.
    rename("Back garden", "/v1/udms/device/edit_device_name");
    EXPECT_EQ(row->fact("deviceName").stringValue(), "Front garden");
    EXPECT_EQ(told, (std::vector<std::string>{"1", "3"}));
}

// The rename button beside the name is a pencil picture (the fonts have no pencil glyph), and it opens the rename.
TEST_F(SAEditDeviceNameVCTest, TheRenameMarkIsAPictureThatOpensTheRename) {
    open(cameraRow());
    // Here the cell comes from the table, because the tap and the pixel check below need the one
    // that is really on the screen.
    auto cell = std::dynamic_pointer_cast<SADeviceSetNameCell>(page->tableView()->cellForRowAtIndexPath(NSIndexPath::indexPathForRow(0, 0)));
    ASSERT_TRUE(cell);
    ASSERT_FALSE(cell->editBtn()->isHidden());
    EXPECT_EQ(cell->editBtn()->currentTitle(), "");
    ASSERT_TRUE(cell->editBtn()->currentImage());
    EXPECT_EQ(cell->editBtn()->currentImage()->size(), CGSizeMake(24, 24));
    // Layout comes before drawing, and both before any pixel is read; otherwise the button's frame
    // and the picture could be out of date.
    window->layoutIfNeeded();
    window->render();
    // A null target view converts to window coordinates, the ones the pixel lookup uses.
    const CGRect mark = cell->editBtn()->convertRectToView(cell->editBtn()->bounds(), nullptr);
    int drawn = 0;
    // Samples the button point by point, 2 points in from its edges, and counts the samples with
    // red below 200 as strokes of the pencil on a light ground.
    for (CGFloat y = mark.origin.y + 2; y < CGRectGetMaxY(mark) - 2; y += 1)
        for (CGFloat x = mark.origin.x + 2; x < CGRectGetMaxX(mark) - 2; x += 1)
            if (windowPixel(x, y).r < 200) ++drawn;
    EXPECT_GT(drawn, 20) << "the pencil is drawn";
    input->tap(cell->editBtn());
    loop->advance(1);
    auto keyWindow = UIApplication::sharedApplication()->keyWindow();
    // The pop-up is looked for in the key window by its tag, as it is not a subview of the page.
    auto alert = keyWindow ? keyWindow->viewWithTag(SAAlertView::alertTag) : nullptr;
    EXPECT_TRUE(alert) << "the rename pop-up";
    // Taken away by hand so that it does not stay over the window when the test ends.
    if (alert) alert->removeFromSuperview();
    loop->advance(1);
}

TEST_F(SAEditDeviceNameVCTest, NamesBreakingTheRulesAreRefusedBeforeAnythingIsSent) {
    auto row = cameraRow();
    open(row);
    // This character takes 3 bytes in UTF-8 but 2 in GB 18030, so the string is 45 bytes here and
    // 30 by the device's measure. The cuts at 30 and 33 bytes below therefore fall between
    // characters and give 10 and 11 of them.
    const std::string fifteen = [] { std::string s; for (int i = 0; i < 15; ++i) s += "园"; return s; }();
    const struct Case {
        const char* what;
        std::string name;
        // Chooses the length rule: a device's name is measured in GB 18030 bytes, a channel's in
        // UTF-8 bytes. With either measure 30 passes. The emoji name is far shorter than that, so
        // it is refused for its character and not its length.
        bool channel;
        bool accepted;
    } cases[] = {
        {"15 Chinese characters are 30 GB 18030 bytes", fifteen, false, true},
        {"16 are 32", fifteen + "园", false, false},
        {"an emoji", "Garden \xF0\x9F\x98\x80", false, false},
        {"nothing", "", false, false},
        {"10 Chinese characters are 30 UTF-8 bytes for a channel", fifteen.substr(0, 30), true, true},
        {"11 are 33", fifteen.substr(0, 33), true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        (*row->dict)["isBelongtoNVR"] = PlistValue(c.channel ? "1" : "0");
        // Clears the service's record, so the count of zero below speaks of this case alone and
        // not of an accepted name before it.
        cloud().reset();
        const bool sentIt = page->renameWithTitle(c.name);
        EXPECT_EQ(sentIt, c.accepted);
        if (!c.accepted) {
            EXPECT_EQ(hudText(), localized("device_nameErrorTips"));
        }
        // Waits even for a refused name, so that a request sent by mistake would have arrived
        // before the count is read.
        ASSERT_TRUE(idle());
        settle();
        if (!c.accepted) {
            EXPECT_EQ(cloud().requests().count(), 0u);
        }
    }
}

TEST_F(SAEditDeviceNameVCTest, ARecorderChannelIsRenamedByItsRoad) {
    // The process id in the serial keeps runs that go on at the same time from using the same
    // recorder.
    const std::string shop = "STPNVR" + std::to_string(getpid() % 100000);
    cloud().addDevice({shop, "nvrpass1", "Shop", "NVR", "PUBLICCLOUD", "admin", 4, true, account, ""});
    auto row = cameraRow();
    (*row->dict)["deviceSn"] = PlistValue(shop);
    (*row->dict)["channelId"] = PlistValue("2");
    (*row->dict)["isBelongtoNVR"] = PlistValue(1);
    (*row->dict)["accessProtocol"] = PlistValue("PUBLICCLOUD");
    open(row);
    // A channel of a cloud recorder is renamed by a command relayed to the recorder, not by the
    // path that renames a camera; this wait would run out if the page took the other road.
    rename("Gate", "/v1/udms/trans_cmd");
    // The relayed body carries the command as JSON text in "data", so it has to be parsed before
    // its members can be checked.
    const PlistValue command = NSJSONSerialization::JSONObjectWithData(sent("/v1/udms/trans_cmd").back()["data"].stringValue());
    EXPECT_EQ(command["method"].stringValue(), "chnosd_set_param");
    EXPECT_EQ(command["param"]["attr"]["channelName"].stringValue(), "Gate");
    EXPECT_EQ(command["param"]["channelid"].integerValue(), 2);
    EXPECT_EQ(told, std::vector<std::string>{"1"});
    EXPECT_EQ(requests, 0);
}

TEST_F(SAEditDeviceNameVCTest, TheDetailFormOfASharedDeviceOffersTheGiveBack) {
    auto row = cameraRow();
    (*row->dict)["deviceDetail"] = PlistValue("1");
    (*row->dict)["shareNumber"] = PlistValue("");
    (*row->dict)["accessProtocol"] = PlistValue("PUBLICCLOUD");
    open(row);
    EXPECT_EQ(page->title(), localized("device_rdetail"));
    ASSERT_EQ(page->sources().size(), 2u) << "the detail form drops the last section";
    // The detail form only shows the name, so its first row offers no editing, unlike the plain
    // form above.
    EXPECT_FALSE(page->sources()[0][0]->isShowEdit);
    ASSERT_TRUE(page->footView());
    // A detail form of a device reached directly has no give-back.
    navigation->setViewControllers({}, false);
    (*row->dict)["accessProtocol"] = PlistValue("ROROZEDA2");
    // A new page is opened for the changed protocol, so the footer is worked out afresh and does
    // not carry over from the first page.
    open(row);
    EXPECT_FALSE(page->footView());
}

}  // namespace
