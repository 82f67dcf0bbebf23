#pragma once
// What the about page's tests share: the page pushed over a root page against the local service, the stored
// document links with their "Expires", what the service publishes (the version reply, the links' expiry)
// set and put back, the requests sent on a path, the header's look as text, and the prompt's input typed.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Foundation/NSClock.h"
#include "Foundation/NSUserDefaults.h"
#include "UIKit/UIApplication.h"
#include "UIKit/UIEventInjector.h"
#include "UIKit/UIKeyboard.h"
#include "app/share/persons/SharePersonsTestSupport.h"
#include "mine/SAAboutMineViewController.h"

namespace AboutTest {

using namespace SharePersonsTest;

inline constexpr const char* kVersionPath = "/app/aa";
inline constexpr const char* kLinksPath = "/v1/ums/agreement/get_enable_link";

// The current second of the process clock, as the page compares it.
inline long long nowSeconds() { return static_cast<long long>(NSClock::now()); }

inline void storeLinks(const std::string& agreement, const std::string& privacy) {
    auto defaults = NSUserDefaults::standardUserDefaults();
    defaults->setObject(PlistValue(agreement), "agreementLink");
    defaults->setObject(PlistValue(privacy), "privacyLink");
}
inline std::string stored(const char* key) {
    return NSUserDefaults::standardUserDefaults()->stringForKey(key).value_or("<none>");
}

class AboutPageTest : public SharePersonsPageTest {
protected:
    void SetUp() override {
        SharePersonsPageTest::SetUp();
        // The links a tap fetches expire an hour after the page's own clock.
        publish({{"appVersion", ""}, {"agreementLinkNow", std::to_string(nowSeconds())}});
        UIApplication::sharedApplication()->resetForTesting();
        UIApplication::sharedApplication()->setDelegate(delegate);
    }
    void TearDown() override {
        page.reset();
        SharePersonsPageTest::TearDown();
        publish({{"appVersion", "1.0.0"}, {"appLink", ""}, {"appNotes", ""}, {"appForced", "NO"}, {"appSize", ""},
                 {"agreementLinkLifetime", "3600"}, {"agreementLinkNow", ""}, {"agreementLinksNull", "NO"}});
    }
    static void publish(const std::vector<std::pair<std::string, std::string>>& values) {
        PlistValue body = PlistValue::dictionary();
        for (const auto& [key, value] : values) body[key] = value;
        cloud().setPublished(body);
    }
    // Requests on a path since the last reset, also under the account service's realm prefix.
    static size_t sentOn(const std::string& path) {
        return sent(path).size() + sent("/v1/beetle/api/realm/" + cloud().realm() + path).size();
    }
    // The about page pushed over a root page, its appearance's requests answered.
    void open() {
        show(NSNew<SABaseViewController>());
        page = NSNew<SAAboutMineViewController>();
        navigation->pushViewController(page, false);
        answered();
    }
    void answered() {
        window->layoutIfNeeded();
        ASSERT_TRUE(idle());
        loop->runUntilIdle();
        settle();
    }
    // The header's update row as text: "new" with the badge and arrow, "current" with the status text;
    // anything else shows the views that disagree.
    std::string headerState() const {
        auto top = page->topView();
        const bool badge = !top->titleLab3->isHidden(), arrow = !top->arrowImgView->isHidden(),
                   status = !top->titleLab2->isHidden();
        if (top->isNew() && badge && arrow && !status) return "new";
        if (!top->isNew() && !badge && !arrow && status &&
            top->titleLab2->text() == NSLocalizedString("mine_about_top_t1", ""))
            return "current";
        return std::string("isNew ") + (top->isNew() ? "1" : "0") + " badge " + (badge ? "1" : "0") + " arrow " +
               (arrow ? "1" : "0") + " status " + (status ? "1" : "0");
    }
    CGPoint centreInWindow(const UIView::Ptr& view) const {
        const CGRect bounds = view->bounds();
        return view->convertPointToView(CGPointMake(CGRectGetMidX(bounds), CGRectGetMidY(bounds)), window);
    }
    UIViewController::Ptr top() const { return navigation->topViewController(); }
    void tapRow(NSInteger row) {
        auto cell = findView<UIView>(window, "aboutRow" + std::to_string(row));
        ASSERT_TRUE(cell) << "row " << row;
        touches.tap(cell);
        answered();
    }
    // The access prompt: types the text into its input (nothing when empty) and presses the button.
    void typeInPrompt(const std::string& text) {
        auto alert = shownAlert();
        ASSERT_TRUE(alert);
        auto field = alert->inputTextField();
        ASSERT_TRUE(field);
        if (text.empty()) return;
        ASSERT_TRUE(field->becomeFirstResponder());
        UIKeyboard::typeText(text);
    }

    SAAboutMineViewController::Ptr page;
    UIEventInjector touches{nullptr};
};

}  // namespace AboutTest
