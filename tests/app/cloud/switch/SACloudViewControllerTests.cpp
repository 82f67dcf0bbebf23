// The cloud-storage web page against the local service's web application, on the run loop's clock: the page
// loaded with a new time query on every appearance, the bar hidden and brought back, the web view's frame and
// settings, the viewport script, a page that cannot be reached, the "share" message's bodies, navigation kept
// on the application's origin, and the universal link that opens the page on the shown tab's stack.
#include <gtest/gtest.h>

#include "Foundation/NSBundle.h"
#include "Foundation/NSURL.h"
#include "Foundation/NSUserActivity.h"
#include "PLXFoundation/NSDate+LVDate.h"
#include "PLXMacros/LVCGCommon.h"
#include "SVProgressHUD/SVProgressHUD.h"
#include "UIKit/UIApplication.h"
#include "UIKit/UIScrollView.h"
#include "app/home/ScenePagesTestSupport.h"
#include "cloud/SACloudViewController.h"
#include "network/SAAppSettings.h"
#include "shell/AppDelegate.h"
#include "shell/SABaseViewController.h"
#include "shell/SATabBarController.h"
#include "support/Pixels.h"

namespace {

using namespace SceneTest;

const char* const kCloudWebPagePath = "/cloudH5/index.html";

class SACloudViewControllerTest : public ScenePageTest {
protected:
    void SetUp() override {
        ScenePageTest::SetUp();
        SAAppSettings settings = SAAppSettings::shared();
        settings.webBaseURL = cloud().baseURL();
        settings.cloudPageURL = cloud().baseURL() + kCloudWebPagePath;
        SAAppSettings::setShared(settings);
        root = show(NSNew<SABaseViewController>());
    }
    void TearDown() override {
        page.reset();
        ScenePageTest::TearDown();
    }
    void open() {
        page = NSNew<SACloudViewController>();
        navigation->pushViewController(page, false);
        loaded();
    }
    // The web view's loads run over loopback; the loop turns until it is idle.
    void loaded() {
        ASSERT_TRUE(waitFor([&] { return page->webView() && !page->webView()->isLoading(); }, 20));
        loop->runUntilIdle();
        window->layoutIfNeeded();
    }
    std::string shownQuery() {
        auto url = page->webView()->URL();
        return url ? url->query() : "";
    }
    bool shownIsTheApplication() {
        auto url = page->webView()->URL();
        return url && url->path() == kCloudWebPagePath;
    }

