// The mine tab: its start-up (profile, version check, watchdog, observer, guide) in order, the table and its
// identifiers, the dot from the version reply, each certification status, the avatar by camera, album and
// clearing with each refused step, the one-time guide, the profile notification and pictures of the tab.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "AVFoundation/AVCaptureDevice.h"
#include "Foundation/NSBundle.h"
#include "Foundation/NSNotificationCenter.h"
#include "Foundation/NSURL.h"
#include "Foundation/NSUserDefaults.h"
#include "ImagePicker/TZImagePickerController.h"
#include "Photos/PHPhotoLibrary.h"
#include "PLXMacros/LVCGCommon.h"
#include "UIKit/UIAlertController.h"
#include "UIKit/UIApplication.h"
#include "UIKit/UIImagePickerController.h"
#include "UIKit/UIScreen.h"
#include "account/SAUserInfoModel.h"
#include "account/SAUserInfoViewController.h"
#include "app/contractor/certification/CertificationTestSupport.h"
#include "cloud/SACloudOrderListVC.h"
#include "common/alerts/SAActionSheetView.h"
#include "common/controls/SACropImageViewController.h"
#include "common/hud/STProgressHUD.h"
#include "common/tools/SACommonTools.h"
#include "contractor/SACertificationStateViewController.h"
#include "contractor/SACompanyCerViewController.h"
#include "media/SAFileMainViewController.h"
#include "mine/SAAboutMineViewController.h"
#include "mine/SAGuideMinViewController.h"
#include "mine/SAMineMenuCell.h"
#include "mine/SAMineSingleCell.h"
#include "mine/SAMineViewController.h"
#include "mine/SASettingViewController.h"
#include "network/SANotificationNames.h"
#include "network/SARequestManager.h"
#include "network/SAUserInfo.h"
#include "platform/ImagePicker/ImagePickerTestSupport.h"
#include "share/SAMyShareViewController.h"
#include "support/Pixels.h"

namespace {

using namespace CertificationTest;

// Paths are matched as endings by sentOn() and order(), so they are written without whatever the
// service puts before them. The same constants name the request a forced reply applies to.
constexpr const char* kInfoPath = "/user/info";
constexpr const char* kIconPath = "/user/icon";
constexpr const char* kVersionPath = "/app/aa";

// Expected sizes are written in the design's units and go through the same lvAdaptedWidth()
// scaling as the layout macros, so the frame checks do not depend on one fixed screen width.
CGFloat A(CGFloat value) { return lvAdaptedWidth(value); }

// The expected HUD text is looked up by code, so a test pins which code's message is shown and not
// its wording, which may change with the language.
std::string accountText(long code) { return SACommonTools::accountMessageForCode(code); }

// Fixture for the tab: the helpers read the recorded service requests and drive the avatar sheet,
// while `mine` holds the page under test. Most tests begin with open(); those that need a
// particular failure or timing at start-up show the page themselves and wait for their own
// condition.
class MineTabTest : public CertificationPageTest {
protected:
    // Puts shared state back to a known start, since the session and the user defaults outlive a
    // single page. The profile is cleared because profileLoaded() reads it. SA_min_first_show set
    // to true keeps the guide from covering the tab, and RealNetStatus set to true lets a slow
    // profile request run to its answer instead of being cancelled by the watchdog.
    void SetUp() override {
        CertificationPageTest::SetUp();
        SAUserInfo::userInfo()->setUserInfoModel(nullptr);
        auto defaults = NSUserDefaults::standardUserDefaults();
        defaults->setBool(true, "SA_min_first_show");
        defaults->setBool(true, "RealNetStatus");
    }
    void TearDown() override {
        // The fixture's own reference goes first, so the page is not kept alive by the test while
        // the base class takes its surroundings down.
        mine.reset();
        CertificationPageTest::TearDown();
    }

