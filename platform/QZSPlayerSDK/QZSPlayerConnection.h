#pragma once
// One window's connection to a device channel: a thread of its own connects, does the handshake, reads the
// framed stream, hands video units to the window's decoder (whose pictures are scaled to the render view
// and presented through the render target) and data replies to the data receiver, and reports the video
// events of the connection. Every event is given on that thread, one at a time, in order; after stop()
// returns none is given. The time-out runs on the main run loop's clock from start() until the first
// picture is drawn; from then on a stream that brings no video frame for the stall limit (real time, as
// the socket's silence is) counts as broken.
//
// A playback connection (a device's recordings by span or file, or a cloud recording) differs: the device's
// acceptance is event 7 (buffering) instead of 14; the pictures carry their recorded moment, reported each
// second as the position; the end of the span is event 5 and the end of a file or stream 6; pause, speed and
// seek go to the device (or the cloud address, fetched again), and while paused no silence counts.

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "Foundation/NSRunLoop.h"
#include "Foundation/PlistValue.h"
#include "QZSDeviceLink.h"
#include "QZSFrameSource.h"
#include "QZSDeviceTarget.h"
#include "QZSFrameScaler.h"
#include "QZSLiveControls.h"
#include "QZSRenderTarget.h"
#include "QZSVideoDecoder.h"
#include "UIKit/UIView.h"

class QZSPlayerConnection : public std::enable_shared_from_this<QZSPlayerConnection> {
public:
    struct Receivers {
        std::function<void(int state, const NSDictionary& msg)> video;
        std::function<void(const NSDictionary& reply)> data;
        std::function<void(const std::string& line)> log;
        // Record and chat events of the window (QZSLiveControls).
        std::function<void(int state, const NSDictionary& info)> record;
        std::function<void(int state, const NSDictionary& json)> chat;
        int window = 0;  // the SDK's window number, which names the window's sound
        // A playback's position, each second while pictures come.
        std::function<void(const NSDictionary& info)> position;
    };
    enum class Playback { None, Span, File, Cloud };
    struct Source {
        Playback playback = Playback::None;
        std::string cloudAddress;  // Cloud: the address the service minted
    };
    // Units the decoder may refuse, without a picture, before the connection counts as undecodable: two
    // seconds of the devices' 25 frames a second.
    static constexpr uint64_t kUndecodableUnits = 50;

    // Main thread (the render target reads the view there). The thread starts at once.
    static std::shared_ptr<QZSPlayerConnection> start(const QZSDeviceTarget& target, const UIView::Ptr& view,
                                                      double timeoutSeconds, double stallSeconds,
                                                      Receivers receivers, Source source);
    ~QZSPlayerConnection();

    // Any thread, also from inside an event; idempotent. Ends the link and waits for the thread (unless
    // called on it), so no event follows.
    void stop();
    // A data frame of the SDK's data type on the link; false when the device has not accepted or the link
    // has ended.
    bool sendData(int dataType, std::vector<uint8_t> packet);

    bool playing() const;
    Playback playback() const { return _source.playback; }
    // A playback's controls, from any thread; false for a live connection or one that has ended. A seek is to
    // the second (seconds since 1970); pictures from before it are not shown once it is asked.
    bool setPlaybackPaused(bool paused);
    bool setPlaybackSpeed(int code);
    bool seekPlayback(int64_t second);
    // The span the device plays (a file's own), seconds since 1970; 0 before it said.
    int64_t playbackBegin() const { return _playbackBegin.load(); }
    int64_t playbackEnd() const { return _playbackEnd.load(); }
    const std::string& serial() const { return _target.serial; }
    int deviceChannel() const { return _target.channel; }
    // Pause, key frames only, sound, recording, talk and snapshots of this window; after a request, poke()
    // has the connection thread carry it out.
    QZSLiveControls& live() { return *_live; }
    void poke() { post(Command::Live); }
    // Video drawn to this size from the next picture on.
    void resize(int width, int height) { if (_renderTarget) _renderTarget->resize(width, height); }
    // Whether the connection failed or the device ended it (stop() aside).
    bool ended() const { return _ended.load(); }
    // The decoder's figures, for tests and benchmarks.
    size_t highestQueueLength() const { return _decoder ? _decoder->highestQueueLength() : 0; }
    uint64_t decodedCount() const { return _decoder ? _decoder->decodedCount() : 0; }

private:
    enum class Command : uint8_t { TimedOut = 1, FirstPictureDrawn = 2, CheckDecoding = 4, Live = 8 };
    QZSPlayerConnection(const QZSDeviceTarget& target, Receivers receivers, Source source);
    bool sendControl(const std::string& json);
    void reportPosition();
    void makeLiveControls();
    void run();
    void post(Command command);
    // Runs the commands posted so far; false once the connection has ended.
    bool handleCommands();
    bool handleFrame(DeviceStream::StreamFrame& frame);
    bool checkDecoding();
    // Gives the event unless stopped; a terminal one ends the connection.
    void emit(int state, const NSDictionary& msg);
    // Runs the call under the event lock unless stopped.
    void give(const std::function<void()>& call);
    void finish(int state, const NSDictionary& msg);
    void cancelTimeout();

    QZSDeviceTarget _target;
    Receivers _receivers;
    Source _source;
    std::unique_ptr<QZSFrameSource> _link;
    DeviceStream::StreamFrame _talkFrame;  // the talk packet on its way, on the connection thread
    std::shared_ptr<QZSRenderTarget> _renderTarget;
    QZSFrameScaler _scaler;
    std::unique_ptr<QZSLiveControls> _live;
    std::unique_ptr<QZSVideoDecoder> _decoder;  // after what its thread uses, so it stops first

    // Held while an event is given and when stopping, so stop() waits for an event under way; recursive, as
    // a receiver may stop its own connection.
    std::recursive_mutex _eventMutex;
    bool _stopped = false;
    std::atomic<bool> _ended{false};

    mutable std::mutex _mutex;  // guards what follows
    unsigned _commands = 0;
    NSRunLoop::TaskID _timeout = 0;
    bool _accepted = false;
    bool _played = false;

    // A playback's state: what other threads ask and the decoder's newest moment (microseconds, 0 none).
    std::atomic<bool> _playbackPaused{false};
    std::atomic<long long> _seekAsked{0};  // the id of the seek whose pictures are awaited; 0 none
    std::atomic<long long> _lastSeekId{0};
    std::atomic<int64_t> _playbackBegin{0}, _playbackEnd{0};
    std::atomic<int64_t> _newestMoment{0};

    // The thread's own.
    std::chrono::steady_clock::time_point _lastPositionReport{};
    uint64_t _unitsReceived = 0;
    std::chrono::steady_clock::duration _stallLimit{};
    std::chrono::steady_clock::time_point _lastVideoAt{};
    bool _watchingStall = false;  // from the first picture on
    std::atomic<std::thread::id> _threadId;
    std::mutex _joinMutex;
    std::thread _thread;
};
