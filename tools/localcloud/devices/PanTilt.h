#pragma once
// Where a simulated camera's head points, kept per channel in its settings ("ptz_pan", "ptz_tilt": steps
// from home, each within ±kPanTiltSteps). Every start of a move turns the head one step, whichever way the
// command reached the device (the first generation's pan-tilt word, a relay or service command), and the
// channel's test picture shows the scene shifted by the head's position. Stops and zoom change nothing.
// A channel's setting "ptz_refusal" (a code such as 3012, 3013 or 3040) makes the service refuse every start of
// that channel's head with it (deviceservice/LiveRoutes.cpp).

#include <cstdint>
#include <optional>

#include "DataChannel.h"

namespace LocalCloud {

constexpr int kPanTiltSteps = 16;

struct PanTiltPosition {
    int pan = 0;   // > 0: turned left
    int tilt = 0;  // > 0: turned up
};

// One move start by the sign of its "panLeft" and "tiltUp" values.
PanTiltPosition panTiltMoved(PanTiltPosition position, long long panLeft, long long tiltUp);
// The motion of a first-generation pan-tilt word (byte 0 the command: 1 up, 2 down, 3 left, 4 right), as
// {panLeft, tiltUp}; nothing for a stop or any other command.
std::optional<PanTiltPosition> firstGenerationMotion(uint32_t word);

PanTiltPosition panTiltPosition(DeviceSettings& settings, int channel);
void movePanTilt(DeviceSettings& settings, int channel, long long panLeft, long long tiltUp);
// Turns the head straight to a position (a preset called up), held within ±kPanTiltSteps.
void placePanTilt(DeviceSettings& settings, int channel, PanTiltPosition position);

// The picture's shift in pixels: the scene moves right when the head turns left, down when it turns up.
int panTiltShiftX(const PanTiltPosition& position, int width);
int panTiltShiftY(const PanTiltPosition& position, int height);

}  // namespace LocalCloud
