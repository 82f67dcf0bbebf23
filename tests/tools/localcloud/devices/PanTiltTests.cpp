// The simulated head: every move start turns it one step (first-generation words, motion values), within its
// limits, kept in the device's settings, and the test picture shows where it points.
#include "PanTilt.h"

#include <gtest/gtest.h>

#include <map>

#include "TestPicture.h"

using namespace LocalCloud;

namespace {

// Keeps the settings in memory, keyed by channel and name together, so two channels never share an
// entry. A key that was never set reads as nullopt. The tests also reach into the map directly, to
// seed stored values or to see that nothing was written.
class MemorySettings : public DeviceSettings {
public:
    std::optional<std::string> value(int channel, const std::string& key) override {
        const auto found = values.find({channel, key});
        if (found == values.end()) return std::nullopt;
        return found->second;
    }
    void setValue(int channel, const std::string& key, const std::string& value) override { values[{channel, key}] = value; }
    bool setPassword(const std::string&, const std::string&) override { return false; }
    void forgetAll() override { values.clear(); }
    std::map<std::pair<int, std::string>, std::string> values;
};

// Four bytes: the command first, the speed last, the two between left at zero.
std::vector<uint8_t> word(uint8_t command, uint8_t speed) { return {command, 0, 0, speed}; }

}  // namespace

TEST(PanTilt, FirstGenerationWordsTurnTheHeadOfTheirChannel) {
    struct Case {
        uint8_t command;
        int pan, tilt;
    };
    // 1 up, 2 down, 3 left, 4 right; stops (start + 20), zoom and auto scan do not turn it.
    const Case cases[] = {{1, 0, 1}, {2, 0, -1}, {3, 1, 0}, {4, -1, 0}, {21, 0, 0}, {23, 0, 0}, {10, 0, 0}, {5, 0, 0}};
    for (const auto& item : cases) {
        SCOPED_TRACE(int(item.command));
        // New settings for each case, so every head starts at home and the expected pan and tilt
        // are those of a single move.
        MemorySettings settings;
        DeviceFacts facts;
        // The facts carry the channel, the word does not: the move has to land on channel 2, and
        // the read of channel 1 below shows that it went nowhere else.
        facts.channel = 2;
        EXPECT_FALSE(answerDataFrame(kDataTypePanTilt, word(item.command, 120), facts, settings)) << "never answered";
        const PanTiltPosition position = panTiltPosition(settings, 2);
        EXPECT_EQ(position.pan, item.pan);
        EXPECT_EQ(position.tilt, item.tilt);
        EXPECT_EQ(panTiltPosition(settings, 1).pan, 0) << "another channel's head stays";
    }
}

TEST(PanTilt, AMalformedWordIsRefusedAndTurnsNothing) {
    MemorySettings settings;
    DeviceFacts facts;
    // Three bytes instead of four. Command 3 would turn a head, so the empty settings afterwards
    // show that the length is refused before anything is stored.
    const auto answer = answerDataFrame(kDataTypePanTilt, {3, 0, 0}, facts, settings);
    ASSERT_TRUE(answer);
    EXPECT_EQ((*answer)["error"], "malformed");
    EXPECT_TRUE(settings.values.empty());
}

TEST(PanTilt, MovesCountBySignAndStopAtTheLimits) {
    MemorySettings settings;
    // Five moves more than an axis has steps: pan ends at plus kPanTiltSteps and tilt at minus
    // kPanTiltSteps.
    for (int i = 0; i < kPanTiltSteps + 5; ++i) movePanTilt(settings, 1, 200, -4);
    PanTiltPosition position = panTiltPosition(settings, 1);
    EXPECT_EQ(position.pan, kPanTiltSteps);
    EXPECT_EQ(position.tilt, -kPanTiltSteps);
    // One move back leaves the limit at once, so the five surplus moves were not counted. Had they
    // been, the pan would still read as the limit here.
    movePanTilt(settings, 1, -1, 0);
    EXPECT_EQ(panTiltPosition(settings, 1).pan, kPanTiltSteps - 1);
    movePanTilt(settings, 1, 0, 0);
    EXPECT_EQ(panTiltPosition(settings, 1).pan, kPanTiltSteps - 1) << "a zoom changes nothing";
    // Stored values that do not read count as home.
    settings.values[{1, "ptz_pan"}] = "left";
    // This one does read as a number, so unlike "left" it is brought down to the limit and does
    // not fall back to home.
    settings.values[{1, "ptz_tilt"}] = "999";
    position = panTiltPosition(settings, 1);
    EXPECT_EQ(position.pan, 0);
    EXPECT_EQ(position.tilt, kPanTiltSteps);
}

TEST(PanTilt, TheTurnedHeadShiftsThePicture) {
    const TestPictureContent home{"Front door", "RD1SIM0001", 3600, 0};
    const auto base = drawTestPicture(home, 640, 360);
    TestPictureContent turned = home;
    // One step of pan is a thirty-second of the width: 640 / 32 = 20 pixels.
    turned.shiftX = panTiltShiftX({1, 0}, 640);
    const auto left = drawTestPicture(turned, 640, 360);
    EXPECT_EQ(turned.shiftX, 20);
    EXPECT_NE(left.pixels, base.pixels);
    // Below the texts and above the bar the bands moved right by the shift.
    const int row = 360 * 2 / 3;
    // The columns land on 30, 220, 420 and 620, all inside 640, so none of them wraps. A pixel is
    // four bytes, and each picture is addressed by its own stride.
    for (int x : {10, 200, 400, 600}) {
        const uint8_t* was = base.pixels.data() + row * base.stride + x * 4;
        const uint8_t* now = left.pixels.data() + row * left.stride + ((x + 20) % 640) * 4;
        EXPECT_EQ(std::vector<uint8_t>(was, was + 4), std::vector<uint8_t>(now, now + 4)) << x;
    }
    TestPictureContent tilted = home;
    tilted.shiftY = panTiltShiftY({0, -3}, 360);
    EXPECT_NE(drawTestPicture(tilted, 640, 360).pixels, base.pixels);
    // Far more than the 360 rows of the picture, so the drawing has to limit the shift itself.
    tilted.shiftY = 100000;
    EXPECT_NO_THROW(drawTestPicture(tilted, 640, 360)) << "the horizon stays inside the picture";
}
