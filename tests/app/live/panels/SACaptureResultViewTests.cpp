// The capture result pop-ups: the play mark by kind, look and share removing the pop-up before the block runs
// with the pop-up's own result, taps elsewhere doing nothing, both layouts, what the pages' actions open, and
// pictures under artifacts/.
#include <gtest/gtest.h>

#include <any>
#include <string>
#include <vector>

#include "Foundation/NSBundle.h"
#include "Foundation/NSURL.h"
#include "PLXMacros/LVCGCommon.h"
#include "PLXUIKit/UIControl+FixMultiClick.h"
#include "UIKit/UIGraphics.h"
#include "live/SACaptureResultView.h"
#include "media/SAFileMainViewController.h"
#include "support/KeyWindowTest.h"
#include "support/RunLoopTest.h"
#include "support/TestSupport.h"

namespace {

// One call of the pop-up's block with the arguments it received.
struct Action {
    int action;
    bool isVideo;
    UIImage::Ptr image;
    std::string path;
    // Whether the pop-up still had a superview at the moment of the call; reading it later could
    // not tell the order of removal and callback.
    bool shownWhenCalled;
};

// Colour bands, as a snapshot of the test picture would show.
UIImage::Ptr bands() {
    // An opaque 160 by 90 point picture at scale 2, so 320 by 180 pixels.
    UIGraphicsBeginImageContextWithOptions(CGSizeMake(160, 90), true, 2);
    auto context = UIGraphicsGetCurrentContext();
    const CGFloat colours[][3] = {{0.75, 0.75, 0.75}, {0.75, 0.75, 0}, {0, 0.75, 0.75}, {0, 0.75, 0}, {0.75, 0, 0.75}};
    // Five bands of 32 points fill the 160 point width exactly; band 3, for example, starts at 96.
    for (int i = 0; i < 5; ++i) {
        CGContextSetRGBFillColor(context, colours[i][0], colours[i][1], colours[i][2], 1);
        CGContextFillRect(context, CGRectMake(32 * i, 0, 32, 90));
    }
    // The image has to be taken before the context is ended, since ending it removes the current
    // context.
    auto image = UIGraphicsGetImageFromCurrentImageContext();
    UIGraphicsEndImageContext();
    return image;
}

// Puts pop-ups in a key window and collects what their block reports in actions.
class SACaptureResultViewTest : public NimbravaTest::KeyWindowTest<NimbravaTest::RunLoopTest> {
protected:
    void SetUp() override {
        LVFixMultiClick::load();
        KeyWindowTest::SetUp();
    }
    // Builds either layout the way a host page would: frame, kind, cover and path first, then the
    // block, then the window. The kind also picks the path, an .mp4 for a recording and a .png for
    // a picture.
    template <class T> std::shared_ptr<T> popUp(CGSize size, bool video, bool withBlock = true) {
        auto view = NSAlloc<T>();
        view->initWithFrame(CGRectZero);
        view->setFrame(CGRectMake(40, 300, size.width, size.height));
        view->setIsVideo(video);
        view->setCoverImage(cover);
        view->setLocalPath(video ? "/home/u/Documents/Video/SN1_0_20261216120000.mp4"
                                 : "/home/u/Documents/Image/SN1_0_20261216120000.png");
        if (withBlock) {
            // The view holds this block, so a strong pointer inside it would keep the view alive
            // through itself.
            std::weak_ptr<T> weak = view;
            view->setScreenCaptureBlock([this, weak](int action, bool isVideo, const UIImage::Ptr& image,
                                                     const std::string& path) {
                auto shown = weak.lock();
                actions.push_back({action, isVideo, image, path, shown && shown->superview()});
            });
        }
        window->addSubview(view);
        // Lays the buttons out now, because centre reads their bounds to aim the taps.
        window->layoutIfNeeded();
        return view;
    }
    CGPoint centre(const UIView::Ptr& view) const {
        const CGRect b = view->bounds();
        return view->convertPointToView(CGPointMake(CGRectGetMidX(b), CGRectGetMidY(b)), nullptr);
    }
    // Made once per test and compared by pointer, so the checks prove that the very same image
    // object is passed along.
    UIImage::Ptr cover = bands();
    std::vector<Action> actions;
};

TEST_F(SACaptureResultViewTest, ThePlayMarkShowsForRecordingsOnly) {
    // Starts as a picture and switches the kind both ways on the same view, which shows that the
    // mark follows later changes and not just the first setting.
    auto view = popUp<SARTScreenCaptureView>({lvAdaptedWidth(290), lvAdaptedWidth(84)}, false);
    EXPECT_TRUE(view->playBtn()->isHidden());
    EXPECT_EQ(view->titleLab()->text(), NSLocalizedString("tvm_save_file", ""));
    view->setIsVideo(true);
    EXPECT_FALSE(view->playBtn()->isHidden());
    view->setIsVideo(false);
    EXPECT_TRUE(view->playBtn()->isHidden());
    EXPECT_EQ(view->coverImgView()->image(), cover);
}

TEST_F(SACaptureResultViewTest, LookAndShareLeaveFirstThenTellTheResult) {
    struct Case {
        bool video;
        bool look;
    };
    // Both buttons for both kinds, because the block has to report the button and the kind
    // independently.
    for (const Case& item : {Case{true, true}, Case{true, false}, Case{false, true}, Case{false, false}}) {
        SCOPED_TRACE(std::string(item.video ? "recording " : "picture ") + (item.look ? "look" : "share"));
        // Entries of the previous case would break the count of exactly one below.
        actions.clear();
        auto view = popUp<SARTLandScreenCaptureView>({lvAdaptedWidth(145), lvAdaptedWidth(168)}, item.video);
        input->tap(centre(item.look ? view->seeBtn() : view->shareBtn()));
        loop->advance(0.6);
        ASSERT_EQ(actions.size(), 1u);
        // The block's codes are 1 for look and 2 for share, whatever the kind.
        EXPECT_EQ(actions[0].action, item.look ? 1 : 2);
        EXPECT_EQ(actions[0].isVideo, item.video);
        EXPECT_EQ(actions[0].image, cover);
        // The view is still held here, so its own path can be read after it has left the window.
        EXPECT_EQ(actions[0].path, view->localPath());
        EXPECT_FALSE(actions[0].shownWhenCalled) << "gone before the action";
        EXPECT_FALSE(view->superview());
        // Not destroyed: the host may show it again.
        window->addSubview(view);
        EXPECT_EQ(view->superview(), window);
        // Takes the pop-up down again, so the next case's taps cannot land on it.
        view->hideAlertview();
    }
}

// Two pop-ups in turn: the first has no block and must still close on its button, the second has
// one and must neither close nor report when its picture area is tapped.
TEST_F(SACaptureResultViewTest, WithoutABlockAButtonOnlyRemovesThePopUpAndTheThumbnailDoesNothing) {
    auto silent = popUp<SARTScreenCaptureView>({lvAdaptedWidth(290), lvAdaptedWidth(84)}, true, false);
    input->tap(centre(silent->seeBtn()));
    loop->advance(0.6);
    EXPECT_FALSE(silent->superview());

    // Given a block on purpose; without one an empty actions list would prove nothing.
    auto view = popUp<SARTScreenCaptureView>({lvAdaptedWidth(290), lvAdaptedWidth(84)}, true);
    input->tap(centre(view->coverImgView()));
    loop->advance(0.6);
    // The pop-up is a recording, so the play mark is visible here and the tap meets a shown
    // control.
    input->tap(centre(view->playBtn()));
    loop->advance(0.6);
    EXPECT_TRUE(actions.empty());
    EXPECT_EQ(view->superview(), window);
}

// Checks the frames of both layouts against scaled design sizes, with 0.01 point of tolerance for
// rounding where positions are computed, and saves a picture of each.
TEST_F(SACaptureResultViewTest, BothLayouts) {
    const CGFloat s10 = lvAdaptedWidth(10);
    auto portrait = popUp<SARTScreenCaptureView>({lvAdaptedWidth(290), lvAdaptedWidth(84)}, true);
    // In portrait the cover takes the left half, 145 of 290 units, at full height.
    EXPECT_EQ(portrait->coverImgView()->frame(), CGRectMake(0, 0, lvAdaptedWidth(145), lvAdaptedWidth(84)));
    // Before scaling, look starts at 145 + 10 = 155, and share ends at 290 - 10 = 280 across and
    // 84 - 10 = 74 down.
    EXPECT_NEAR(portrait->seeBtn()->frame().origin.x, lvAdaptedWidth(145) + s10, 0.01);
    EXPECT_NEAR(CGRectGetMaxY(portrait->shareBtn()->frame()), lvAdaptedWidth(84) - s10, 0.01);
    EXPECT_NEAR(CGRectGetMaxX(portrait->shareBtn()->frame()), lvAdaptedWidth(290) - s10, 0.01);
    // The play mark is centred on the cover, not on the whole pop-up: 72.5 units, where the
    // pop-up's own middle would be 145.
    EXPECT_NEAR(CGRectGetMidX(portrait->playBtn()->frame()), lvAdaptedWidth(145) / 2, 0.01);
    window->render();
    ASSERT_TRUE(window->renderToPNG(NimbravaTest::artifactPath("capture_popup_portrait.png")));
    // Both pop-ups are placed at the same origin, so the first must go before the second is drawn.
    portrait->hideAlertview();

    auto landscape = popUp<SARTLandScreenCaptureView>({lvAdaptedWidth(145), lvAdaptedWidth(168)}, false);
    // In landscape the same 145 by 84 cover spans the full width and the texts go below it, within
    // a height of 168.
    EXPECT_EQ(landscape->coverImgView()->frame(), CGRectMake(0, 0, lvAdaptedWidth(145), lvAdaptedWidth(84)));
    // The title starts 14 units under the cover, at 98 before scaling; the look button then
    // follows the title's bottom edge by 10, so its place depends on the title's height.
    EXPECT_NEAR(landscape->titleLab()->frame().origin.y, lvAdaptedWidth(84) + lvAdaptedWidth(14), 0.01);
    EXPECT_NEAR(landscape->seeBtn()->frame().origin.y, CGRectGetMaxY(landscape->titleLab()->frame()) + s10, 0.01);
    EXPECT_NEAR(landscape->seeBtn()->frame().origin.x, s10, 0.01);
    window->render();
    ASSERT_TRUE(window->renderToPNG(NimbravaTest::artifactPath("capture_popup_landscape.png")));
}

// Covers what the host pages do with a result: the album opened on the right tab, and the share
// sheet built from the pop-up's own values.
TEST_F(SACaptureResultViewTest, TheActionsOpenTheAlbumOnTheFilesTabAndShareTheResultItself) {
    struct Case {
        const char* path;
        int tab;
    };
    // The ending alone picks the tab: "/d/Video/a.mp4.png" opens the picture tab 0 although it
    // lies under Video and contains ".mp4".
    for (const Case& item : {Case{"/d/Video/a.mp4", 1}, Case{"/d/Image/a.png", 0}, Case{"/d/Image/a.bmp", 0},
                             Case{"/d/Video/a.mp4.png", 0}}) {
        SCOPED_TRACE(item.path);
        auto page = std::dynamic_pointer_cast<SAFileMainViewController>(SACaptureResultView::albumPageWithLocalPath(item.path));
        ASSERT_TRUE(page);
        EXPECT_EQ(page->selectIndex(), item.tab);
        EXPECT_EQ(page->localMediaPath(), item.path);
        EXPECT_FALSE(page->scrollEnable()) << "opened on a file, the tabs do not swipe";
        EXPECT_EQ(page->titleArr(), (std::vector<std::string>{NSLocalizedString("mine_type_image", ""),
                                                              NSLocalizedString("mine_type_video", "")}));
    }
    // For contrast, a page made without a file starts on tab 0 and lets the tabs swipe.
    auto fromMenu = NSNew<SAFileMainViewController>();
    EXPECT_EQ(fromMenu->selectIndex(), 0);
    EXPECT_TRUE(fromMenu->scrollEnable());

    auto recording = SACaptureResultView::shareSheet(true, cover, "/d/Video/a.mp4");
    ASSERT_TRUE(recording);
    // Asserted and not just expected, because the next line reads element 0.
    ASSERT_EQ(recording->activityItems().size(), 1u);
    // any_cast throws unless the stored type matches exactly, so this also checks that a recording
    // is shared as a file URL.
    auto url = std::any_cast<std::shared_ptr<NSURL>>(recording->activityItems()[0]);
    EXPECT_EQ(url->path(), "/d/Video/a.mp4") << "the pop-up's file, not the page's next recording";
    // A picture is shared as the image object itself; its path does not become the shared item.
    auto picture = SACaptureResultView::shareSheet(false, cover, "/d/Image/a.png");
    ASSERT_TRUE(picture);
    EXPECT_EQ(std::any_cast<std::shared_ptr<UIImage>>(picture->activityItems()[0]), cover);
    EXPECT_FALSE(SACaptureResultView::shareSheet(true, cover, "")) << "a recording without its file shares nothing";
}

}  // namespace
