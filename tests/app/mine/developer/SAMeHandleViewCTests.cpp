// The developer options page on a window with the manual clock: its six rows and their look, each log
// folder exported (present or missing) into Documents/<folder>.zip with its entries read back, a second export
// replacing the first, a write that fails, both switches stored and seen at the next use by a video window and
// the request log, exported logs without secrets, and a picture of the page.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "Foundation/NSUserDefaults.h"
#include "PLXMacros/LVCGCommon.h"
#include "PLXMacros/LVSystemCommon.h"
#include "QZSPlayerSDK/QZSPlayerSDK.h"
#include "UIKit/UIActivityViewController.h"
#include "UIKit/UIEventInjector.h"
#include "UIKit/UIScreen.h"
#include "app/share/persons/SharePersonsTestSupport.h"
#include "common/zip/SAZipArchive.h"
#include "mine/SAMeHandleViewC.h"
#include "network/SARequestLog.h"
#include "network/SAUserInfo.h"
#include "network/devicelink/SAVideoView.h"
#include "settings/general/SATitleDetailButtonCell.h"
#include "support/TestSupport.h"

namespace {

namespace fs = std::filesystem;
using namespace SharePersonsTest;

NSIndexPath rowPath(NSInteger row) { return NSIndexPath::indexPathForRow(row, 0); }

// Every test starts and ends with both switches off. The defaults outlive a page, so a value left
// on would change what the next page or request does.
class DeveloperPage : public SharePersonsPageTest {
protected:
    void SetUp() override {
        SharePersonsPageTest::SetUp();
        documents = lvPathDocument();
        auto defaults = NSUserDefaults::standardUserDefaults();
        defaults->setBool(false, "Show_ConnectType");
        defaults->setBool(false, "accountCenterLOG");
    }
    void TearDown() override {
        // An open share sheet is dismissed while the page that presented it still exists, and the
        // base fixture is torn down last.
        if (page && page->presentedViewController()) page->dismissViewControllerAnimated(false, nullptr);
        page.reset();
        auto defaults = NSUserDefaults::standardUserDefaults();
        defaults->setBool(false, "Show_ConnectType");
        defaults->setBool(false, "accountCenterLOG");
        SharePersonsPageTest::TearDown();
    }
    void open() {
        // A plain page goes in first, so the developer page is pushed on top of another one
        // instead of being the root.
        show(NSNew<SABaseViewController>());
        page = NSNew<SAMeHandleViewC>();
        navigation->pushViewController(page, false);
        window->layoutIfNeeded();
        settle();
    }
    // A table returns no cell for a row that is not laid out or not on screen, hence the layout
    // first. Callers must expect null.
    SASetingBaseCell::Ptr cell(NSInteger row) {
        page->tableView()->layoutIfNeeded();
        return std::dynamic_pointer_cast<SASetingBaseCell>(page->tableView()->cellForRowAtIndexPath(rowPath(row)));
    }
    // A tap on the row's title, away from its switch.
    void tapRow(NSInteger row) {
        auto shown = findView(window, "developerRow" + std::to_string(row));
        // A fatal assertion in a helper ends only the helper. The calling test is marked as failed
        // but goes on.
        ASSERT_TRUE(shown) << "no row " << row;
        // Converting to a null view gives window coordinates, which the tap needs. The point is 24
        // from the left edge and halfway down the row.
        input->tap(shown->convertPointToView(CGPointMake(24, shown->bounds().size.height / 2), nullptr));
    }
    // The zip's end on its queue and the main loop's answer after it.
    void exported() {
        // The archive is written on a background queue, so this polls until the page clears its
        // flag. The flag is cleared after a failure too, so the failing test waits here as well.
        ASSERT_TRUE(NimbravaTest::eventually(*loop, [&] { return !page->isExporting(); }));
        settle();
    }
    UIActivityViewController::Ptr sheet() const {
        return std::dynamic_pointer_cast<UIActivityViewController>(page->presentedViewController());
    }
    void closeSheet() {
        if (page->presentedViewController()) page->dismissViewControllerAnimated(false, nullptr);
        settle();
    }
    // Empty both when the HUD is hidden and when it shows without text, so an empty result does
    // not prove that it is gone. Tests that need that ask isVisible().
    std::string hudText() const {
        auto label = SVProgressHUD::sharedView()->statusLabel();
        return SVProgressHUD::isVisible() && label ? label->text() : std::string();
    }
    std::string archive(const std::string& folder) const { return documents + "/" + folder + ".zip"; }

