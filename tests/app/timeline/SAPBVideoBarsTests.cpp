// The portrait playback bars and the landscape right bar: what each tap reports, the full-screen reset, the
// pictures by state, the captions and the downloaded mode.
#include "PLXMacros/LVCGCommon.h"
#include "TimelineViewTest.h"
#include "UIKit/UIImage.h"
#include "UIKit/UIImageView.h"
#include "timeline/SAPBVideoControlView.h"
#include "timeline/SAPBVideoLanRightView.h"
#include "timeline/SAPBVideoPanlView.h"
#include "timeline/SAPBVideoPlayBoxView.h"

namespace {

using NimbravaTest::TimelineViewTest;
using Report = std::pair<NSInteger, bool>;

// Serves as delegate of both bars but keeps a list for each, in order of arrival. A test can thus
// compare the whole sequence and notice extra reports as well as missing ones.
struct Receiver : PBVideoPanlViewDelegate, VideoPBLanRightViewDelegate {
    std::vector<Report> panel, right;
    void clickPBPanlItemWithType(NSInteger type, bool select) override { panel.emplace_back(type, select); }
    void clickPBRightViewIndex(int index, bool select) override { right.emplace_back(index, select); }
};

// Compares the picture the button shows in its present state with the named one. A button without
// a picture gives false instead of a null access.
bool shows(const UIButton::Ptr& button, const char* image) {
    return button->currentImage() && button->currentImage()->isEqual(UIImage::imageNamed(image));
}

// Puts the portrait bar, the tool bar and the landscape right bar into one window, so that taps
// pass through real hit testing and one snapshot shows all three.
class SAPBVideoBarsTest : public TimelineViewTest {
protected:
    void SetUp() override {
        TimelineViewTest::SetUp();
        bar = NSNew<SAPBVideoPanlView>();
        // The views must not overlap, or a tap could land on the wrong one: the bar covers 154 to
        // 204, the tools 204 to 260, and the right bar starts at 300.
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
        // The grey is what the picture test measures the portrait bar against: 0.3 of 255 is 76.5,
        // which shows as about 77.
        window->setBackgroundColor(UIColor::colorWithWhite(0.3, 1));
        // Without this pass the buttons would not have their frames yet, and the taps need them.
        window->layoutIfNeeded();
    }
    void TearDown() override {
        // The list names its element type because the three pointers differ in type and have to be
        // converted to plain views.
        for (const UIView::Ptr& view : std::initializer_list<UIView::Ptr>{bar, tools, right}) view->removeFromSuperview();
        TimelineViewTest::TearDown();
    }
    // Draining the loop after the touch makes sure the report has arrived before the test looks at
    // it.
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

// The types are 0 for sound, 2 for play, 3 for back and 4 for speed. Each report carries the
// button's selected state at the moment of the tap, so play, selected beforehand, gives {2, true}.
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

// The first tap reports {1, false} and does not select the button, which the test then does
// itself. The second reports {1, true} and clears the selection, so the old state is reported
// before the reset.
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
    // The tap is aimed at the label, yet the reports are those of the buttons beneath, 3 for back
    // and 4 for speed.
    tap(box->seconsLab());
    tap(box->rateLab());
    EXPECT_EQ(receiver->panel, (std::vector<Report>{{3, false}, {4, false}}));
    // The caption is part of its button: what a touch on the caption's text reaches carries the caption, so
    // whoever finds "1x" by its text finds the speed button.
    for (const auto& [caption, button] :
         {std::pair{box->seconsLab(), box->pre15Btn()}, std::pair{box->rateLab(), box->next15Btn()}}) {
        // Converting to a null view gives window coordinates, which is what the window's hitTest
        // expects.
        const CGRect shown = caption->convertRectToView(caption->bounds(), nullptr);
        const auto hit = window->hitTest(CGPointMake(CGRectGetMidX(shown), CGRectGetMidY(shown)), nullptr);
        EXPECT_EQ(hit, button) << caption->text();
        EXPECT_TRUE(caption->isDescendantOfView(hit)) << caption->text();
        // The caption has to sit centred on its button; the tiny tolerance only absorbs
        // floating-point rounding.
        EXPECT_NEAR(CGRectGetMidX(shown), CGRectGetMidX(button->convertRectToView(button->bounds(), nullptr)), 1e-9);
    }
    box->rateLab()->setText("1/16x");
    EXPECT_EQ(box->rateLab()->text(), "1/16x");
}

// Goes through the ways a receiver can be missing: no delegate set, one that overrides nothing, a
// null block and an empty weak pointer. Getting to the end without a crash is part of the check.
TEST_F(SAPBVideoBarsTest, WithoutAReceiverATapDoesNothing) {
    auto lone = NSNew<SAPBVideoPlayBoxView>();
    lone->setFrame(CGRectMake(100, 400, 146, 44));
    window->addSubview(lone);
    window->layoutIfNeeded();
    tap(lone->playBtn());
    lone->removeFromSuperview();
    // This compiles only because the delegate methods have default bodies, so a receiver may leave
    // out those it does not need.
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

// The buttons are told apart by tag, and the type reported is the tag's distance from 10086: 10087
// gives 1 and 10088 gives 2.
TEST_F(SAPBVideoBarsTest, TheToolBarReportsByTag) {
    auto snapshot = std::static_pointer_cast<UIButton>(tools->viewWithTag(10086));
    auto record = std::static_pointer_cast<UIButton>(tools->viewWithTag(10087));
    auto download = std::static_pointer_cast<UIButton>(tools->viewWithTag(10088));
    ASSERT_TRUE(snapshot && record && download);
    // Three buttons share the width equally: 375 / 3 is 125, so the third starts at 250.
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
    // Selected and disabled together is a state of its own and needs its own picture. The test
    // checks the combination because setting one for disabled alone would not cover it.
    play->setEnabled(false);
    EXPECT_TRUE(shows(play, "pb_video_play_gray")) << "selected and disabled";
    // Clearing the selection leaves the button merely disabled, and the gray picture goes with it,
    // so that picture belongs to the combination only.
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
    // The second picture belongs to selected and highlighted together, in contrast to the check
    // just above.
    snapshot->setHighlighted(true);
    EXPECT_TRUE(shows(snapshot, "take_photo_icon"));
    auto download = std::static_pointer_cast<UIButton>(tools->viewWithTag(10088));
    download->setSelected(true);
    EXPECT_TRUE(shows(download, "down_finish_icon"));
    // The selection is taken away first, so the picture checked next is the one for disabled
    // alone.
    download->setSelected(false);
    download->setEnabled(false);
    EXPECT_TRUE(shows(download, "down_back_gray"));
    savePicture("timeline_portrait_bars_disabled.png");
}

// The right bar counts from 1, top to bottom, where the portrait types start at 0. Once a clip is
// downloaded, its last button stops reporting to the delegate and calls the block instead.
TEST_F(SAPBVideoBarsTest, TheRightBarReportsIndexesAndOpensADownloadedClip) {
    right->centerBtn()->setSelected(true);
    tap(right->topBtn());
    tap(right->centerBtn());
    tap(right->downBtn());
    right->downBtn()->setSelected(true);
    tap(right->downBtn());
    EXPECT_EQ(receiver->right, (std::vector<Report>{{1, false}, {2, true}, {3, false}, {3, true}}));
    int opened = 0;
    // Setting the mode also selects the button, so the picture and the behaviour change together.
    right->setIsDownloade(true);
    EXPECT_TRUE(right->downBtn()->isSelected());
    // In downloaded mode the delegate is passed over even when no block has been set, so the four
    // earlier reports stay the only ones.
    tap(right->downBtn());
    EXPECT_EQ(receiver->right.size(), 4u) << "no block: nothing at all";
    right->setSeeDownloadVideoBlock([&] { ++opened; });
    tap(right->downBtn());
    EXPECT_EQ(opened, 1);
    EXPECT_EQ(receiver->right.size(), 4u);
    right->setDisDownloade(true);
    EXPECT_FALSE(right->downBtn()->isEnabled());
    // The two flags are independent: leaving downloaded mode does not enable the button again, it
    // only changes which picture the disabled button shows.
    right->setIsDownloade(false);
    EXPECT_TRUE(shows(right->downBtn(), "down_land_gray_icon"));
    right->setDisDownloade(false);
    EXPECT_TRUE(right->downBtn()->isEnabled());
    // The button is square and centred in the 50-point width, so its left edge is half of what
    // remains beside it.
    EXPECT_EQ(right->topBtn()->frame(), CGRectMake((50 - lvAdaptedWidth(38)) / 2, lvAdaptedWidth(8), lvAdaptedWidth(38), lvAdaptedWidth(38)));
}

// Checks the drawn pixels, which the state tests cannot: a button may hold the right picture and
// still be covered, clipped or empty on screen.
TEST_F(SAPBVideoBarsTest, Pictures) {
    using NimbravaTest::differingShare;
    using NimbravaTest::Pixel;
    using NimbravaTest::pixelAtPoint;
    auto box = bar->controlView();
    auto tool = [&](int tag) { return std::static_pointer_cast<UIButton>(tools->viewWithTag(tag)); };
    // The names appear in failure messages only; without them a failing loop would not tell which
    // button was meant.
    const std::vector<std::pair<std::string, UIButton::Ptr>> buttons = {
        {"sound", bar->soundBtn()}, {"full screen", bar->fullBtn()}, {"play", box->playBtn()},
        {"back", box->pre15Btn()},  {"speed", box->next15Btn()},    {"snapshot", tool(10086)},
        {"record", tool(10087)},    {"download", tool(10088)},      {"right top", right->topBtn()},
        {"right centre", right->centerBtn()}, {"right download", right->downBtn()}};
    auto inWindow = [&](const auto& view) { return view->convertRectToView(view->bounds(), window); };
    // Lays out before each capture so that a change made just before is drawn. The scale of 2
    // gives two pixels to a point.
    auto picture = [&] {
        window->layoutIfNeeded();
        return window->snapshotBitmap(2);
    };
    // Each button draws its picture: hiding it changes a good part of where its picture sits.
    auto drawsItself = [&](const std::shared_ptr<CGContext>& shown, const std::string& state) {
        for (const auto& [name, button] : buttons) {
            ASSERT_TRUE(button->currentImage()) << name;
            EXPECT_FALSE(button->isHidden()) << name;
            // A button outside the window would not be in the snapshot, and the comparison below
            // would mean nothing.
            EXPECT_TRUE(CGRectContainsRect(window->bounds(), inWindow(button))) << name;
            const CGRect image = inWindow(button->imageView());
            // Rules out an image view that was left tiny or without a size, for which a share of
            // changed pixels would prove little.
            EXPECT_GT(image.size.width * image.size.height, 100) << name;
            button->setHidden(true);
            // More than a tenth of the picture's area must change when the button is hidden, so a
            // stray edge pixel is not enough.
            EXPECT_GT(differingShare(shown, picture(), image), 0.1) << name << " " << state;
            // Shown again before the next turn, so that each comparison is with a window lacking
            // exactly one button.
            button->setHidden(false);
        }
    };

    savePicture("timeline_portrait_bars.png");
    const auto plain = picture();
    drawsItself(plain, "plain");
    // The tool bar is white behind its buttons; the portrait bar darkens the grey window towards its foot.
    EXPECT_TRUE(pixelAtPoint(plain, 1, 205).near(NimbravaTest::kWhite, 2)) << pixelAtPoint(plain, 1, 205);
    // The samples lie one point inside the bar's top and bottom edges, 154 and 204, at an x where
    // the test expects bare background.
    const Pixel top = pixelAtPoint(plain, 60, 155), foot = pixelAtPoint(plain, 60, 203);
    EXPECT_TRUE(top.near(Pixel{255, 77, 77, 77}, 4)) << top;
    // The foot must be more than 25 levels darker: with 77 at the top, it has to be below 52.
    EXPECT_LT(foot.r, top.r - 25) << foot;
    // The captions are drawn white on their buttons.
    for (const auto& [caption, text] : {std::pair{box->seconsLab(), "10s"}, std::pair{box->rateLab(), "1x"}}) {
        EXPECT_EQ(caption->text(), text);
        EXPECT_FALSE(caption->isHidden()) << text;
        const CGRect at = inWindow(caption);
        int white = 0;
        // Half-point steps visit each pixel of the double-scale snapshot. The wide tolerance of 40
        // also accepts the softened edges of the thin letters.
        for (CGFloat y = at.origin.y; y < CGRectGetMaxY(at); y += 0.5)
            for (CGFloat x = at.origin.x; x < CGRectGetMaxX(at); x += 0.5)
                white += pixelAtPoint(plain, x, y).near(NimbravaTest::kWhite, 40);
        EXPECT_GT(white, 4) << text;
    }

    // Selects five of the eleven buttons. The right download button has no call of its own, since
    // the downloaded mode selects it.
    box->playBtn()->setSelected(true);
    bar->soundBtn()->setSelected(true);
    tool(10087)->setSelected(true);
    right->setIsDownloade(true);
    right->centerBtn()->setSelected(true);
    savePicture("timeline_portrait_bars_selected.png");
    const auto selected = picture();
    drawsItself(selected, "selected");
    // A selected button draws its other picture; the others stay as they were.
    for (const auto& [name, button] : buttons) {
        // The button's own state decides what is expected, so the loop needs no second list of the
        // buttons changed above.
        const bool changed = button->isSelected();
        const double share = differingShare(plain, selected, inWindow(button));
        // Selected buttons must differ visibly from the plain picture. The others must match it
        // exactly, which would show a selection that spills over onto a neighbour.
        if (changed) EXPECT_GT(share, 0.03) << name;
        else EXPECT_EQ(share, 0) << name;
    }
}

}  // namespace
