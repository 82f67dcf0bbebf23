/*
 * Drives a video window through its states (connecting, failed, zoomed, badged) and checks texts,
 * geometry, stacking order and taps. Most tests create the window directly. Those about retries
 * and the error button put it on a page in a navigation stack, because the window decides by the
 * class of the top page. The shared window manager adds two more inputs: whether the split pager
 * is hidden, and whether a layout switch is under way. Manager, user defaults and service address
 * are shared state, so the fixture resets them around each test. Delayed work runs when a test
 * moves the run loop.
 */
#include <gtest/gtest.h>

#include <cairo.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <type_traits>
#include <vector>

#include "Foundation/NSBundle.h"
#include "Foundation/NSPathUtilities.h"
#include "Foundation/NSUserDefaults.h"
#include "PLXMacros/LVCGCommon.h"
#include "UIKit/UIFont.h"
#include "UIKit/UIImage.h"
#include "UIKit/UINavigationController.h"
#include "common/hud/LSProgressHUD.h"
#include "common/tools/SAVideoTool.h"
#include "home/SAChannelModel.h"
#include "live/SAAllConnectViewController.h"
#include "live/SARTVideoPreviewViewController.h"
#include "network/SAAppSettings.h"
#include "network/devicelink/SAVideoErrorCodeDetailController.h"
#include "network/devicelink/SAVideoView.h"
#include "support/GeometryPrinters.h"
#include "support/KeyWindowTest.h"
#include "support/Pixels.h"
#include "support/RunLoopTest.h"
#include "support/TestSupport.h"

namespace {

std::string videoViewText(const std::string& key) { return NSLocalizedString(key, ""); }

// Measures with the same function as the loading indicator, so expected positions follow the
// installed font and are not fixed numbers.
CGSize measured(const std::string& text, CGFloat fontSize) {
    return LSProgressHUD::measureText(text, UIFont::systemFontOfSize(fontSize));
}

// Pages the window tells apart by class name; each answers both retry operations and counts them, so a
// test sees which one the window chose.
class CountingPage : public UIViewController, public SAResetConnectPlayBackVideoResponder, public SAReloadVideoResponder {
public:
    void resetConnectPlayBackVideo() override { ++retries; }
    void reloadVideo() override { ++reloads; }
    // One counter for each operation, so a tap that called the wrong one, or both, shows up.
    int retries = 0;
    int reloads = 0;
};
// These classes are empty because the name alone is what the window goes by. The spelling must
// match the name it looks for, odd spellings included. Renaming a class here would turn its retry
// case into one where nothing happens.
class SAVideoPlayBackViewController : public CountingPage {};
class SAFirstPlayBackController : public CountingPage {};
class SAAPFirstPlayBackController : public CountingPage {};
class SAVideoPlayBackControllerForTwo : public CountingPage {};
class QZCSecondAlarmVideoViewController : public CountingPage {};
class SAApVideoPreviewController : public CountingPage {};
class SAContractorVideoPreviewController : public CountingPage {};
class SAApPlayBackController : public CountingPage {};
class SAMessageVideoViewController : public CountingPage {};
class SADrawAreaGroupViewC : public CountingPage {};
class SADrawRectangleViewC : public CountingPage {};
class SAHomeViewContrller : public CountingPage {};

// The live page as the window sees it, answering the landscape question-mark operation.
class SARTVideoPreviewViewController : public ::SARTVideoPreviewViewController, public SALandClickQuestionMarkResponder {
public:
    // Only the page's class matters to the window: the page builds none of its own layout or windows here.
    void viewDidLoad() override { SABaseViewController::viewDidLoad(); }
    void landClickQuestionMark() override {
        ++landCalls;
        // Notes the stack depth at the moment of the call, so a test can tell whether the turn
        // came before or after the push. It is 0 when the page is in no navigation controller.
        stackWhenTurned = navigationController() ? navigationController()->viewControllers().size() : 0;
    }
    int landCalls = 0;
    size_t stackWhenTurned = 0;
};

class ZoomDelegate : public UIScrollViewDelegate {
public:
    // A scroll view zooms only the view its delegate names, so without this the zoom test could
    // not reach scale 2.
    UIView::Ptr viewForZoomingInScrollView(UIScrollView&) override { return view; }
    UIView::Ptr view;
};

class SAVideoViewTest : public NimbravaTest::KeyWindowTest<NimbravaTest::RunLoopTest> {
protected:
    // Set in the constructor so that it is in place before the base class's SetUp runs.
    SAVideoViewTest() { delegateWindow = true; }
    void SetUp() override {
        KeyWindowTest::SetUp();
        // Flags such as "GYLand" and "Show_ConnectType" change what the window does, so one test's
        // setting must not reach the next.
        NSUserDefaults::resetStandardUserDefaults();
        resetManager();
        // The manager's realtime requests go where nothing listens, so they fail at once.
        _settings = SAAppSettings::shared();
        // The change is made on a copy. The member keeps the original settings for TearDown to put
        // back.
        SAAppSettings settings = _settings;
        settings.deviceBaseURL = "https://127.0.0.1:" + std::to_string(NimbravaTest::closedLoopbackPort());
        SAAppSettings::setShared(settings);
    }
    void TearDown() override {
        // A failed request's HUD goes on the clock.
        loop->runUntil([] { return SAAllConnectViewController::shareAllVideoManageVC()->canOperation; }, 20);
        loop->advance(10);
        // Restored only after the wait above, so a request still under way does not see the
        // settings change beneath it.
        SAAppSettings::setShared(_settings);
        // The window goes first, then the stack and the root controller. The loop then runs what
        // they left posted, and only after that are the manager and the defaults reset.
        if (video) video->removeFromSuperview();
        video.reset();
        navigation.reset();
        window->setRootViewController(nullptr);
        loop->runUntilIdle();
        resetManager();
        NSUserDefaults::resetStandardUserDefaults();
        KeyWindowTest::TearDown();
    }
    SAAppSettings _settings;
    // The manager is shared. Without a pager it is in the state the tests call "no layout yet",
    // and with both flags false a tap on the live page does nothing. Tests that loop over pages
    // call this between cases.
    static void resetManager() {
        auto manager = SAAllConnectViewController::shareAllVideoManageVC();
        manager->setMoreVideoView(nullptr);
        manager->setIsChangeSingle(false);
        manager->setIsChnageMore(false);
    }
    static SAVideoView::Ptr makeWindow(CGRect frame) {
        auto view = NSAlloc<SAVideoView>();
        view->initWithFrame(frame);
        return view;
    }
    // The page on top of a navigation stack in the window, with a video window on its view.
    template <class Page> std::shared_ptr<Page> showPage(CGRect frame = CGRectMake(0, 100, 375, 211)) {
        auto page = NSNew<Page>();
        navigation = NSNew<UINavigationController>();
        // The page is the root, so the stack depth is 1 until something is pushed. Later checks
        // compare with that 1.
        navigation->initWithRootViewController(page);
        window->setRootViewController(navigation);
        window->layoutIfNeeded();
        video = makeWindow(frame);
        // Creating the window does not lay it out: the status font stays at 13 until a frame is
        // set. Setting the same frame again triggers that first layout.
        video->setFrame(frame);
        page->view()->addSubview(video);
        return page;
    }
    // The live page's window manager in the single-window layout (its split pager hidden) or a split.
    static void liveLayout(bool single) {
        // The layout is read from whether the pager is hidden: hidden means a single window,
        // visible means a split.
        auto pager = NSNew<UIScrollView>();
        pager->setHidden(single);
        SAAllConnectViewController::shareAllVideoManageVC()->setMoreVideoView(pager);
    }
    LSProgressHUD::Ptr loadingView() const {
        LSProgressHUD::Ptr found;
        // Goes through the subviews back to front and keeps the last match, so the frontmost
        // indicator is returned, or null when there is none.
        for (const auto& subview : video->videoView()->subviews())
            if (auto hud = std::dynamic_pointer_cast<LSProgressHUD>(subview)) found = hud;
        return found;
    }
    size_t loadingViewCount() const {
        // Counted separately from loadingView(), which would hide a second indicator left behind
        // by an update.
        const auto& subviews = video->videoView()->subviews();
        return std::count_if(subviews.begin(), subviews.end(),
                             [](const UIView::Ptr& v) { return std::dynamic_pointer_cast<LSProgressHUD>(v) != nullptr; });
    }
    // The text's left edge inside the status label, as the label centres it.
    CGFloat textLeft() const {
        CGRect label = video->statusLabel()->frame();
        CGFloat width = measured(video->statusLabel()->text(), video->statusLabel()->font()->pointSize()).width;
        // Half of the free width lies left of a centred text. For a text wider than the label this
        // goes negative and the result falls outside the label, so it is used only where the text
        // fits.
        return label.origin.x + (label.size.width - width) / 2;
    }

