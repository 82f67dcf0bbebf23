#pragma once
// Shows a player's current frame: drawn when the renderer next draws after the frame changed, fitted into
// the bounds by the video gravity (aspect fit by default: black background bars are the layer's own
// background). The frame is asked of the player at drawing time, fitted to the layer's size in pixels
// (bounds times the renderer's scale), so a frame nobody draws is never converted. Main thread only.

#include <memory>

#include "AVFoundation/AVCaptureSession.h"
#include "AVFoundation/AVPlayer.h"
#include "AVFoundation/CMTime.h"
#include "QuartzCore/CALayer.h"

class AVPlayerLayer : public CALayer {
public:
    using Ptr = std::shared_ptr<AVPlayerLayer>;

    static Ptr playerLayerWithPlayer(const AVPlayer::Ptr& player);
    ~AVPlayerLayer() override;

    AVPlayer::Ptr player() const { return _player; }
    void setPlayer(const AVPlayer::Ptr& player);
    const AVLayerVideoGravity& videoGravity() const { return _gravity; }
    void setVideoGravity(const AVLayerVideoGravity& gravity);
    // Where the video is drawn inside the bounds (zero before the item is ready).
    CGRect videoRect() const;
    // Whether a frame has been drawn since the item became ready.
    bool isReadyForDisplay() const { return _readyForDisplay; }
    // The time of the frame last drawn (invalid before the first).
    CMTime displayedFrameTime() const { return _displayedTime; }

    void initWithLayer(const CALayer& layer) override;
    void drawInContext(CGContextRef context) override;
    bool drawsContent() const override { return true; }

protected:
    CALayer::Ptr makeLayerOfSameKind() const override;

private:
    friend class AVPlayer;
    void frameChanged() { setNeedsDisplay(); }

    AVPlayer::Ptr _player;
    AVLayerVideoGravity _gravity = AVLayerVideoGravityResizeAspect;
    bool _readyForDisplay = false;
    CMTime _displayedTime = kCMTimeInvalid;
};