    SABaseViewController::Ptr root;
    SACloudViewController::Ptr page;
};

TEST_F(SACloudViewControllerTest, EveryAppearanceLoadsThePageWithANewTimeWithoutTheBar) {
    open();
    ASSERT_TRUE(shownIsTheApplication());
    EXPECT_EQ(shownQuery(), "t=" + LVDate::lv_getCurrentTimeStamp());
    EXPECT_FALSE(page->webView()->title().empty()) << "the service's page shows";
    EXPECT_TRUE(navigation->isNavigationBarHidden());
    auto web = page->webView();
    EXPECT_EQ(web->superview(), page->view());
    const CGRect frame = web->frame();
    EXPECT_EQ(frame.origin.x, 0);
    EXPECT_EQ(frame.origin.y, lvStatusBarHeight());
    EXPECT_EQ(frame.size.width, lvScreenWidth());
    EXPECT_EQ(frame.size.height, lvScreenHeight() - lvTabbarHeight() - lvStatusBarHeight());
    EXPECT_FALSE(web->scrollView()->bounces());
    EXPECT_TRUE(web->configuration()->preferences()->javaScriptCanOpenWindowsAutomatically());
    EXPECT_EQ(web->configuration()->userContentController()->messageHandlerNames(), (std::vector<std::string>{"share"}));
    EXPECT_EQ(web->navigationDelegate().get(), static_cast<WKNavigationDelegate*>(page.get()));
    EXPECT_EQ(web->UIDelegate().get(), static_cast<WKUIDelegate*>(page.get()));
    const auto& scripts = web->evaluatedScripts();
    ASSERT_FALSE(scripts.empty());
    EXPECT_NE(scripts.back().find("'viewport'"), std::string::npos);
    EXPECT_NE(scripts.back().find("width=device-width, user-scalable=no"), std::string::npos);
    EXPECT_NE(scripts.back().find("getElementsByTagName('head')[0].appendChild"), std::string::npos);
    ASSERT_TRUE(window->renderToPNG(NimbravaTest::artifactPath("SACloudViewController-page.png"), 2));
    const std::string first = shownQuery();

    // Another page over it brings the bar back; coming back one second later loads the page again.
    auto over = NSNew<SABaseViewController>();
    navigation->pushViewController(over, false);
    loop->runUntilIdle();
    EXPECT_FALSE(navigation->isNavigationBarHidden());
    loop->advance(1);
    navigation->popViewControllerAnimated(false);
    loaded();
    EXPECT_TRUE(navigation->isNavigationBarHidden());
    EXPECT_TRUE(shownIsTheApplication());
    EXPECT_NE(shownQuery(), first);
    EXPECT_EQ(shownQuery(), "t=" + LVDate::lv_getCurrentTimeStamp());
    EXPECT_EQ(web->evaluatedScripts().size(), scripts.size()) << "every finished load sets the viewport";

    navigation->popViewControllerAnimated(false);
    loop->runUntilIdle();
    EXPECT_FALSE(navigation->isNavigationBarHidden()) << "leaving the page brings the bar back";
}

TEST_F(SACloudViewControllerTest, APageThatCannotBeReachedSaysSo) {
    ForcedReply lost;
    lost.path = kCloudWebPagePath;
    lost.drop = true;
    lost.times = -1;
    cloud().force(lost);
    open();
    EXPECT_EQ(hudText(), NSLocalizedString("cloud_web_load_fail", ""));
    EXPECT_FALSE(page->webView()->URL()) << "the web view stays empty";
    cloud().reset();
    settle(5);
    // The next appearance loads it again.
    navigation->pushViewController(NSNew<SABaseViewController>(), false);
    navigation->popViewControllerAnimated(false);
    loaded();
    EXPECT_TRUE(shownIsTheApplication());
}

// Only the text "id:1" is answered silently; a body of another kind is never read as a text.
TEST_F(SACloudViewControllerTest, TheShareMessageSaysNotAvailableForAnythingButIdOne) {
    open();
    struct Case {
        const char* what;
        PlistValue body;
        bool told;
    };
    const Case cases[] = {
        {"id:1", PlistValue("id:1"), false},
        {"id:2", PlistValue("id:2"), true},
        {"empty text", PlistValue(""), true},
        {"id:1 with a space", PlistValue("id:1 "), true},
        {"a number", PlistValue(1LL), true},
        {"a flag", PlistValue(true), true},
        {"a dictionary", PlistValue::dictionary({{"id", PlistValue(1LL)}}), true},
        {"a list", PlistValue::array({"id:1"}), true},
        {"null", PlistValue(), true},
    };
    for (const auto& c : cases) {
        SVProgressHUD::dismiss();
        settle(1);
        ASSERT_TRUE(page->webView()->postScriptMessageForTesting("share", c.body)) << c.what;
        loop->runUntilIdle();
        EXPECT_EQ(hudText(), c.told ? NSLocalizedString("mine_func_noability", "") : "") << c.what;
    }
    SVProgressHUD::dismiss();
    settle(1);
    EXPECT_FALSE(page->webView()->postScriptMessageForTesting("backToRoot", PlistValue("id:2")))
        << "no handler of another name";
    // A message of another name handed to the page does nothing either.
    page->didReceiveScriptMessage(*page->webView()->configuration()->userContentController(),
                                  WKScriptMessage::messageWithName("other", PlistValue("id:2"), page->webView()));
    EXPECT_EQ(hudText(), "");
}

// A web view with a script handler stays on the web application's own origin over https.
TEST_F(SACloudViewControllerTest, LinksLeavingTheApplicationsOriginAreCancelled) {
    open();
    const std::string port = std::to_string(cloud().port());
    const std::string cancelled[] = {
        "https://127.0.0.1:" + port + kCloudWebPagePath,  // another host of the service's
        "http://localhost:" + port + kCloudWebPagePath,
        "https://localhost:1" + port + kCloudWebPagePath,
        "https://example.com/cloudH5/index.html",
        "file:///etc/passwd",
        "tel:10086",
    };
    for (const auto& address : cancelled) {
        page->webView()->followLinkForTesting(NSURL::URLWithString(address));
        loaded();
        EXPECT_TRUE(shownIsTheApplication()) << address;
        EXPECT_FALSE(SACloudViewController::isAllowedCloudPageURL(NSURL::URLWithString(address))) << address;
    }
    page->webView()->followLinkForTesting(NSURL::URLWithString(cloud().baseURL() + "/web/help"));
    loaded();
    ASSERT_TRUE(page->webView()->URL());
    EXPECT_EQ(page->webView()->URL()->path(), "/web/help") << "the same origin";

    // The links the application takes as the page's entry: the web application's folder only.
    struct Link {
        std::string address;
        bool entry;
    };
    const Link links[] = {
        {cloud().baseURL() + "/cloudH5/", true},
        {cloud().baseURL() + "/cloudH5/index.html?from=mail", true},
        {cloud().baseURL() + "/cloudH5", true},
        {cloud().baseURL() + "/cloudH5x/", false},
        {cloud().baseURL() + "/web/help", false},
        {"https://localhost/cloudH5/", true},  // a universal link's domain, without the port
        {"http://localhost:" + port + "/cloudH5/", false},
        {"https://127.0.0.1:" + port + "/cloudH5/", false},
        {"https://example.com/cloudH5/", false},
    };
    for (const auto& link : links)
        EXPECT_EQ(SACloudViewController::isCloudPageLink(NSURL::URLWithString(link.address)), link.entry) << link.address;
    SAAppSettings settings = SAAppSettings::shared();
    settings.cloudPageURL = "http://localhost:" + port + kCloudWebPagePath;
    SAAppSettings::setShared(settings);
    EXPECT_FALSE(SACloudViewController::isAllowedCloudPageURL(NSURL::URLWithString(settings.cloudPageURL)))
        << "a setting without https allows nothing";
}

// The universal link of the web application opens the page on the selected tab's stack, once.
TEST_F(SACloudViewControllerTest, TheUniversalLinkOpensThePageOnTheShownStack) {
    auto appDelegate = NSNew<AppDelegate>();
    appDelegate->setWindow(window);
    auto activity = [](const std::string& address) {
        auto made = NSAlloc<NSUserActivity>();
        made->initWithActivityType(NSUserActivityTypeBrowsingWeb);
        made->setWebpageURL(NSURL::URLWithString(address));
        return made;
    };
    auto none = [](const std::vector<std::shared_ptr<NSObject>>&) {};
    auto application = UIApplication::sharedApplication();
    const std::string link = cloud().baseURL() + "/cloudH5/";
    EXPECT_FALSE(appDelegate->continueUserActivity(*application, activity(link), none)) << "no tab bar: not signed in";

    // A tab bar of this stack alone: no tab page of its own is made.
    const auto classes = SATabBarController::pageClasses();
    SATabBarController::pageClasses().clear();
    auto tabs = NSAlloc<SATabBarController>();
    window->setRootViewController(tabs);
    tabs->setViewControllers({navigation});
    tabs->setSelectedIndex(0);
    window->layoutIfNeeded();
    loop->runUntilIdle();
    EXPECT_FALSE(appDelegate->continueUserActivity(*application, activity(cloud().baseURL() + "/web/help"), none));
    EXPECT_EQ(navigation->viewControllers().size(), 1u);

    EXPECT_TRUE(appDelegate->continueUserActivity(*application, activity(link), none));
    settle();
    auto opened = std::dynamic_pointer_cast<SACloudViewController>(navigation->topViewController());
    ASSERT_TRUE(opened);
    page = opened;
    loaded();
    EXPECT_TRUE(shownIsTheApplication());
    const std::string first = shownQuery();
    loop->advance(1);
    EXPECT_TRUE(appDelegate->continueUserActivity(*application, activity(link + "index.html"), none));
    loaded();
    EXPECT_EQ(navigation->viewControllers().size(), 2u) << "not stacked twice";
    EXPECT_NE(shownQuery(), first) << "loaded again";
    window->setRootViewController(navigation);
    SATabBarController::pageClasses() = classes;
}

}  // namespace
