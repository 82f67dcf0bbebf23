#include <gtest/gtest.h>

#include <condition_variable>
#include <memory>
#include <mutex>
#include <vector>

#include "H264Encoder.h"
#include "QZSPlayerSDK/QZSFrameScaler.h"
#include "QZSPlayerSDK/QZSRenderTarget.h"
#include "QZSPlayerSDK/QZSVideoDecoder.h"
#include "TestPicture.h"
#include "UIKit/UIWindow.h"
#include "support/Pixels.h"
#include "support/RunLoopTest.h"

extern "C" {
#include <libavutil/frame.h>
}

namespace {

using namespace LocalCloud;
using NimbravaTest::Pixel;
using NimbravaTest::pixelAt;

constexpr int kSourceWidth = 640;
constexpr int kSourceHeight = 360;
constexpr int kBandCount = 7;
// The picture's colour bands, as premultiplied opaque pixels (0.75 is 191).
const Pixel kBandColours[kBandCount] = {
    {255, 191, 191, 191}, {255, 191, 191, 0}, {255, 0, 191, 191}, {255, 0, 191, 0},
    {255, 191, 0, 191},   {255, 191, 0, 0},   {255, 0, 0, 191},
};
// The encoder's loss and YUV's limited range move a flat colour by a few levels.
constexpr int kColourTolerance = 16;

std::vector<EncodedAccessUnit> encodeFrames(int count, int keyframeInterval = 50) {
    H264Encoder encoder({kSourceWidth, kSourceHeight, 25, keyframeInterval, 0});
    std::vector<EncodedAccessUnit> units;
    for (int i = 0; i < count; ++i) {
        TestPictureContent content{"Garden", "RD1SIM0007", 12 * 3600, uint64_t(i)};
        for (auto& unit : encoder.encode(drawTestPicture(content, kSourceWidth, kSourceHeight)))
            units.push_back(std::move(unit));
    }
    for (auto& unit : encoder.flush()) units.push_back(std::move(unit));
    return units;
}

// A window's pipeline as the SDK wires it: decoder thread, scaler on that thread, drawing on the main queue.
struct Pipeline {
    explicit Pipeline(const UIView::Ptr& view, size_t capacity = QZSVideoDecoder::kDefaultQueueCapacity)
        : target(QZSRenderTarget::make(view)) {
        decoder = std::make_unique<QZSVideoDecoder>(
            [this](const AVFrame& frame) {
                target->present(scaler.scale(frame, target->targetWidth(), target->targetHeight()));
            },
            capacity);
        // Wakes the main run loop's wait for an idle decoder.
        decoder->setIdleHandler([] { dispatch_async(dispatch_get_main_queue(), [] {}); });
    }
    std::shared_ptr<QZSRenderTarget> target;
    QZSFrameScaler scaler;
    std::unique_ptr<QZSVideoDecoder> decoder;  // last, so its thread stops before the rest goes
};

class QZSVideoPipelineTest : public NimbravaTest::RunLoopTest {
protected:
    UIView::Ptr makeView(CGFloat width, CGFloat height) {
        auto view = std::make_shared<UIView>();
        view->initWithFrame(CGRectMake(0, 0, width, height));
        return view;
    }
    // Feeds the units one at a time, each once the previous is decoded, so none is dropped.
    void play(Pipeline& pipeline, const std::vector<EncodedAccessUnit>& units) {
        for (const auto& unit : units) {
            ASSERT_TRUE(pipeline.decoder->submit(unit.bytes, unit.keyframe));
            ASSERT_TRUE(loop->runUntil([&] { return pipeline.decoder->idle(); }, 10));
        }
        loop->runUntilIdle();
    }
};

TEST_F(QZSVideoPipelineTest, DrawsTheDecodedPictureIntoTheViewWithTheAspectKept) {
    const auto units = encodeFrames(3);
    struct Case {
        CGFloat width, height;
        CGRect picture;  // where the 16:9 source lands
    };
    const Case cases[] = {
        {320, 180, CGRectMake(0, 0, 320, 180)},
        {200, 200, CGRectMake(0, 43, 200, 113)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << " x " << c.height);
        auto view = makeView(c.width, c.height);
        Pipeline pipeline(view);
        play(pipeline, units);
        EXPECT_EQ(pipeline.decoder->decodedCount(), units.size());
        EXPECT_EQ(pipeline.decoder->errorCount(), 0u);
        auto image = std::const_pointer_cast<CGImage>(view->layer()->contents());
        ASSERT_TRUE(image);
        EXPECT_EQ(image->width(), size_t(c.width));
        EXPECT_EQ(image->height(), size_t(c.height));
        EXPECT_EQ(QZSFrameScaler::fittedRect(kSourceWidth, kSourceHeight, int(c.width), int(c.height)).origin.y,
                  c.picture.origin.y);
        // Below the texts and above the moving bar every band is flat.
        const CGFloat y = c.picture.origin.y + c.picture.size.height * 0.65;
        for (int band = 0; band < kBandCount; ++band) {
            const CGFloat x = c.picture.origin.x + c.picture.size.width * (band + 0.5) / kBandCount;
            Pixel seen = pixelAt(image, size_t(x), size_t(y));
            EXPECT_TRUE(seen.near(kBandColours[band], kColourTolerance)) << "band " << band << ": " << seen;
        }
        if (c.picture.origin.y > 0) {
            EXPECT_EQ(pixelAt(image, size_t(c.width / 2), 2), NimbravaTest::kBlack);
            EXPECT_EQ(pixelAt(image, size_t(c.width / 2), size_t(c.height) - 2), NimbravaTest::kBlack);
        }
        // And the window shows it.
        auto window = UIWindow::windowWithScreenBounds();
        window->addSubview(view);
        window->setHidden(false);
        loop->runUntilIdle();
        auto bitmap = window->snapshotBitmap(1);
        const CGFloat redX = c.picture.origin.x + c.picture.size.width * 5.5 / kBandCount;
        Pixel shown = NimbravaTest::pixelAtPoint(bitmap, redX, y);
        EXPECT_TRUE(shown.near(kBandColours[5], kColourTolerance)) << shown;
        NimbravaTest::savePNG(bitmap, "player-decoded-" + std::to_string(int(c.width)) + "x" +
                                          std::to_string(int(c.height)) + ".png");
        view->removeFromSuperview();
        window->setHidden(true);
    }
}

TEST(QZSFrameScaler, FitsTheSourceInsideTheTargetCentred) {
    struct Case {
        int sw, sh, tw, th;
        CGRect expected;
    } cases[] = {
        {640, 360, 320, 180, CGRectMake(0, 0, 320, 180)},   // same aspect: no bars
        {640, 360, 200, 200, CGRectMake(0, 43, 200, 113)},  // wider: bars above and below
        {360, 640, 200, 200, CGRectMake(44, 0, 112, 200)},  // taller: bars left and right, the odd column theirs
        {640, 360, 167, 94, CGRectMake(0, 0, 166, 94)},     // an odd width gives its last column to a bar
        {640, 360, 93, 100, CGRectMake(0, 24, 92, 52)},     // the height keeps the rounded aspect
        {640, 360, 1280, 720, CGRectMake(0, 0, 1280, 720)}, // enlarged
        {4000, 10, 100, 100, CGRectMake(0, 49, 100, 1)},    // never thinner than a pixel
        {640, 360, 0, 100, CGRectZero},
        {0, 360, 100, 100, CGRectZero},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.sw << "x" << c.sh << " into " << c.tw << "x" << c.th);
        EXPECT_TRUE(CGRectEqualToRect(QZSFrameScaler::fittedRect(c.sw, c.sh, c.tw, c.th), c.expected));
    }
}

