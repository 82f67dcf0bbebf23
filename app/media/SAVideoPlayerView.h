#pragma once
// Plays one file of the local album: the player, its item and the picture's host view, with the position
// reported from a display link. Nothing plays before play(); readiness puts the file back at its start
// (and plays again only while the state is playing). Only this view's own item ending ends it; an item
// that fails to open tells the delegate once (playerViewDidFail). Main thread only.

#include <cstdint>
#include <memory>
#include <string>

#include "QuartzCore/CADisplayLink.h"
#include "UIKit/UIView.h"
#include "media/SAPlayerLayerView.h"

class AVPlayer;
class AVPlayerItem;
class AVPlayerLayer;
class SAVideoPlayerView;

// Every report is optional: the defaults do nothing.
class SAVideoPlayerViewDelegate {
public:
    virtual ~SAVideoPlayerViewDelegate() = default;
    virtual void playerViewDidPlayEnd(SAVideoPlayerView& /*playerView*/) {}
    virtual void playerViewDidPlay(SAVideoPlayerView& /*playerView*/) {}
    // Position and duration in seconds; only when the position moved since the last tick.
    virtual void playerView(SAVideoPlayerView& /*playerView*/, double /*playTime*/, double /*totalTime*/) {}
    // The item's status turned to failed: the file cannot be played.
    virtual void playerViewDidFail(SAVideoPlayerView& /*playerView*/) {}
};

class SAVideoPlayerView : public UIView {
public:
    using Ptr = std::shared_ptr<SAVideoPlayerView>;
    // playerState values.
    static constexpr NSInteger kPlaying = 0, kPaused = 1, kStopped = 2;

    void initWithFrame(CGRect frame) override;
    ~SAVideoPlayerView() override;

    const std::weak_ptr<SAVideoPlayerViewDelegate>& delegate() const { return _delegate; }
    void setDelegate(std::weak_ptr<SAVideoPlayerViewDelegate> delegate) { _delegate = std::move(delegate); }
    const std::shared_ptr<AVPlayer>& player() const { return _player; }
    const std::shared_ptr<AVPlayerItem>& playerItem() const { return _playerItem; }
    const std::shared_ptr<AVPlayerLayer>& playerLayer() const { return _playerLayer; }
    const CADisplayLink::Ptr& link() const { return _link; }
    NSInteger playerState() const { return _playerState; }
    double lastTime() const { return _lastTime; }
    // Made on first access, pinned to the four edges.
    const SAPlayerLayerView::Ptr& layerView();

    void setUI();
    // A local file's path; the item is attached, nothing plays yet.
    void setVideoUrl(const std::string& path);
    void setPlayer();
    void play();
    void pause();
    void stop();
    void rePlay();
    // Cut toward zero to a whole second, sought exactly.
    void playerSeekTimeInterval(double seconds);
    void setVolume(float volume);
    // The player's volume (1 until set).
    float volume() const;

    void updateSlider();
    void videoPlayEnd();
    void addObserverWithPlayerItem(const std::shared_ptr<AVPlayerItem>& item);
    void removeObserverWithPlayerItem(const std::shared_ptr<AVPlayerItem>& item);
    // "status" of the observed item (the new value in `status`).
    void observeValueForKeyPath(const std::string& keyPath, const std::shared_ptr<NSObject>& object, NSInteger status);

private:
    void tellDelegate(void (SAVideoPlayerViewDelegate::*report)(SAVideoPlayerView&));

    std::weak_ptr<SAVideoPlayerViewDelegate> _delegate;
    std::shared_ptr<AVPlayer> _player;
    std::shared_ptr<AVPlayerItem> _playerItem;
    std::shared_ptr<AVPlayerItem> _observedItem;
    std::shared_ptr<AVPlayerLayer> _playerLayer;
    SAPlayerLayerView::Ptr _layerView;
    CADisplayLink::Ptr _link;
    uint64_t _statusToken = 0;
    NSInteger _playerState = kPlaying;
    double _lastTime = 0;
    bool _failReported = false;
};
