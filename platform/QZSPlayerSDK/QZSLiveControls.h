#pragma once
// What a playing window does besides showing its video: pause, key frames only, sound, recording, talk and
// the newest decoded picture for snapshots. The SDK's calls (main thread or any) set requests here; the
// window's connection thread carries them out and gives their events, so record and chat events come off the
// main thread, in order, and never after the window is disconnected.

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "Foundation/PlistValue.h"

struct AVFrame;
class QZSRecorder;

class QZSLiveControls {
public:
    struct Receivers {
        std::function<void(int state, const NSDictionary& info)> record;
        std::function<void(int state, const NSDictionary& json)> chat;
        // Sends a talk frame of samples on the window's link; false when it is gone.
        std::function<bool(const std::vector<int16_t>& samples, uint64_t timestamp)> sendTalk;
        std::function<void(const std::string& line)> log;
    };
    // Samples of microphone in each talk packet (20 ms at 8000 a second); a video unit sends the packets
    // its stream time has made due.
    static constexpr size_t kTalkSamplesPerFrame = 160;

    QZSLiveControls(int window, Receivers receivers);
    ~QZSLiveControls();

    // Any thread.
    void setPaused(bool paused) { _paused = paused; }
    bool paused() const { return _paused.load(); }
    void setKeyFramesOnly(bool on) { _keyFramesOnly = on; }
    bool keyFramesOnly() const { return _keyFramesOnly.load(); }
    void setSound(bool on) { _sound = on; }
    bool sound() const { return _sound.load(); }

    // Decoder thread: keeps a reference to the newest picture.
    void keepFrame(const AVFrame& frame);
    // A new reference to the newest picture (to be freed with av_frame_free), or nullptr before the first.
    AVFrame* newestFrame() const;

    // Requests, carried out by handleRequests() on the connection thread.
    void requestRecord(const std::string& path);
    void requestRecordStop();
    void requestTalk(int chatId);
    // False when this window has no talk of that id.
    bool requestTalkStop(int chatId);
    bool hasTalk(int chatId) const;

    // Connection thread.
    void handleRequests();
    void videoUnit(const std::vector<uint8_t>& unit, bool keyframe, uint64_t timestamp);
    void deviceAudio(const std::vector<uint8_t>& payload);
    void talkRefused();
    // The connection failed or the device ended it: recording and talk end with their events.
    void connectionEnded();
    // The window was disconnected: no event any more; a recording is closed and kept.
    void close();

private:
    void stopRecording(int state, bool keep);
    void endTalk(int state, const NSDictionary& json);
    void sendDueTalk(uint64_t streamTime);

    const std::string _soundSource;  // the window's name for its sound
    Receivers _receivers;
    std::atomic<bool> _paused{false}, _keyFramesOnly{false}, _sound{false};

    mutable std::mutex _mutex;  // guards the newest frame and the requests
    AVFrame* _newest = nullptr;
    int _width = 0, _height = 0;
    std::optional<std::string> _recordRequest;
    bool _recordStopRequest = false;
    int _talkRequest = 0;
    int _talkStopRequest = 0;
    int _talkId = 0;  // the talk under way (requested, started or not); 0 none

    // The connection thread's own.
    std::unique_ptr<QZSRecorder> _recorder;
    bool _talkActive = false;
    bool _talkStarted = false;
    uint64_t _talkTimestamp = 0;
    // Talk paced by the device's stream clock: the stream time of the next packet due; 0 before the first.
    uint64_t _talkDue = 0;
    std::vector<int16_t> _heard;   // the device's sound, decoded
    std::vector<int16_t> _spoken;  // the microphone's packet on its way
};
