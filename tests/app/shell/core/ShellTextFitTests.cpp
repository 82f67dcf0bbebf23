/*
 * Walks through the shell's roots once per phone size and fails when a text on them can't be read
 * whole. The first switch shows the guide, the second the login page because the first one
 * recorded the launch, and the third the tab bar once a session is stored.
 */
#include <gtest/gtest.h>

#include "UIKit/UIScreen.h"
#include "app/shell/core/ShellTestSupport.h"
#include "mine/SANewFeatureViewController.h"
#include "shell/UIWindow+Extension.h"
#include "support/TextFit.h"

namespace {

// The shell's roots on the narrow, the common and the wide phone: every text they show is read whole.
class ShellTextFitTest : public ShellTest::ShellTest, public testing::WithParamInterface<CGSize> {
protected:
    void SetUp() override {
        // Set before the base SetUp, which makes the window from the screen's bounds.
        UIScreen::mainScreen()->setPortraitSize(GetParam());
        ShellTest::SetUp();
    }
    void TearDown() override {
        ShellTest::TearDown();
        // The screen is shared by the process, so the size goes back for later tests.
        UIScreen::mainScreen()->setPortraitSize(CGSizeMake(375, 667));
    }
    void expectReadable(const std::string& page) {
        loop->advance(1);
        const auto faults = NimbravaTest::textFaults(window);
        EXPECT_TRUE(faults.empty()) << page << " at " << GetParam().width << " points:\n"
                                    << NimbravaTest::describe(faults);
    }
};

TEST_P(ShellTextFitTest, TheGuidePagesTheLoginRootAndTheHomeTab) {
    UIWindowExtension::switchRootViewController(window);
    auto guide = std::dynamic_pointer_cast<SANewFeatureViewController>(window->rootViewController());
    ASSERT_TRUE(guide);
    for (int page = 0; page < 3; ++page) {
        guide->guideScrollview()->setContentOffset(CGPointMake(page * guide->view()->bounds().size.width, 0));
        expectReadable("the guide page " + std::to_string(page + 1));
    }
    UIWindowExtension::switchRootViewController(window);
    expectReadable("the login page");
    storeSession();
    UIWindowExtension::switchRootViewController(window);
    // Replies can change the page's texts, so they are waited for first.
    settleServiceReplies();
    expectReadable("the home tab");
}

INSTANTIATE_TEST_SUITE_P(Widths, ShellTextFitTest,
                         NimbravaTest::phoneSizes(), NimbravaTest::phoneSizeName);

}  // namespace
