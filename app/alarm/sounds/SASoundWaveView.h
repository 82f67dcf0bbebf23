#pragma once
// The cloud recorder's level display: a strip of vertical bars, one per level sample, on a grey base line.
// The user cannot scroll it; the page moves its content offset so that the newest (or the lit) bar stands
// under its centre marker. Each bar is its own shape layer, made once: later redraws only change colours.
//
// A redraw adds layers, so it never runs inside the compositor's walk of the tree: setNeedsDisplay marks the
// strip and its layout in the next update pass runs drawRect (call it on an SASoundWaveView pointer). The
// strip keeps no backing store; its background is its layer's.

#include <cstdint>
#include <memory>
#include <vector>

#include "QuartzCore/CAShapeLayer.h"
#include "UIKit/UIScrollView.h"

class SASoundWaveView : public UIScrollView {
public:
    using Ptr = std::shared_ptr<SASoundWaveView>;

    static Ptr viewWithFrame(CGRect frame);
    // The base line, no user scrolling, recording mode, no bars, clipping on.
    void initWithFrame(CGRect frame) override;

    // 1 recording, 2 recorded, 3 playing; any other value draws as playing.
    int32_t isRecord() const { return _isRecord; }
    void setIsRecord(int32_t mode) { _isRecord = mode; }
    // Samples drawn (recording) or the playback position in samples, counted from 1 (playing).
    int32_t allCount() const { return _allCount; }
    void setAllCount(int32_t count) { _allCount = count; }
    // Height of the next bar, in points.
    float soundHeight() const { return _soundHeight; }
    void setSoundHeight(float height) { _soundHeight = height; }
    // The bars, oldest first.
    const std::vector<CAShapeLayer::Ptr>& layerArray() const { return _layerArray; }
    void setLayerArray(std::vector<CAShapeLayer::Ptr> layers) { _layerArray = std::move(layers); }

    const UIView::Ptr& lineView() const { return _lineView; }

    // Asks for a redraw at the next update pass.
    void setNeedsDisplay();
    // By mode: add the next bar, darken every bar, or light the bar at allCount.
    void drawRect(CGRect rect) override;
    void layoutSubviews() override;
    bool displayLayer(CALayer& layer) override;

private:
    void addBar();

    int32_t _isRecord = 1;
    int32_t _allCount = 0;
    float _soundHeight = 0;
    std::vector<CAShapeLayer::Ptr> _layerArray;
    UIView::Ptr _lineView;
    bool _redrawPending = false;
};