    // Declared ahead of the two view members, so it is destroyed after them.
    NimbravaTest::ScopedTemporaryHome home;
    UINavigationController::Ptr navigation;
    SAVideoView::Ptr video;
};

TEST_F(SAVideoViewTest, CreationState) {
    video = makeWindow(CGRectMake(0, 0, 320, 180));
    EXPECT_EQ(video->currentWindowNumber(), 1);
    EXPECT_EQ(video->connectErrorCode(), 0);
    EXPECT_EQ(video->videoStatus(), 1);
    EXPECT_EQ(video->supportChatType(), 3);
    EXPECT_FALSE(video->isU3CE());
    EXPECT_FALSE(video->isTalking());
    EXPECT_FLOAT_EQ(video->agcMutiple(), 1);
    EXPECT_EQ(video->streamBtnType(), "");
    EXPECT_FALSE(video->channelModel());
    EXPECT_TRUE(video->backgroundColor()->isEqual(UIColor::blackColor()));

    // Back to front as made.
    const auto& subviews = video->subviews();
    // The vectors are compared whole, so this fixes the stacking order and also that the window
    // has no further direct subviews.
    std::vector<UIView::Ptr> expected{video->statusLabel(), video->retryImageView(), video->videoBackView(),
                                      video->connectTypeLabel(), video->errorTipButton()};
    EXPECT_EQ(subviews, expected);
    EXPECT_EQ(video->videoView()->superview(), video->videoBackView());
    EXPECT_EQ(video->sceneImageV()->superview(), video->videoView());

    auto label = video->statusLabel();
    EXPECT_EQ(label->text(), "");
    EXPECT_FALSE(label->isHidden());
    EXPECT_DOUBLE_EQ(label->font()->pointSize(), 13) << "until the first layout";
    EXPECT_DOUBLE_EQ(label->frame().size.height, 17);
    EXPECT_EQ(label->textAlignment(), NSTextAlignmentCenter);
    EXPECT_EQ(label->lineBreakMode(), NSLineBreakByTruncatingMiddle);
    EXPECT_TRUE(label->isUserInteractionEnabled());
    EXPECT_EQ(label->gestureRecognizers().size(), 1u);
    EXPECT_FALSE(video->retryImageView()->isHidden());
    EXPECT_EQ(video->retryImageView()->frame().size, CGSizeMake(17, 17));
    EXPECT_TRUE(video->retryImageView()->image()) << "btn-retry";
    EXPECT_TRUE(video->errorTipButton()->imageForState(UIControlStateNormal)) << "video_connect_error_icon";

    auto zoom = video->videoBackView();
    EXPECT_EQ(zoom->frame(), CGRectMake(0, 0, 320, 180));
    EXPECT_FALSE(zoom->bounces());
    EXPECT_FALSE(zoom->isPagingEnabled());
    EXPECT_TRUE(zoom->isScrollEnabled());
    EXPECT_FALSE(zoom->bouncesZoom());
    EXPECT_TRUE(zoom->showsHorizontalScrollIndicator());
    EXPECT_EQ(zoom->indicatorStyle(), UIScrollViewIndicatorStyleBlack);
    // Minimum and maximum are both 1, so the picture cannot be zoomed until someone raises the
    // maximum.
    EXPECT_DOUBLE_EQ(zoom->minimumZoomScale(), 1);
    EXPECT_DOUBLE_EQ(zoom->maximumZoomScale(), 1);
    EXPECT_EQ(video->videoView()->frame(), CGRectMake(0, 0, 320, 180));

    EXPECT_TRUE(video->sceneImageV()->isHidden());
    EXPECT_TRUE(video->connectTypeLabel()->isHidden());
    EXPECT_DOUBLE_EQ(video->connectTypeLabel()->font()->pointSize(), 14);
    EXPECT_TRUE(video->errorTipButton()->isHidden());
    EXPECT_FALSE(video->existLSProgressHUDOnView());
}

TEST_F(SAVideoViewTest, SetFrameGeometryByWindowCount) {
    struct Case {
        int windows;
        CGFloat font;
        CGFloat gap;
    };
    // The counts 2 and 0 have no sizes of their own and take those of a single window, 14 and 10.
    const Case cases[] = {{1, 14, 10}, {4, 12, 8}, {9, 10, 5}, {16, 9, 2}, {2, 14, 10}, {0, 14, 10}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.windows);
        video = makeWindow(CGRectZero);
        video->setCurrentWindowNumber(c.windows);
        // The text is set before the frame because the icon is placed from the measured text. This
        // form hides the icon, but its frame is still computed.
        video->showOnlyLabel("Offline");
        // The fractions are deliberate. The label works in whole points: 187 - 20 = 167 wide and
        // (105 - 17) / 2 = 44 down. The scroll view, the render view and the scene picture keep
        // the full 187.9 by 105.8.
        video->setFrame(CGRectMake(5, 7, 187.9, 105.8));
        EXPECT_EQ(video->frame(), CGRectMake(5, 7, 187.9, 105.8));
        // Whole points of the size, the y by integer division.
        EXPECT_EQ(video->statusLabel()->frame(), CGRectMake(10, 44, 167, 17));
        EXPECT_DOUBLE_EQ(video->statusLabel()->font()->pointSize(), c.font);

        CGSize text = measured("Offline", c.font);
        CGRect icon = video->retryImageView()->frame();
        // The icon is a square as high as the measured text, so it shrinks together with the font.
        EXPECT_NEAR(icon.size.width, text.height, 1e-9);
        EXPECT_NEAR(icon.size.height, text.height, 1e-9);
        EXPECT_NEAR(CGRectGetMaxX(icon) + c.gap, textLeft(), 1e-9) << "the gap left of the text";
        EXPECT_NEAR(CGRectGetMidY(icon), CGRectGetMidY(video->statusLabel()->frame()), 1e-9);

        EXPECT_EQ(video->videoBackView()->frame(), CGRectMake(0, 0, 187.9, 105.8));
        EXPECT_EQ(video->videoBackView()->contentSize(), CGSizeMake(187.9, 105.8));
        EXPECT_EQ(video->videoView()->frame(), CGRectMake(0, 0, 187.9, 105.8));
        EXPECT_EQ(video->sceneImageV()->frame(), CGRectMake(0, 0, 187.9, 105.8));
        CGFloat side = lvAdaptedWidth(56);
        // The button is a square in the top right corner. Its side is scaled by lvAdaptedWidth, so
        // it does not depend on the window count.
        EXPECT_EQ(video->errorTipButton()->frame(), CGRectMake(187.9 - side, 0, side, side));
    }
}

