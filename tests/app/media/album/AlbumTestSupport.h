/*
 * Gives the album tests a fixture that signs a user in under a temporary home, writes media into
 * that user's day folders and drives the page in a real window. A test normally writes its files
 * first, since the lists are built from the folders, then opens the album, which fills the shared
 * navigation and page members. The touch helpers end by settling the run loop, so a test can check
 * state on the next line. Paths are worked out from the documents directory at each call, so they
 * belong to the home in force at that moment.
 */
#pragma once
// What the album page tests share: a test home with the signed-in user's album folders, real pictures and
// recordings written into day folders, the album pushed on a navigation stack in the key window, and the
// cells, alert and HUD the page shows.

#include <gtest/gtest.h>
#include <sys/fsuid.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "Foundation/NSBundle.h"
#include "Foundation/NSFileManager.h"
#include "Foundation/NSString.h"
#include "Foundation/NSUserDefaults.h"
#include "PLXUIKit/UIColor+LVColor.h"
#include "SVProgressHUD/SVProgressHUD.h"
#include "UIKit/UINavigationController.h"
#include "UIKit/UIViewFinder.h"
#include "common/alerts/SAAlertView.h"
#include "common/categories/NSDate+Extension.h"
#include "common/hud/STProgressHUD.h"
#include "common/tools/SACommonTools.h"
#include "media/SAFileImageTabCell.h"
#include "media/SAFileMainViewController.h"
#include "media/SAFileVideoTabCell.h"
#include "shell/NimbravaLoadHooks.h"
#include "shell/SABaseViewController.h"
#include "support/KeyWindowTest.h"
#include "support/Pixels.h"
#include "support/RunLoopTest.h"
#include "support/TestMedia.h"
#include "support/TestSupport.h"

namespace AlbumTest {

namespace fs = std::filesystem;

inline constexpr const char* kUser = "albumuser7";

class AlbumPageTest : public NimbravaTest::KeyWindowTest<NimbravaTest::RunLoopTest> {
protected:
    AlbumPageTest() { delegateWindow = true; }
    // The temporary home is created before the user id is stored, so the id and the folders tests
    // write afterwards belong to the same home.
    void SetUp() override {
        // The grown touch areas ride on the application's button hit-test rule.
        NimbravaRunLoadHooks();
        KeyWindowTest::SetUp();
        home = std::make_unique<NimbravaTest::ScopedTemporaryHome>();
        NSUserDefaults::standardUserDefaults()->setObject(PlistValue(kUser), "SA_USERID_KEY");
    }
    // The stack is emptied before the references are dropped, so the album's controllers go while
    // the window and the loop still exist. The loop then runs on for 5 seconds to let pending HUD
    // and animation work finish. The home goes last, because that late work may still touch files
    // in it.
    void TearDown() override {
        if (navigation) navigation->setViewControllers({}, false);
        navigation.reset();
        page.reset();
        window->setRootViewController(nullptr);
        STProgressHUD::dismiss();
        loop->advance(5);
        NSUserDefaults::standardUserDefaults()->removeObjectForKey("SA_USERID_KEY");
        KeyWindowTest::TearDown();
        home.reset();
    }

    static fs::path documents() {
        return NSSearchPathForDirectoriesInDomains(NSDocumentDirectory, NSUserDomainMask, true).front();
    }
    static fs::path capture() { return documents() / kUser / "SASS_Capture"; }
    static fs::path videos() { return documents() / kUser / "SASS_Video"; }
    // A snapshot as the SDK writes it (PNG bytes under "<seconds>.bmp").
    static std::string picture(const std::string& day, long seconds, int width = 160, int height = 90) {
        // The seconds are both the file name and, modulo 100, the number passed to the writer:
        // 1003 gives "1003.bmp" and 3. Calling again with the same day and seconds writes to the
        // same path, so no second item appears.
        const fs::path path = capture() / day / (std::to_string(seconds) + ".bmp");
        fs::create_directories(path.parent_path());
        // EXPECT rather than ASSERT, because a fatal assertion cannot be used in a function that
        // returns a value.
        EXPECT_TRUE(NimbravaTest::writeCountingSnapshot(path, int(seconds % 100), width, height));
        return path;
    }
    static std::string recording(const std::string& day, long seconds, double length = 3) {
        // Recordings carry a "V" before the seconds, so 105 becomes "V105.mp4". Tests that only
        // count or order items pass a length of 1 to keep the files short.
        const fs::path path = videos() / day / ("V" + std::to_string(seconds) + ".mp4");
        fs::create_directories(path.parent_path());
        NimbravaTest::TestVideo video;
        video.seconds = length;
        std::string error;
        EXPECT_TRUE(NimbravaTest::writeCountingVideo(path, video, &error)) << error;
        return path;
    }
    static std::string today() { return NSDateExtension::stringWithFormat(NSDate::date(), "yyyyMMdd"); }