    // Requests on the path, by method (a GET's query, else the body), whatever prefix the service's realm puts before it.
    static std::vector<PlistValue> sentOn(const std::string& method, const std::string& path) {
        std::vector<PlistValue> bodies;
        PlistValue all = cloud().requests();
        for (size_t i = 0; i < all.count(); ++i) {
            const std::string p = all[i]["path"].stringValue();
            // Compares endings. The length check has to come first, because the unsigned
            // subtraction would wrap for a path shorter than the one sought. With "/user/info" (10
            // characters) and a recorded "/x/user/info" (12), the comparison starts at offset 2
            // and matches.
            if (p.size() >= path.size() && p.compare(p.size() - path.size(), path.size(), path) == 0 &&
                all[i]["method"].stringValue() == method)
                bodies.push_back(method == "GET" ? all[i]["query"] : all[i]["body"]);
        }
        return bodies;
    }
    // The order in which the paths were asked.
    static std::vector<std::string> order(const std::vector<std::string>& paths) {
        // Repeats are kept, one entry for each matching request, so comparing the result with a
        // two-element list proves both the order and that each path was asked exactly once.
        std::vector<std::string> seen;
        PlistValue all = cloud().requests();
        for (size_t i = 0; i < all.count(); ++i) {
            const std::string p = all[i]["path"].stringValue();
            for (const auto& path : paths)
                if (p.size() >= path.size() && p.compare(p.size() - path.size(), path.size(), path) == 0) seen.push_back(path);
        }
        return seen;
    }
    // Use this after an action whose requests may still be running, before counting them. A
    // timeout marks the test as failed but returns only from this helper, so the caller's next
    // lines still run.
    void idle() {
        ASSERT_TRUE(waitFor([] { return NimbravaTest::serviceClientsIdle(); }, 20));
        settle(1);
    }
    // The tab's page at the root, its start-up requests answered.
    void open() {
        mine = show(NSNew<SAMineViewController>());
        // An idle client alone is not enough: it is also idle before the first request leaves.
        // Both start-up requests must therefore have been recorded too. Requests left from an
        // earlier page would satisfy this at once, which is why tests that open the tab repeatedly
        // reset the cloud first.
        ASSERT_TRUE(waitFor([] { return NimbravaTest::serviceClientsIdle() && !sentOn("GET", kInfoPath).empty() &&
                                        !sentOn("POST", kVersionPath).empty(); }, 20));
        settle(1);
        layout();
    }
    // Takes the table's row index, which is one more than the number in the row's identifier:
    // row(3) is "mineRow2". Returns null when there is no cell or the cell is of another class, so
    // callers check it before use where the cell itself is in question.
    SAMineSingleCell::Ptr row(NSInteger index) {
        return std::dynamic_pointer_cast<SAMineSingleCell>(mine->tableView()->cellForRowAtIndexPath(NSIndexPath::indexPathForRow(index, 0)));
    }
    // Whether the session holds a profile from the service (the session answers an empty one before).
    static bool profileLoaded() {
        auto profile = SAUserInfo::userInfo()->userInfoModel();
        return profile && !profile->account.empty();
    }
    // The avatar sheet's album row with the library's first picture (or none): the crop page, if one came.
    SACropImageViewController::Ptr pickFromAlbum(bool choose) {
        // Needs an opened tab and, when choosing, at least one picture in the library, since index
        // 0 is tapped. The checks are EXPECT because ASSERT cannot be used in a function that
        // returns a value; a missing picker is handled by the early return instead.
        EXPECT_TRUE(tap("mineAvatar"));
        EXPECT_TRUE(chooseFromSheet(1));
        auto picker = std::dynamic_pointer_cast<TZImagePickerController>(mine->presentedViewController());
        EXPECT_TRUE(picker) << "the album row opens the grid picker";
        if (!picker) return nullptr;
        // The picker is limited to a single still picture and its own cropping is off, because
        // cropping is done afterwards on the app's crop page.
        EXPECT_EQ(picker->maxImagesCount, 1);
        EXPECT_FALSE(picker->allowPickingVideo);
        EXPECT_FALSE(picker->allowCrop);
        EXPECT_FALSE(picker->allowPickingOriginalPhoto);
        layout();
        // Without this tap the picker finishes with an empty selection, and the cast at the end
        // then gives null because no crop page is presented.
        if (choose) picker->photoPickerPage()->didTapAssetAtIndex(0);
        picker->finishPicking();
        settle(1);
        layout();
        return std::dynamic_pointer_cast<SACropImageViewController>(mine->presentedViewController());
    }
    // The service's current avatar file of the account: the last name the app registered.
    static std::string registeredName() {
        const auto puts = sentOn("PUT", kIconPath);
        // The marker keeps "nothing was registered" apart from an empty name, which is what
        // clearing the avatar sends.
        return puts.empty() ? std::string("<none>") : puts.back()["fileName"].stringValue();
    }