TEST_F(SAVideoViewTest, ATextTooWideForTheLabelPutsTheIconJustLeftOfTheLabel) {
    struct Case {
        std::string text;
        int windows;
        bool tooWide;
    };
    const Case cases[] = {
        {"The device did not answer in time, check its network and power", 16, true},
        {"The device did not answer in time, check its network and power", 1, true},
        {"Offline", 16, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text + " / " + std::to_string(c.windows));
        video = makeWindow(CGRectZero);
        video->setCurrentWindowNumber(c.windows);
        // A width of 93 leaves the label 93 - 20 = 73 points, too few for the long sentence even
        // at the font for 16 windows.
        video->setFrame(CGRectMake(0, 0, 93, 52));
        video->showSingleLabel(c.text);
        CGRect label = video->statusLabel()->frame();
        CGSize text = measured(c.text, LSProgressHUD::fontSizeForWindowNumber(c.windows));
        // Checks the case's own premise. With a font of other widths the text might fit, and the
        // position expected below would belong to the other branch.
        ASSERT_EQ(text.width > label.size.width, c.tooWide);
        CGRect icon = video->retryImageView()->frame();
        // Centring a text that is too wide would put its left edge outside the label and push the
        // icon away with it. The icon is therefore set from the label's edge, exactly its own
        // width to the left and without the gap.
        if (c.tooWide)
            EXPECT_NEAR(icon.origin.x, label.origin.x - text.height, 1e-9);
        else
            EXPECT_NEAR(CGRectGetMaxX(icon) + SAVideoView::retryGapForWindowNumber(c.windows), textLeft(), 1e-9);
        EXPECT_GE(icon.origin.x, c.tooWide ? label.origin.x - icon.size.width : 0);
    }
}

