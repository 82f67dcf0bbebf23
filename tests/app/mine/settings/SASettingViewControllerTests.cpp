// The application's settings page on a window with the manual clock: the form built from the stored
// preferences and its look, each switch path (the same state again, the echo switch handed to the player SDK
// once, the network reminder switched on, or off with its confirmation cancelled or confirmed), which taps do
// something, the cache size at build and afresh in the clearing alert, the clearing itself, the jump to the
// system settings, and pictures of the page and its two alerts.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Foundation/NSData.h"
#include "Foundation/NSDispatch.h"
#include "Foundation/NSFileManager.h"
#include "Foundation/NSPathUtilities.h"
#include "Foundation/NSString.h"
#include "Foundation/NSURL.h"
#include "PLXMacros/LVCGCommon.h"
#include "QZSPlayerSDK/QZSPlayerSDK.h"
#include "SDWebImage/SDImageCache.h"
#include "UIKit/UIApplication.h"
#include "UIKit/UIEventInjector.h"
#include "UIKit/UIFont.h"
#include "UIKit/UINavigationItem.h"
#include "app/settings/ViewChecks.h"
#include "app/share/persons/SharePersonsTestSupport.h"
#include "common/controls/LQXSwitch.h"
#include "common/tools/SAUserDefaultsTools.h"
#include "mine/SASettingViewController.h"
#include "support/TestSupport.h"
#include "support/TextFit.h"

namespace {

using namespace SharePersonsTest;
using SettingsTest::sameColour;

constexpr NSInteger kNetworkRow = SASettingFormModel::RowMobileNetwork;
constexpr NSInteger kCacheRow = SASettingFormModel::RowCache;
constexpr NSInteger kSystemRow = SASettingFormModel::RowSystemSettings;
constexpr NSInteger kEchoRow = SASettingFormModel::RowEchoSuppressio;

NSIndexPath rowPath(NSInteger row) { return NSIndexPath::indexPathForRow(row, 0); }

class SettingsPageTest : public SharePersonsPageTest {
protected:
    void SetUp() override {
        SharePersonsPageTest::SetUp();
        caches = NSSearchPathForDirectoriesInDomains(NSCachesDirectory, NSUserDomainMask, true).front();
        SDImageCache::sharedImageCache()->clearMemory();
        SDImageCache::sharedImageCache()->clearDiskOnCompletion(nullptr);
        NSDispatchWaitForBackgroundWork();
        loop->runUntilIdle();
        openedBefore = UIApplication::sharedApplication()->openedURLs().size();
    }
    void TearDown() override {
        page.reset();
        SharePersonsPageTest::TearDown();
    }
    // The stored preferences, then the page opened at the root of a navigation controller.
    void open(bool reminderClosed = false, bool echoOn = false) {
        SAUserDefaultsTools::updateNeedMobileNetworkStatus(reminderClosed);
        SAUserDefaultsTools::updateEchoSuppressioStatus(echoOn);
        page = show(NSNew<SASettingViewController>());
        settle();
    }
    LVFormTableViewCell::Ptr cell(NSInteger row) {
        auto table = page->tableView();
        table->layoutIfNeeded();
        return std::dynamic_pointer_cast<LVFormTableViewCell>(table->cellForRowAtIndexPath(rowPath(row)));
    }
    LVFormItemModel::Ptr item(NSInteger row) {
        const auto& items = page->formModel()->sectionArray().front()->itemArray;
        return items ? (*items)[size_t(row)] : nullptr;
    }
    LQXSwitch::Ptr switchOf(NSInteger row) const {
        return findView<LQXSwitch>(window, "settingsSwitch" + std::to_string(row));
    }
    // A tap on the switch itself, as the user gives it.
    void tapSwitch(NSInteger row) {
        auto control = switchOf(row);
        ASSERT_TRUE(control) << "no switch on row " << row;
        touches.tap(control);
        settle();
    }
    // A tap on the row's title, away from its switch or arrow.
    void tapRow(NSInteger row) {
        auto shown = findView(window, "settingsRow" + std::to_string(row));
        ASSERT_TRUE(shown) << "no row " << row;
        const CGRect bounds = shown->bounds();
        touches.tap(shown->convertPointToView(CGPointMake(24, bounds.size.height / 2), nullptr));
        settle();
    }
    // The clearing done on its queues and its completion on the main queue.
    void cleared() {
        NSDispatchWaitForBackgroundWork();
        loop->runUntilIdle();
        settle();
    }
    std::vector<std::string> opened() const {
        std::vector<std::string> urls;
        const auto& all = UIApplication::sharedApplication()->openedURLs();
        for (size_t i = openedBefore; i < all.size(); ++i) urls.push_back(all[i] ? all[i]->absoluteString() : "?");
        return urls;
    }
    bool exists(const std::string& path) const { return NSFileManager::defaultManager()->fileExistsAtPath(path); }
    static int aecCalls() { return QZSPlayerSDK::shareInstanceSDK()->aecSetCount(); }
    // Both stored preferences and the switches shown, as "reminder closed, echo on, switch 0, switch 3" in 0/1.
    std::string state() {
        std::string text;
        text += SAUserDefaultsTools::isCloseMobileNetwork() ? '1' : '0';
        text += SAUserDefaultsTools::isEchoSuppressio() ? '1' : '0';
        for (NSInteger row : {kNetworkRow, kEchoRow}) {
            auto shown = cell(row);
            if (!shown) return text + "?";
            EXPECT_EQ(shown->aswitch()->isOn(), item(row)->gender) << "row " << row;
            text += shown->aswitch()->isOn() ? '1' : '0';
        }
        return text;
    }