TEST_F(QZSVideoPipelineTest, TheScalerKeepsItsContextWhileSizesStay) {
    auto view = makeView(320, 180);
    Pipeline pipeline(view);
    play(pipeline, encodeFrames(5));
    EXPECT_EQ(pipeline.decoder->decodedCount(), 5u);
    EXPECT_EQ(pipeline.scaler.contextsMade(), 1);
    EXPECT_EQ(pipeline.scaler.bitmapsMade(), 1);
    // A new view size takes a new context and bitmap, once.
    view->setFrame(CGRectMake(0, 0, 200, 200));
    play(pipeline, encodeFrames(4));
    EXPECT_EQ(pipeline.target->targetWidth(), 200);
    EXPECT_EQ(pipeline.scaler.contextsMade(), 2);
    EXPECT_EQ(pipeline.scaler.bitmapsMade(), 2);
    EXPECT_EQ(view->layer()->contents()->width(), 200u);
}

TEST_F(QZSVideoPipelineTest, ABurstFasterThanDecodingDropsLateFramesUntilTheNextKeyframe) {
    const auto units = encodeFrames(120, 30);
    auto view = makeView(320, 180);
    Pipeline pipeline(view, 4);
    size_t refused = 0;
    bool refusedAKeyframe = false;
    for (const auto& unit : units) {
        if (!pipeline.decoder->submit(unit.bytes, unit.keyframe)) {
            ++refused;
            refusedAKeyframe |= unit.keyframe;
        }
    }
    ASSERT_TRUE(loop->runUntil([&] { return pipeline.decoder->idle(); }, 30));
    loop->runUntilIdle();
    const auto decoder = pipeline.decoder.get();
    EXPECT_GT(decoder->droppedCount(), 0u);
    EXPECT_FALSE(refusedAKeyframe);
    EXPECT_LE(decoder->highestQueueLength(), decoder->queueCapacity());
    EXPECT_EQ(decoder->decodedCount() + decoder->droppedCount(), units.size());
    EXPECT_GE(decoder->droppedCount(), refused);  // and the rest were cleared for a keyframe
    // What was decoded decoded cleanly: dropping never fed the decoder a picture without its reference.
    EXPECT_EQ(decoder->errorCount(), 0u);
    // The main thread was not running: only the newest frame waited, the others replaced it.
    EXPECT_LE(pipeline.target->drawnCount(), decoder->decodedCount());
    EXPECT_GT(pipeline.target->drawnCount(), 0u);
}