TEST_F(SAVideoViewTest, LoadingTextByValue) {
    video = makeWindow(CGRectMake(0, 0, 320, 180));
    // A status text is shown first, so the check that it is hidden has something to hide.
    video->showSingleLabel("Offline");
    // 12 is not among the values below, so it would change if the call stored its argument.
    video->setLoadingNumber(12);
    struct Case {
        int value;
        std::string key;
    };
    // The text changes at 30: 29 still says connecting and 30 says buffering.
    const Case cases[] = {{0, "connecting_tip"}, {29, "connecting_tip"}, {30, "buffering_tip"}, {60, "buffering_tip"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        video->setLoadingNumberValue(c.value, "not shown");
        auto hud = loadingView();
        ASSERT_TRUE(hud);
        EXPECT_EQ(hud->messageLabel()->text(), videoViewText(c.key));
        // A missing translation returns the key itself. Without this check the comparison above
        // would pass even if neither side had a text.
        EXPECT_NE(videoViewText(c.key), c.key) << "a real text";
        EXPECT_EQ(loadingViewCount(), 1u) << "the old indicator goes";
        EXPECT_TRUE(video->statusLabel()->isHidden());
        EXPECT_TRUE(video->retryImageView()->isHidden());
        EXPECT_EQ(video->loadingNumber(), 12) << "the value is not kept";
    }
    EXPECT_TRUE(video->existLSProgressHUDOnView());
    // A value other than 0 is stored first, so the 0 found after stopping is the result of the
    // stop.
    video->setLoadingNumber(45);
    video->areaStopTimerAndProgress();
    EXPECT_FALSE(video->existLSProgressHUDOnView());
    EXPECT_EQ(video->loadingNumber(), 0);
}

TEST_F(SAVideoViewTest, TheIndicatorTextFollowsTheWindowCount) {
    video = makeWindow(CGRectMake(0, 0, 320, 180));
    video->setCurrentWindowNumber(4);
    video->setLoadingNumberValue(0, "");
    EXPECT_DOUBLE_EQ(loadingView()->messageLabel()->font()->pointSize(), 12);
    // A split change while connecting re-sizes the indicator's text.
    video->changeScreenReminderViewChangeFrame(16);
    // Looked up again instead of reusing an earlier pointer, because the change may have put a new
    // indicator in place.
    auto hud = loadingView();
    EXPECT_EQ(hud->messageLabel()->text(), videoViewText("connecting_tip"));
    EXPECT_DOUBLE_EQ(hud->messageLabel()->font()->pointSize(), 9);
    CGSize text = measured(videoViewText("connecting_tip"), 9);
    // The box is as wide as the text plus its height, which leaves a square beside it, plus 5
    // points between them.
    EXPECT_NEAR(hud->contentView()->frame().size.width, text.height + text.width + 5, 1e-9);

    // With a status text shown, the text and its icon are re-placed and brought in front.
    video->showSingleLabel("Offline");
    video->changeScreenReminderViewChangeFrame(9);
    EXPECT_DOUBLE_EQ(video->statusLabel()->font()->pointSize(), 10);
    EXPECT_EQ(video->statusLabel()->center(), CGPointMake(160, 90));
    // For nine windows the gap is 5 and the font 10, the same values as in the table for setting
    // the frame.
    EXPECT_NEAR(CGRectGetMaxX(video->retryImageView()->frame()) + 5, textLeft(), 1e-9);
    const auto& subviews = video->subviews();
    ASSERT_GE(subviews.size(), 2u);
    // The order matters as well: the label is brought forward first and the icon last, so the icon
    // ends up in front.
    EXPECT_EQ(subviews[subviews.size() - 2], video->statusLabel());
    EXPECT_EQ(subviews.back(), video->retryImageView());
}

TEST_F(SAVideoViewTest, ChangingTheStatusOffTheMainThreadIsPostedToIt) {
    video = makeWindow(CGRectMake(0, 0, 320, 180));
    std::thread other([&] { video->changeStatusLabel("From elsewhere"); });
    // The thread is finished before the checks, so an indicator missing on the next line means
    // that the work was posted, not that it had yet to run.
    other.join();
    EXPECT_FALSE(video->existLSProgressHUDOnView());
    // Only now does the main loop run the posted change. The text then appears in the loading
    // indicator, not in the status label.
    loop->runUntilIdle();
    ASSERT_TRUE(loadingView());
    EXPECT_EQ(loadingView()->messageLabel()->text(), "From elsewhere");
}

TEST_F(SAVideoViewTest, FailureTextsAndTheErrorCodeButton) {
    enum class Top { Live, Playback };
    enum class Layout { Single, Split, None };
    struct Case {
        const char* what;
        Top top;
        Layout layout;
        bool button;
    };
    // The button needs two things at once: the live page on top and the pager hidden. Each later
    // row takes one of them away.
    const Case cases[] = {
        {"live page, single layout", Top::Live, Layout::Single, true},
        {"live page, split layout", Top::Live, Layout::Split, false},
        {"live page, no layout yet", Top::Live, Layout::None, false},
        {"playback page", Top::Playback, Layout::Single, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.top == Top::Live)
            showPage<SARTVideoPreviewViewController>();
        else
            showPage<SAFirstPlayBackController>();
        // With no layout the manager keeps the missing pager, which counts as "not single" and so
        // shows no button.
        if (c.layout != Layout::None) liveLayout(c.layout == Layout::Single);
        // This and the next three calls put the window into a connecting state: indicator, scene
        // picture, a counter of 40 and status 2. The failure call has to undo each of them.
        video->setLoadingNumberValue(0, "");
        video->sceneImageV()->setHidden(false);
        video->setLoadingNumber(40);
        video->setVideoStatus(2);

        video->secondShowConnectERR("Offline");
        EXPECT_EQ(video->videoStatus(), 1);
        EXPECT_EQ(video->errorTipButton()->isHidden(), !c.button);
        EXPECT_EQ(video->loadingNumber(), 0);
        EXPECT_TRUE(video->sceneImageV()->isHidden());
        EXPECT_FALSE(video->existLSProgressHUDOnView());
        EXPECT_FALSE(video->statusLabel()->isHidden());
        EXPECT_FALSE(video->retryImageView()->isHidden());
        EXPECT_EQ(video->statusLabel()->text(), "Offline");
        // The centre of a 375 by 211 window: the label is placed from the window's size, not from
        // its position on the page.
        EXPECT_EQ(video->statusLabel()->center(), CGPointMake(187.5, 105.5));
        EXPECT_EQ(video->subviews().back(), video->statusLabel());

        // The plain text form shows no icon and never the button.
        video->hiddenErrorTipButton();
        // The button was hidden just before, so this also checks that the plain form does not
        // bring it back.
        video->showOnlyLabel("Ended");
        EXPECT_TRUE(video->errorTipButton()->isHidden());
        EXPECT_TRUE(video->retryImageView()->isHidden());
        EXPECT_EQ(video->statusLabel()->text(), "Ended");
        // The next showPage() replaces the fixture's window, so the old one is taken off its page
        // while it can still be reached.
        video->removeFromSuperview();
        resetManager();
    }
}

TEST_F(SAVideoViewTest, ATapOnTheStatusTextRetriesByTheTopPage) {
    struct Case {
        std::function<UIViewController::Ptr()> show;
        const char* page;
        // Retry means resetConnectPlayBackVideo on the page, Reload means reloadVideo, and
        // Reconnect means that the shared manager takes the window again.
        enum { Nothing, Reconnect, Retry, Reload } expect;
    };
    // Both flags have to be true for a tap to reconnect. One that is false stands for a switch
    // still under way, and the tap is ignored.
    auto live = [this](bool single, bool more) {
        // The flags are captured by value because the returned function runs later, inside the
        // loop, when the outer call's arguments are gone.
        return [this, single, more]() -> UIViewController::Ptr {
            auto page = showPage<SARTVideoPreviewViewController>();
            auto manager = SAAllConnectViewController::shareAllVideoManageVC();
            manager->setIsChangeSingle(single);
            manager->setIsChnageMore(more);
            return page;
        };
    };
    // type_identity carries the page class as an ordinary argument, so the table can list classes
    // and still hold plain functions of one type.
    auto counting = [this](auto type) {
        return [this]() -> UIViewController::Ptr { return showPage<typename decltype(type)::type>(); };
    };
    const Case cases[] = {
        {live(true, true), "live page, no switch under way", Case::Reconnect},
        {live(false, true), "live page, switching to one window", Case::Nothing},
        {live(true, false), "live page, switching to a split", Case::Nothing},
        {counting(std::type_identity<SAVideoPlayBackViewController>{}), "SAVideoPlayBackViewController", Case::Retry},
        {counting(std::type_identity<SAFirstPlayBackController>{}), "SAFirstPlayBackController", Case::Retry},
        {counting(std::type_identity<SAAPFirstPlayBackController>{}), "SAAPFirstPlayBackController", Case::Retry},
        {counting(std::type_identity<SAVideoPlayBackControllerForTwo>{}), "SAVideoPlayBackControllerForTwo", Case::Retry},
        {counting(std::type_identity<QZCSecondAlarmVideoViewController>{}), "QZCSecondAlarmVideoViewController", Case::Retry},
        {counting(std::type_identity<SAApVideoPreviewController>{}), "SAApVideoPreviewController", Case::Retry},
        {counting(std::type_identity<SAContractorVideoPreviewController>{}), "SAContractorVideoPreviewController", Case::Retry},
        {counting(std::type_identity<SAApPlayBackController>{}), "SAApPlayBackController", Case::Retry},
        {counting(std::type_identity<SAMessageVideoViewController>{}), "SAMessageVideoViewController", Case::Retry},
        {counting(std::type_identity<SADrawAreaGroupViewC>{}), "SADrawAreaGroupViewC", Case::Reload},
        {counting(std::type_identity<SADrawRectangleViewC>{}), "SADrawRectangleViewC", Case::Reload},
        {counting(std::type_identity<SAHomeViewContrller>{}), "another page", Case::Nothing},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.page);
        auto page = c.show();
        // A code that is not 0 lets the test tell a reconnect, which clears it, from the other
        // outcomes, which leave it alone.
        video->setConnectErrorCode(13007);
        video->showSingleLabel("Offline");
        input->tap(video->statusLabel());

        // Null for the live page, which is no CountingPage. Its counts are then taken as 0, in
        // line with its expected values.
        auto counts = std::dynamic_pointer_cast<CountingPage>(page);
        EXPECT_EQ(counts ? counts->retries : 0, c.expect == Case::Retry ? 1 : 0);
        EXPECT_EQ(counts ? counts->reloads : 0, c.expect == Case::Reload ? 1 : 0);
        if (c.expect == Case::Reconnect) {
            // The manager took the window again: code cleared, and its answer shown (nothing serves the
            // realtime request, so it fails).
            EXPECT_TRUE(
                loop->runUntil([&] { return video->statusLabel()->text() == videoViewText("tvm_connect_fail"); }, 20));
            EXPECT_EQ(video->connectErrorCode(), 0);
            EXPECT_EQ(video->statusLabel()->text(), videoViewText("tvm_connect_fail"));
        } else {
            // A retry or reload is left to the page: the window itself keeps its code and text and
            // shows no indicator.
            EXPECT_EQ(video->connectErrorCode(), 13007);
            EXPECT_FALSE(video->existLSProgressHUDOnView());
            EXPECT_EQ(video->statusLabel()->text(), "Offline");
        }
        video->removeFromSuperview();
        resetManager();
    }
}

