// The about page against the local service, on the run loop's clock: the stored agreement link's expiry, the
// links the service gives (with "Expires", or null), what each appearance asks, each row with a valid and an
// expired link, the version check's badge and the header's tap, the header's look, the long press and the
// developer access code, and pictures.

#include <gtest/gtest.h>

#include "PLXMacros/LVCGCommon.h"
#include "UIKit/UINavigationItem.h"
#include "app/settings/ViewChecks.h"
#include "account/SAAgreementLinks.h"
#include "app/mine/about/AboutTestSupport.h"
#include "common/tools/XQFastMethod.h"
#include "mine/SAAboutMineAccessCode.h"
#include "mine/SAMeHandleViewC.h"
#include "shell/SAWebViewController.h"

using namespace AboutTest;
using SettingsTest::sameColour;

namespace {

// Drives the about page on a navigation stack and checks what it stores, sends, opens and draws. A
// case usually puts links in the user defaults and values in the service, calls open(), whose
// appearance sends the page's requests, and then taps something or lets the page appear again. The
// stored agreement link decides whether a links request goes out, so tests about other things
// store one that is still valid. Published values and forced replies must be in place before the
// appearance or tap that asks for them. Tests that loop over cases with open() empty the stack
// after each one.
class AboutMineTest : public AboutPageTest {};

// Starts the query itself, so the address given must not have one yet. With 1765803600 the text
// added is "?Expires=1765803600".
std::string withExpires(const std::string& address, long long expires) {
    return address + "?Expires=" + std::to_string(expires);
}

// Only the agreement link counts, and only an "Expires" after the current second.
TEST_F(AboutMineTest, TheAgreementLinkIsValidOnlyBeforeItsExpiresSecond) {
    // Read once, so that the cases at now - 1, now and now + 1 are measured from the same second.
    // The middle one is the boundary: an expiry equal to the current second already counts as
    // expired.
    const long long now = nowSeconds();
    const std::string n = std::to_string(now);
    // The query is what follows the last question mark. In "?Expires=N?x=1" that leaves only
    // "x=1", so no expiry is found although N lies a minute ahead. A missing, unreadable or past
    // expiry gives false.
    const struct Case {
        const char* name;
        std::optional<std::string> agreement;
        std::string privacy;
        bool valid;
    } cases[] = {
        {"no stored link", std::nullopt, "", false},
        {"no Expires", "https://h/doc", "", false},
        {"Expires equal to now", "https://h/doc?Expires=" + n, "", false},
        {"Expires a second later", "https://h/doc?Expires=" + std::to_string(now + 1), "", true},
        {"Expires a second earlier", "https://h/doc?Expires=" + std::to_string(now - 1), "", false},
        {"among other parameters", "https://h/doc?a=1&Expires=" + std::to_string(now + 60) + "&b=2", "", true},
        {"after the last question mark", "https://h/doc?Expires=" + std::to_string(now + 60) + "?x=1", "", false},
        {"not a number", "https://h/doc?Expires=soon", "", false},
        {"the privacy link does not count", "https://h/doc", "https://h/p?Expires=" + std::to_string(now + 60), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto defaults = NSUserDefaults::standardUserDefaults();
        // Removed first, so that the case without a link meets a missing key and not the link an
        // earlier case stored.
        defaults->removeObjectForKey("agreementLink");
        if (c.agreement) defaults->setObject(PlistValue(*c.agreement), "agreementLink");
        defaults->setObject(PlistValue(c.privacy), "privacyLink");
        EXPECT_EQ(SAAboutMineViewController::checkUrlAvailab(), c.valid);
    }
    // A percent-encoded value is read decoded.
    storeLinks("https://h/doc?Expires=" + std::string("%3") + std::to_string(now + 60).substr(0, 1) +
                   std::to_string(now + 60).substr(1),
               "");
    // The character code of a decimal digit d is written %3d, so putting "%3" before the number
    // escapes its first digit. 1765800060 is stored as %31765800060, where %31 stands for 1.
    // Without decoding, the value would not read as a number and the link would count as expired.
    EXPECT_TRUE(SAAboutMineViewController::checkUrlAvailab());
}

// The service's links expire its published lifetime after its clock, or come as null; the versions stay.
TEST_F(AboutMineTest, TheServicesLinksCarryTheirExpiryOrComeAsNull) {
    const std::string base = cloud().baseURL();
    // The expiry is the published clock plus the lifetime: 1765800000 + 3600 gives 1765803600, and
    // a lifetime of -60 gives 1765799940. The fixed clock makes whole addresses comparable.
    const struct Case {
        const char* name;
        std::vector<std::pair<std::string, std::string>> published;
        std::string agreement, privacy;
    } cases[] = {
        {"an hour", {{"agreementLinkNow", "1765800000"}, {"agreementLinkLifetime", "3600"}},
         withExpires(base + "/web/agreement", 1765803600), withExpires(base + "/web/privacy", 1765803600)},
        {"no lifetime", {{"agreementLinkNow", "1765800000"}, {"agreementLinkLifetime", "0"}},
         withExpires(base + "/web/agreement", 1765800000), withExpires(base + "/web/privacy", 1765800000)},
        {"already past", {{"agreementLinkNow", "1765800000"}, {"agreementLinkLifetime", "-60"}},
         withExpires(base + "/web/agreement", 1765799940), withExpires(base + "/web/privacy", 1765799940)},
        {"null links", {{"agreementLinksNull", "YES"}, {"agreementVersion", "2.5"}}, "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        publish(c.published);
        // The placeholder texts show that both keys are really written. With null links they must
        // become empty, not stay "old".
        storeLinks("old", "old");
        // Two flags, because an answer that never comes and an answer of false are different
        // failures: the wait checks the first, the expectation after it the second.
        bool done = false, ok = false;
        SAAgreementLinks::fetch([&](bool stored) {
            done = true;
            ok = stored;
        });
        ASSERT_TRUE(waitFor([&] { return done; }, 20));
        EXPECT_TRUE(ok);
        EXPECT_EQ(stored("agreementLink"), c.agreement);
        EXPECT_EQ(stored("privacyLink"), c.privacy);
        // Stays at 1.0 even in the case that publishes 2.5 as the agreement's version, so the two
        // versions are stored apart.
        EXPECT_EQ(stored("privacyVersion"), "1.0");
        publish({{"agreementLinksNull", "NO"}, {"agreementVersion", "1.0"}});
    }
    // The publish at the end of the loop changes only what the service gives next. The defaults
    // still hold what the last fetch stored, which is the 2.5 of the null links case.
    EXPECT_EQ(stored("agreementVersion"), "2.5") << "the versions come with null links too";

    // Unset, the service's own clock: an hour from the real time.
    publish({{"agreementLinkNow", ""}, {"agreementLinkLifetime", "3600"}});
    bool done = false;
    SAAgreementLinks::fetch([&](bool) { done = true; });
    ASSERT_TRUE(waitFor([&] { return done; }, 20));
    const std::string link = stored("agreementLink");
    const size_t at = link.rfind("?Expires=");
    ASSERT_NE(at, std::string::npos) << link;
    // The text searched for is nine characters long, so the digits begin at at + 9.
    const long long expires = std::stoll(link.substr(at + 9));
    // The system's time and not the process clock, because with no published clock the service
    // counts from its own. The two minutes allowed either way cover a slow run.
    const long long real = static_cast<long long>(std::time(nullptr));
    EXPECT_GE(expires, real + 3600 - 120);
    EXPECT_LE(expires, real + 3600 + 120);
}

// Every appearance checks the version; the links are fetched only when the agreement link has expired.
TEST_F(AboutMineTest, EachAppearanceChecksTheVersionAndRefreshesExpiredLinks) {
    // The expiry is given relative to the moment the case runs. An offset of 0 must fetch, as a
    // link expiring in the current second is no longer valid.
    const struct Case {
        const char* name;
        std::optional<long long> expiresIn;  // nothing: no "Expires"
        size_t fetches;
    } cases[] = {{"valid", 600, 0}, {"expiring now", 0, 1}, {"without Expires", std::nullopt, 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string agreement = c.expiresIn ? withExpires("https://h/a", nowSeconds() + *c.expiresIn) : "https://h/a";
        // Stored before open(), because the page looks at the agreement link while it appears. The
        // privacy link has no expiry in any case, yet the valid case sends no request.
        storeLinks(agreement, "https://h/p");
        cloud().reset();
        open();
        EXPECT_EQ(sentOn(kVersionPath), 1u);
        EXPECT_EQ(sentOn(kLinksPath), c.fetches);
        if (c.fetches) {
            // Searching backwards from position 0 can match only at the start, so a result of 0
            // means that the address begins with this text. The expiry after it depends on the
            // clock and is left out.
            EXPECT_EQ(stored("agreementLink").rfind(cloud().baseURL() + "/web/agreement?Expires=", 0), 0u);
            EXPECT_EQ(stored("privacyLink").rfind(cloud().baseURL() + "/web/privacy?Expires=", 0), 0u)
                << "both links are replaced together";
        } else {
            EXPECT_EQ(stored("agreementLink"), agreement);
        }
        EXPECT_EQ(top(), page) << "a refresh on appearance opens nothing";
        // Shown again (back from a page above): asked again.
        page->viewWillAppear(false);
        // The request log was not reset, so the counts below are totals over both appearances: two
        // version checks, but still at most one links fetch.
        answered();
        EXPECT_EQ(sentOn(kVersionPath), 2u);
        EXPECT_EQ(sentOn(kLinksPath), c.fetches) << "the fetched links are valid for an hour";
        // Takes the page off the stack so that the next case's open() pushes a new one over a new
        // root.
        navigation->setViewControllers({}, false);
    }
    // The version body: the installed version and the system's.
    cloud().reset();
    open();
    // Only the path under the realm prefix is read here, while sentOn() adds up both forms. The
    // size check must come before the body is indexed.
    const auto bodies = sent("/v1/beetle/api/realm/" + cloud().realm() + kVersionPath);
    ASSERT_EQ(bodies.size(), 1u);
    EXPECT_EQ(bodies[0]["aa"].stringValue(), XQFastMethod::currentVersion());
    // The system's version depends on the machine that runs the test, so it is only required to be
    // present.
    EXPECT_FALSE(bodies[0]["ff"].stringValue().empty());
}

// A tap opens the row's stored document while the agreement link is valid; else it fetches both links first
// and opens the fresh one.
TEST_F(AboutMineTest, EachRowOpensItsDocumentWithAValidOrAnExpiredLink) {
    // In the last case the privacy link has ten minutes left and is fetched again all the same,
    // because the agreement link alone decides for both rows.
    const std::string base = cloud().baseURL();
    const struct Case {
        const char* name;
        NSInteger row;
        bool valid;
        std::string opened;  // "stored": the stored address
        size_t fetches;
    } cases[] = {
        {"agreement, valid", 0, true, "stored", 0},
        {"privacy, valid", 1, true, "stored", 0},
        {"agreement, expired", 0, false, base + "/web/agreement?Expires=", 1},
        {"privacy, expired (its own link still valid)", 1, false, base + "/web/privacy?Expires=", 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        open();
        // Stored once the page is up, so the tap meets them as they are.
        const long long now = nowSeconds();
        // An expiry of now is enough to make the link stale, since the comparison is strict.
        const std::string agreement = withExpires("https://h/agreement", c.valid ? now + 600 : now);
        const std::string privacy = withExpires("https://h/privacy", now + 600);
        storeLinks(agreement, privacy);
        // Drops the requests of the appearance, so that the count below belongs to the tap alone.
        cloud().reset();
        tapRow(c.row);
        EXPECT_EQ(sentOn(kLinksPath), c.fetches);
        auto web = std::dynamic_pointer_cast<SAWebViewController>(top());
        ASSERT_TRUE(web);
        // A stored document must open under exactly its stored address. A fetched one is compared
        // by its beginning, as its expiry comes from the service.
        if (c.opened == "stored") EXPECT_EQ(web->URLString(), c.row == 0 ? agreement : privacy);
        else EXPECT_EQ(web->URLString().rfind(c.opened, 0), 0u) << web->URLString();
        EXPECT_TRUE(page->tableView()->indexPathsForSelectedRows().empty()) << "the row is deselected";
        navigation->setViewControllers({}, false);
        settle();
    }
}

// Null links store empty texts: a tap then opens nothing. A lost refresh opens nothing and the next tap asks
// again. A row without a document says so.
TEST_F(AboutMineTest, NullLinksAndALostRefreshOpenNothing) {
    publish({{"agreementLinksNull", "YES"}});
    // Neither address has an expiry, so open() already fetches, and the null reply replaces both
    // with empty texts.
    storeLinks("https://h/agreement", "https://h/privacy");
    open();
    EXPECT_EQ(stored("agreementLink"), "");
    EXPECT_EQ(stored("privacyLink"), "");
    // Every tap asks again, because an empty link carries no expiry. The reply is null each time,
    // so there is still no document to open.
    for (NSInteger row : {0, 1}) {
        SCOPED_TRACE(row);
        cloud().reset();
        tapRow(row);
        EXPECT_EQ(sentOn(kLinksPath), 1u) << "an empty link is never valid";
        EXPECT_EQ(top(), page);
    }

    publish({{"agreementLinksNull", "NO"}});
    cloud().reset();
    // Forced after the reset and just before the tap, so that the tap's own links request is the
    // one that gets lost. The stored links are still empty at this point, which is why the tap has
    // to ask.
    cloud().force(dropped(kLinksPath));
    tapRow(0);
    EXPECT_EQ(top(), page);
    EXPECT_FALSE(SVProgressHUD::isVisible()) << "the lost refresh takes the HUD away";
    cloud().reset();
    tapRow(0);
    EXPECT_EQ(sentOn(kLinksPath), 1u) << "the next tap tries again";
    // The stored link was empty before this tap, so the page that opens can only come from the
    // links just fetched.
    EXPECT_TRUE(std::dynamic_pointer_cast<SAWebViewController>(top()));
    navigation->popViewControllerAnimated(false);
    settle();

    clearHud();
    // Called directly because the table has only rows 0 and 1, so there is no cell to tap for
    // index 2. The HUD is cleared first so that the text read below comes from this call.
    page->gotoAgreementVCWith(NSIndexPath::indexPathForRow(2, 0));
    settle();
    EXPECT_EQ(hudText(), NSLocalizedString("mine_func_noability", ""));
    EXPECT_EQ(top(), page);
}

// Only a counted reply (1000 with dictionary data) changes the header; a non-empty "aa" lights it.
TEST_F(AboutMineTest, TheVersionCheckLightsTheUpdateRowOnlyForACountedNewerVersion) {
    // The published version is chosen to give the wrong look if a bad reply were counted. A
    // refusal comes with 2.0.0 while the row is "current", and with an empty version while it is
    // "new", so in both directions the old look must survive.
    const struct Case {
        const char* name;
        std::optional<ForcedReply> reply;
        std::string newVersion;  // published
        std::string from, after;
        bool lost = false;  // the client's own network error shows; the page adds nothing
    } cases[] = {
        {"newer", std::nullopt, "2.0.0", "current", "new"},
        {"current (empty aa)", std::nullopt, "", "new", "current"},
        {"missing aa", withBody(kVersionPath, R"({"code":1000,"data":{"bb":"https://h/app"}})"), "", "new", "current"},
        {"refused", refusedUndone(kVersionPath, 2011), "2.0.0", "current", "current"},
        {"refused, keeps the badge", refusedUndone(kVersionPath, 2011), "", "new", "new"},
        {"1000 with a list", withBody(kVersionPath, R"({"code":1000,"data":["2.0"]})"), "", "new", "new"},
        {"1000 without data", withBody(kVersionPath, R"({"code":1000,"data":null})"), "", "current", "current"},
        {"not JSON", withBody(kVersionPath, R"({"code":1000,"data":{)"), "", "new", "new", true},
        {"lost", dropped(kVersionPath), "", "new", "new", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // With an hour left on the agreement link, an appearance sends only the version check, so
        // a links request cannot add a HUD text of its own.
        storeLinks(withExpires("https://h/a", nowSeconds() + 3600), "https://h/p");
        publish({{"appVersion", c.from == "new" ? "1.9.0" : ""}});
        open();
        // The first appearance brings the header to its starting look through a normal reply.
        // Without this check, a case expecting no change could pass from the wrong start.
        ASSERT_EQ(headerState(), c.from);
        publish({{"appVersion", c.newVersion}});
        cloud().reset();
        clearHud();
        // Forced only after open(), so that the reply meets the second appearance and not the one
        // that set the starting look.
        if (c.reply) cloud().force(*c.reply);
        page->viewWillAppear(false);
        answered();
        EXPECT_EQ(headerState(), c.after);
        // A body cut off in the middle of its JSON is reported like a lost connection, while a
        // refusal or data of the wrong type stays silent.
        EXPECT_EQ(hudText(), c.lost ? NSLocalizedString("network_error_again", "") : "") << "the page shows nothing";
        EXPECT_EQ(top(), page) << "the about page never shows the update prompt";
        navigation->setViewControllers({}, false);
    }
}

// The header's tap opens the download link of a newer version, and only an http(s) one.
TEST_F(AboutMineTest, TheUpdateRowOpensTheDownloadLinkOfANewerVersion) {
    // The scheme is compared without regard to case, but the link is opened as published, capitals
    // included. The last case has a good link and no newer version, so the link alone is not
    // enough.
    const struct Case {
        const char* name;
        std::string version, link;
        bool opens;
    } cases[] = {
        {"https", "2.0.0", "https://downloads.example.com/app", true},
        {"http in capitals", "2.0.0", "HTTP://downloads.example.com/app", true},
        {"no link", "2.0.0", "", false},
        {"another scheme", "2.0.0", "itms-services://?action=download", false},
        {"a script", "2.0.0", "javascript:alert(1)", false},
        {"a file", "2.0.0", "file:///etc/passwd", false},
        {"no newer version", "", "https://downloads.example.com/app", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        storeLinks(withExpires("https://h/a", nowSeconds() + 3600), "https://h/p");
        publish({{"appVersion", c.version}, {"appLink", c.link}});
        open();
        auto application = UIApplication::sharedApplication();
        // The opened addresses add up over the cases of this test, so each case compares with the
        // count before its tap.
        const size_t before = application->openedURLs().size();
        touches.tap(findView<UIView>(window, "aboutUpdate"));
        settle();
        // Must stop the test on a mismatch, because the next line reads the last opened address
        // and the list could be empty.
        ASSERT_EQ(application->openedURLs().size(), before + (c.opens ? 1 : 0));
        if (c.opens) EXPECT_EQ(application->openedURLs().back()->absoluteString(), c.link);
        EXPECT_EQ(top(), page);
        navigation->setViewControllers({}, false);
    }
}

// Compares the header and rows with the sizes, colours and texts they are meant to have, scaled
// through lvAdaptedWidth like the page itself. Frames are read after open() has laid out the
// window, and the two pictures show both looks of the update row.
TEST_F(AboutMineTest, TheHeaderAndRowsLook) {
    storeLinks(withExpires("https://h/a", nowSeconds() + 3600), "https://h/p");
    open();
    EXPECT_EQ(page->navigationItem()->title(), NSLocalizedString("mine_about_title", ""));
    auto header = page->topView();
    EXPECT_EQ(page->tableView()->tableHeaderView(), header);
    expectFrame(header->frame(), CGRectMake(0, 0, lvScreenWidth(), lvAdaptedWidth(225)), "header");
    // The icon is centred across the screen. With a width of 375 and an unscaled 54 its left edge
    // is at (375 - 54) / 2 = 160.5.
    const CGFloat icon = lvAdaptedWidth(54);
    expectFrame(header->appIconImgView->frame(),
                CGRectMake((lvScreenWidth() - icon) / 2, lvAdaptedWidth(30), icon, icon), "icon");
    EXPECT_TRUE(header->appIconImgView->image()) << "iconAbout";
    EXPECT_EQ(header->appIconImgView->accessibilityIdentifier(), "aboutIcon");
    EXPECT_TRUE(header->appIconImgView->isUserInteractionEnabled());
    EXPECT_NEAR(header->appIconImgView->layer()->cornerRadius(), lvAdaptedWidth(8), 1e-6);
    EXPECT_EQ(header->nameLab->text(), "V" + XQFastMethod::currentVersion());
    EXPECT_NEAR(header->nameLab->frame().origin.y, CGRectGetMaxY(header->appIconImgView->frame()) + lvAdaptedWidth(10), 1e-6);
    EXPECT_NEAR(CGRectGetMidX(header->nameLab->frame()), lvScreenWidth() / 2, 1e-6);
    EXPECT_EQ(header->titleLab1->text(), NSLocalizedString("mine_about_top_t3", ""));
    EXPECT_EQ(header->titleLab3->text(), "NEW");
    EXPECT_TRUE(sameColour(header->titleLab3->backgroundColor(), "#46B2FF"));
    // The badge is 16 high, so starting 8 above the middle of the title centres it on that title.
    // Its left edge follows the title's text width with a gap of 4.
    expectFrame(header->titleLab3->frame(),
                CGRectMake(CGRectGetMaxX(header->titleLab1->frame()) + lvAdaptedWidth(4),
                           CGRectGetMidY(header->titleLab1->frame()) - lvAdaptedWidth(8), lvAdaptedWidth(32),
                           lvAdaptedWidth(16)),
                "badge");
    // The bar is found as the title's superview. It fills the lowest 48 of the header's 225, so
    // unscaled it starts at 177.
    auto bar = header->titleLab1->superview();
    expectFrame(bar->frame(), CGRectMake(0, lvAdaptedWidth(225) - lvAdaptedWidth(48), lvScreenWidth(), lvAdaptedWidth(48)),
                "bar");
    EXPECT_NEAR(CGRectGetMaxX(header->titleLab2->frame()), lvScreenWidth() - lvAdaptedWidth(15), 1e-6);
    EXPECT_TRUE(sameColour(header->titleLab2->textColor(), "#999999"));
    // The arrow keeps a plain 15 pt from the right edge, whereas the status text's 15 is scaled
    // with the screen.
    EXPECT_NEAR(CGRectGetMaxX(header->arrowImgView->frame()), lvScreenWidth() - 15, 1e-6);
    EXPECT_EQ(headerState(), "current");
    // Set by hand, without any reply, to show that this one setter switches badge, arrow and
    // status text together and back again.
    header->setIsNew(true);
    EXPECT_EQ(headerState(), "new");
    header->setIsNew(false);
    EXPECT_EQ(headerState(), "current");

    auto table = page->tableView();
    EXPECT_TRUE(sameColour(table->backgroundColor(), "#F7F7F8"));
    EXPECT_DOUBLE_EQ(table->contentInset().top, 0);
    EXPECT_EQ(table->separatorStyle(), UITableViewCellSeparatorStyleNone);
    // The table ends above the bottom safe margin, so its height is the view's less that margin.
    EXPECT_DOUBLE_EQ(table->frame().size.height, page->view()->bounds().size.height - lvTabbarSafeBottomMargin());
    ASSERT_EQ(table->numberOfSections(), 1);
    ASSERT_EQ(table->numberOfRowsInSection(0), 2);
    const struct Row {
        const char* title;
        bool line;
    } rows[] = {{"mine_about_item3", true}, {"mine_about_item4", false}};
    for (NSInteger row = 0; row < 2; ++row) {
        SCOPED_TRACE(row);
        auto cell = std::dynamic_pointer_cast<LVFormTableViewCell>(
            table->cellForRowAtIndexPath(NSIndexPath::indexPathForRow(row, 0)));
        ASSERT_TRUE(cell);
        EXPECT_EQ(cell->item()->funcName, NSLocalizedString(rows[row].title, ""));
        // The line separates rows, so the last one has none. The table's own separators are off,
        // as checked above.
        EXPECT_EQ(cell->item()->showLine, rows[row].line);
        EXPECT_EQ(cell->item()->accessoryType, 1);
        EXPECT_EQ(cell->accessibilityIdentifier(), "aboutRow" + std::to_string(row));
        EXPECT_NEAR(table->rectForRowAtIndexPath(NSIndexPath::indexPathForRow(row, 0)).size.height, lvAdaptedWidth(48), 1e-6);
    }
    picture("about-current.png");
    navigation->setViewControllers({}, false);

    publish({{"appVersion", "2.0.0"}});
    open();
    EXPECT_EQ(headerState(), "new");
    picture("about-new-version.png");
}

// The long press asks once per press; the code opens the developer options only when typed whole into the
// prompt confirmed.
TEST_F(AboutMineTest, TheLongPressAsksForTheAccessCode) {
    storeLinks(withExpires("https://h/a", nowSeconds() + 3600), "https://h/p");
    open();
    // The injector presses at a point of the window, so the icon's centre is converted from its
    // own coordinates first.
    const CGPoint icon = centreInWindow(page->topView()->appIconImgView);
    touches.longPress(icon, 2.0);
    settle();
    size_t prompts = 0;
    // A long press recogniser reports the start and the end of a press. Acting on both would put
    // two prompts over the window, which is why they are counted and not just looked for.
    for (const auto& subview : window->subviews())
        if (std::dynamic_pointer_cast<SAAlertView>(subview)) ++prompts;
    EXPECT_EQ(prompts, 1u) << "once per press, at its start";
    ASSERT_TRUE(shownAlert());
    EXPECT_TRUE(alertShows(NSLocalizedString("sure_pwd", "")));
    auto field = shownAlert()->inputTextField();
    ASSERT_TRUE(field);
    EXPECT_EQ(field->accessibilityIdentifier(), "developerCode");
    EXPECT_EQ(field->text(), "");
    // Ten characters leave room for a text longer than the code, so a wrong longer entry is
    // refused by the comparison and not cut down to a match.
    EXPECT_EQ(field->maxLength(), 10);
    picture("about-access-prompt.png");
    typeInPrompt("63074");
    pressAlert(1);
    EXPECT_TRUE(std::dynamic_pointer_cast<SAMeHandleViewC>(top()));
}

// Runs the prompt once per entry, opened directly through turnPasswordAlert() and not by a long
// press. Button 1 confirms and button 0 cancels. The comparison is exact: a prefix, an extra digit
// or a trailing space opens nothing.
TEST_F(AboutMineTest, OnlyTheWholeCodeConfirmedOpensTheDeveloperOptions) {
    EXPECT_EQ(SAAboutMineAccessCode::developerCode(), "63074") << "the default build setting";
    const struct Case {
        const char* name;
        std::string typed;
        NSInteger button;
        bool opens;
    } cases[] = {
        {"right", "63074", 1, true},          {"right, cancelled", "63074", 0, false},
        {"wrong", "12345", 1, false},         {"a prefix", "6307", 1, false},
        {"longer", "630745", 1, false},       {"with a space", "63074 ", 1, false},
        {"nothing typed", "", 1, false},
    };
    storeLinks(withExpires("https://h/a", nowSeconds() + 3600), "https://h/p");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        open();
        page->turnPasswordAlert();
        settle();
        typeInPrompt(c.typed);
        // The page holds the typed text before any button is pressed, so cancelling must also
        // leave it without effect.
        EXPECT_EQ(page->recUsername(), c.typed);
        pressAlert(c.button);
        EXPECT_EQ(bool(std::dynamic_pointer_cast<SAMeHandleViewC>(top())), c.opens);
        EXPECT_FALSE(shownAlert()) << "the prompt closes";
        EXPECT_EQ(hudText(), "") << "without a message";
        // Clears any prompt left by a failed expectation, so that the next case does not find it.
        removeAlerts();
        navigation->setViewControllers({}, false);
    }
}

// Each prompt starts empty: a second confirm without typing does not reuse the code typed before.
TEST_F(AboutMineTest, ASecondPromptConfirmedWithoutTypingDoesNotReuseTheEarlierCode) {
    storeLinks(withExpires("https://h/a", nowSeconds() + 3600), "https://h/p");
    open();
    page->turnPasswordAlert();
    settle();
    typeInPrompt("63074");
    pressAlert(0);
    EXPECT_EQ(top(), page);
    page->turnPasswordAlert();
    settle();
    // The first prompt was cancelled with the right code typed. If the page still held it, the
    // confirm below would open the developer options with an empty input.
    EXPECT_EQ(page->recUsername(), "");
    pressAlert(1);
    EXPECT_EQ(top(), page);
    // A third prompt with the code typed again must work, so clearing the text has not made the
    // page refuse the right code.
    page->turnPasswordAlert();
    settle();
    typeInPrompt("63074");
    pressAlert(1);
    EXPECT_TRUE(std::dynamic_pointer_cast<SAMeHandleViewC>(top()));
}

}  // namespace
