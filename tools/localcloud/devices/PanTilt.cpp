/*
 * Turns move commands into a stored head position and that position into a pixel shift. A move
 * reads both steps from the settings, changes each by the sign of its value, and writes them back
 * through placePanTilt(). The settings hold the only state, and steps are clamped on reading as
 * well as on writing.
 */
#include "PanTilt.h"

#include <algorithm>
#include <charconv>
#include <string>

namespace LocalCloud {

namespace {

int sign(long long value) { return value > 0 ? 1 : value < 0 ? -1 : 0; }

// A missing, non-numeric or overflowing value counts as home; a stored 40 is read as 16.
int stepsOf(DeviceSettings& settings, int channel, const char* key) {
    const auto stored = settings.value(channel, key);
    int steps = 0;
    if (!stored || std::from_chars(stored->data(), stored->data() + stored->size(), steps).ec != std::errc())
        return 0;
    return std::clamp(steps, -kPanTiltSteps, kPanTiltSteps);
}

}  // namespace

// Only the sign counts, so a panLeft of 500 turns the head one step, and at 16 it stays there.
PanTiltPosition panTiltMoved(PanTiltPosition position, long long panLeft, long long tiltUp) {
    position.pan = std::clamp(position.pan + sign(panLeft), -kPanTiltSteps, kPanTiltSteps);
    position.tilt = std::clamp(position.tilt + sign(tiltUp), -kPanTiltSteps, kPanTiltSteps);
    return position;
}

std::optional<PanTiltPosition> firstGenerationMotion(uint32_t word) {
    // Only the low byte selects the motion: 0x0103 gives {1, 0}, the same as 3.
    switch (word & 0xFF) {
    case 1: return PanTiltPosition{0, 1};
    case 2: return PanTiltPosition{0, -1};
    case 3: return PanTiltPosition{1, 0};
    case 4: return PanTiltPosition{-1, 0};
    default: return std::nullopt;
    }
}

PanTiltPosition panTiltPosition(DeviceSettings& settings, int channel) {
    return {stepsOf(settings, channel, "ptz_pan"), stepsOf(settings, channel, "ptz_tilt")};
}

void movePanTilt(DeviceSettings& settings, int channel, long long panLeft, long long tiltUp) {
    if (sign(panLeft) == 0 && sign(tiltUp) == 0) return;
    placePanTilt(settings, channel, panTiltMoved(panTiltPosition(settings, channel), panLeft, tiltUp));
}

void placePanTilt(DeviceSettings& settings, int channel, PanTiltPosition position) {
    settings.setValue(channel, "ptz_pan", std::to_string(std::clamp(position.pan, -kPanTiltSteps, kPanTiltSteps)));
    settings.setValue(channel, "ptz_tilt", std::to_string(std::clamp(position.tilt, -kPanTiltSteps, kPanTiltSteps)));
}

// At a width of 640 a step is 20 pixels, so the full 16 steps shift by 320; pictures narrower than
// 32 still move a pixel a step.
int panTiltShiftX(const PanTiltPosition& position, int width) { return position.pan * std::max(1, width / 32); }
int panTiltShiftY(const PanTiltPosition& position, int height) { return position.tilt * std::max(1, height / 32); }

}  // namespace LocalCloud