TEST_F(SAVideoViewTest, ThePlaybackFormOfTheTextAnswersTapsOnlyWhenAsked) {
    auto page = showPage<SAFirstPlayBackController>();
    video->otherBackShowSingleLabel("No recordings", false);
    EXPECT_TRUE(video->retryImageView()->isHidden());
    EXPECT_TRUE(video->errorTipButton()->isHidden());
    // A real tap and not a direct call, because what is tested is whether the label takes touches
    // at all.
    input->tap(video->statusLabel());
    EXPECT_EQ(page->retries, 0);
    video->otherBackShowSingleLabel("Playback failed", true);
    input->tap(video->statusLabel());
    EXPECT_EQ(page->retries, 1);
    // The other forms leave tappability as it was.
    video->otherBackShowSingleLabel("No recordings", false);
    // Shown while taps are off. This form must not switch them on again, so a caller that wants a
    // retry has to ask for it.
    video->showSingleLabel("Offline");
    EXPECT_FALSE(video->statusLabel()->isUserInteractionEnabled());
}

TEST_F(SAVideoViewTest, AZoomedPictureKeepsItsGeometryWhenTheWindowChanges) {
    video = makeWindow(CGRectMake(0, 0, 320, 180));
    auto delegate = std::make_shared<ZoomDelegate>();
    // Zooming acts on the render view. The local pointer keeps the delegate alive until the test
    // ends.
    delegate->view = video->videoView();
    video->videoBackView()->setDelegate(delegate);
    // The maximum starts at 1, so without this the scale of 2 set next would be held at 1.
    video->videoBackView()->setMaximumZoomScale(4);
    video->videoBackView()->setZoomScale(2);
    ASSERT_DOUBLE_EQ(video->videoBackView()->zoomScale(), 2);
    // Bounds and frame are both kept because they differ while a view is zoomed: the frame shows
    // the scale and the bounds do not.
    CGRect renderBounds = video->videoView()->bounds();
    CGRect renderFrame = video->videoView()->frame();
    CGSize content = video->videoBackView()->contentSize();

    // Only the scroll view takes the new size. Resizing the render view while zoomed would disturb
    // the scale and position the user has chosen.
    video->setFrame(CGRectMake(0, 0, 667, 375));
    EXPECT_EQ(video->videoBackView()->frame(), CGRectMake(0, 0, 667, 375));
    EXPECT_EQ(video->videoView()->bounds(), renderBounds);
    EXPECT_EQ(video->videoView()->frame(), renderFrame);
    EXPECT_EQ(video->videoBackView()->contentSize(), content);

    // Back at scale 1 the render view follows the window again.
    video->videoBackView()->setZoomScale(1);
    video->setFrame(CGRectMake(0, 0, 400, 225));
    EXPECT_EQ(video->videoView()->frame(), CGRectMake(0, 0, 400, 225));
    EXPECT_EQ(video->videoBackView()->contentSize(), CGSizeMake(400, 225));
}

