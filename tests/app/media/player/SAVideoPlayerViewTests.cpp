// The local video view on real MP4s under the manual clock: attaching without playing, readiness, the
// progress ticks, exact whole-second seeks, pause before ready, the end and the replay, the end of another
// item, an unreadable file, stop, the volume, release, and the host view of the picture.

#include "PlayerTestSupport.h"

#include <cmath>

#include "AVFoundation/AVPlayerLayer.h"
#include "Foundation/NSNotificationCenter.h"
#include "Foundation/NSURL.h"
#include "QuartzCore/CALayer.h"
#include "UIKit/UIScreen.h"
#include "media/SAPlayerLayerView.h"

namespace PlayerTest {
namespace {

// Drives one SAVideoPlayerView on a clock that moves only when a test advances it, so positions
// can be compared with exact figures. A test attaches a file, usually through load, advances the
// loop and then compares three things: what the player reports, what the delegate recorded, and
// which second is burned into the frame shown. The delegate is held by the fixture as well, so its
// record can still be read after the view is gone. PlayerLayerView at the end needs neither a file
// nor the clock and stands outside the fixture.
class VideoViewTest : public NimbravaTest::RunLoopTest {
protected:
    void SetUp() override {
        RunLoopTest::SetUp();
        media();
        delegate = std::make_shared<RecordingDelegate>();
        view = NSNew<SAVideoPlayerView>();
        view->setFrame(CGRectMake(0, 0, 320, 180));
        view->setDelegate(delegate);
    }
    // The view goes before the base class tears down, because releasing it is what ends its
    // display link and its observation of the item.
    void TearDown() override {
        view.reset();
        RunLoopTest::TearDown();
    }
    // The file attached and opened, playing (or paused) from its start.
    void load(const std::string& path, bool playing = true) {
        // Without play() the view is not paused either: its state starts at kPlaying, so readiness
        // sets the rate to 1 in both cases. With playing false the position stays at 0 only
        // because nothing here advances the clock.
        view->setVideoUrl(path);
        if (playing) view->play();
        // opened() is also true for an item that failed, which lets the tests of unreadable files
        // use load too. A failed ASSERT returns from load alone, and the calling test carries on.
        ASSERT_TRUE(opened(*loop, view->playerItem()));
        loop->runUntilIdle();
    }
    double position() const { return seconds(view->player()->currentTime()); }
    // The second the frame at the position shows.
    int shownSecond() const {
        // With no frame to show the result is -1, which matches no second of a file, so a missing
        // picture fails the comparison instead of passing as second 0.
        auto frame = view->player()->copyCurrentFrame();
        return frame ? NimbravaTest::burnedInSecond(*frame) : -1;
    }

