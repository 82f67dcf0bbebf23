#include <gtest/gtest.h>

#include "UIKit/UIScreen.h"
#include "app/live/LivePageTestSupport.h"
#include "support/TextFit.h"

namespace {

using namespace LivePage;

// The live page on the narrow, the common and the wide phone, one camera and a recorder's 4-split, playing and
// with the windows' longest state text: every text shows whole.
class LivePageTextFitTest : public LivePageTest, public testing::WithParamInterface<CGSize> {
protected:
    void SetUp() override {
        UIScreen::mainScreen()->setPortraitSize(GetParam());
        LivePageTest::SetUp();
    }
    void TearDown() override {
        LivePageTest::TearDown();
        UIScreen::mainScreen()->setPortraitSize(CGSizeMake(375, 667));
    }
    void expectReadable(const std::string& what) {
        loop->runUntilIdle();
        const auto faults = NimbravaTest::textFaults(window);
        EXPECT_TRUE(faults.empty()) << what << " at " << GetParam().width << " points:\n" << NimbravaTest::describe(faults);
    }
};

TEST_P(LivePageTextFitTest, OneCameraAndAFourSplit) {
    open(channel(kRelayCamera, 0, "ROROZEDA2", false, "Front door"));
    ASSERT_TRUE(waitForPlaying(1));
    expectReadable("one camera playing");
    page->back();
    loop->advance(1);
    page.reset();

    // An own cloud camera with cloud storage: the cloud and sharing cards and the recordings strip.
    auto cloudCamera = channel(kCloudCamera, 0, "PUBLICCLOUD", false, "Garden");
    cloudCamera->ability = {"cloudstorage"};
    open(cloudCamera);
    ASSERT_TRUE(waitForPlaying(1));
    loop->advance(0.3);  // the menu's animation
    expectReadable("a cloud camera playing");
    page->back();
    loop->advance(1);
    page.reset();

    const auto all = recorderChannels(4);
    open(all.front(), all, 1);
    ASSERT_TRUE(waitForPlaying(4));
    expectReadable("a 4-split playing");
    for (const auto& shown : shownWindows()) shown->secondShowConnectERR(NSLocalizedString("tvm_password_fail", ""));
    expectReadable("a 4-split of wrong passwords");
}

INSTANTIATE_TEST_SUITE_P(Widths, LivePageTextFitTest, NimbravaTest::phoneSizes(), NimbravaTest::phoneSizeName);

}  // namespace