TEST_F(SAVideoViewTest, TheConnectionTypeBadgeOnlyWithTheDeveloperOption) {
    video = makeWindow(CGRectMake(0, 0, 320, 180));
    auto defaults = NSUserDefaults::standardUserDefaults();
    // The defaults are fresh, so the option is absent and counts as off.
    video->showConnectTypeLabel("P2P");
    EXPECT_TRUE(video->connectTypeLabel()->isHidden());

    defaults->setBool(true, "Show_ConnectType");
    video->showConnectTypeLabel("RELAY");
    auto badge = video->connectTypeLabel();
    EXPECT_FALSE(badge->isHidden());
    EXPECT_EQ(badge->text(), "RELAY");
    // The badge is 50 by 30 at the left edge, centred vertically: (180 - 30) / 2 = 75. At a height
    // of 100 the same sum gives 35.
    EXPECT_EQ(badge->frame(), CGRectMake(0, 75, 50, 30));
    EXPECT_TRUE(badge->backgroundColor()->isEqual(UIColor::grayColor()->colorWithAlphaComponent(0.3)));
    EXPECT_EQ(video->subviews().back(), badge);
    video->setFrame(CGRectMake(0, 0, 320, 100));
    video->changeConnectTypeFrame();
    EXPECT_EQ(badge->frame(), CGRectMake(0, 35, 50, 30));

    defaults->setBool(false, "Show_ConnectType");
    video->showConnectTypeLabel("P2P");
    EXPECT_TRUE(badge->isHidden());
    // At this height a badge that moved would go back to 75, so finding it still at 35 shows that
    // the call left it alone.
    video->setFrame(CGRectMake(0, 0, 320, 180));
    video->changeConnectTypeFrame();
    EXPECT_EQ(badge->frame(), CGRectMake(0, 35, 50, 30)) << "a hidden badge is not moved";
}

