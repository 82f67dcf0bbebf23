#pragma once
// The host of the local video's picture: one player layer at a time, aspect fit on black at the screen's
// scale, kept at the view's bounds by every layout of the view's layer.

#include <memory>

#include "UIKit/UIView.h"

class AVPlayerLayer;

class SAPlayerLayerView : public UIView {
public:
    using Ptr = std::shared_ptr<SAPlayerLayerView>;

    const std::shared_ptr<AVPlayerLayer>& playerLayer() const { return _playerLayer; }
    // Takes the layer shown before out of the layer tree and shows this one instead.
    void addPlayerLayer(const std::shared_ptr<AVPlayerLayer>& playerLayer);
    void layoutSublayersOfLayer(CALayer& layer) override;

private:
    std::shared_ptr<AVPlayerLayer> _playerLayer;
};
