// The update check's model from the local service and the update prompt: which replies count, "V" and "MB",
// forced only for "YES", the notes scrolling past 200 pt or missing, the later button's day under "ackey1"
// (twice on one day, again the next), the download link opened only for http(s), and pictures.

#include <gtest/gtest.h>

#include "PLXFoundation/NSDate+LVDate.h"
#include "PLXMacros/LVCGCommon.h"
#include "UIKit/UILabel.h"
#include "app/mine/about/AboutTestSupport.h"
#include "app/settings/ViewChecks.h"
#include "common/alerts/SAAlertManager.h"
#include "mine/SAAppUController.h"

using namespace AboutTest;
using SettingsTest::sameColour;

namespace {

// Checks the update model built from the service's reply and the prompt shown for such a model.
// check() runs a real version request, while prompt() skips the network and hands a hand-made
// model to the alert manager. The prompt's view lies over the window and its controller is a child
// of the navigation controller, so both have to be taken away after each use. The buttons report
// through a callback into choices, 0 for later and 1 for now, and later also writes its day to the
// user defaults.
class AppUpdateTest : public AboutPageTest {
protected:
    void SetUp() override {
        // The base setup comes first. The root page shown after it gives the manager a navigation
        // controller to attach the prompt to.
        AboutPageTest::SetUp();
        show(NSNew<SABaseViewController>());
    }
    void TearDown() override {
        // The conditional expression yields a copy of the child list, so removing a controller
        // inside the loop does not disturb the iteration. It also covers a setup that failed
        // before there was a navigation controller. This runs before the base teardown, which
        // takes the page and window down.
        for (const auto& child : navigation ? navigation->childViewControllers() : std::vector<UIViewController::Ptr>{})
            if (std::dynamic_pointer_cast<SAAppUController>(child)) {
                child->view()->removeFromSuperview();
                child->removeFromParentViewController();
            }
        AboutPageTest::TearDown();
    }
    // Fills the five texts as a reply would carry them: version, link, notes, forced flag and
    // size.
    SAAppUpdateModel::Ptr model(const std::string& aa, const std::string& bb, const std::string& cc,
                                const std::string& dd, const std::string& ee) {
        auto made = NSNew<SAAppUpdateModel>();
        made->aa = aa;
        made->bb = bb;
        made->cc = cc;
        made->dd = dd;
        made->ee = ee;
        return made;
    }
    // The prompt the manager put over the window, laid out.
    SAAppUController::Ptr prompt(const SAAppUpdateModel::Ptr& shown) {
        SAAlertManager::showAppUpdateAlert(shown, [this](NSInteger choice) { choices.push_back(choice); });
        settle();
        auto children = navigation->childViewControllers();
        // Searches from the newest child backwards, so that the prompt just shown is found even if
        // an older one is still attached. Without any prompt the result is null, which the callers
        // assert on.
        for (auto it = children.rbegin(); it != children.rend(); ++it)
            if (auto page = std::dynamic_pointer_cast<SAAppUController>(*it)) return page;
        return nullptr;
    }
    static std::string ackey1() { return stored("ackey1"); }
    // Taken from the clock that the run loop's advance() moves, so it follows the test into the
    // next day. The form is like "2025:12:15".
    static std::string today() { return LVDate::lv_getDateStringWithDate(NSDate::date(), "yyyy:MM:dd"); }
    // The check's result: the model of a counted reply, or nil.
    SAAppUpdateModel::Ptr check() {
        SAAppUpdateModel::Ptr result;
        bool counted = false;
        // The callback writes to locals, so the requests are waited for before the function
        // returns. A refused reply gives null here whether the callback comes with nil or not at
        // all.
        SAAppUpdateModel::checkVersion([&](const SAAppUpdateModel::Ptr& got) {
            counted = true;
            result = got;
        });
        EXPECT_TRUE(idle());
        loop->runUntilIdle();
        return counted ? result : nullptr;
    }

