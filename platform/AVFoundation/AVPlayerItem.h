#pragma once
// One file to play, as a player item: its asset, its status and what was decoded of it. An item is opened
// on a thread of its own once a player takes it (AVPlayer): the status goes from unknown to ready to play
// or failed (a file that cannot be read, holds no video, or whose video does not decode), and the change
// reaches the "status" observers on the main thread. While it plays the same thread decodes ahead of the
// position, a few frames at a time; the player asks for the frame of the position and waits for it when
// the decoder is behind, so what is shown at a time never depends on how fast that thread ran.
//
// Files: any container and codec FFmpeg reads, fragmented MP4 included; a file cut short plays what it
// holds (its duration is that of the frames found, whatever its header says; an MP4 cut inside a box is
// read up to its last whole box). Position 0 is the first picture.
//
// The opening is announced as outside work (NSDispatchBeginOutsideWork): after NSDispatchWaitForBackgroundWork
// the status change waits on the main queue, so a test's runUntilIdle delivers it; the manual clock stays put.

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "AVFoundation/AVAsset.h"
#include "AVFoundation/CMTime.h"
#include "CoreGraphics/CGGeometry.h"
#include "CoreGraphics/CGImage.h"
#include "Foundation/NSError.h"
#include "Foundation/NSNotification.h"
#include "Foundation/NSObject.h"

#include "Foundation/Forward.h"

class AVPlayer;

// Posted on the main thread, the item as object, when an item plays to its end.
inline const NSNotificationName AVPlayerItemDidPlayToEndTimeNotification = "AVPlayerItemDidPlayToEndTimeNotification";

enum AVPlayerItemStatus : long {
    AVPlayerItemStatusUnknown = 0,
    AVPlayerItemStatusReadyToPlay = 1,
    AVPlayerItemStatusFailed = 2,
};

// The time of a duration not known yet (the platform's kCMTimeIndefinite; 0 seconds here).
inline constexpr CMTime kAVPlayerItemIndefiniteTime{0, 0, kCMTimeFlags_Valid | kCMTimeFlags_Indefinite, 0};

namespace AVPlayerItemInternal {
struct Decoder;
}

class AVPlayerItem : public NSObject {
public:
    using Ptr = std::shared_ptr<AVPlayerItem>;

    static Ptr playerItemWithURL(const std::shared_ptr<NSURL>& url);
    static Ptr playerItemWithAsset(const AVAsset::Ptr& asset);
    void initWithURL(const std::shared_ptr<NSURL>& url);
    void initWithAsset(const AVAsset::Ptr& asset);
    ~AVPlayerItem() override;

    const AVAsset::Ptr& asset() const { return _asset; }
    // Main thread.
    AVPlayerItemStatus status() const { return _status; }
    // Why the item failed (AVFoundationErrorDomain); empty otherwise.
    const std::optional<NSError>& error() const { return _error; }
    // The playable length once ready; kAVPlayerItemIndefiniteTime before, and for a failed item.
    CMTime duration() const;
    // The video's size in pixels once ready; zero before.
    CGSize presentationSize() const { return _presentationSize; }
    // Whether the file has a sound track (played into AVAudioStreamOutput).
    bool hasAudio() const { return _hasAudio; }
    // The position; the player's while it holds the item, else where it was left.
    CMTime currentTime() const;

    // Key-value observation of "status" (another key observes nothing, token 0): the block runs on the
    // main thread with the new value after each change. Thread-safe to add and remove.
    using StatusObserver = std::function<void(AVPlayerItemStatus status)>;
    uint64_t addObserverForKeyPath(const std::string& keyPath, StatusObserver observer);
    void removeObserver(uint64_t token);
    size_t observerCount() const;

    // The presentation times (seconds) of the video's frames and of its key frames, in order, once ready.
    const std::vector<double>& frameTimes() const { return _frameTimes; }
    const std::vector<double>& keyFrameTimes() const { return _keyFrameTimes; }

    // The decoded frame shown at a time (the last whose time is not after it), fitted into the size set
    // by setPreferredFrameSize (else the video's own size), as an opaque image. Waits for the decoder
    // (at most a few seconds of real time, then nullptr). nullptr also before ready or for a failed item.
    // *frameTime gets the frame's own time. Main thread.
    CGImageRef copyFrameAtTime(CMTime time, CMTime* frameTime = nullptr);
    // The pixel size frames are fitted into; zero: the video's own size. Any thread.
    void setPreferredFrameSize(CGSize pixels);
    // How many frames the decoder thread decoded, and how often it went back to a key frame (a seek, a jump
    // beyond the next key frame). For tests and benchmarks.
    uint64_t decodedFrameCount() const;
    uint64_t decoderSeekCount() const;

private:
    friend class AVPlayer;
    // Main thread: a player takes the item; the first one starts opening it.
    void attach(const std::shared_ptr<AVPlayer>& player);
    void detach(const AVPlayer* player);
    std::shared_ptr<AVPlayer> player() const { return _player.lock(); }
    void opened(bool ok, NSError error);
    void setStatus(AVPlayerItemStatus status, bool force = false);
    // Starts decoding at the frame of a new position (a seek), so that frame is ready when it is drawn.
    void seekDecoder(double seconds);
    // Sound between two positions (seconds), at the volume, into the output under the source's name.
    void playSound(double from, double to, float volume, const std::string& source);

    AVAsset::Ptr _asset;
    std::weak_ptr<AVPlayer> _player;
    AVPlayerItemStatus _status = AVPlayerItemStatusUnknown;
    std::optional<NSError> _error;
    CMTime _duration = kAVPlayerItemIndefiniteTime;
    CGSize _presentationSize{0, 0};
    bool _hasAudio = false;
    double _leftAt = 0;  // the position when no player holds the item
    std::vector<double> _frameTimes, _keyFrameTimes;
    mutable std::mutex _observerMutex;
    uint64_t _nextToken = 1;
    std::map<uint64_t, StatusObserver> _observers;
    std::shared_ptr<AVPlayerItemInternal::Decoder> _decoder;
};
