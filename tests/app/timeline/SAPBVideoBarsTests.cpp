// The portrait playback bars and the landscape right bar: what each tap reports, the full-screen reset, the
// pictures by state, the captions and the downloaded mode.
#include "PLXMacros/LVCGCommon.h"
#include "TimelineViewTest.h"
#include "UIKit/UIImage.h"
#include "timeline/SAPBVideoControlView.h"
#include "timeline/SAPBVideoLanRightView.h"
#include "timeline/SAPBVideoPanlView.h"
#include "timeline/SAPBVideoPlayBoxView.h"

namespace {

using NimbravaTest::TimelineViewTest;
using Report = std::pair<NSInteger, bool>;

struct Receiver : PBVideoPanlViewDelegate, VideoPBLanRightViewDelegate {
    std::vector<Report> panel, right;
    void clickPBPanlItemWithType(NSInteger type, bool select) override { panel.emplace_back(type, select); }
    void clickPBRightViewIndex(int index, bool select) override { right.emplace_back(index, select); }
};

bool shows(const UIButton::Ptr& button, const char* image) {
    return button->currentImage() && button->currentImage()->isEqual(UIImage::imageNamed(image));
}

class SAPBVideoBarsTest : public TimelineViewTest {
protected:
    void SetUp() override {
        TimelineViewTest::SetUp();
        bar = NSNew<SAPBVideoPanlView>();
        bar->setFrame(CGRectMake(0, 154, 375, 50));
        bar->setDelegate(receiver);
        window->addSubview(bar);
        tools = NSNew<SAPBVideoControlView>();
        tools->setFrame(CGRectMake(0, 204, 375, 56));
        tools->setPbVideoControlBlock([this](NSInteger type, bool selected) { toolReports.emplace_back(type, selected); });
        window->addSubview(tools);
        right = NSNew<SAPBVideoLanRightView>();
        right->setFrame(CGRectMake(300, 300, 50, 200));
        right->setDelegate(receiver);
        window->addSubview(right);
        window->setBackgroundColor(UIColor::colorWithWhite(0.3, 1));
        window->layoutIfNeeded();
    }
    void TearDown() override {
        for (const UIView::Ptr& view : std::initializer_list<UIView::Ptr>{bar, tools, right}) view->removeFromSuperview();
        TimelineViewTest::TearDown();
    }
    void tap(const UIView::Ptr& view) {
        input->tap(view);
        loop->runUntilIdle();
    }

