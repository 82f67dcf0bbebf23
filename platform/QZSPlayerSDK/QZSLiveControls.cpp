/*
 * Does the side work of one playing window by passing requests from any thread to the connection
 * thread. Callers leave a record or talk request under _mutex; handleRequests() takes them and
 * acts with the lock released. After that the incoming video drives everything: each unit is
 * written to the open recording, and its timestamp decides how many microphone packets are due.
 * The recorder and the talk state have no lock, so they belong to the connection thread until it
 * has ended.
 */
#include "QZSLiveControls.h"

#include "AVFoundation/AVAudioStream.h"
#include "QZSRecorder.h"
#include "QZSTalkAudio.h"

extern "C" {
#include <libavutil/frame.h>
}

namespace {

// Chat and record codes of this SDK.
constexpr int kTalkRefused = 1004;
constexpr int kTalkLinkEnded = 1001;
constexpr int kNoMicrophone = 1008;
constexpr int kRecordFileFailed = 1009;
constexpr int kRecordWriteFailed = 1010;
constexpr int kRecordBusy = 1011;

NSDictionary fileInfo(const std::string& path) { return {{"result", NSDictionary{{"file_name", path}}}}; }

}  // namespace

QZSLiveControls::QZSLiveControls(int window, Receivers receivers)
    : _soundSource("QZSPlayerSDK window " + std::to_string(window)), _receivers(std::move(receivers)) {}

QZSLiveControls::~QZSLiveControls() {
    close();
    av_frame_free(&_newest);
}

// Shares the picture's buffers by reference instead of copying pixels. If allocation or
// referencing fails, the previous picture stays. The size is kept with it because videoUnit()
// hands it to the recorder.
void QZSLiveControls::keepFrame(const AVFrame& frame) {
    AVFrame* copy = av_frame_alloc();
    if (!copy) return;
    if (av_frame_ref(copy, &frame) < 0) {
        av_frame_free(&copy);
        return;
    }
    std::lock_guard lock(_mutex);
    av_frame_free(&_newest);
    _newest = copy;
    _width = frame.width;
    _height = frame.height;
}

AVFrame* QZSLiveControls::newestFrame() const {
    std::lock_guard lock(_mutex);
    return _newest ? av_frame_clone(_newest) : nullptr;
}

// Withdraws a pending stop so that it cannot end the recording asked for here. A stop requested
// afterwards stays, and handleRequests() then opens and closes the file in one pass.
void QZSLiveControls::requestRecord(const std::string& path) {
    std::lock_guard lock(_mutex);
    _recordRequest = path;
    _recordStopRequest = false;
}

void QZSLiveControls::requestRecordStop() {
    std::lock_guard lock(_mutex);
    _recordStopRequest = true;
}

// The id is set here, before the connection thread acts, so hasTalk() and requestTalkStop() know
// the talk at once.
void QZSLiveControls::requestTalk(int chatId) {
    std::lock_guard lock(_mutex);
    _talkRequest = chatId;
    _talkId = chatId;
}

bool QZSLiveControls::requestTalkStop(int chatId) {
    std::lock_guard lock(_mutex);
    if (chatId <= 0 || chatId != _talkId) return false;
    _talkStopRequest = chatId;
    return true;
}

bool QZSLiveControls::hasTalk(int chatId) const {
    std::lock_guard lock(_mutex);
    return chatId > 0 && chatId == _talkId;
}

void QZSLiveControls::handleRequests() {
    std::optional<std::string> record;
    bool recordStop;
    int talk, talkStop;
    {
        std::lock_guard lock(_mutex);
        record = std::move(_recordRequest);
        // Moving from an optional leaves it engaged with an emptied string; without the reset the
        // next pass would see another request.
        _recordRequest.reset();
        recordStop = _recordStopRequest;
        _recordStopRequest = false;
        talk = _talkRequest;
        _talkRequest = 0;
        talkStop = _talkStopRequest;
        _talkStopRequest = 0;
    }
    if (record) {
        // A second request while a recording runs is answered with state 7, and the running one
        // goes on.
        if (_recorder) {
            if (_receivers.record) _receivers.record(7, {{"code", kRecordBusy}});
        } else {
            std::string error;
            _recorder = QZSRecorder::open(*record, &error);
            if (!_recorder) {
                if (_receivers.log) _receivers.log("cannot make the recording file: " + error);
                if (_receivers.record) _receivers.record(5, {{"code", kRecordFileFailed}});
            } else if (_receivers.record) {
                _receivers.record(1, fileInfo(*record));
            }
        }
    }
    if (recordStop && _recorder) stopRecording(4, true);
    if (talk) {
        _talkActive = true;
        _talkStarted = false;
        _talkDue = 0;
        if (!AVMicrophone::authorized()) endTalk(3, {{"code", kNoMicrophone}});
    }
    if (talkStop) {
        _talkActive = false;
        {
            std::lock_guard lock(_mutex);
            // The lock was released in between, so a new requestTalk() may have put its own id
            // here; that one must stay.
            if (_talkId == talkStop) _talkId = 0;
        }
        if (_receivers.chat) _receivers.chat(4, {});
    }
}

