#pragma once
// A window's H.264 decoder: Annex B access units in, decoded pictures out, on a thread of its own. The input
// queue is bounded: when units come faster than they decode, the late non-key ones are dropped until the next
// keyframe, since a picture predicted from a dropped one would only show damage. A picture decoded while later
// units wait is not handed over (a fast playback's burst): only the newest is worth scaling and drawing, and
// the last of a burst always is.

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

struct AVFrame;

class QZSVideoDecoder {
public:
    // Called on the decoder thread for each picture handed over; the frame is valid only during the call.
    using FrameHandler = std::function<void(const AVFrame& frame)>;

    static constexpr size_t kDefaultQueueCapacity = 8;

    // Throws std::runtime_error when this libavcodec has no H.264 decoder.
    explicit QZSVideoDecoder(FrameHandler handler, size_t queueCapacity = kDefaultQueueCapacity);
    // Stops the thread; units still queued are dropped.
    ~QZSVideoDecoder();
    QZSVideoDecoder(const QZSVideoDecoder&) = delete;
    QZSVideoDecoder& operator=(const QZSVideoDecoder&) = delete;

    // Any thread. False when the unit was dropped (queue full, or waiting for a keyframe after a drop). The
    // timestamp, when given, comes back as the picture's pts.
    static constexpr int64_t kNoTimestamp = INT64_MIN;  // libavutil's AV_NOPTS_VALUE
    bool submit(std::vector<uint8_t> accessUnit, bool keyframe, int64_t timestamp = kNoTimestamp);
    // Any thread: drops what still waits and decodes nothing until the next keyframe (a playback moved on).
    void flush();
    // True once every unit submitted so far has been decoded or dropped.
    bool idle() const;
    // Called on the decoder thread whenever the queue runs dry (so a waiter can look at idle() again).
    // Set it before the first unit.
    void setIdleHandler(std::function<void()> handler) { _idleHandler = std::move(handler); }

    uint64_t decodedCount() const;
    // Pictures decoded but not handed over: later units waited.
    uint64_t supersededCount() const;
    uint64_t droppedCount() const;
    // Units the decoder refused as malformed (empty ones too); the stream goes on with the next keyframe.
    uint64_t errorCount() const;
    size_t queueCapacity() const { return _capacity; }
    // The most units that ever waited at once; never above the capacity.
    size_t highestQueueLength() const;

private:
    struct Unit {
        std::vector<uint8_t> bytes;
        bool keyframe = false;
        int64_t timestamp = kNoTimestamp;
    };
    struct Codec;
    void run();
    void decode(const Unit& unit);

    FrameHandler _handler;
    std::function<void()> _idleHandler;
    size_t _capacity;
    std::unique_ptr<Codec> _codec;
    mutable std::mutex _mutex;
    std::condition_variable _wake;
    std::deque<Unit> _queue;
    bool _busy = false;
    bool _stopping = false;
    bool _awaitingKeyframe = false;
    uint64_t _decoded = 0, _superseded = 0, _dropped = 0, _errors = 0;
    size_t _highest = 0;
    std::thread _thread;
};