TEST_F(QZSVideoPipelineTest, OnlyTheNewestFrameWaitsForTheMainQueue) {
    auto view = makeView(320, 180);
    auto target = QZSRenderTarget::make(view);
    std::vector<CGImageRef> images;
    for (int i = 0; i < 3; ++i) {
        cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_RGB24, 4, 4);
        images.push_back(CGImage::makeWithCopyOfSurface(s, CGImage::Storage::RGB));
        cairo_surface_destroy(s);
        target->present(images.back());
    }
    EXPECT_EQ(target->drawnCount(), 0u);
    loop->runUntilIdle();
    EXPECT_EQ(target->drawnCount(), 1u);
    EXPECT_EQ(target->replacedCount(), 2u);
    EXPECT_EQ(view->layer()->contents(), images.back());
}

TEST_F(QZSVideoPipelineTest, AViewReleasedMidStreamIsHarmless) {
    const auto units = encodeFrames(20);
    auto view = makeView(320, 180);
    std::weak_ptr<UIView> weakView = view;
    Pipeline pipeline(view);
    for (size_t i = 0; i < units.size(); ++i) {
        if (i == 10) {
            view.reset();
            ASSERT_TRUE(weakView.expired());  // the pipeline does not keep it
        }
        pipeline.decoder->submit(units[i].bytes, units[i].keyframe);
        ASSERT_TRUE(loop->runUntil([&] { return pipeline.decoder->idle(); }, 10));
        loop->runUntilIdle();
    }
    EXPECT_EQ(pipeline.decoder->decodedCount(), units.size());
    EXPECT_EQ(pipeline.target->drawnCount(), 10u);
    EXPECT_EQ(pipeline.target->targetWidth(), 0);
}