    // The album pushed over a root page, as the capture pop-up and the mine menu push it.
    SAFileMainViewController::Ptr open(SAFileMainViewController::Ptr album) {
        auto root = NSNew<SABaseViewController>();
        navigation = NSNew<UINavigationController>();
        navigation->initWithRootViewController(root);
        window->setRootViewController(navigation);
        window->layoutIfNeeded();
        // Replaces whatever an earlier call left here, so a test may open the album several times
        // in a loop and always read the latest one through page.
        page = album;
        navigation->pushViewController(page, false);
        settle();
        return page;
    }
    SAFileMainViewController::Ptr openFromMenu() { return open(NSNew<SAFileMainViewController>()); }
    SAFileMainViewController::Ptr openOn(const std::string& path) {
        // Allocated without the plain initialiser, so that initWithLocalPath is the one
        // initialiser that runs.
        auto album = NSAlloc<SAFileMainViewController>();
        album->initWithLocalPath(path);
        return open(album);
    }
    // Layout runs before the loop so pending frames are in place, and again afterwards for
    // whatever the loop's callbacks changed.
    void settle(NSTimeInterval seconds = 0.5) {
        window->layoutIfNeeded();
        loop->advance(seconds);
        window->layoutIfNeeded();
    }
    void tapId(const std::string& identifier) {
        auto view = UIViewFinder::viewWithAccessibilityIdentifier(window, identifier, true);
        // A fatal failure leaves this helper but not the calling test, which goes on with its next
        // line.
        ASSERT_TRUE(view) << identifier;
        input->tap(view);
        settle();
    }
    // The row of a day on screen, its top brought under the day's header when it is not shown.
    SAFileTabCell::Ptr row(const SAFileListViewController::Ptr& list, NSInteger day) {
        // A day is one table section with a single row, and that row's cell holds the day's items
        // in a collection view. The day is therefore the section and the row is 0.
        const auto path = NSIndexPath::indexPathForRow(0, day);
        window->layoutIfNeeded();
        // The table returns no cell for a row that is off screen, so the row is scrolled in and
        // laid out before it is asked for again.
        if (!list->tableview()->cellForRowAtIndexPath(path)) {
            list->tableview()->scrollToRowAtIndexPath(path, UITableViewScrollPositionTop, false);
            window->layoutIfNeeded();
        }
        return std::dynamic_pointer_cast<SAFileTabCell>(list->tableview()->cellForRowAtIndexPath(path));
    }
    // Null when the day has no cell, the collection view has no cell at that index, or the cell is
    // of another type. The layout call lets the collection view create its cells before one is
    // requested.
    SAFileCollectionCell::Ptr item(const SAFileListViewController::Ptr& list, NSInteger day, NSInteger index) {
        auto shown = row(list, day);
        if (!shown) return nullptr;
        shown->layoutIfNeeded();
        return std::dynamic_pointer_cast<SAFileCollectionCell>(
            shown->collectionView()->cellForItemAtIndexPath(NSIndexPath::indexPathForItem(index, 0)));
    }
    // On the box in the item's corner: a recording's play button covers the middle.
    void tapSelect(const SAFileListViewController::Ptr& list, NSInteger day, NSInteger index) {
        auto shown = item(list, day, index);
        ASSERT_TRUE(shown);
        // The target is the centre of the drawn box, not of the button, whose touch area may be
        // larger. Converting to a null view gives window coordinates, which the input expects.
        const CGRect box = shown->selectBtn()->imageRect();
        input->tap(shown->selectBtn()->convertPointToView(CGPointMake(CGRectGetMidX(box), CGRectGetMidY(box)), nullptr));
        settle();
    }
    SAAlertView::Ptr shownAlert() const {
        return std::dynamic_pointer_cast<SAAlertView>(window->viewWithTag(SAAlertView::alertTag));
    }
    bool alertShows(const std::string& text) const {
        auto alert = shownAlert();
        return alert && UIViewFinder::viewWithText(alert, text);
    }
    void pressAlert(NSInteger index) {
        auto alert = shownAlert();
        ASSERT_TRUE(alert);
        // Calls the alert's handler directly with the button found by tag, so no touch is
        // involved. Index 0 is the cancelling button and 1 the confirming one in the album's
        // delete question.
        alert->buttonClicked(std::dynamic_pointer_cast<UIButton>(alert->viewWithTag(SAAlertView::firstButtonTag + index)));
        settle();
    }
    void clearHud() {
        STProgressHUD::dismiss();
        settle(3);
    }
    static std::string hudText() {
        return SVProgressHUD::isVisible() ? SVProgressHUD::sharedView()->statusLabel()->text() : "";
    }
    // Paths of the list's items, day by day.
    static std::vector<std::vector<std::string>> listed(const SAFileListViewController::Ptr& list) {
        // The paths are copied out, so a result taken before a deletion can still be compared with
        // the list afterwards.
        std::vector<std::vector<std::string>> days;
        for (const auto& day : list->dataSource()) {
            days.emplace_back();
            for (const auto& model : day->data()) days.back().push_back(model->localPath());
        }
        return days;
    }
    static std::string localized(const std::string& key) { return NSLocalizedString(key, ""); }
    static CGColor hex(const char* colour) { return LVColor::lv_colorWithHexString(colour)->CGColor(); }
    void savePicture(const std::string& name) {
        window->layoutIfNeeded();
        window->render();
        NimbravaTest::savePNG(window->snapshotBitmap().get(), name);
    }

    // TearDown resets these by hand. Their order here also makes the page and the navigation go
    // before the home if they are destroyed with the fixture.
    std::unique_ptr<NimbravaTest::ScopedTemporaryHome> home;
    UINavigationController::Ptr navigation;
    SAFileMainViewController::Ptr page;
};

}  // namespace AlbumTest