    // The page under test, shared with the navigation controller while it is on the stack.
    // Releasing the page therefore takes both resetting this pointer and emptying the stack.
    SAMineViewController::Ptr mine;
};

TEST_F(MineTabTest, StartUpLoadsTheProfileThenChecksTheVersionAndBuildsTheTable) {
    // The published version must be set before open(), because the version request is part of
    // start-up. A high one makes the dot appear on the about row.
    cloud().setPublished(PlistValue::dictionary({{"appVersion", "V9.9.9"}}));
    open();
    EXPECT_EQ(order({kInfoPath, kVersionPath}), (std::vector<std::string>{kInfoPath, kVersionPath}));
    const auto version = sentOn("POST", kVersionPath);
    ASSERT_EQ(version.size(), 1u);
    // The request carries the installed version from the bundle under "aa". For "ff" only the
    // presence of some text is required.
    EXPECT_EQ(version[0]["aa"].stringValue(), NSBundle::mainBundle()->objectForInfoDictionaryKey("CFBundleShortVersionString").stringValue());
    EXPECT_FALSE(version[0]["ff"].stringValue().empty());

    // The profile is the session's, its nickname and user id stored, the header filled from it.
    auto profile = SAUserInfo::userInfo()->userInfoModel();
    ASSERT_TRUE(profile);
    EXPECT_EQ(profile->account, account);
    EXPECT_FALSE(NSUserDefaults::standardUserDefaults()->objectForKey("SA_USERID_KEY").stringValue().empty());
    EXPECT_EQ(mine->loginTopView()->nameLab->text(), profile->nickname);
    EXPECT_FALSE(mine->loginTopView()->accountLab->text().empty());

    // The table under the status bar with the header, four rows, their heights and texts.
    auto table = mine->tableView();
    // The table starts above the view by the height of the status bar and still ends at the view's
    // bottom, so it is taller than the view. With a bar of 20 and a view of 667, it begins at -20
    // and is 687 high.
    EXPECT_DOUBLE_EQ(table->frame().origin.y, -lvStatusBarHeight());
    EXPECT_DOUBLE_EQ(table->frame().size.width, mine->view()->bounds().size.width);
    EXPECT_DOUBLE_EQ(CGRectGetMaxY(table->frame()), mine->view()->bounds().size.height);
    EXPECT_EQ(table->tableHeaderView(), mine->loginTopView());
    EXPECT_EQ(mine->loginTopView()->frame().size, CGSizeMake(lvScreenWidth(), A(200)));
    EXPECT_EQ(table->separatorStyle(), UITableViewCellSeparatorStyleNone);
    ASSERT_EQ(table->numberOfRowsInSection(0), 4);
    EXPECT_DOUBLE_EQ(table->rectForRowAtIndexPath(NSIndexPath::indexPathForRow(0, 0)).size.height, A(104));
    for (NSInteger i = 1; i < 4; ++i)
        EXPECT_DOUBLE_EQ(table->rectForRowAtIndexPath(NSIndexPath::indexPathForRow(i, 0)).size.height, A(62)) << i;
    // Row 0 has its own height and is not a titled row, so titles and identifiers are both shifted
    // by one: table row 2 shows "mine_item2" and is "mineRow1". The title keys skip "mine_item1",
    // so a key's number cannot be derived from the row.
    const std::vector<std::string> titles{"mine_item0", "mine_item2", "mine_item3"};
    for (NSInteger i = 1; i < 4; ++i) {
        auto cell = row(i);
        ASSERT_TRUE(cell) << i;
        EXPECT_EQ(cell->nameLab->text(), localized(titles[size_t(i - 1)])) << i;
        EXPECT_EQ(cell->accessibilityIdentifier(), "mineRow" + std::to_string(i - 1));
        EXPECT_EQ(cell->tipsLab->isHidden(), i != 3) << "the dot only on about, for a newer version";
    }
    EXPECT_TRUE(identified("mineCertification"));
    for (int i = 0; i < 3; ++i) EXPECT_TRUE(identified("mineMenu" + std::to_string(i))) << i;
    EXPECT_TRUE(identified("mineAvatar"));
    EXPECT_TRUE(mine->needUpdate());
    picture("mine-tab-dot-on.png");
}

// Runs the tab's start-up once for each kind of version reply. Only a usable version turns the dot
// on; a refusal, a wrong type, unreadable text or a lost connection all leave it off. The page's
// needUpdate() and the about row's label are checked together so that they cannot drift apart.
TEST_F(MineTabTest, TheVersionReplyAloneDecidesTheDot) {
    struct Case {
        const char* name;
        std::function<void()> arrange;
        bool dot;
    };
    const std::vector<Case> cases{
        {"newer", [] { cloud().setPublished(PlistValue::dictionary({{"appVersion", "2.0.1"}})); }, true},
        {"empty aa", [] { cloud().setPublished(PlistValue::dictionary({{"appVersion", ""}})); }, false},
        {"refused", [] { cloud().force(refused(kVersionPath, 1003)); }, false},
        {"data not a dictionary", [] { cloud().force(withBody(kVersionPath, "{\"code\":1000,\"data\":\"2.0\"}")); }, false},
        {"malformed", [] { cloud().force(withBody(kVersionPath, "not json")); }, false},
        {"dropped", [] { cloud().force(dropped(kVersionPath)); }, false},
    };
    for (const auto& c : cases) {
        // Drops the previous pass's requests, which open() would otherwise take for this pass's
        // start-up, and comes before the case sets up its own reply.
        cloud().reset();
        c.arrange();
        open();
        EXPECT_EQ(mine->needUpdate(), c.dot) << c.name;
        EXPECT_EQ(row(3)->tipsLab->isHidden(), !c.dot) << c.name;
        if (std::string(c.name) == "empty aa") picture("mine-tab-dot-off.png");
        STProgressHUD::dismiss();
        // The old page leaves the stack and its HUD is dismissed before the next pass, so neither
        // can affect what the next page shows.
        navigation->setViewControllers({}, false);
        settle(3);
    }
}

TEST_F(MineTabTest, TheProfileReplyRefusedMalformedOrFailedByReachability) {
    // Refused: the account-code text; the header from what is stored.
    cloud().force(refusedUndone(kInfoPath, 1003));
    // open() is not used here because it also waits for the version request, while these cases are
    // about the profile reply alone.
    mine = show(NSNew<SAMineViewController>());
    ASSERT_TRUE(waitMoving([&] { return hudText() == accountText(1003); }));
    EXPECT_FALSE(profileLoaded());
    picture("mine-tab-no-profile.png");
    STProgressHUD::dismiss();
    navigation->setViewControllers({}, false);
    settle(3);

    struct Case {
        const char* name;
        NSInteger status;
        bool networkError;
    };
    // The request is dropped in the same way each time and only the reachability status differs,
    // so the status must be what decides whether the network text appears: 0 and -1 show it, 2
    // does not.
    for (const Case c : {Case{"not reachable", 0, true}, Case{"unknown", -1, true}, Case{"reachable", 2, false}}) {
        cloud().reset();
        cloud().force(dropped(kInfoPath));
        SARequestManager::sharedManager()->setStatus(c.status);
        mine = show(NSNew<SAMineViewController>());
        ASSERT_TRUE(waitFor([] { return NimbravaTest::serviceClientsIdle(); }, 20)) << c.name;
        loop->runUntilIdle();
        if (c.networkError) EXPECT_EQ(hudText(), localized("network_error")) << c.name;
        else EXPECT_FALSE(SVProgressHUD::isVisible() && hudText() == localized("network_error")) << c.name;
        STProgressHUD::dismiss();
        navigation->setViewControllers({}, false);
        settle(3);
    }
    // The request manager is shared, so the last case's status is put back explicitly before the
    // malformed reply is tried.
    SARequestManager::sharedManager()->setStatus(2);

    cloud().reset();
    cloud().force(withBody(kInfoPath, "not json"));
    mine = show(NSNew<SAMineViewController>());
    ASSERT_TRUE(waitFor([] { return NimbravaTest::serviceClientsIdle() && !sentOn("GET", kInfoPath).empty(); }, 20));
    settle(1);
    EXPECT_FALSE(profileLoaded()) << "a malformed reply stores nothing";
}

TEST_F(MineTabTest, TheWatchdogCancelsAHangingProfileRequestAtFiveSecondsWithoutRealNetwork) {
    // Both passes hold the profile reply back and lose reachability in the same way; only the
    // stored RealNetStatus differs. With false the request is cancelled at the limit, with true it
    // goes on and its profile is applied.
    for (const bool realNet : {false, true}) {
        cloud().reset();
        SARequestManager::sharedManager()->setStatus(2);
        NSUserDefaults::standardUserDefaults()->setBool(realNet, "RealNetStatus");
        ForcedReply slow;
        slow.path = kInfoPath;
        slow.delayMs = 3000;
        cloud().force(slow);
        mine = show(NSNew<SAMineViewController>());
        // Out while reachable (waiting does not move the manual clock); the phone then loses its network.
        ASSERT_TRUE(waitFor([] { return !sentOn("GET", kInfoPath).empty(); }, 20));
        SARequestManager::sharedManager()->setStatus(0);
        // The manual clock is moved to just before the limit and then onto it: 4.9 and 0.1 make 5
        // seconds. This catches a watchdog that fires early as well as one that does not fire.
        loop->advance(4.9);
        EXPECT_NE(hudText(), localized("network_error")) << "nothing before five seconds";
        loop->advance(0.1);
        if (!realNet) {
            // Cancelled: the client is idle at once, long before the held answer, and nothing was applied.
            ASSERT_TRUE(waitFor([] { return NimbravaTest::serviceClientsIdle(); }, 20));
            loop->runUntilIdle();
            EXPECT_FALSE(profileLoaded());
        } else {
            ASSERT_TRUE(waitFor([] { return NimbravaTest::serviceClientsIdle() && profileLoaded(); }, 20))
                << "with a real network the request runs to its answer";
        }
        STProgressHUD::dismiss();
        navigation->setViewControllers({}, false);
        settle(3);
        // The session outlives the page, so a profile left by one pass would spoil the
        // profileLoaded() check of the next.
        SAUserInfo::userInfo()->setUserInfoModel(nullptr);
    }
    SARequestManager::sharedManager()->setStatus(2);
}

TEST_F(MineTabTest, TheProfileNotificationReloadsTheProfileForThePagesWholeLife) {
    open();
    // The cloud is not reset in this test, so the counts add up: one request from start-up, then
    // one more for each notification.
    ASSERT_EQ(sentOn("GET", kInfoPath).size(), 1u);
    NSNotificationCenter::defaultCenter()->postNotificationName(SANoticeUpdateUSerInfo);
    idle();
    EXPECT_EQ(sentOn("GET", kInfoPath).size(), 2u);
    navigation->pushViewController(NSNew<UIViewController>(), false);
    NSNotificationCenter::defaultCenter()->postNotificationName(SANoticeUpdateUSerInfo);
    idle();
    EXPECT_EQ(sentOn("GET", kInfoPath).size(), 3u) << "also while another page is on top";
    // A weak reference tells whether the page was really destroyed without keeping it alive. The
    // last count applies only in that case, since a page still held elsewhere may go on observing.
    std::weak_ptr<SAMineViewController> gone = mine;
    mine.reset();
    navigation->setViewControllers({}, false);
    settle(3);
    NSNotificationCenter::defaultCenter()->postNotificationName(SANoticeUpdateUSerInfo);
    idle();
    if (!gone.lock()) EXPECT_EQ(sentOn("GET", kInfoPath).size(), 3u) << "a released page asks nothing";
}

TEST_F(MineTabTest, TheCertificationRowOpensThePageOfEachStatus) {
    struct Case {
        long long status;
        std::optional<unsigned> state;  // nothing: the company form
    };
    // The service's status is not the page's state: 1, 2, 3 and 4 open states 0, 1, 3 and 2, so
    // the last two are crossed. Status 0 and the unlisted value 5 both lead to the company form.
    for (const Case c : {Case{0, std::nullopt}, Case{1, 0u}, Case{2, 1u}, Case{3, 3u}, Case{4, 2u}, Case{5, std::nullopt}}) {
        cloud().setCertificationStatus(c.status, account);
        cloud().reset();
        open();
        ASSERT_TRUE(tap("mineCertification")) << c.status;
        // The page is chosen from the status reply, so the push comes some time after the tap and
        // has to be waited for.
        ASSERT_TRUE(waitFor([&] { return navigation->viewControllers().size() == 2; }, 20)) << c.status;
        settle(1);
        const auto bodies = sentOn("POST", kGetPath);
        ASSERT_EQ(bodies.size(), 1u);
        EXPECT_EQ(bodies[0], PlistValue::dictionary({{"phone", account}}));
        auto top = navigation->topViewController();
        if (!c.state) {
            EXPECT_TRUE(std::dynamic_pointer_cast<SACompanyCerViewController>(top)) << c.status;
        } else {
            auto opened = std::dynamic_pointer_cast<SACertificationStateViewController>(top);
            ASSERT_TRUE(opened) << c.status;
            EXPECT_EQ(opened->state, *c.state) << c.status;
        }
        navigation->setViewControllers({}, false);
        settle(3);
    }
    // Without an account: no request, no HUD.
    cloud().reset();
    open();
    // The account is removed only after open(), so start-up still runs with it and just the tap is
    // tested without one.
    NSUserDefaults::standardUserDefaults()->removeObjectForKey("usrId");
    ASSERT_TRUE(tap("mineRow0"));
    settle(1);
    EXPECT_TRUE(sentOn("POST", kGetPath).empty());
    EXPECT_FALSE(SVProgressHUD::isVisible());
}

TEST_F(MineTabTest, TheRowsAndMenuItemsOpenTheirPages) {
    struct Case {
        const char* identifier;
        // A type cannot be stored in the table of cases, so each case carries a predicate that
        // tries the cast to its own page class.
        std::function<bool(const UIViewController::Ptr&)> is;
    };
    const std::vector<Case> cases{
        {"mineRow1", [](const UIViewController::Ptr& p) { return bool(std::dynamic_pointer_cast<SASettingViewController>(p)); }},
        {"mineRow2", [](const UIViewController::Ptr& p) { return bool(std::dynamic_pointer_cast<SAAboutMineViewController>(p)); }},
        {"mineMenu0", [](const UIViewController::Ptr& p) { return bool(std::dynamic_pointer_cast<SAMyShareViewController>(p)); }},
        {"mineMenu1", [](const UIViewController::Ptr& p) { return bool(std::dynamic_pointer_cast<SAFileMainViewController>(p)); }},
        {"mineMenu2", [](const UIViewController::Ptr& p) { return bool(std::dynamic_pointer_cast<SACloudOrderListVC>(p)); }},
    };
    open();
    for (const auto& c : cases) {
        ASSERT_TRUE(tap(c.identifier)) << c.identifier;
        ASSERT_EQ(navigation->viewControllers().size(), 2u) << c.identifier;
        EXPECT_TRUE(c.is(navigation->topViewController())) << c.identifier;
        // The opened page may start requests of its own. They are finished and the page is popped
        // before the next tap, so each case begins at the root with one page on the stack.
        settle(2);
        idle();
        navigation->popToRootViewControllerAnimated(false);
        settle(1);
        STProgressHUD::dismiss();
    }
    // The header's text opens the profile page.
    if (auto block = mine->loginTopView()->mineTopViewBlock()) block(1);
    loop->runUntilIdle();
    EXPECT_TRUE(std::dynamic_pointer_cast<SAUserInfoViewController>(navigation->topViewController()));
}

// Follows the whole chain after the crop button: a GET for an upload address, a PUT of the picture
// to it, a PUT registering the name, and a notification that reloads the profile. The file name
// from the first request must be the one registered at the end.
TEST_F(MineTabTest, AnAlbumPictureIsCroppedUploadedAndRegisteredUnderAURLSafeName) {
    open();
    addPictures(1);
    auto crop = pickFromAlbum(true);
    ASSERT_TRUE(crop) << "the crop page comes for the picture";
    // Start-up has already asked for the profile, so the record is emptied here; the profile
    // request awaited below can then only be the reload after the upload.
    cloud().reset();
    crop->shareBtnAction();
    ASSERT_TRUE(waitMoving([&] { return !sentOn("PUT", kIconPath).empty() && NimbravaTest::serviceClientsIdle() && sentOn("GET", kInfoPath).size() >= 1; }));
    settle(1);
    const auto asked = sentOn("GET", kIconPath);
    ASSERT_EQ(asked.size(), 1u);
    const std::string name = asked[0]["fileName"].stringValue();
    EXPECT_EQ(name.rfind("avatar_", 0), 0u);
    // These are the characters of ordinary Base64 text and its line breaks that have a special
    // meaning in a URL or would break it. The name travels in a query, so none may remain.
    EXPECT_EQ(name.find_first_of("/+=\n"), std::string::npos) << name;
    EXPECT_EQ(name.substr(name.size() - 4), ".png");
    EXPECT_EQ(sentOn("PUT", kStoragePath).size(), 1u) << "the picture went to the address";
    EXPECT_EQ(registeredName(), name);
    // Success clears the pending name, whereas a step that fails leaves it set.
    EXPECT_FALSE(mine->uploadAvatarKey());
    EXPECT_TRUE(mine->recAvatarImg());
    EXPECT_TRUE(SAUserInfo::getUserAvatar());
    EXPECT_GE(sentOn("GET", kInfoPath).size(), 1u) << "the notification reloads the profile";
}

TEST_F(MineTabTest, AnEmptyAlbumChoiceChangesNothing) {
    open();
    addPictures(1);
    cloud().reset();
    EXPECT_FALSE(pickFromAlbum(false));
    idle();
    EXPECT_TRUE(sentOn("GET", kIconPath).empty());
    EXPECT_FALSE(SVProgressHUD::isVisible());
    EXPECT_FALSE(mine->uploadAvatarKey());
}

TEST_F(MineTabTest, TheCameraGivesTheCropPageWhenAllowedAndTheSettingsAlertWhenNot) {
    open();
    auto shot = NimbravaTest::solidPicture(UIColor::purpleColor(), CGSizeMake(200, 200));
    // Permission and the next picture are arranged before the tap, because the sheet's camera row
    // acts on them as soon as it is chosen.
    AVCaptureDevice::setAuthorizationStatusForTesting(AVMediaTypeVideo, AVAuthorizationStatusAuthorized);
    UIImagePickerController::setNextPickedImageForTesting(shot);
    ASSERT_TRUE(tap("mineAvatar"));
    ASSERT_TRUE(chooseFromSheet(0));
    settle(1);
    auto crop = std::dynamic_pointer_cast<SACropImageViewController>(mine->presentedViewController());
    ASSERT_TRUE(crop) << "the camera is dismissed and the crop page shows the picture";
    // The crop page is closed without uploading, so the denied half starts with nothing presented
    // over the tab.
    crop->dismissViewControllerAnimated(false);
    settle(1);

    AVCaptureDevice::setAuthorizationStatusForTesting(AVMediaTypeVideo, AVAuthorizationStatusDenied);
    ASSERT_TRUE(tap("mineAvatar"));
    ASSERT_TRUE(chooseFromSheet(0));
    auto alert = std::dynamic_pointer_cast<UIAlertController>(navigation->presentedViewController());
    ASSERT_TRUE(alert) << "the navigation controller presents the alert";
    EXPECT_EQ(alert->title(), localized("Can not use camera"));
    EXPECT_NE(alert->message().find(NSBundle::mainBundle()->objectForInfoDictionaryKey("CFBundleDisplayName").stringValue()), std::string::npos);
    ASSERT_EQ(alert->actions().size(), 2u);
    EXPECT_EQ(alert->actions()[0]->style(), UIAlertActionStyleCancel);
    // The application's list of opened addresses may already have entries, so the test checks that
    // it grows by one and looks at the last.
    const size_t opened = UIApplication::sharedApplication()->openedURLs().size();
    ASSERT_TRUE(alert->selectAction(alert->actions()[1]));
    settle(1);
    ASSERT_EQ(UIApplication::sharedApplication()->openedURLs().size(), opened + 1);
    EXPECT_EQ(UIApplication::sharedApplication()->openedURLs().back()->absoluteString(), UIApplicationOpenSettingsURLString);
}

TEST_F(MineTabTest, ClearingSendsAnEmptyNameAndReloadsTheProfile) {
    open();
    cloud().reset();
    ASSERT_TRUE(tap("mineAvatar"));
    ASSERT_TRUE(chooseFromSheet(2));
    ASSERT_TRUE(waitMoving([&] { return !sentOn("PUT", kIconPath).empty() && sentOn("GET", kInfoPath).size() >= 1; }));
    EXPECT_EQ(sentOn("PUT", kIconPath)[0]["fileName"], PlistValue(std::string()));
    idle();
    EXPECT_FALSE(mine->uploadAvatarKey());

    cloud().reset();
    // The second half refuses the clearing itself. The account-code text must appear and no
    // profile request may follow, so the reload depends on the service accepting the change.
    cloud().force(refusedUndone(kIconPath, 1003));
    ASSERT_TRUE(tap("mineAvatar"));
    ASSERT_TRUE(chooseFromSheet(2));
    ASSERT_TRUE(waitMoving([&] { return hudText() == accountText(1003); }));
    EXPECT_TRUE(sentOn("GET", kInfoPath).empty()) << "a refusal reloads nothing";
}

TEST_F(MineTabTest, EachRefusedOrFailedAvatarStepStopsThereAndKeepsThePendingName) {
    struct Case {
        const char* name;
        ForcedReply reply;
        std::string text;  // the HUD's text afterwards; empty: none in particular
        // How often each PUT is expected. Together they show where the chain stopped: a failed
        // address request gives 0 and 0, a failed upload gives 1 and 0, so a name is never
        // registered for a picture that did not arrive.
        size_t storagePuts, iconPuts;
    };
    ForcedReply storageFails;
    storageFails.path = kStoragePath;
    storageFails.httpStatus = 500;
    const std::vector<Case> cases{
        {"address refused", refusedUndone(kIconPath, 1003), accountText(1003), 0, 0},
        {"address malformed", withBody(kIconPath, "not json"), "", 0, 0},
        {"upload failed", storageFails, "", 1, 0},
    };
    open();
    addPictures(1);
    for (const auto& c : cases) {
        auto crop = pickFromAlbum(true);
        ASSERT_TRUE(crop) << c.name;
        // Reset only after the crop page is up, so the counts cover nothing but the requests
        // started by its button.
        cloud().reset();
        cloud().force(c.reply);
        crop->shareBtnAction();
        // The upload goes through its own session: its end is the error's text.
        ASSERT_TRUE(waitMoving([&] {
            return NimbravaTest::serviceClientsIdle() && !sentOn("GET", kIconPath).empty() &&
                   (c.storagePuts == 0 || (!sentOn("PUT", kStoragePath).empty() && !hudText().empty()));
        })) << c.name;
        idle();
        if (!c.text.empty()) EXPECT_EQ(hudText(), c.text) << c.name;
        EXPECT_EQ(sentOn("PUT", kStoragePath).size(), c.storagePuts) << c.name;
        EXPECT_EQ(sentOn("PUT", kIconPath).size(), c.iconPuts) << c.name;
        EXPECT_TRUE(mine->uploadAvatarKey()) << c.name << ": the pending name stays";
        // The HUD must be gone before the next case, whose wait may look for any text at all and
        // would accept the old one.
        STProgressHUD::dismiss();
        settle(3);
    }
}

TEST_F(MineTabTest, TheGuideShowsOnceWithItsFlagStoredFirst) {
    auto defaults = NSUserDefaults::standardUserDefaults();
    // Undoes the value from SetUp(), so this page counts as the first one shown.
    defaults->removeObjectForKey("SA_min_first_show");
    // As in the tab bar, the page's view loads once the window has its root.
    show(NSNew<UIViewController>());
    mine = NSNew<SAMineViewController>();
    navigation->setViewControllers({mine}, false);
    layout();
    // Checked while the guide is still on screen: the flag is stored on showing, so leaving the
    // app without finishing the guide would not bring it back.
    EXPECT_TRUE(defaults->boolForKey("SA_min_first_show"));
    auto guide = std::dynamic_pointer_cast<SAGuideMinViewController>(navigation->presentedViewController());
    ASSERT_TRUE(guide) << "over the window's root";
    settle(1);
    EXPECT_EQ(guide->maskBackgroundColor()->CGColor(), UIColor::blackColor()->colorWithAlphaComponent(0.8)->CGColor());
    EXPECT_EQ(guide->modalPresentationStyle(), UIModalPresentationOverFullScreen);
    EXPECT_EQ(guide->view1()->frame(), CGRectMake(0, 0, lvScreenWidth(), A(500)));
    EXPECT_EQ(guide->view1()->tag(), -1);
    // The two pictures mirror each other on a 375-wide design: the left one starts at 29.5, and
    // the right one ends at 251.5 + 94 = 345.5, which leaves 29.5 at the other edge.
    EXPECT_EQ(guide->addImageView()->frame(), CGRectMake(A(29.5), A(200), A(94), A(151)));
    EXPECT_EQ(guide->changeImageView()->frame(), CGRectMake(A(251.5), A(200), A(94), A(151)));
    // The gap scales with the screen and is rounded up to a whole point: 4 at a width of 375, and
    // 5 at 414, where the product is about 4.4.
    const CGFloat gap = std::ceil(lvScreenWidth() / 375 * 4);
    for (const auto& [picture, label] : {std::pair{guide->addImageView(), guide->titleLab()}, std::pair{guide->changeImageView(), guide->changeTitleLab()}}) {
        // Each label is centred under its picture with half a point of tolerance. Its text may
        // wrap to any number of lines, but it must stay within the screen's sides.
        EXPECT_NEAR(CGRectGetMidX(label->frame()), CGRectGetMidX(picture->frame()), 0.5);
        EXPECT_DOUBLE_EQ(label->frame().origin.y, CGRectGetMaxY(picture->frame()) + gap);
        EXPECT_EQ(label->numberOfLines(), 0);
        EXPECT_GE(label->frame().origin.x, 0);
        EXPECT_LE(CGRectGetMaxX(label->frame()), lvScreenWidth());
    }
    EXPECT_EQ(guide->titleLab()->text(), localized("guide_min_share_title"));
    EXPECT_EQ(guide->changeTitleLab()->text(), localized("guide_min_order_title"));
    idle();
    picture("mine-tab-guide.png");

    input->tap(CGPointMake(100, 100));
    settle(1);
    EXPECT_FALSE(navigation->presentedViewController()) << "one tap through the one page";

    // A new page instance is used on purpose: it has no memory of the first, so only the stored
    // flag can keep the guide away.
    mine = NSNew<SAMineViewController>();
    navigation->setViewControllers({mine}, false);
    layout();
    EXPECT_FALSE(navigation->presentedViewController()) << "only the first time";
    idle();
}

}  // namespace