    // Adds up over a whole test in the order of the taps, unless the test clears it.
    std::vector<NSInteger> choices;
};

TEST_F(AppUpdateTest, TheCheckCountsOnlyA1000WithDictionaryData) {
    publish({{"appVersion", "2.1.0"}, {"appLink", "https://h/app"}, {"appNotes", "Fixes"}, {"appForced", "YES"},
             {"appSize", "35"}});
    cloud().reset();
    auto got = check();
    ASSERT_TRUE(got);
    EXPECT_EQ(got->aa, "2.1.0");
    EXPECT_EQ(got->bb, "https://h/app");
    EXPECT_EQ(got->cc, "Fixes");
    EXPECT_EQ(got->dd, "YES");
    EXPECT_EQ(got->ee, "35");
    EXPECT_TRUE(got->isNewer());
    EXPECT_EQ(sentOn(kVersionPath), 1u);

    // Counted and newer are separate answers. A 1000 with an empty dictionary gives a model that
    // is not newer, while a refusal or data that is a list or text gives no model even when a
    // version is inside.
    const struct Case {
        const char* name;
        ForcedReply reply;
        bool counted, newer;
    } cases[] = {
        {"empty aa", withBody(kVersionPath, R"({"code":1000,"data":{"aa":""}})"), true, false},
        {"no members", withBody(kVersionPath, R"({"code":1000,"data":{}})"), true, false},
        {"refused", refusedUndone(kVersionPath, 1001), false, false},
        // The envelope reads an absent code as 1000, as for every reply.
        {"no code", withBody(kVersionPath, R"({"data":{"aa":"2.0"}})"), true, true},
        {"data a list", withBody(kVersionPath, R"({"code":1000,"data":[{"aa":"2.0"}]})"), false, false},
        {"data a text", withBody(kVersionPath, R"({"code":1000,"data":"2.0"})"), false, false},
        {"not JSON", withBody(kVersionPath, "<html>"), false, false},
        {"HTTP 500", ForcedReply{.path = kVersionPath, .httpStatus = 500}, false, false},
        {"lost", dropped(kVersionPath), false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        cloud().reset();
        cloud().force(c.reply);
        auto answer = check();
        EXPECT_EQ(bool(answer), c.counted);
        // Only a counted reply has a model to ask.
        if (answer) EXPECT_EQ(answer->isNewer(), c.newer);
    }
}

TEST_F(AppUpdateTest, TheVersionGetsAVAndTheSizeMB) {
    // The choice is compared right after the call, without running the loop, so a missing model
    // must answer 0 synchronously.
    SAAlertManager::showAppUpdateAlert(nullptr, [this](NSInteger choice) { choices.push_back(choice); });
    EXPECT_EQ(choices, (std::vector<NSInteger>{0})) << "no model: at once, nothing shown";
    // The version gets a "V" unless it starts with a capital one, so "v2.0" becomes "Vv2.0" and an
    // empty version shows "V". The size gets "MB" unless it contains that text anywhere: "MB12"
    // stays, "12 mb" becomes "12 mbMB", and an empty size stays empty.
    const struct Case {
        std::string aa, ee, aaShown, eeShown;
    } cases[] = {{"2.3.1", "35", "V2.3.1", "35MB"},   {"V2.3.1", "35MB", "V2.3.1", "35MB"},
                 {"v2.0", "1.5 MB", "Vv2.0", "1.5 MB"}, {"3.0", "MB12", "V3.0", "MB12"},
                 {"", "", "V", ""},                   {"4.0", "12 mb", "V4.0", "12 mbMB"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.aa + "/" + c.ee);
        auto page = prompt(model(c.aa, "https://h/app", "notes", "NO", c.ee));
        ASSERT_TRUE(page);
        EXPECT_EQ(page->versionLabel()->text(), c.aaShown);
        EXPECT_EQ(page->sizeLabel()->text(), c.eeShown);
        EXPECT_EQ(page->view()->superview(), window);
        // Takes the prompt away as the later button does, before the next case shows its own.
        page->cancelButtonDidClicked();
    }
}

TEST_F(AppUpdateTest, OnlyYESForcesTheUpdate) {
    // The flag is compared exactly, so other capitals or a trailing space leave the update
    // optional.
    const struct Case {
        const char* dd;
        bool forced;
    } cases[] = {{"YES", true}, {"yes", false}, {"Yes", false}, {"NO", false}, {"", false}, {"YES ", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string("dd ") + c.dd);
        auto page = prompt(model("2.0", "https://h/app", "notes", c.dd, "10"));
        ASSERT_TRUE(page);
        const CGFloat width = page->card()->frame().size.width;
        EXPECT_NEAR(width, lvAdaptedWidth(300), 1e-6);
        EXPECT_EQ(page->updateButton()->titleForState(UIControlStateNormal), NSLocalizedString("langue_NewV_Now", ""));
        EXPECT_TRUE(sameColour(page->updateButton()->titleColorForState(UIControlStateNormal), "#0095FF"));
        // A forced prompt has no later button at all, and the update button takes the whole width
        // of the card. Otherwise the two share it in halves.
        EXPECT_EQ(!page->laterButton(), c.forced);
        if (c.forced) {
            EXPECT_NEAR(page->updateButton()->frame().size.width, width, 1e-6);
            if (c.forced) picture("update-prompt-forced.png");
            // With no later button to press, the test detaches the view and the controller itself.
            page->view()->removeFromSuperview();
            page->removeFromParentViewController();
        } else {
            EXPECT_NEAR(page->updateButton()->frame().size.width, width / 2, 1e-6);
            EXPECT_NEAR(page->laterButton()->frame().size.width, width / 2, 1e-6);
            EXPECT_EQ(page->laterButton()->titleForState(UIControlStateNormal), NSLocalizedString("langue_NewV_After", ""));
            EXPECT_TRUE(sameColour(page->laterButton()->titleColorForState(UIControlStateNormal), "#565656"));
            EXPECT_NEAR(CGRectGetMaxY(page->updateButton()->frame()), page->card()->frame().size.height, 1e-6);
            page->cancelButtonDidClicked();
        }
    }
}

TEST_F(AppUpdateTest, LongNotesScrollInsideTheCardAndMissingOnesKeepItsLayout) {
    std::string longNotes;
    // Forty lines are far more than 200 pt can show, so the frame must stop at that limit while
    // the content grows beyond it.
    for (int i = 1; i <= 40; ++i) longNotes += "Line " + std::to_string(i) + ": a change of this version\n";
    auto longPage = prompt(model("2.0", "https://h/app", longNotes, "NO", "10"));
    ASSERT_TRUE(longPage);
    auto scroll = longPage->notesScrollView();
    EXPECT_NEAR(scroll->frame().size.height, 200, 1e-6);
    EXPECT_GT(scroll->contentSize().height, 200);
    // The card's width is scaled but the 30 taken off it is not.
    EXPECT_NEAR(scroll->contentSize().width, lvAdaptedWidth(300) - 30, 1e-6);
    const CGFloat tall = longPage->card()->frame().size.height;
    EXPECT_NEAR(CGRectGetMidY(longPage->card()->frame()), CGRectGetMidY(longPage->view()->bounds()), 1e-6);
    picture("update-prompt-optional-long-notes.png");
    longPage->cancelButtonDidClicked();

    auto shortPage = prompt(model("2.0", "https://h/app", "One fix", "NO", "10"));
    ASSERT_TRUE(shortPage);
    EXPECT_LT(shortPage->notesScrollView()->frame().size.height, 200);
    // Below the limit the frame is as high as its content, so there is nothing to scroll and the
    // card shrinks with the notes.
    EXPECT_NEAR(shortPage->notesScrollView()->frame().size.height, shortPage->notesScrollView()->contentSize().height, 1e-6);
    EXPECT_LT(shortPage->card()->frame().size.height, tall) << "short notes make the card shorter";
    picture("update-prompt-optional.png");
    shortPage->cancelButtonDidClicked();

    auto missing = prompt(model("2.0", "https://h/app", "", "NO", "10"));
    ASSERT_TRUE(missing);
    UILabel::Ptr label;
    for (const auto& subview : missing->notesScrollView()->subviews())
        if (auto found = std::dynamic_pointer_cast<UILabel>(subview)) label = found;
    ASSERT_TRUE(label);
    EXPECT_EQ(label->numberOfLines(), 0);
    // Empty notes are replaced by two spaces, so the label still has a line's height. The area
    // keeps a height above 0 and the buttons still end at the card's lower edge.
    EXPECT_EQ(label->attributedText().string(), "  ");
    EXPECT_GT(missing->notesScrollView()->frame().size.height, 0);
    EXPECT_NEAR(CGRectGetMaxY(missing->updateButton()->frame()), missing->card()->frame().size.height, 1e-6);
    missing->cancelButtonDidClicked();
}

TEST_F(AppUpdateTest, LaterStoresTheDayTakesThePromptAwayAndGivesZero) {
    // Removed so that the day read below can only come from this test's first tap.
    NSUserDefaults::standardUserDefaults()->removeObjectForKey("ackey1");
    auto first = prompt(model("2.0", "https://h/app", "notes", "NO", "10"));
    ASSERT_TRUE(first && first->laterButton());
    touches.tap(first->laterButton());
    settle();
    EXPECT_EQ(choices, (std::vector<NSInteger>{0}));
    EXPECT_EQ(ackey1(), today());
    // Both links must be cut: the view leaves the window and the controller leaves its parent.
    EXPECT_FALSE(first->view()->superview());
    EXPECT_FALSE(first->parentViewController());
    const std::string day = ackey1();

    // Again on the same day: the same value.
    loop->advance(60);
    auto second = prompt(model("2.0", "https://h/app", "notes", "NO", "10"));
    ASSERT_TRUE(second);
    touches.tap(second->laterButton());
    settle();
    EXPECT_EQ(ackey1(), day);

    // The next day: that day.
    loop->advance(24 * 3600);
    auto third = prompt(model("2.0", "https://h/app", "notes", "NO", "10"));
    ASSERT_TRUE(third);
    touches.tap(third->laterButton());
    settle();
    // A full day on the clock must change the stored text, so the key is written again on each
    // later and not only when it is missing.
    EXPECT_NE(ackey1(), day);
    EXPECT_EQ(ackey1(), today());
    EXPECT_EQ(choices, (std::vector<NSInteger>{0, 0, 0}));
}

// Now opens only an http(s) link of more than two characters, always gives 1 and leaves the prompt.
TEST_F(AppUpdateTest, NowOpensOnlyAWebDownloadLinkAndThePromptStays) {
    const struct Case {
        const char* name;
        std::string link;
        bool opens;
    } cases[] = {
        {"https", "https://downloads.example.com/app.ipa", true},
        {"http", "http://downloads.example.com/app", true},
        {"two characters", "ab", false},
        {"empty", "", false},
        {"another scheme", "itms-services://?action=download-manifest", false},
        {"a script", "javascript:alert(1)", false},
        {"a file", "file:///etc/passwd", false},
        {"a phone number", "tel:123456", false},
        {"no scheme", "downloads.example.com/app", false},
    };
    NSUserDefaults::standardUserDefaults()->removeObjectForKey("ackey1");
    // Every link is tried with and without force, because the update button must behave the same
    // in both prompts.
    for (const bool forced : {false, true}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (forced ? ", forced" : ""));
            // Cleared for each case, so that exactly one 1 is expected, also when the link is not
            // opened.
            choices.clear();
            auto page = prompt(model("2.0", c.link, "notes", forced ? "YES" : "NO", "10"));
            ASSERT_TRUE(page);
            auto application = UIApplication::sharedApplication();
            const size_t before = application->openedURLs().size();
            touches.tap(page->updateButton());
            settle();
            EXPECT_EQ(choices, (std::vector<NSInteger>{1}));
            ASSERT_EQ(application->openedURLs().size(), before + (c.opens ? 1 : 0));
            if (c.opens) EXPECT_EQ(application->openedURLs().back()->absoluteString(), c.link);
            EXPECT_EQ(page->view()->superview(), window) << "the prompt stays";
            EXPECT_EQ(stored("ackey1"), "<none>") << "now is not later";
            // The update button leaves the prompt up, so it is detached here. Otherwise the
            // prompts would pile up over the window from case to case.
            page->view()->removeFromSuperview();
            page->removeFromParentViewController();
        }
    }
}

}  // namespace