    SAPBVideoPanlView::Ptr bar;
    SAPBVideoControlView::Ptr tools;
    SAPBVideoLanRightView::Ptr right;
    std::shared_ptr<Receiver> receiver = std::make_shared<Receiver>();
    std::vector<Report> toolReports;
};

TEST_F(SAPBVideoBarsTest, ThePortraitBarReportsEveryButtonByType) {
    auto box = bar->controlView();
    box->playBtn()->setSelected(true);
    tap(bar->soundBtn());
    tap(box->playBtn());
    tap(box->pre15Btn());
    tap(box->next15Btn());
    bar->soundBtn()->setSelected(true);
    tap(bar->soundBtn());
    EXPECT_EQ(receiver->panel, (std::vector<Report>{{0, false}, {2, true}, {3, false}, {4, false}, {0, true}}));
    // Nothing but the full-screen button changes a state on a tap.
    EXPECT_TRUE(box->playBtn()->isSelected());
    EXPECT_TRUE(bar->soundBtn()->isSelected());
}

TEST_F(SAPBVideoBarsTest, FullScreenReportsItsStateAndIsReset) {
    tap(bar->fullBtn());
    bar->fullBtn()->setSelected(true);
    tap(bar->fullBtn());
    EXPECT_EQ(receiver->panel, (std::vector<Report>{{1, false}, {1, true}}));
    EXPECT_FALSE(bar->fullBtn()->isSelected());
}

TEST_F(SAPBVideoBarsTest, ACaptionLetsItsTapThroughToTheButton) {
    auto box = bar->controlView();
    EXPECT_EQ(box->seconsLab()->text(), "10s");
    EXPECT_EQ(box->rateLab()->text(), "1x");
    tap(box->seconsLab());
    tap(box->rateLab());
    EXPECT_EQ(receiver->panel, (std::vector<Report>{{3, false}, {4, false}}));
    box->rateLab()->setText("1/16x");
    EXPECT_EQ(box->rateLab()->text(), "1/16x");
}

TEST_F(SAPBVideoBarsTest, WithoutAReceiverATapDoesNothing) {
    auto lone = NSNew<SAPBVideoPlayBoxView>();
    lone->setFrame(CGRectMake(100, 400, 146, 44));
    window->addSubview(lone);
    window->layoutIfNeeded();
    tap(lone->playBtn());
    lone->removeFromSuperview();
    struct Silent : PBVideoPanlViewDelegate {};
    auto silent = std::make_shared<Silent>();
    bar->setDelegate(silent);
    tap(bar->soundBtn());
    tools->setPbVideoControlBlock(nullptr);
    tap(tools->viewWithTag(SAPBVideoControlView::kSnapshotTag));
    right->setDelegate(std::weak_ptr<VideoPBLanRightViewDelegate>());
    tap(right->topBtn());
    EXPECT_TRUE(receiver->panel.empty());
    EXPECT_TRUE(receiver->right.empty());
    EXPECT_TRUE(toolReports.empty());
}

TEST_F(SAPBVideoBarsTest, TheToolBarReportsByTag) {
    auto snapshot = std::static_pointer_cast<UIButton>(tools->viewWithTag(10086));
    auto record = std::static_pointer_cast<UIButton>(tools->viewWithTag(10087));
    auto download = std::static_pointer_cast<UIButton>(tools->viewWithTag(10088));
    ASSERT_TRUE(snapshot && record && download);
    EXPECT_NEAR(snapshot->frame().size.width, 125, 1e-9);
    EXPECT_NEAR(download->frame().origin.x, 250, 1e-9);
    record->setSelected(true);
    tap(snapshot);
    tap(record);
    tap(download);
    EXPECT_EQ(toolReports, (std::vector<Report>{{0, false}, {1, true}, {2, false}}));
}

TEST_F(SAPBVideoBarsTest, PicturesFollowTheStates) {
    auto play = bar->controlView()->playBtn();
    EXPECT_TRUE(shows(play, "pb_video_pause"));
    play->setSelected(true);
    EXPECT_TRUE(shows(play, "pb_video_play"));
    play->setEnabled(false);
    EXPECT_TRUE(shows(play, "pb_video_play_gray")) << "selected and disabled";
    play->setSelected(false);
    EXPECT_FALSE(shows(play, "pb_video_play_gray"));
    bar->soundBtn()->setEnabled(false);
    EXPECT_TRUE(shows(bar->soundBtn(), "close_voice_gray"));
    bar->controlView()->pre15Btn()->setEnabled(false);
    EXPECT_TRUE(shows(bar->controlView()->pre15Btn(), "after_play_gray_icon"));
    bar->controlView()->next15Btn()->setEnabled(false);
    EXPECT_TRUE(shows(bar->controlView()->next15Btn(), "speed_gray_icon"));

    auto snapshot = std::static_pointer_cast<UIButton>(tools->viewWithTag(10086));
    snapshot->setSelected(true);
    EXPECT_TRUE(shows(snapshot, "take_photo_iconN")) << "selected alone keeps the first picture";
    snapshot->setHighlighted(true);
    EXPECT_TRUE(shows(snapshot, "take_photo_icon"));
    auto download = std::static_pointer_cast<UIButton>(tools->viewWithTag(10088));
    download->setSelected(true);
    EXPECT_TRUE(shows(download, "down_finish_icon"));
    download->setSelected(false);
    download->setEnabled(false);
    EXPECT_TRUE(shows(download, "down_back_gray"));
    savePicture("timeline_portrait_bars_disabled.png");
}

TEST_F(SAPBVideoBarsTest, TheRightBarReportsIndexesAndOpensADownloadedClip) {
    right->centerBtn()->setSelected(true);
    tap(right->topBtn());
    tap(right->centerBtn());
    tap(right->downBtn());
    right->downBtn()->setSelected(true);
    tap(right->downBtn());
    EXPECT_EQ(receiver->right, (std::vector<Report>{{1, false}, {2, true}, {3, false}, {3, true}}));
    int opened = 0;
    right->setIsDownloade(true);
    EXPECT_TRUE(right->downBtn()->isSelected());
    tap(right->downBtn());
    EXPECT_EQ(receiver->right.size(), 4u) << "no block: nothing at all";
    right->setSeeDownloadVideoBlock([&] { ++opened; });
    tap(right->downBtn());
    EXPECT_EQ(opened, 1);
    EXPECT_EQ(receiver->right.size(), 4u);
    right->setDisDownloade(true);
    EXPECT_FALSE(right->downBtn()->isEnabled());
    right->setIsDownloade(false);
    EXPECT_TRUE(shows(right->downBtn(), "down_land_gray_icon"));
    right->setDisDownloade(false);
    EXPECT_TRUE(right->downBtn()->isEnabled());
    EXPECT_EQ(right->topBtn()->frame(), CGRectMake((50 - lvAdaptedWidth(38)) / 2, lvAdaptedWidth(8), lvAdaptedWidth(38), lvAdaptedWidth(38)));
}

TEST_F(SAPBVideoBarsTest, Pictures) {
    savePicture("timeline_portrait_bars.png");
    bar->controlView()->playBtn()->setSelected(true);
    bar->soundBtn()->setSelected(true);
    std::static_pointer_cast<UIButton>(tools->viewWithTag(10087))->setSelected(true);
    right->setIsDownloade(true);
    right->centerBtn()->setSelected(true);
    savePicture("timeline_portrait_bars_selected.png");
}

}  // namespace