    std::string documents;
    SAMeHandleViewC::Ptr page;
};

TEST_F(DeveloperPage, SixRowsWithTheirTitlesTypesAndStoredSwitches) {
    // The two switches are given opposite values in each pass, false and true, then true and
    // false. A row that read the other row's key would fail.
    for (bool stored : {false, true}) {
        SCOPED_TRACE(stored);
        auto defaults = NSUserDefaults::standardUserDefaults();
        defaults->setBool(stored, "Show_ConnectType");
        defaults->setBool(!stored, "accountCenterLOG");
        open();
        struct Row {
            const char* title;
            int64_t cellType;
            int32_t contentType;
            bool btnStatus;
        };
        // The content types run from 1 to 5 and then 7, so a row's type cannot be worked out from
        // its index. Cell type 3 marks the two rows with a switch, whose last value comes from the
        // defaults set above.
        const std::vector<Row> expected = {
            {"1.0及相关的日志文件", 0, 1, false}, {"项目的日志文件", 0, 2, false},
            {"推送的日志文件", 0, 3, false},      {"网络请求日志文件", 0, 4, false},
            {"打开连接方式展示", 3, 5, stored},   {"AccountLOG", 3, 7, !stored},
        };
        const auto& rows = page->sourceArray();
        ASSERT_EQ(rows.size(), expected.size());
        ASSERT_EQ(page->tableView()->numberOfRowsInSection(0), 6);
        for (size_t i = 0; i < rows.size(); ++i) {
            SCOPED_TRACE(i);
            EXPECT_EQ(rows[i]->title, expected[i].title);
            EXPECT_EQ(rows[i]->cellType, expected[i].cellType);
            EXPECT_EQ(rows[i]->contentType, expected[i].contentType);
            EXPECT_EQ(rows[i]->btnStatus, expected[i].btnStatus);
            EXPECT_EQ(rows[i]->detail, "");
            EXPECT_EQ(rows[i]->content, "");
            auto shown = cell(NSInteger(i));
            ASSERT_TRUE(shown);
            EXPECT_EQ(shown->accessibilityIdentifier(), "developerRow" + std::to_string(i));
            EXPECT_EQ(shown->isHiddenLion(), i + 1 == rows.size()) << "only the last row has no line";
            EXPECT_EQ(shown->selectionStyle(), UITableViewCellSelectionStyleNone);
            // Holds in both directions: a row of cell type 3 must have a switch cell, and a row of
            // type 0 must not.
            EXPECT_EQ(bool(std::dynamic_pointer_cast<SATitleDetailButtonCell>(shown)), expected[i].cellType == 3);
            if (auto switchCell = std::dynamic_pointer_cast<SATitleDetailButtonCell>(shown))
                EXPECT_EQ(switchCell->clickButton()->isSelected(), expected[i].btnStatus);
        }
    }
}

TEST_F(DeveloperPage, GroupedTableWithItsHeightsAndColours) {
    open();
    auto table = page->tableView();
    const CGSize screen = UIScreen::mainScreen()->bounds().size;
    // Lengths are parts of a 750-unit canvas laid over the screen's short side. On a side of 390 a
    // row of 100 units is 52 high and a header of 30 units is 15.6.
    const CGFloat side = std::min(screen.width, screen.height);
    EXPECT_EQ(table->style(), UITableViewStyleGrouped);
    EXPECT_EQ(table->separatorStyle(), UITableViewCellSeparatorStyleNone);
    EXPECT_EQ(hex(table->backgroundColor()), "#F6F7FA");
    EXPECT_NEAR(table->frame().size.height, screen.height - lvStatusBarAndNavigationBarHeight(), 1e-6);
    EXPECT_NEAR(page->heightForRowAtIndexPath(*table, rowPath(2)), side * 100 / 750, 1e-9);
    EXPECT_NEAR(page->heightForHeaderInSection(*table, 0), side * 30 / 750, 1e-9);
    // A tiny height instead of 0, because a grouped table takes 0 as not set and puts in its
    // default footer space.
    EXPECT_NEAR(page->heightForFooterInSection(*table, 0), 0.001, 1e-12);
    auto header = page->viewForHeaderInSection(*table, 0);
    ASSERT_TRUE(header);
    EXPECT_EQ(header->frame(), CGRectMake(0, 0, screen.width, side * 30 / 750));
    EXPECT_EQ(hex(header->backgroundColor()), "#F6F7FA");
    EXPECT_NEAR(cell(0)->frame().size.height, side * 100 / 750, 1e-6);
    picture("developer_page.png");
}

TEST_F(DeveloperPage, EachFolderExportedWithItsEntriesUnderItsName) {
    open();
    // The order is that of the rows: row 0 exports the first folder and row 3 the last.
    const std::vector<std::string> folders = {"NimbravaLOG", "ProjectLOG", "pushLOG", "RequestManageLOG"};
    for (size_t row = 0; row < folders.size(); ++row) {
        const std::string& folder = folders[row];
        SCOPED_TRACE(folder);
        // The text carries the folder's name, so an archive made from the wrong folder shows up in
        // the bytes read back.
        NimbravaTest::writeFile(documents + "/" + folder + "/first.log", "one " + folder);
        NimbravaTest::writeFile(documents + "/" + folder + "/day/2026-12-20.log", "two " + folder);
        // Nothing inside would name this folder in the archive, so it needs an entry of its own,
        // which ends in a slash.
        fs::create_directories(documents + "/" + folder + "/empty");
        tapRow(NSInteger(row));
        // Either state will do: by the time the tap returns, a small export may already be over
        // and its sheet presented.
        EXPECT_TRUE(page->isExporting() || page->presentedViewController()) << "the export began";
        exported();
        ASSERT_TRUE(fs::exists(archive(folder)));
        EXPECT_EQ(SAZipArchive::entryNamesOfArchive(archive(folder)),
                  (std::vector<std::string>{folder + "/day/2026-12-20.log", folder + "/empty/", folder + "/first.log"}));
        std::string bytes;
        ASSERT_TRUE(SAZipArchive::readEntry(archive(folder), folder + "/first.log", bytes));
        EXPECT_EQ(bytes, "one " + folder);
        ASSERT_TRUE(sheet()) << "the share sheet is shown";
        EXPECT_FALSE(SVProgressHUD::isVisible());
        // The sheet covers the table, so it has to go before the next row can be tapped.
        closeSheet();
        EXPECT_TRUE(fs::exists(archive(folder))) << "the archive stays beside the folders";
    }
}

// The archive is written on a background queue: the tap returns with the HUD up, and the sheet comes only once
// the main loop takes the hop back.
TEST_F(DeveloperPage, TheHudShowsWhileTheArchiveIsWrittenAndTheSheetFollowsOnTheMainLoop) {
    open();
    NimbravaTest::writeFile(documents + "/ProjectLOG/QZSPlayerSDK.log", std::string(100000, 'p'));
    // Calls the row's handler directly instead of tapping. The main loop does not run between this
    // call and the checks, so the sheet cannot have come up yet, however quickly the archive is
    // written.
    page->didSelectRowAtIndexPath(*page->tableView(), rowPath(1));
    EXPECT_TRUE(page->isExporting());
    EXPECT_TRUE(SVProgressHUD::isVisible());
    EXPECT_FALSE(page->presentedViewController());
    // A second tap meanwhile starts nothing more.
    page->didSelectRowAtIndexPath(*page->tableView(), rowPath(1));
    exported();
    ASSERT_TRUE(sheet());
    EXPECT_FALSE(SVProgressHUD::isVisible());
    EXPECT_EQ(SAZipArchive::entryNamesOfArchive(archive("ProjectLOG")),
              std::vector<std::string>{"ProjectLOG/QZSPlayerSDK.log"});
}

TEST_F(DeveloperPage, AMissingFolderFlashesTheHudAndNothingElse) {
    open();
    // Only rows 0 to 3 stand for folders; 4 and 5 are the switches. No test file is written here,
    // so all four folders are missing.
    for (NSInteger row = 0; row < 4; ++row) {
        SCOPED_TRACE(row);
        tapRow(row);
        EXPECT_FALSE(page->isExporting());
        settle();
        EXPECT_FALSE(page->presentedViewController());
        EXPECT_FALSE(SVProgressHUD::isVisible());
    }
    for (const char* folder : {"NimbravaLOG", "ProjectLOG", "pushLOG", "RequestManageLOG"})
        EXPECT_FALSE(fs::exists(archive(folder))) << folder;
}

TEST_F(DeveloperPage, OnlyAFolderDirectlyInDocumentsIsExported) {
    open();
    // The folder above Documents. A real file is put there, so the export is refused for its name
    // and not because nothing exists at that path.
    const std::string outside = fs::path(documents).parent_path().string();
    NimbravaTest::writeFile(outside + "/Library/secret/key.txt", "outside Documents");
    NimbravaTest::writeFile(documents + "/ProjectLOG/day/a.log", "a");
    // The first name leaves Documents, the second exists but lies one level too deep, and the last
    // three name the parent or Documents itself instead of a folder in it.
    for (const std::string name : {"../Library/secret", "ProjectLOG/day", "..", ".", ""}) {
        SCOPED_TRACE(name);
        // No row passes names like these, so the method behind the rows is called directly.
        page->getFilePathFileName(name);
        EXPECT_FALSE(page->isExporting());
        settle();
        EXPECT_FALSE(page->presentedViewController());
        EXPECT_FALSE(SVProgressHUD::isVisible());
    }
    EXPECT_FALSE(fs::exists(outside + "/Library/secret.zip"));
    EXPECT_FALSE(fs::exists(documents + "/ProjectLOG/day.zip"));
    // The archive's path is the folder's name with .zip added, so the name "." would have given
    // "..zip".
    EXPECT_FALSE(fs::exists(documents + "/..zip"));
}

TEST_F(DeveloperPage, ASecondExportReplacesTheFirst) {
    open();
    const std::string folder = documents + "/pushLOG";
    NimbravaTest::writeFile(folder + "/old.log", "old");
    tapRow(2);
    exported();
    ASSERT_EQ(SAZipArchive::entryNamesOfArchive(archive("pushLOG")), std::vector<std::string>{"pushLOG/old.log"});
    closeSheet();
    // With the old file gone from the folder, an archive that was added to instead of written anew
    // would still list old.log.
    fs::remove(folder + "/old.log");
    NimbravaTest::writeFile(folder + "/new.log", "new");
    tapRow(2);
    exported();
    EXPECT_EQ(SAZipArchive::entryNamesOfArchive(archive("pushLOG")), std::vector<std::string>{"pushLOG/new.log"});
    EXPECT_TRUE(sheet());
    // The unfinished archive's name. It must not remain after a success any more than after a
    // failure.
    EXPECT_FALSE(fs::exists(archive("pushLOG") + ".partial"));
}

TEST_F(DeveloperPage, AFailedWriteShowsAFailureAndLeavesNoPartialArchive) {
    open();
    NimbravaTest::writeFile(documents + "/ProjectLOG/QZSPlayerSDK.log", std::string(200000, 'x'));
    // A folder where the archive goes: the archive cannot take its name.
    NimbravaTest::writeFile(archive("ProjectLOG") + "/kept.txt", "kept");
    tapRow(1);
    exported();
    EXPECT_FALSE(page->presentedViewController()) << "no sheet for an archive that is not there";
    EXPECT_EQ(hudText(), NSLocalizedString("developer_export_failed", ""));
    EXPECT_FALSE(fs::exists(archive("ProjectLOG") + ".partial"));
    // The folder in the way, and the file in it, must come through the failed export untouched.
    EXPECT_EQ(NimbravaTest::readFile(archive("ProjectLOG") + "/kept.txt"), "kept");
    clearHud();
}

TEST_F(DeveloperPage, SwitchesAreStoredAndSeenAtTheNextUse) {
    open();
    auto defaults = NSUserDefaults::standardUserDefaults();
    auto video = NSAlloc<SAVideoView>();
    video->initWithFrame(CGRectMake(0, 0, 320, 180));
    // Adds up the bytes of all files below the log folder, not the number of files, since a new
    // record may go into a file that already exists. A missing folder counts as 0; the iterator
    // would throw on it.
    const auto logged = [&] {
        size_t count = 0;
        if (fs::exists(documents + "/RequestManageLOG"))
            for (const auto& entry : fs::recursive_directory_iterator(documents + "/RequestManageLOG"))
                if (entry.is_regular_file()) count += NimbravaTest::readFile(entry.path().string()).size();
        return count;
    };
    EXPECT_EQ(logged(), 0u);

    // A tap beside a switch changes nothing.
    tapRow(4);
    tapRow(5);
    settle();
    EXPECT_FALSE(defaults->boolForKey("Show_ConnectType"));
    EXPECT_FALSE(defaults->boolForKey("accountCenterLOG"));

    // A tap flips a switch, so the first pass turns both on and the second turns the same two off
    // again.
    for (bool on : {true, false}) {
        SCOPED_TRACE(on);
        for (NSInteger row : {4, 5}) {
            auto switchCell = std::dynamic_pointer_cast<SATitleDetailButtonCell>(cell(row));
            ASSERT_TRUE(switchCell);
            input->tap(switchCell->clickButton());
            settle();
        }
        EXPECT_EQ(defaults->boolForKey("Show_ConnectType"), on);
        EXPECT_EQ(defaults->boolForKey("accountCenterLOG"), on);
        // The row's status is read from the defaults when the page builds its rows, and a tap does
        // not write it back. Code that needs the current value has to ask the defaults.
        EXPECT_EQ(page->sourceArray()[4]->btnStatus, false) << "the row's status is left as built";
        // The label follows the flag when this call is made, so the same video window shows it in
        // the first pass and hides it in the second.
        video->showConnectTypeLabel("RELAY");
        EXPECT_EQ(!video->connectTypeLabel()->isHidden(), on);
        EXPECT_EQ(SARequestLog::isOn(), on);
        // A request now: logged only while the switch is on.
        const size_t before = logged();
        post("/v1/udms/scene/list", PlistValue::dictionary());
        EXPECT_EQ(logged() > before, on);
    }
}

// The request and SDK logs exported with the flag on hold none of the account's secrets.
TEST_F(DeveloperPage, ExportedLogsHoldNoSecrets) {
    auto defaults = NSUserDefaults::standardUserDefaults();
    // The flag has to be on before the sign-in, or the login request looked for below would not be
    // in the log.
    defaults->setBool(true, "accountCenterLOG");
    signIn();
    const std::string token = SAUserInfo::userInfo()->token();
    // An empty token would be found at position 0 of the text, and the search below would say
    // nothing about the log.
    ASSERT_FALSE(token.empty());
    const std::string code = "73190482";
    // Writes a record directly, without sending a request, so that a known operation code goes
    // through the masking.
    SARequestLog::write("AcoountLOG", "/v1/remote/accept", "1000",
                        SARequestLog::recordDictWithIn(PlistValue::dictionary({{"operationCode", code}}),
                                                       PlistValue::dictionary({{"code", 1000}})));
    QZSPlayerSDK::shareInstanceSDK()->initPlayerSDK(1, documents + "/ProjectLOG");
    QZSPlayerSDK::shareInstanceSDK()->playerSetAkskHost("127.0.0.1", 1, token, "Secret-Pass-1");
    defaults->setBool(false, "accountCenterLOG");
    open();
    // Row 3 exports the request log and row 1 the SDK's log, the two places written to above.
    for (auto [row, folder] : {std::pair<NSInteger, std::string>{3, "RequestManageLOG"}, {1, "ProjectLOG"}}) {
        SCOPED_TRACE(folder);
        tapRow(row);
        exported();
        closeSheet();
        // The contents of all entries are joined, so a secret is found whichever file of the
        // folder it is in.
        std::string all;
        for (const auto& name : SAZipArchive::entryNamesOfArchive(archive(folder))) {
            std::string bytes;
            EXPECT_TRUE(SAZipArchive::readEntry(archive(folder), name, bytes)) << name;
            all += bytes;
        }
        // What was logged is there, its secrets masked.
        EXPECT_NE(all.find(row == 3 ? "operationCode" : "authentication host"), std::string::npos) << all;
        if (row == 3) EXPECT_NE(all.find("/user/login"), std::string::npos) << all;
        EXPECT_EQ(all.find("Secret-Pass-1"), std::string::npos);
        EXPECT_EQ(all.find(token), std::string::npos);
        EXPECT_EQ(all.find(code), std::string::npos);
    }
    // The SDK instance is shared by the whole process, so its log path is taken off this test's
    // Documents before the fixture is torn down.
    QZSPlayerSDK::shareInstanceSDK()->initPlayerSDK(1, "");
}

}  // namespace