    std::shared_ptr<RecordingDelegate> delegate;
    SAVideoPlayerView::Ptr view;
};

TEST_F(VideoViewTest, TheViewIsBlackClipsAndHostsThePictureOverItsWholeBounds) {
    EXPECT_TRUE(view->clipsToBounds());
    // The state is kPlaying before there is a file or a player; the player is first made by
    // setVideoUrl, as the last check here shows.
    EXPECT_EQ(view->playerState(), SAVideoPlayerView::kPlaying);
    ASSERT_TRUE(view->layerView());
    EXPECT_EQ(view->layerView()->superview().get(), view.get());
    view->setFrame(CGRectMake(0, 0, 400, 225));
    view->layoutIfNeeded();
    EXPECT_EQ(view->layerView()->frame(), CGRectMake(0, 0, 400, 225));
    EXPECT_FALSE(view->player());
}

TEST_F(VideoViewTest, AttachingShowsTheFileAtItsStartAndReadinessPlaysInTheFirstState) {
    view->setVideoUrl(media().video);
    ASSERT_TRUE(view->player());
    EXPECT_EQ(view->player()->currentItem(), view->playerItem());
    EXPECT_EQ(view->playerItem()->asset()->path(), media().video);
    EXPECT_EQ(view->player()->rate(), 0) << "attaching does not play";
    // The "play" event comes from setVideoUrl itself. A later play() adds no second one, which is
    // why load followed by a failure records just "play" and "fail".
    EXPECT_EQ(delegate->events, std::vector<std::string>{"play"});
    ASSERT_TRUE(view->link());
    EXPECT_TRUE(view->link()->isValid());
    EXPECT_FALSE(view->link()->isPaused());
    ASSERT_TRUE(view->playerLayer());
    EXPECT_EQ(view->layerView()->playerLayer(), view->playerLayer());
    EXPECT_EQ(view->playerLayer()->player(), view->player());
    // The state starts at playing, so readiness plays the file from its start.
    ASSERT_TRUE(opened(*loop, view->playerItem()));
    loop->runUntilIdle();
    EXPECT_EQ(view->player()->rate(), 1);
    EXPECT_EQ(position(), 0);
    EXPECT_TRUE(delegate->positions.empty());

    loop->advance(2.05);
    EXPECT_EQ(view->playerState(), SAVideoPlayerView::kPlaying);
    // Fatal on purpose: back() on an empty vector is undefined.
    ASSERT_FALSE(delegate->positions.empty());
    // The last report may be one tick old. 2.05 s is 123 ticks of 1/60 s, and if rounding leaves
    // the last one out, the report is 122/60 = 2.0333, still within the tolerance.
    EXPECT_NEAR(delegate->positions.back(), 2.05, 1.0 / 60 + 1e-6);
    EXPECT_NEAR(delegate->durations.back(), 30, 0.11);
    EXPECT_EQ(shownSecond(), 2);
    // Every tick reported a new position: never the same twice in a row.
    for (size_t i = 1; i < delegate->positions.size(); ++i) EXPECT_NE(delegate->positions[i], delegate->positions[i - 1]);
}

TEST_F(VideoViewTest, PausedBeforeReadyItStaysPausedAtZeroOnceReady) {
    view->setVideoUrl(media().video);
    view->play();
    // The pause comes before the item is ready, so the readiness handling has to follow the view's
    // state and not start the player regardless.
    view->pause();
    EXPECT_EQ(view->playerState(), SAVideoPlayerView::kPaused);
    EXPECT_TRUE(view->link()->isPaused());
    ASSERT_TRUE(opened(*loop, view->playerItem()));
    loop->advance(3);
    EXPECT_EQ(view->player()->rate(), 0);
    EXPECT_EQ(position(), 0);
    EXPECT_TRUE(delegate->positions.empty());
    EXPECT_EQ(shownSecond(), 0);
    view->play();
    EXPECT_FALSE(view->link()->isPaused());
    // The 3 seconds spent paused do not count: playback goes on from 0 and reaches 1.5, not 4.5.
    loop->advance(1.5);
    EXPECT_NEAR(position(), 1.5, 1e-3);
}

TEST_F(VideoViewTest, ReadinessWhilePlayingStartsFromTheBeginning) {
    load(media().video);
    EXPECT_EQ(view->playerItem()->status(), AVPlayerItemStatusReadyToPlay);
    EXPECT_EQ(position(), 0);
    EXPECT_EQ(view->player()->rate(), 1);
    loop->advance(0.5);
    EXPECT_NEAR(position(), 0.5, 1e-3);
}

TEST_F(VideoViewTest, SeeksLandExactlyOnTheWholeSecondBelow) {
    struct Case {
        double asked;
        double lands;
    };
    // The fraction is dropped, not rounded: 12.9 gives 12 and 29.5 gives 29, where rounding would
    // give 13 and 30. Whole values stay as they are. The cases share one view, so each seek starts
    // where the previous one landed, forwards or backwards.
    const std::vector<Case> cases{{12.9, 12}, {0.99, 0}, {29.5, 29}, {5, 5}, {12.0, 12}, {0, 0}};
    load(media().video, false);
    for (const auto& c : cases) {
        delegate->positions.clear();
        view->playerSeekTimeInterval(c.asked);
        // Runs the seek's completion without moving the clock; any advance would carry a playing
        // view past the whole second and break the exact comparison.
        loop->runUntilIdle();
        EXPECT_EQ(position(), c.lands) << c.asked;
        EXPECT_EQ(shownSecond(), int(c.lands)) << c.asked;
        // The finished seek ran one tick at once: a moved position is reported without waiting for a frame.
        if (delegate->positions.empty()) {
            // A landing on the position already reported gives no new report, so the view's own
            // record of the last time is checked instead.
            EXPECT_EQ(view->lastTime(), c.lands) << c.asked;
        } else {
            EXPECT_EQ(delegate->positions.back(), c.lands) << c.asked;
        }
    }
}

TEST_F(VideoViewTest, ASeekOvertakenByAnotherReportsOnlyTheLastOne) {
    load(media().video, false);
    view->playerSeekTimeInterval(7.5);
    view->playerSeekTimeInterval(20.2);
    loop->runUntilIdle();
    // The seeks aim at 7 and 20. The overtaken one must not report 7, nor the position it started
    // from.
    EXPECT_EQ(delegate->positions, std::vector<double>{20});
    EXPECT_EQ(position(), 20);
}

TEST_F(VideoViewTest, TheEndStopsTheReportsUntilAReplayStartsAgainFromZero) {
    load(media().other);
    // Long enough to run past the end of this file.
    loop->advance(3.5);
    EXPECT_EQ(view->playerState(), SAVideoPlayerView::kStopped);
    EXPECT_EQ(delegate->count("end"), 1u);
    // The link stays; the position no longer moves, so it stays silent.
    EXPECT_TRUE(view->link()->isValid());
    EXPECT_FALSE(view->link()->isPaused());
    const size_t reported = delegate->positions.size();
    loop->advance(2);
    EXPECT_EQ(delegate->positions.size(), reported);

    // Holding the old link and layer keeps them alive, so their state can still be asked after the
    // replay, and a new layer cannot take the old one's address and compare equal by chance.
    auto oldLink = view->link();
    auto oldLayer = view->playerLayer();
    auto player = view->player();
    view->rePlay();
    EXPECT_EQ(view->player(), player) << "the same player";
    EXPECT_EQ(view->player()->currentItem(), view->playerItem());
    EXPECT_EQ(view->playerState(), SAVideoPlayerView::kPlaying);
    EXPECT_EQ(delegate->count("play"), 2u);
    EXPECT_FALSE(oldLink->isValid());
    EXPECT_TRUE(view->link()->isValid());
    EXPECT_NE(view->playerLayer(), oldLayer);
    EXPECT_FALSE(oldLayer->superlayer());
    size_t playerLayers = 0;
    for (const auto& sublayer : view->layerView()->layer()->sublayers())
        if (std::dynamic_pointer_cast<AVPlayerLayer>(sublayer)) ++playerLayers;
    EXPECT_EQ(playerLayers, 1u);
    EXPECT_EQ(position(), 0);
    loop->advance(1);
    EXPECT_NEAR(position(), 1, 1e-3);
    EXPECT_GT(delegate->positions.size(), reported);
    // The item is observed once however often it is put back.
    EXPECT_EQ(view->playerItem()->observerCount(), 1u);
}

TEST_F(VideoViewTest, AnotherItemsEndLeavesThisViewPlaying) {
    load(media().video);
    auto other = AVPlayerItem::playerItemWithURL(NSURL::fileURLWithPath(media().other));
    // The notification's name is the same for every item, so the view has to tell its own item by
    // the object sent. Another item and no object at all must both be ignored.
    NSNotificationCenter::defaultCenter()->postNotificationName(AVPlayerItemDidPlayToEndTimeNotification, other);
    NSNotificationCenter::defaultCenter()->postNotificationName(AVPlayerItemDidPlayToEndTimeNotification, nullptr);
    // Another player of this application playing its item to the end.
    auto otherPlayer = AVPlayer::playerWithPlayerItem(other);
    otherPlayer->play();
    ASSERT_TRUE(opened(*loop, other));
    // Takes the other, shorter item past its end while this view's file of about 30 seconds is
    // still running.
    loop->advance(3.5);
    EXPECT_EQ(view->playerState(), SAVideoPlayerView::kPlaying);
    EXPECT_EQ(delegate->count("end"), 0u);
    EXPECT_NEAR(position(), 3.5, 1e-3);
    otherPlayer->pause();
}

TEST_F(VideoViewTest, AFileThatIsNoVideoFailsOnceAndReportsNoPosition) {
    load(media().broken);
    EXPECT_EQ(view->playerItem()->status(), AVPlayerItemStatusFailed);
    EXPECT_EQ(delegate->events, (std::vector<std::string>{"play", "fail"}));
    loop->advance(2);
    EXPECT_TRUE(delegate->positions.empty());
    // The replay puts back the same item, which has already failed; that must neither report the
    // failure again nor start the positions.
    view->rePlay();
    loop->advance(1);
    EXPECT_EQ(delegate->count("fail"), 1u);
    EXPECT_TRUE(delegate->positions.empty());
}

TEST_F(VideoViewTest, AMissingFileFailsTheSameWay) {
    load(media().folder + "/V0.mp4");
    EXPECT_EQ(view->playerItem()->status(), AVPlayerItemStatusFailed);
    EXPECT_EQ(delegate->count("fail"), 1u);
}

TEST_F(VideoViewTest, EveryFileThatCannotPlayFailsAndACutRecordingPlaysWhatItHolds) {
    const std::string folder = media().folder;
    NimbravaTest::TestVideo fragmented;
    fragmented.seconds = 4;
    // A fragmented MP4 carries its index piece by piece, so the part before the cut can still be
    // played.
    fragmented.fragmented = true;
    std::string error;
    ASSERT_TRUE(NimbravaTest::writeUndecodableVideo(folder + "/undecodable.mp4", {}, &error)) << error;
    ASSERT_TRUE(NimbravaTest::writeCutShortVideo(folder + "/cut.mp4", fragmented, 0.5, &error)) << error;
    struct Case {
        std::string path;
        bool plays;
    };
    const std::vector<Case> cases{{folder + "/V0.mp4", false}, {media().broken, false},
                                  {folder + "/undecodable.mp4", false}, {folder + "/cut.mp4", true}};
    for (const auto& c : cases) {
        // A new delegate and view for each case, so the counts start from zero and one file's
        // failure cannot show up in the next.
        auto recorded = std::make_shared<RecordingDelegate>();
        auto shown = NSNew<SAVideoPlayerView>();
        shown->setDelegate(recorded);
        shown->setVideoUrl(c.path);
        shown->play();
        ASSERT_TRUE(opened(*loop, shown->playerItem())) << c.path;
        // Longer than the 4 seconds the uncut recording would last, so the cut one is certain to
        // reach its end.
        loop->advance(5);
        EXPECT_EQ(recorded->count("fail"), c.plays ? 0u : 1u) << c.path;
        EXPECT_EQ(recorded->positions.empty(), !c.plays) << c.path;
        if (c.plays) {
            EXPECT_EQ(recorded->count("end"), 1u) << c.path;
            EXPECT_LT(recorded->durations.back(), 4) << "the cut file is shorter than its header says";
        }
        shown->stop();
    }
}

TEST_F(VideoViewTest, StopPausesAndInvalidatesTheLink) {
    load(media().video);
    loop->advance(1);
    // Unlike pause, which only pauses the link, stop invalidates it. The player and its position
    // stay readable afterwards.
    view->stop();
    EXPECT_EQ(view->playerState(), SAVideoPlayerView::kStopped);
    EXPECT_EQ(view->player()->rate(), 0);
    EXPECT_FALSE(view->link()->isValid());
    const double at = position();
    loop->advance(1);
    EXPECT_EQ(position(), at);
}

TEST_F(VideoViewTest, TheVolumeGoesToThePlayer) {
    load(media().video, false);
    EXPECT_EQ(view->volume(), 1);
    // Zero is passed on as a volume like any other, not taken as unset.
    view->setVolume(0);
    EXPECT_EQ(view->player()->volume(), 0);
    view->setVolume(0.37f);
    EXPECT_FLOAT_EQ(view->player()->volume(), 0.37f);
}

TEST_F(VideoViewTest, AReleasedViewLeavesNothingBehind) {
    load(media().video);
    loop->advance(0.5);
    // Weak pointers, since a strong copy would itself keep the view or the link alive. The item is
    // held strongly so that its observers can be counted after the view has gone.
    std::weak_ptr<SAVideoPlayerView> gone = view;
    std::weak_ptr<CADisplayLink> link = view->link();
    auto item = view->playerItem();
    view.reset();
    EXPECT_TRUE(gone.expired());
    // The link object may outlive the view, but then it must be invalid, so that it no longer
    // ticks.
    EXPECT_TRUE(link.expired() || !link.lock()->isValid());
    EXPECT_EQ(item->observerCount(), 0u);
    // A late end of its item reaches nobody.
    NSNotificationCenter::defaultCenter()->postNotificationName(AVPlayerItemDidPlayToEndTimeNotification, item);
    loop->runUntilIdle();
    // The delegate is still alive, so an observer left behind would show here as an added "end".
    EXPECT_TRUE(delegate->events == std::vector<std::string>{"play"});
}

TEST_F(VideoViewTest, ADelegateThatImplementsNothingIsSimplyNotCalled) {
    // The base delegate is used as it is, and the file is played to its end so that the start, the
    // progress and the end are all reported to it.
    auto silent = std::make_shared<SAVideoPlayerViewDelegate>();
    view->setDelegate(silent);
    load(media().other);
    loop->advance(4);
    EXPECT_EQ(view->playerState(), SAVideoPlayerView::kStopped);
}

TEST(PlayerLayerView, ShowsOneLayerAtATimeAspectFitOnBlackAtTheScreensScale) {
    auto host = NSNew<SAPlayerLayerView>();
    host->setFrame(CGRectMake(0, 0, 200, 100));
    auto player = NSNew<AVPlayer>();
    auto first = AVPlayerLayer::playerLayerWithPlayer(player);
    auto second = AVPlayerLayer::playerLayerWithPlayer(player);
    host->addPlayerLayer(first);
    EXPECT_EQ(first->superlayer().get(), host->layer().get());
    // Adding a layer takes the previous one out of the host, which is how a replay ends up with a
    // single player layer.
    host->addPlayerLayer(second);
    EXPECT_FALSE(first->superlayer());
    EXPECT_EQ(second->superlayer().get(), host->layer().get());
    EXPECT_EQ(host->layer()->sublayers().size(), 1u);
    EXPECT_EQ(host->playerLayer(), second);
    EXPECT_EQ(second->videoGravity(), AVLayerVideoGravityResizeAspect);
    EXPECT_EQ(second->contentsScale(), UIScreen::mainScreen()->scale());
    ASSERT_TRUE(second->backgroundColor());
    EXPECT_EQ(second->backgroundColor()->red + second->backgroundColor()->green + second->backgroundColor()->blue, 0);
    EXPECT_EQ(second->backgroundColor()->alpha, 1);
    host->setFrame(CGRectMake(0, 0, 300, 160));
    // The layer takes the host's new size during layout, so the pending layout is forced before
    // its frame is read.
    host->layoutIfNeeded();
    EXPECT_EQ(second->frame(), CGRectMake(0, 0, 300, 160));
}

}  // namespace
}  // namespace PlayerTest
