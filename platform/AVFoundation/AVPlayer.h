#pragma once
// A player of one item at a time (AVPlayerItem). Playback keeps the main run loop's clock: the position
// is where playback started plus the time run since, times the rate, so tests move it with the manual
// clock. At each frame's time the player's layers (AVPlayerLayer) are marked to show the new frame; at
// the item's end the player pauses there and AVPlayerItemDidPlayToEndTimeNotification goes out, the item as
// its object (only that item's observers filtered by object hear it).
// Playing before the item is ready starts once it is ready (the position waits at its start until then).
//
// Sound: an item with a sound track plays it into AVAudioStreamOutput (under audioSourceName, 8000 Hz
// mono) as the position moves, at the volume (silence while muted).
//
// Seeks: seekToTime with zero tolerances lands exactly on the time (the decoder goes back to the key
// frame before it and decodes forward); with tolerances the position may land on the key frame before
// the time when that lies within toleranceBefore. The position moves at once; the completion runs on
// the main queue afterwards with finished true, or false when another seek or a new item came first.
// Main thread only.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "AVFoundation/AVPlayerItem.h"
#include "AVFoundation/CMTime.h"
#include "Foundation/NSObject.h"
#include "Foundation/NSRunLoop.h"

class AVPlayerLayer;

enum AVPlayerStatus : long {
    AVPlayerStatusUnknown = 0,
    AVPlayerStatusReadyToPlay = 1,
    AVPlayerStatusFailed = 2,
};

// What the player does at the item's end; only pause and none are kept apart here (advance pauses too).
enum AVPlayerActionAtItemEnd : long {
    AVPlayerActionAtItemEndAdvance = 0,
    AVPlayerActionAtItemEndPause = 1,
    AVPlayerActionAtItemEndNone = 2,
};

// Positive infinity, the platform's default tolerance of a seek.
inline constexpr CMTime kAVPlayerPositiveInfinityTime{0, 0, kCMTimeFlags_Valid | kCMTimeFlags_PositiveInfinity, 0};

class AVPlayer : public NSObject {
public:
    using Ptr = std::shared_ptr<AVPlayer>;
    using SeekCompletion = std::function<void(bool finished)>;

    static Ptr playerWithPlayerItem(const AVPlayerItem::Ptr& item);
    static Ptr playerWithURL(const std::shared_ptr<NSURL>& url);
    void init() {}
    void initWithPlayerItem(const AVPlayerItem::Ptr& item);
    ~AVPlayer() override;

    const AVPlayerItem::Ptr& currentItem() const { return _item; }
    // Puts the item at its start (nil: no item); the seek still waiting is told it did not finish.
    void replaceCurrentItemWithPlayerItem(const AVPlayerItem::Ptr& item);
    // The current item's status (unknown without one).
    AVPlayerStatus status() const;

    void play() { setRate(1); }
    void pause() { setRate(0); }
    // 0 paused; playing otherwise. A negative rate is refused (the rate stays). What was asked is kept
    // while the item is not ready; the position moves once it is.
    float rate() const { return _rate; }
    void setRate(float rate);

    // 0...1 (clamped), 1 until set.
    float volume() const { return _volume; }
    void setVolume(float volume);
    bool isMuted() const { return _muted; }
    void setMuted(bool muted);

    AVPlayerActionAtItemEnd actionAtItemEnd() const { return _actionAtItemEnd; }
    void setActionAtItemEnd(AVPlayerActionAtItemEnd action) { _actionAtItemEnd = action; }

    // The position in the item (a timescale of 600), kCMTimeZero without an item.
    CMTime currentTime() const;
    void seekToTime(CMTime time, SeekCompletion completion = nullptr);
    void seekToTime(CMTime time, CMTime toleranceBefore, CMTime toleranceAfter, SeekCompletion completion = nullptr);

    // The name under which the sound is recorded in AVAudioStreamOutput.
    std::string audioSourceName() const;
    // The frame at the position (see AVPlayerItem::copyFrameAtTime); nullptr when there is none.
    CGImageRef copyCurrentFrame(CMTime* frameTime = nullptr);

private:
    friend class AVPlayerItem;
    friend class AVPlayerLayer;
    double position() const;
    double durationSeconds() const;
    void itemBecameReady(AVPlayerItem* item);
    void anchor(double position);
    void reschedule();
    void cancelScheduled();
    void frameDue();
    void endDue();
    void finishSeeks();
    void pushSound();
    void addLayer(const std::shared_ptr<AVPlayerLayer>& layer);
    void removeLayer(const AVPlayerLayer* layer);
    void markLayers();

    AVPlayerItem::Ptr _item;
    float _rate = 0;
    float _volume = 1;
    bool _muted = false;
    AVPlayerActionAtItemEnd _actionAtItemEnd = AVPlayerActionAtItemEndPause;
    // The position is _anchorPosition + (uptime - _anchorUptimeNs) * rate while the item moves.
    double _anchorPosition = 0;
    int64_t _anchorUptimeNs = 0;
    bool _moving = false;
    bool _atEnd = false;
    double _soundUpTo = 0;
    NSRunLoop::TaskID _frameTask = 0, _endTask = 0;
    std::vector<std::pair<uint64_t, SeekCompletion>> _seeks;  // waiting completions, by seek number
    uint64_t _seekNumber = 0;
    std::vector<std::weak_ptr<AVPlayerLayer>> _layers;
    mutable uint64_t _number = 0;  // names the sound's source
};