TEST_F(SAVideoViewTest, TheErrorCodeButtonOpensTheExplanationOfTheCode) {
    struct Case {
        int code;
        int shown;  // as the explanation page reads it once loaded
        bool landscape;
    };
    // The explanation page reads 13007 as 3007, while 11 and 8 stay as they are. The last row also
    // covers landscape.
    const Case cases[] = {{13007, 3007, false}, {11, 11, false}, {8, 8, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        NSUserDefaults::standardUserDefaults()->setBool(c.landscape, "GYLand");
        auto page = showPage<SARTVideoPreviewViewController>();
        liveLayout(true);
        video->setConnectErrorCode(c.code);
        video->showSingleLabel("Offline");
        // ASSERT, because a hidden button takes no tap and the rest of the case would fail for a
        // misleading reason.
        ASSERT_FALSE(video->errorTipButton()->isHidden());
        input->tap(video->errorTipButton());
        // Gives the push time to finish before the top of the stack is read.
        loop->advance(0.5);
        auto detail = std::dynamic_pointer_cast<SAVideoErrorCodeDetailController>(navigation->topViewController());
        ASSERT_TRUE(detail);
        EXPECT_EQ(detail->errorCode(), c.shown);
        EXPECT_EQ(page->landCalls, c.landscape ? 1 : 0);
        if (c.landscape) {
            // A depth of 1 means that the explanation page was not yet on the stack when the live
            // page was told to turn.
            EXPECT_EQ(page->stackWhenTurned, 1u) << "turned back to portrait before the push";
        }
        video->removeFromSuperview();
        resetManager();
    }
}

TEST_F(SAVideoViewTest, TheErrorCodeButtonDoesNothingOffTheLivePage) {
    showPage<SAMessageVideoViewController>();
    video->setConnectErrorCode(13007);
    // Called directly because the button is hidden here and cannot be tapped. The handler has to
    // check the page for itself.
    video->errorTipButtonClick(video->errorTipButton());
    loop->advance(0.5);
    EXPECT_EQ(navigation->viewControllers().size(), 1u);
}

TEST_F(SAVideoViewTest, TheScenePictureShowsBehindAClearIndicator) {
    video = makeWindow(CGRectMake(0, 0, 320, 180));
    auto channel = NSNew<SAChannelModel>();
    channel->deviceSn = "SN-SCENE";
    channel->channelId = "2";
    video->setChannelModel(channel);

    // The indicator has to be there first, since showing the picture also changes its background
    // and that change is checked below.
    video->setLoadingNumberValue(0, "");
    video->showSceneImage();
    EXPECT_TRUE(video->sceneImageV()->isHidden()) << "no picture yet";
    EXPECT_TRUE(loadingView()->backgroundColor()->isEqual(UIColor::blackColor()));
    EXPECT_TRUE(loadingView()->contentView()->backgroundColor()->isEqual(UIColor::blackColor()));

    auto path = SAVideoTool::getScenePathDeviceSn("SN-SCENE", "2", true);
    ASSERT_TRUE(path);
    // Any readable picture would do. What matters is that it lies at the path for this serial and
    // channel, where the window looks.
    std::filesystem::copy_file(NimbravaResourcesDirectory() + "/images/video_connect_error_icon@2x.png", *path);
    video->showSceneImage();
    EXPECT_FALSE(video->sceneImageV()->isHidden());
    EXPECT_TRUE(video->sceneImageV()->image());
    // Indicator and content box were both black while there was no picture. Both turn clear, since
    // either one would cover part of the scene behind it.
    EXPECT_TRUE(loadingView()->backgroundColor()->isEqual(UIColor::clearColor()));
    EXPECT_TRUE(loadingView()->contentView()->backgroundColor()->isEqual(UIColor::clearColor()));
    video->hiddenSceneImage();
    EXPECT_TRUE(video->sceneImageV()->isHidden());

    // No channel: no picture.
    video->setChannelModel(nullptr);
    // The file is still on disk, so the picture stays hidden because the channel is missing, not
    // the file.
    video->showSceneImage();
    EXPECT_TRUE(video->sceneImageV()->isHidden());
}

TEST_F(SAVideoViewTest, WholeIntegers) {
    // Spaces around the number and a leading minus are accepted. A space inside it, a decimal
    // point, a letter or a lone minus is not.
    const std::pair<const char*, bool> cases[] = {{"12", true}, {"-7", true}, {" 42 ", true}, {"0", true},
                                                  {"", false},  {"1a", false}, {"a1", false}, {"1.5", false},
                                                  {"-", false}, {"1 2", false}};
    for (const auto& [text, whole] : cases) EXPECT_EQ(SAVideoView::MatchLetter(text), whole) << '"' << text << '"';
}

TEST_F(SAVideoViewTest, PicturesOfAConnectingAndAFailedWindow) {
    showPage<SARTVideoPreviewViewController>(CGRectMake(0, 80, 375, 211));
    liveLayout(true);
    video->setLoadingNumberValue(0, "");
    loop->advance(0.05);
    window->layoutIfNeeded();
    // Drawn at scale 2, so the half-point steps used below move by one pixel.
    auto connecting = window->snapshotBitmap(2);
    cairo_surface_write_to_png(connecting->surface(), NimbravaTest::artifactPath("SAVideoView-connecting.png").c_str());
    auto hud = loadingView();
    // The bitmap shows the whole window, so view rectangles are converted to window coordinates
    // before pixels are read.
    CGRect box = hud->contentView()->convertRectToView(hud->contentView()->bounds(), window);
    CGRect area = video->convertRectToView(video->bounds(), window);
    EXPECT_EQ(NimbravaTest::pixelAtPoint(connecting, area.origin.x + 5, area.origin.y + 5).word(), 0xFF000000u)
        << "black around the indicator";
    bool text = false;
    // Starts one box height in, past the square beside the text, so a bright spot found here
    // belongs to the text and not to the activity mark.
    for (CGFloat x = box.origin.x + box.size.height; x < CGRectGetMaxX(box) && !text; x += 0.5)
        text = NimbravaTest::pixelAtPoint(connecting, x, CGRectGetMidY(box)).r > 150;
    EXPECT_TRUE(text) << "the connecting text shows";

    video->setConnectErrorCode(13007);
    video->secondShowConnectERR(videoViewText("tvm_connect_fail"));
    window->layoutIfNeeded();
    auto failed = window->snapshotBitmap(2);
    cairo_surface_write_to_png(failed->surface(), NimbravaTest::artifactPath("SAVideoView-failed.png").c_str());
    CGRect icon = video->retryImageView()->convertRectToView(video->retryImageView()->bounds(), window);
    // Takes the brightest pixel of the whole icon, so the check does not depend on where its
    // strokes lie.
    int brightest = 0;
    for (CGFloat x = icon.origin.x; x < CGRectGetMaxX(icon); x += 0.5)
        for (CGFloat y = icon.origin.y; y < CGRectGetMaxY(icon); y += 0.5)
            brightest = std::max(brightest, NimbravaTest::pixelAtPoint(failed, x, y).r);
    EXPECT_GT(brightest, 200) << "the retry icon shows";
    CGRect button = video->errorTipButton()->convertRectToView(video->errorTipButton()->bounds(), window);
    auto middle = NimbravaTest::pixelAtPoint(failed, CGRectGetMidX(button) + 5, CGRectGetMidY(button));
    EXPECT_GT(middle.r, 200) << middle;
    // Strong red with little blue tells the orange mark from white, which would also pass the
    // check on red.
    EXPECT_LT(middle.b, 60) << "the orange mark: " << middle;
}

}  // namespace