    SASettingViewController::Ptr page;
    std::string caches;
    size_t openedBefore = 0;
    UIEventInjector touches{nullptr};
};

TEST_F(SettingsPageTest, TheFormsRowsFooterAndTable) {
    NimbravaTest::writeFile(caches + "/clip.bin", std::string(1500, 'c'));
    open();
    EXPECT_EQ(page->navigationItem()->title(), localized("mine_item2"));
    auto table = page->tableView();
    EXPECT_EQ(table->superview(), page->view());
    EXPECT_DOUBLE_EQ(table->frame().origin.y, 0);
    EXPECT_DOUBLE_EQ(table->frame().size.width, page->view()->bounds().size.width);
    EXPECT_DOUBLE_EQ(table->frame().size.height, page->view()->bounds().size.height - lvTabbarSafeBottomMargin());
    EXPECT_TRUE(sameColour(table->backgroundColor(), "#F7F7F8"));
    EXPECT_DOUBLE_EQ(table->contentInset().top, lvAdaptedWidth(10));
    EXPECT_DOUBLE_EQ(table->contentInset().left, 0);
    EXPECT_DOUBLE_EQ(table->contentInset().bottom, 0);
    EXPECT_EQ(table->separatorStyle(), UITableViewCellSeparatorStyleNone);
    EXPECT_EQ(table->estimatedSectionHeaderHeight(), 0);
    EXPECT_EQ(table->estimatedSectionFooterHeight(), 0);
    EXPECT_EQ(page->numberOfSectionsInTableView(*table), 1);
    EXPECT_EQ(page->numberOfRowsInSection(*table, 0), 4);

    const struct Row {
        const char* title;
        NSInteger accessory;
        std::string detail;
        bool line, leaves;
    } rows[] = {{"mine_set_item1", LVFormItemModel::AccessorySwitch, "", true, false},
                {"mine_set_item2", LVFormItemModel::AccessoryArrow, "1.46 KB", true, false},
                {"mine_set_item_to_set", LVFormItemModel::AccessoryArrow, "", true, true},
                {"Echo_Suppressio", LVFormItemModel::AccessorySwitch, "", false, false}};
    for (NSInteger index = 0; index < 4; ++index) {
        const auto& r = rows[index];
        SCOPED_TRACE(r.title);
        auto shown = cell(index);
        ASSERT_TRUE(shown);
        const auto& row = shown->item();
        EXPECT_EQ(row, item(index));
        EXPECT_EQ(row->funcName, localized(r.title));
        EXPECT_EQ(row->funcNamefont->pointSize(), 16);
        EXPECT_EQ(row->accessoryType, r.accessory);
        EXPECT_EQ(row->detailText, r.detail);
        EXPECT_EQ(row->showLine, r.line);
        EXPECT_EQ(bool(row->executeCode), r.leaves);
        EXPECT_TRUE(row->userInterface);
        EXPECT_TRUE(shown->isUserInteractionEnabled());
        EXPECT_EQ(shown->UITableViewCell::reuseIdentifier(), "LVFormTableViewCell");
        EXPECT_EQ(shown->accessibilityIdentifier(), "settingsRow" + std::to_string(index));
        if (r.accessory == LVFormItemModel::AccessorySwitch)
            EXPECT_EQ(shown->aswitch()->accessibilityIdentifier(), "settingsSwitch" + std::to_string(index));
        EXPECT_DOUBLE_EQ(page->heightForRowAtIndexPath(*table, rowPath(index)), lvAdaptedWidth(48));
    }
    ASSERT_TRUE(cell(kCacheRow)->detailLabel());
    EXPECT_EQ(cell(kCacheRow)->detailLabel()->text(), "1.46 KB");

    EXPECT_EQ(page->heightForHeaderInSection(*table, 0), 0);
    EXPECT_DOUBLE_EQ(page->heightForHeaderInSection(*table, 1), lvAdaptedWidth(10));
    EXPECT_TRUE(sameColour(page->viewForHeaderInSection(*table, 0)->backgroundColor(), "#F6F7FA"));
    EXPECT_DOUBLE_EQ(page->heightForFooterInSection(*table, 0), lvAdaptedWidth(37));
    EXPECT_DOUBLE_EQ(page->heightForFooterInSection(*table, 1), 0.01);
    EXPECT_TRUE(sameColour(page->viewForFooterInSection(*table, 1)->backgroundColor(), "#F5F5F5"));

    auto footer = page->viewForFooterInSection(*table, 0);
    ASSERT_TRUE(footer);
    EXPECT_TRUE(sameColour(footer->backgroundColor(), "#F6F7FA"));
    SettingsTest::expectFrame(footer, CGRectMake(0, 0, lvScreenWidth(), lvAdaptedWidth(37)), "footer");
    ASSERT_EQ(footer->subviews().size(), 1u);
    auto info = std::dynamic_pointer_cast<UILabel>(footer->subviews().front());
    ASSERT_TRUE(info);
    SettingsTest::expectFrame(info, CGRectMake(16, lvAdaptedWidth(10), lvScreenWidth() - 32, 17), "footer label");
    EXPECT_EQ(info->text(), localized("Echo_Suppressio_info"));
    EXPECT_EQ(info->font()->pointSize(), 12);
    if (UIFont::fontWithName("PingFangSC-Regular", 12)) EXPECT_EQ(info->font()->fontName(), "PingFangSC-Regular");
    EXPECT_TRUE(sameColour(info->textColor(), "#999999"));
    NimbravaTest::expectTextsWhole(window, "the settings page");
}

// The switches show the stored preferences: the reminder's switch is on while the reminder is not closed.
TEST_F(SettingsPageTest, TheSwitchesShowTheStoredPreferences) {
    const struct Case {
        bool reminderClosed, echoOn;
        std::string state;
    } cases[] = {{false, false, "0010"}, {true, false, "1000"}, {false, true, "0111"}, {true, true, "1101"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.state);
        open(c.reminderClosed, c.echoOn);
        EXPECT_EQ(state(), c.state);
    }
}

// The echo switch stores its state and hands it to the player SDK at once, exactly one call per change.
TEST_F(SettingsPageTest, TheEchoSwitchIsStoredAndHandedToThePlayerOnce) {
    for (bool from : {false, true}) {
        SCOPED_TRACE(from ? "on to off" : "off to on");
        open(false, from);
        QZSPlayerSDK::shareInstanceSDK()->playerAecSetStatus(from);
        const int before = aecCalls();
        tapSwitch(kEchoRow);
        EXPECT_EQ(aecCalls(), before + 1);
        EXPECT_EQ(QZSPlayerSDK::shareInstanceSDK()->aecStatus(), !from);
        EXPECT_EQ(SAUserDefaultsTools::isEchoSuppressio(), !from);
        EXPECT_EQ(item(kEchoRow)->gender, !from);
        EXPECT_EQ(state(), std::string("0") + (from ? "010" : "111"));
        EXPECT_FALSE(shownAlert());
        EXPECT_EQ(hudText(), "");
    }
}

// The same state again (a reload racing a tap) stores nothing, asks nothing and leaves the player alone.
TEST_F(SettingsPageTest, TheSameStateAgainDoesNothing) {
    for (bool on : {false, true}) {
        SCOPED_TRACE(on ? "both on" : "both off");
        open(!on, on);
        const std::string before = state();
        const int calls = aecCalls();
        for (NSInteger row : {kNetworkRow, kEchoRow}) page->switchValueChanged(on, item(row), rowPath(row));
        settle();
        EXPECT_EQ(state(), before);
        EXPECT_EQ(aecCalls(), calls);
        EXPECT_FALSE(shownAlert());
        EXPECT_EQ(hudText(), "");
    }
}

TEST_F(SettingsPageTest, SwitchingTheReminderOnStoresItAtOnce) {
    open(true);
    const int calls = aecCalls();
    tapSwitch(kNetworkRow);
    EXPECT_FALSE(shownAlert());
    EXPECT_FALSE(SAUserDefaultsTools::isCloseMobileNetwork());
    EXPECT_TRUE(item(kNetworkRow)->gender);
    EXPECT_EQ(hudText(), localized("mine_open_success"));
    EXPECT_EQ(state(), "0010");
    EXPECT_EQ(aecCalls(), calls) << "the reminder is not the echo switch";
}

// Switching the reminder off asks first: a cancel shows the switch on again, a confirmation stores the close.
TEST_F(SettingsPageTest, SwitchingTheReminderOffAsksFirst) {
    const struct Case {
        const char* name;
        NSInteger button;
        std::string state;
    } cases[] = {{"cancelled", 0, "0010"}, {"confirmed", 1, "1000"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        clearHud();
        open(false);
        tapSwitch(kNetworkRow);
        ASSERT_TRUE(shownAlert());
        EXPECT_FALSE(SAUserDefaultsTools::isCloseMobileNetwork()) << "nothing stored before the answer";
        const auto texts = alertTexts();
        ASSERT_FALSE(texts.empty());
        EXPECT_EQ(texts.front(), localized("mine_open_mobile_net"));
        EXPECT_EQ(alertButton(0)->titleForState(UIControlStateNormal), localized("msg_filter_cancel_btn"));
        EXPECT_EQ(alertButton(1)->titleForState(UIControlStateNormal), localized("msg_filter_submit_btn"));
        pressAlert(c.button);
        EXPECT_FALSE(shownAlert());
        EXPECT_EQ(state(), c.state);
        EXPECT_EQ(hudText(), "");
    }
}

// Only the cache row opens the clearing alert and only the system-settings row leaves the application; a tap
// beside a switch does nothing.
TEST_F(SettingsPageTest, OnlyTheCacheAndSystemRowsDoSomethingWhenTapped) {
    open();
    const std::string before = state();
    for (NSInteger row : {kNetworkRow, kEchoRow}) {
        SCOPED_TRACE(row);
        tapRow(row);
        EXPECT_FALSE(shownAlert());
        EXPECT_TRUE(opened().empty());
        EXPECT_EQ(state(), before);
        EXPECT_FALSE(page->tableView()->indexPathForSelectedRow()) << "deselected";
    }
    tapRow(kSystemRow);
    EXPECT_FALSE(shownAlert());
    EXPECT_EQ(opened(), std::vector<std::string>{UIApplicationOpenSettingsURLString});
    EXPECT_FALSE(page->tableView()->indexPathForSelectedRow());
    tapRow(kCacheRow);
    EXPECT_TRUE(shownAlert());
    EXPECT_EQ(opened().size(), 1u) << "the cache row stays in the application";
}

// The row keeps the size of when the form was built; the alert computes it afresh; a cancel keeps the files,
// a confirmation clears the folder and the image cache, says so, and the row reads "0.00KB" until reopened.
TEST_F(SettingsPageTest, ClearingTheCacheAsksWithTheSizeOfThatMoment) {
    NimbravaTest::writeFile(caches + "/a.bin", std::string(1000, 'a'));
    SDImageCache::sharedImageCache()->storeImageDataToDisk(NSData::dataWithString(std::string(500, 'i')), "pic");
    open();
    EXPECT_EQ(item(kCacheRow)->detailText, "1.46 KB");
    NimbravaTest::writeFile(caches + "/sub/deeper/b.bin", std::string(2048, 'b'));
    const std::string question = NSString::stringWithFormat(localized("mine_cach_clear_tips"), std::string("3.46 KB"));

    tapRow(kCacheRow);
    ASSERT_TRUE(shownAlert());
    ASSERT_FALSE(alertTexts().empty());
    EXPECT_EQ(alertTexts().front(), question);
    EXPECT_EQ(alertTexts().size(), 3u) << "a title and two buttons, no content";
    EXPECT_EQ(alertButton(0)->titleForState(UIControlStateNormal), localized("msg_filter_cancel_btn"));
    EXPECT_EQ(alertButton(1)->titleForState(UIControlStateNormal), localized("msg_filter_submit_btn"));
    pressAlert(0);
    cleared();
    EXPECT_FALSE(shownAlert());
    EXPECT_TRUE(exists(caches + "/a.bin"));
    EXPECT_EQ(item(kCacheRow)->detailText, "1.46 KB") << "not re-read";
    EXPECT_EQ(hudText(), "");

    tapRow(kCacheRow);
    ASSERT_TRUE(shownAlert());
    EXPECT_EQ(alertTexts().front(), question);
    pressAlert(1);
    cleared();
    EXPECT_FALSE(exists(caches + "/a.bin"));
    EXPECT_FALSE(exists(caches + "/sub"));
    EXPECT_TRUE(exists(caches));
    EXPECT_EQ(SDImageCache::sharedImageCache()->totalDiskSize(), 0u);
    EXPECT_EQ(hudText(), localized("msg_tips_success"));
    EXPECT_EQ(item(kCacheRow)->detailText, "0.00KB");
    ASSERT_TRUE(cell(kCacheRow)->detailLabel());
    EXPECT_EQ(cell(kCacheRow)->detailLabel()->text(), "0.00KB");

    // A later tap, once the words are gone (how long they stay follows the HUD's settings of the moment), asks
    // with what lies there then; the row still reads what the clearing left.
    settle(SVProgressHUD::displayDurationForString(localized("msg_tips_success")) + 0.5);
    EXPECT_EQ(hudText(), "");
    NimbravaTest::writeFile(caches + "/c.bin", std::string(2048, 'c'));
    tapRow(kCacheRow);
    ASSERT_TRUE(shownAlert());
    EXPECT_EQ(alertTexts().front(), NSString::stringWithFormat(localized("mine_cach_clear_tips"), std::string("2.00 KB")));
    pressAlert(0);
    EXPECT_EQ(cell(kCacheRow)->detailLabel()->text(), "0.00KB");
}

// The page gone while the clearing runs: the folder is still cleared and nothing touches the old page.
TEST_F(SettingsPageTest, AClearingOutlivesThePage) {
    NimbravaTest::writeFile(caches + "/a.bin", std::string(1000, 'a'));
    open();
    tapRow(kCacheRow);
    ASSERT_TRUE(shownAlert());
    pressAlert(1);
    navigation->setViewControllers({}, false);
    window->setRootViewController(nullptr);
    navigation.reset();
    page.reset();
    cleared();
    EXPECT_FALSE(exists(caches + "/a.bin"));
    EXPECT_EQ(hudText(), localized("msg_tips_success"));
}

TEST_F(SettingsPageTest, Pictures) {
    NimbravaTest::writeFile(caches + "/a.bin", std::string(1258291, 'a'));
    open(false, true);
    settle(3);
    NimbravaTest::expectTextsWhole(window, "SASettingViewController.png");
    picture("SASettingViewController.png");

    tapSwitch(kNetworkRow);
    ASSERT_TRUE(shownAlert());
    settle(1);
    NimbravaTest::expectTextsWhole(window, "SASettingViewController-mobile-network-alert.png");
    picture("SASettingViewController-mobile-network-alert.png");
    pressAlert(0);

    tapRow(kCacheRow);
    ASSERT_TRUE(shownAlert());
    settle(1);
    NimbravaTest::expectTextsWhole(window, "SASettingViewController-cache-alert.png");
    picture("SASettingViewController-cache-alert.png");
    pressAlert(0);
}

}  // namespace