// Needs an open recorder. It is moved out first, and is destroyed before the receiver hears of the
// result. Without pictures the answer is state 8, whatever state was asked for.
void QZSLiveControls::stopRecording(int state, bool keep) {
    auto recorder = std::move(_recorder);
    const std::string path = recorder->path();
    if (!recorder->hasPictures()) {
        recorder.reset();  // removes the empty file
        if (_receivers.record) _receivers.record(8, {});
        return;
    }
    const bool finished = keep && recorder->finish();
    recorder.reset();
    if (!_receivers.record) return;
    if (finished)
        _receivers.record(state, fileInfo(path));
    else
        _receivers.record(6, {{"code", kRecordWriteFailed}});
}

void QZSLiveControls::endTalk(int state, const NSDictionary& json) {
    _talkActive = false;
    if (_receivers.chat) _receivers.chat(state, json);
}

void QZSLiveControls::videoUnit(const std::vector<uint8_t>& unit, bool keyframe, uint64_t timestamp) {
    if (_recorder) {
        int width, height;
        {
            std::lock_guard lock(_mutex);
            width = _width;
            height = _height;
        }
        // The size is 0 by 0 until keepFrame() has had a picture. A failed write drops the
        // recorder without finish() and gives state 6; the video itself goes on.
        if (!_recorder->write(unit, keyframe, timestamp, width, height)) {
            if (_receivers.log) _receivers.log("a recording write failed; the recording is dropped");
            _recorder.reset();
            if (_receivers.record) _receivers.record(6, {{"code", kRecordWriteFailed}});
        }
    }
    if (_talkActive) sendDueTalk(timestamp);
}

void QZSLiveControls::sendDueTalk(uint64_t streamTime) {
    constexpr uint64_t kPacket = QZSTalkAudio::kPacketMicroseconds;
    // After a gap or a stream clock that went back the talk starts over rather than sending a burst.
    constexpr uint64_t kMostBehind = 5 * kPacket;
    // After each pass the next packet is due at most one packet ahead, so a repeated timestamp
    // does not restart the pacing.
    if (_talkDue == 0 || streamTime + kPacket < _talkDue || streamTime > _talkDue + kMostBehind) _talkDue = streamTime;
    // With 20 ms packets, a due time of 1,000,000 and a unit at 1,040,000, three packets go out
    // and the next is due at 1,060,000. endTalk() clears _talkActive, which also ends this loop.
    while (_talkActive && _talkDue <= streamTime) {
        if (!AVMicrophone::read(kTalkSamplesPerFrame, &_spoken) || _spoken.empty()) {
            endTalk(3, {{"code", kNoMicrophone}});
            return;
        }
        _talkTimestamp += kPacket;
        _talkDue += kPacket;
        if (_receivers.sendTalk && !_receivers.sendTalk(_spoken, _talkTimestamp)) endTalk(3, {{"code", kTalkLinkEnded}});
    }
}

void QZSLiveControls::deviceAudio(const std::vector<uint8_t>& payload) {
    if (_talkActive && !_talkStarted) {
        // The device plays what it was sent: the talk has reached it.
        _talkStarted = true;
        if (_receivers.chat) _receivers.chat(1, {});
    }
    if (!_sound || payload.size() < 2) return;
    QZSTalkAudio::decode(payload.data(), payload.size(), &_heard);
    AVAudioStreamOutput::play(_soundSource, _heard.data(), _heard.size());
}

void QZSLiveControls::talkRefused() {
    if (_talkActive) endTalk(2, {{"code", kTalkRefused}});
}

// Both endings are reported as state 3, the recording's first; a recording without pictures gives
// 8 instead.
void QZSLiveControls::connectionEnded() {
    if (_recorder) stopRecording(3, true);
    if (_talkActive) endTalk(3, {{"code", kTalkLinkEnded}});
}

// Gives no record or chat event. A second call finds no recorder and does nothing, so the
// destructor may call it again.
void QZSLiveControls::close() {
    _talkActive = false;
    if (!_recorder) return;
    // What was recorded is kept: the disconnect is the end of the recording.
    if (!_recorder->finish() && _receivers.log) _receivers.log("the recording could not be closed at disconnect");
    _recorder.reset();
}