namespace {

// Reuses the fixture under a suite name of its own. The base class's tests are not run again
// through it.
class SAAllConnectViewControllerTest : public SAVideoViewTest {};

TEST_F(SAAllConnectViewControllerTest, ReconnectingShowsTheLoadingStateThenTheFailureWhileNoRequestCanBeSent) {
    showPage<SARTVideoPreviewViewController>();
    liveLayout(true);
    // A second window, so the test shows that the manager handles the whole list it is given and
    // not just one window.
    auto second = makeWindow(CGRectMake(0, 0, 187, 105));
    second->setFrame(CGRectMake(0, 320, 187, 105));
    navigation->topViewController()->view()->addSubview(second);
    for (const auto& w : {video, second}) {
        // Both windows start as failed, with a code and a visible button, so the clearing below
        // can be seen.
        w->setConnectErrorCode(13007);
        w->errorTipButton()->setHidden(false);
    }

    SAAllConnectViewController::shareAllVideoManageVC()->getMts({video, second});
    // Checked before the loop runs, so the loading state has to be set within the call itself and
    // not when the request answers.
    for (const auto& w : {video, second}) {
        EXPECT_EQ(w->connectErrorCode(), 0);
        EXPECT_TRUE(w->errorTipButton()->isHidden());
        EXPECT_TRUE(w->existLSProgressHUDOnView());
    }
    // canOperation turns true once the manager is done with the failed request. The last checks
    // would be too early before that.
    EXPECT_TRUE(loop->runUntil([&] { return SAAllConnectViewController::shareAllVideoManageVC()->canOperation; }, 20));
    for (const auto& w : {video, second}) {
        EXPECT_FALSE(w->existLSProgressHUDOnView());
        EXPECT_EQ(w->statusLabel()->text(), videoViewText("tvm_connect_fail"));
        EXPECT_FALSE(w->retryImageView()->isHidden());
        EXPECT_EQ(w->videoStatus(), 1) << "never connecting";
    }
    // TearDown removes the fixture's own window only, so this one is taken off here.
    second->removeFromSuperview();
}

}  // namespace
