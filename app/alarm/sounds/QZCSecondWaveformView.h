#pragma once
// The second-generation recorder's level display: a bundle of sine waves whose height follows the level the
// page feeds in (0...1, linear). It keeps no clock of its own: each updateWithLevel advances the phase and
// asks for a redraw, and drawRect recomputes every wave from scratch.

#include <memory>
#include <vector>

#include "UIKit/UIColor.h"
#include "UIKit/UIView.h"

class QZCSecondWaveformView : public UIView {
public:
    using Ptr = std::shared_ptr<QZCSecondWaveformView>;

    static Ptr viewWithFrame(CGRect frame);
    // Runs setup.
    void initWithFrame(CGRect frame) override;
    // The values at creation: five waves, their colour and widths, idle amplitude, frequency, density, phase.
    void setup();

    NSUInteger numberOfWaves() const { return _numberOfWaves; }
    void setNumberOfWaves(NSUInteger count) { _numberOfWaves = count; }
    // Each wave takes it with an alpha of its own.
    const UIColor::Ptr& waveColor() const { return _waveColor; }
    void setWaveColor(UIColor::Ptr color) { _waveColor = std::move(color); }
    double primaryWaveLineWidth() const { return _primaryWaveLineWidth; }
    void setPrimaryWaveLineWidth(double width) { _primaryWaveLineWidth = width; }
    double secondaryWaveLineWidth() const { return _secondaryWaveLineWidth; }
    void setSecondaryWaveLineWidth(double width) { _secondaryWaveLineWidth = width; }
    double idleAmplitude() const { return _idleAmplitude; }
    void setIdleAmplitude(double amplitude) { _idleAmplitude = amplitude; }
    // Sine periods across the width.
    double frequency() const { return _frequency; }
    void setFrequency(double frequency) { _frequency = frequency; }
    double amplitude() const { return _amplitude; }
    void setAmplitude(double amplitude) { _amplitude = amplitude; }
    // Horizontal step between a wave's points, in points.
    double density() const { return _density; }
    void setDensity(double density) { _density = density; }
    // Added to phase at every update.
    double phaseShift() const { return _phaseShift; }
    void setPhaseShift(double shift) { _phaseShift = shift; }
    // Radians.
    double phase() const { return _phase; }
    void setPhase(double phase) { _phase = phase; }

    // phase += phaseShift; amplitude := max(level, idleAmplitude); redraw.
    void updateWithLevel(double level);

    // The points drawRect strokes for wave index (in bounds coordinates, left to right); none for a wave past
    // numberOfWaves, an empty view or a density that is not a positive step.
    std::vector<CGPoint> wavePoints(NSUInteger index) const;
    // The alpha of wave index.
    static double waveAlpha(NSUInteger index);

    void drawRect(CGRect rect) override;

private:
    NSUInteger _numberOfWaves = 0;
    UIColor::Ptr _waveColor;
    double _primaryWaveLineWidth = 0;
    double _secondaryWaveLineWidth = 0;
    double _idleAmplitude = 0;
    double _frequency = 0;
    double _amplitude = 0;
    double _density = 0;
    double _phaseShift = 0;
    double _phase = 0;
};