TEST_F(QZSVideoPipelineTest, GarbageGivesAnErrorCountAndTheStreamRecoversAtAKeyframe) {
    const auto units = encodeFrames(8, 4);  // keyframes at 0 and 4
    auto view = makeView(320, 180);
    Pipeline pipeline(view);
    play(pipeline, {units[0]});
    std::vector<uint8_t> garbage(3000);
    for (size_t i = 0; i < garbage.size(); ++i) garbage[i] = uint8_t(i * 73 + 11);
    const std::vector<std::vector<uint8_t>> bad = {
        garbage,
        {0, 0, 0, 1, 0x65, 0xFF, 0xFF, 0xFF},  // a slice header that runs out
        {0, 0, 1},                              // a start code and nothing else
    };
    for (const auto& bytes : bad) {
        pipeline.decoder->submit(bytes, false);
        ASSERT_TRUE(loop->runUntil([&] { return pipeline.decoder->idle(); }, 10));
    }
    EXPECT_GE(pipeline.decoder->errorCount(), 1u);
    const uint64_t decodedBefore = pipeline.decoder->decodedCount();
    EXPECT_FALSE(pipeline.decoder->submit(units[1].bytes, units[1].keyframe));  // leans on what was lost
    for (size_t i = 4; i < units.size(); ++i) pipeline.decoder->submit(units[i].bytes, units[i].keyframe);
    ASSERT_TRUE(loop->runUntil([&] { return pipeline.decoder->idle(); }, 10));
    loop->runUntilIdle();
    EXPECT_EQ(pipeline.decoder->decodedCount(), decodedBefore + 4);
    ASSERT_TRUE(view->layer()->contents());
}

// A burst (a fast playback, a late network) decodes every unit but hands over only the pictures no later unit
// waited behind: the last of the burst always, never one a screen could not show before its successor came.
TEST(QZSVideoDecoder, APictureWithLaterUnitsWaitingIsNotHandedOver) {
    const auto units = encodeFrames(8);
    std::mutex mutex;
    std::condition_variable changed;
    bool released = false;
    std::vector<int64_t> handed;
    QZSVideoDecoder decoder([&](const AVFrame& frame) {
        std::unique_lock lock(mutex);
        handed.push_back(frame.pts);
        changed.notify_all();
        // The first picture holds the decoder until the rest of the burst waits behind it.
        changed.wait(lock, [&] { return released; });
    });
    decoder.setIdleHandler([&] {
        std::lock_guard lock(mutex);
        changed.notify_all();
    });
    ASSERT_TRUE(decoder.submit(units[0].bytes, units[0].keyframe, 0));
    {
        std::unique_lock lock(mutex);
        ASSERT_TRUE(changed.wait_for(lock, std::chrono::seconds(10), [&] { return !handed.empty(); }));
    }
    for (size_t i = 1; i < units.size(); ++i) ASSERT_TRUE(decoder.submit(units[i].bytes, units[i].keyframe, int64_t(i)));
    {
        std::lock_guard lock(mutex);
        released = true;
    }
    changed.notify_all();
    std::unique_lock lock(mutex);
    ASSERT_TRUE(changed.wait_for(lock, std::chrono::seconds(30), [&] { return decoder.idle(); }));
    EXPECT_EQ(decoder.decodedCount(), units.size());
    EXPECT_EQ(handed, (std::vector<int64_t>{0, int64_t(units.size()) - 1})) << "the first, then the newest only";
    EXPECT_EQ(decoder.supersededCount(), units.size() - 2);
}

TEST(QZSVideoDecoder, AnEmptyUnitIsRefusedWithoutACrash) {
    QZSVideoDecoder decoder(nullptr, 2);
    EXPECT_FALSE(decoder.submit({}, true));
    EXPECT_EQ(decoder.errorCount(), 1u);
    EXPECT_TRUE(decoder.idle());
    EXPECT_EQ(decoder.decodedCount(), 0u);
}

}  // namespace
