/*
 * Runs one video connection on a thread of its own: it opens the link, sends the handshake, then
 * reads frames until the stream ends or is stopped. The first frame must accept the handshake;
 * later ones go by kind to the decoder, the live controls or the receivers. Pictures pass from the
 * decoder through the scaler to the render target, whose first draw is posted back and marks the
 * stream as playing. Other threads and timers leave command bits with post() and wake the link.
 * Every event goes through give(), which is silent after stop().
 */
#include "QZSPlayerConnection.h"

#include <algorithm>
#include <stdexcept>

#include <nlohmann/json.hpp>

#include "Foundation/NSClock.h"
#include "Foundation/NSJSONSerialization.h"
#include "QZSCloudLink.h"
#include "QZSPlaybackTime.h"
#include "QZSTalkAudio.h"

extern "C" {
#include <libavutil/frame.h>
}

using DeviceStream::StreamFrame;
using DeviceStream::StreamFrameKind;

// Builds all that the thread uses before starting it. The link comes first because post() wakes
// it, and the render target and live controls precede the decoder because its frame handler uses
// both. Returns nullptr when no decoder can be made, before any timeout or thread exists.
std::shared_ptr<QZSPlayerConnection> QZSPlayerConnection::start(const QZSDeviceTarget& target, const UIView::Ptr& view,
                                                                double timeoutSeconds, double stallSeconds,
                                                                Receivers receivers, Source source) {
    std::shared_ptr<QZSPlayerConnection> connection(
        new QZSPlayerConnection(target, std::move(receivers), std::move(source)));
    // The cloud link takes the stall limit in whole seconds, rounded up and at least 1: 7.5
    // becomes 8, and 0 becomes 1.
    if (connection->_source.playback == Playback::Cloud)
        connection->_link = std::make_unique<QZSCloudLink>(connection->_source.cloudAddress, false,
                                                           long(std::max(1.0, std::ceil(stallSeconds))));
    else
        connection->_link = std::make_unique<QZSDeviceLink>();
    connection->_stallLimit = std::chrono::duration_cast<std::chrono::steady_clock::duration>(
        std::chrono::duration<double>(std::max(0.0, stallSeconds)));
    // The connection owns the render target, so a strong reference in its handler would form a
    // cycle and keep both alive.
    std::weak_ptr<QZSPlayerConnection> weak = connection;
    connection->_renderTarget = QZSRenderTarget::make(view);
    connection->_renderTarget->setFirstDrawHandler([weak] {
        if (auto self = weak.lock()) self->post(Command::FirstPictureDrawn);
    });
    connection->makeLiveControls();
    try {
        QZSVideoDecoder::FrameHandler handler = [raw = connection.get()](const AVFrame& frame) {
            // The picture is kept before the pause check, so snapshots and the recording's size
            // stay current while drawing is paused.
            raw->_live->keepFrame(frame);
            if (frame.pts != QZSVideoDecoder::kNoTimestamp && frame.pts > 0) raw->_newestMoment = frame.pts;
            if (raw->_live->paused()) return;
            const auto& renderTarget = raw->_renderTarget;
            renderTarget->present(raw->_scaler.scale(frame, renderTarget->targetWidth(), renderTarget->targetHeight()));
        };
        connection->_decoder = std::make_unique<QZSVideoDecoder>(std::move(handler));
    } catch (const std::exception& error) {
        if (connection->_receivers.log) connection->_receivers.log(std::string("no decoder: ") + error.what());
        return nullptr;
    }
    // The decoder's thread ends before the connection does, so it may hold it plainly (and must: were it to
    // hold the last reference, the connection would end on that thread and wait for it).
    connection->_decoder->setIdleHandler([raw = connection.get()] { raw->post(Command::CheckDecoding); });
    const int64_t due = NSClock::uptimeNanoseconds() + NSClock::nanosecondsFromSeconds(std::max(0.0, timeoutSeconds));
    // Off the main thread: it only pokes the connection, so a busy main thread cannot hold it back.
    connection->_timeout = NSRunLoop::mainRunLoop()->scheduleBlock(
        due,
        [weak] {
            if (auto self = weak.lock()) self->post(Command::TimedOut);
        },
        false);
    // The thread holds a strong reference, so the connection lives at least until run() returns,
    // even when the caller lets go of it.
    connection->_thread = std::thread([connection] { connection->run(); });
    return connection;
}

QZSPlayerConnection::QZSPlayerConnection(const QZSDeviceTarget& target, Receivers receivers, Source source)
    : _target(target), _receivers(std::move(receivers)), _source(std::move(source)) {}

// The callbacks hold a plain pointer to this connection, which owns the live controls they are
// given to.
void QZSPlayerConnection::makeLiveControls() {
    QZSLiveControls::Receivers receivers;
    // Given on the connection thread, like the video events, and never once stopped.
    receivers.record = [this](int state, const NSDictionary& info) {
        if (_receivers.record) give([&] { _receivers.record(state, info); });
    };
    receivers.chat = [this](int state, const NSDictionary& json) {
        if (_receivers.chat) give([&] { _receivers.chat(state, json); });
    };
    // One frame serves all talk packets; just its timestamp and payload change. The channel has to
    // fit one byte, so 300 is sent as 255.
    _talkFrame.kind = StreamFrameKind::Talk;
    _talkFrame.channel = uint8_t(std::min(_target.channel, 255));
    _talkFrame.stream = _target.stream;
    receivers.sendTalk = [this](const std::vector<int16_t>& samples, uint64_t timestamp) {
        _talkFrame.timestamp = timestamp;
        QZSTalkAudio::encode(samples.data(), samples.size(), &_talkFrame.payload);
        return !_link->aborted() && _link->send(_talkFrame);
    };
    receivers.log = _receivers.log;
    _live = std::make_unique<QZSLiveControls>(_receivers.window, std::move(receivers));
}

// A std::thread destroyed while joinable terminates the program, so it is joined or detached here.
QZSPlayerConnection::~QZSPlayerConnection() {
    cancelTimeout();
    if (_thread.joinable()) {
        // The thread holds the connection, so the last one to let go may be the thread itself.
        if (_thread.get_id() == std::this_thread::get_id())
            _thread.detach();
        else
            _thread.join();
    }
    // The decoder's thread goes before what it draws with.
    _decoder.reset();
}

void QZSPlayerConnection::stop() {
    {
        // give() holds this mutex while a handler runs, so a stop from another thread waits for
        // that handler, and no later one starts.
        std::lock_guard lock(_eventMutex);
        _stopped = true;
    }
    _link->abort();
    cancelTimeout();
    if (_renderTarget) _renderTarget->cancel();
    // An event handler may call stop() on the connection's own thread, which cannot join itself.
    if (_threadId.load() == std::this_thread::get_id()) return;
    // Of two callers the second waits here, then finds nothing left to join.
    std::lock_guard lock(_joinMutex);
    if (_thread.joinable()) _thread.join();
    // Comes after the join because close() uses the recorder, which has no lock and belonged to
    // that thread.
    if (_live) _live->close();
}

// Refused until the device has accepted the handshake. The result tells only whether the link took
// the frame; an answer arrives later as a data event.
bool QZSPlayerConnection::sendData(int dataType, std::vector<uint8_t> packet) {
    {
        std::lock_guard lock(_mutex);
        if (!_accepted) return false;
    }
    if (_link->aborted()) return false;
    StreamFrame frame;
    frame.kind = StreamFrameKind::Data;
    frame.channel = uint8_t(std::min(_target.channel, 255));
    frame.stream = _target.stream;
    frame.payload = std::move(packet);
    frame.dataType = uint16_t(dataType);
    return _link->send(frame);
}

bool QZSPlayerConnection::sendControl(const std::string& text) {
    if (_source.playback == Playback::None || _ended || _link->aborted()) return false;
    {
        std::lock_guard lock(_mutex);
        if (!_accepted) return false;
    }
    StreamFrame frame;
    frame.kind = StreamFrameKind::Control;
    frame.channel = uint8_t(std::min(_target.channel, 255));
    frame.payload.assign(text.begin(), text.end());
    return _link->send(frame);
}

// The flag changes only once the device has been sent the request, so a failed send leaves the
// stall watch as it was.
bool QZSPlayerConnection::setPlaybackPaused(bool paused) {
    if (!sendControl(nlohmann::json{{"pause", paused}}.dump())) return false;
    _playbackPaused = paused;
    // The thread looks at the stall watch again: a pause is no silence.
    post(Command::Live);
    return true;
}

// Codes beyond the range are clamped, so 9 is sent as 4.
bool QZSPlayerConnection::setPlaybackSpeed(int code) {
    return sendControl(nlohmann::json{{"speed", std::clamp(code, -4, 4)}}.dump());
}

bool QZSPlayerConnection::seekPlayback(int64_t second) {
    const long long id = ++_lastSeekId;
    // Set before the request goes out: from here handleFrame() drops pictures and sound until the
    // device answers with this id. 0 stands for no seek, so a failed send puts it back and lets
    // the stream through again.
    _seekAsked = id;
    if (_decoder) _decoder->flush();
    if (sendControl(nlohmann::json{{"seek", second}, {"id", id}}.dump())) return true;
    _seekAsked = 0;
    return false;
}

void QZSPlayerConnection::reportPosition() {
    if (!_receivers.position || _playbackPaused) return;
    const auto now = std::chrono::steady_clock::now();
    const int64_t moment = _newestMoment.load();
    // Reports at most once a second, and not before the decoder has given a picture with a
    // timestamp.
    if (moment <= 0 || now - _lastPositionReport < std::chrono::seconds(1)) return;
    _lastPositionReport = now;
    NSDictionary result;
    if (_source.playback == Playback::File) {
        const double begin = double(_playbackBegin.load()), end = double(_playbackEnd.load());
        // With begin 1000, end 1600 and a picture at 1,030,500,000 microseconds, the duration is
        // 600 and the past time 30.5. The lower bound of 0 also keeps the limits of the clamp in
        // order when end lies before begin.
        const double duration = std::max(0.0, end - begin);
        result = {{"duration_time", duration},
                  {"past_time", std::clamp(double(moment) / 1e6 - begin, 0.0, duration)}};
    } else {
        result = {{"time_pos", QZSPlaybackTime::format(uint64_t(moment))}};
    }
    const NSDictionary info{{"method", "playback_time"},
                            {"error", NSDictionary{{"errorcode", 0}, {"message", "Success"}}},
                            {"result", result}};
    give([&] { _receivers.position(info); });
}

bool QZSPlayerConnection::playing() const {
    std::lock_guard lock(_mutex);
    return _played;
}

void QZSPlayerConnection::post(Command command) {
    {
        std::lock_guard lock(_mutex);
        // Commands are bits, so several posts of one kind before the thread looks count as one.
        _commands |= unsigned(command);
    }
    _link->wake();
}

void QZSPlayerConnection::cancelTimeout() {
    NSRunLoop::TaskID task;
    {
        std::lock_guard lock(_mutex);
        // Taking the id under the lock leaves one caller to cancel it; the run loop is called
        // after the lock is released.
        task = _timeout;
        _timeout = 0;
    }
    if (task) NSRunLoop::mainRunLoop()->cancelScheduledBlock(task);
}

void QZSPlayerConnection::give(const std::function<void()>& call) {
    std::lock_guard lock(_eventMutex);
    if (!_stopped) call();
}

void QZSPlayerConnection::emit(int state, const NSDictionary& msg) {
    if (_receivers.video) give([&] { _receivers.video(state, msg); });
}

// The order matters to receivers: recording and talk report their ends first, then comes the
// video's last event. The link is aborted after that, and callers leave the read loop.
void QZSPlayerConnection::finish(int state, const NSDictionary& msg) {
    cancelTimeout();
    _ended = true;
    _live->connectionEnded();
    emit(state, msg);
    _link->abort();
}

void QZSPlayerConnection::run() {
    // Stored before the first event, so that a stop() from within that event's handler is
    // recognised as coming from this thread.
    _threadId = std::this_thread::get_id();
    emit(1, {{"code", 0}});
    if (!_link->open(_target.host, _target.port) || !_target.sendHandshake(*_link)) {
        // An aborted link means the connection was stopped, which is no failure to report.
        if (!_link->aborted()) {
            const auto failure = QZSConnectFailureOf(-1);
            finish(failure.state, failure.msg);
        }
        return;
    }
    // One frame for every read: the link's parser takes its buffer back for the next.
    StreamFrame frame;
    while (!_ended) {
        // A paused playback brings no pictures by design: its silence is not watched.
        const bool watching = _watchingStall && !_playbackPaused;
        // While unwatched the clock is moved along, so a resumed playback gets the full limit
        // again: a pause of 60 seconds uses up none of it.
        if (!watching) _lastVideoAt = std::chrono::steady_clock::now();
        const auto deadline = watching ? _lastVideoAt + _stallLimit : QZSFrameSource::Deadline::max();
        switch (_link->next(&frame, deadline)) {
            case QZSFrameSource::Read::Frame:
                if (!handleFrame(frame)) return;
                break;
            case QZSFrameSource::Read::Woken:
                if (!handleCommands()) return;
                break;
            case QZSFrameSource::Read::Closed:
            case QZSFrameSource::Read::Broken: {
                bool played;
                {
                    std::lock_guard lock(_mutex);
                    played = _played;
                }
                // Once a picture has been drawn, the loss counts as a broken stream; before that
                // it is a failure to connect.
                if (played) {
                    // A recording's stream broke: for the playback pages the stream has ended.
                    if (_source.playback != Playback::None)
                        finish(6, {{"code", 1001}});
                    else
                        finish(12, {});
                } else {
                    const auto failure = QZSConnectFailureOf(-1);
                    finish(failure.state, failure.msg);
                }
                return;
            }
            // A deadline is set only after the first drawn picture, so there is no need to ask
            // here whether the stream had played.
            case QZSFrameSource::Read::Silent:
                // The socket is open but the pictures stopped: as broken as a closed stream.
                if (_receivers.log) _receivers.log("no video for the stall limit: the stream counts as broken");
                if (_source.playback != Playback::None)
                    finish(6, {{"code", 1001}});
                else
                    finish(12, {});
                return;
            case QZSFrameSource::Read::Aborted:
                return;
        }
    }
}

bool QZSPlayerConnection::handleCommands() {
    unsigned commands;
    bool played;
    {
        std::lock_guard lock(_mutex);
        commands = _commands;
        _commands = 0;
        played = _played;
    }
    // Looked at before the time-out: when both are pending, the drawn picture wins, because played
    // is already true at the next check.
    if ((commands & unsigned(Command::FirstPictureDrawn)) && !played) {
        {
            std::lock_guard lock(_mutex);
            _played = played = true;
        }
        // The stall limit applies from here on; until now the connect time-out did the watching.
        _watchingStall = true;
        cancelTimeout();
        emit(9, {});
    }
    if ((commands & unsigned(Command::TimedOut)) && !played) {
        const auto failure = QZSConnectTimedOut();
        finish(failure.state, failure.msg);
        return false;
    }
    if (commands & unsigned(Command::Live)) _live->handleRequests();
    if ((commands & unsigned(Command::CheckDecoding)) && !checkDecoding()) return false;
    return !_link->aborted();
}

// Gives up only when enough units have come, none was decoded and the decoder is idle, since a
// busy one may still produce a picture. It is asked after each submitted unit and again when the
// decoder falls idle, because the last unit's outcome comes after its submission.
bool QZSPlayerConnection::checkDecoding() {
    if (_unitsReceived < kUndecodableUnits || _decoder->decodedCount() > 0 || !_decoder->idle()) return true;
    finish(8, {{"code", 8}});
    return false;
}

bool QZSPlayerConnection::handleFrame(StreamFrame& frame) {
    bool accepted;
    {
        std::lock_guard lock(_mutex);
        accepted = _accepted;
    }
    // Until acceptance each frame is taken as the handshake's answer. One that cannot be read as
    // such counts as -1, and anything but 0 ends the connection.
    if (!accepted) {
        const std::optional<int> result = QZSHandshakeResult(frame);
        if (!result || *result != 0) {
            const auto failure = QZSConnectFailureOf(result.value_or(-1));
            finish(failure.state, failure.msg);
            return false;
        }
        {
            std::lock_guard lock(_mutex);
            _accepted = true;
        }
        if (_source.playback == Playback::None)
            emit(14, {{"result", NSDictionary{{"mode", _target.relayed ? "RELAY" : "LAN"}}}});
        else
            emit(7, {});  // accepted: buffering until the first picture
        return true;
    }
    switch (frame.kind) {
        case StreamFrameKind::Video: {
            // Counted before anything is filtered out: units dropped for a seek or for key frames
            // only still show that the stream is alive.
            _lastVideoAt = std::chrono::steady_clock::now();
            // Pictures from before a seek still on their way are not shown.
            if (_seekAsked.load()) return true;
            const bool playback = _source.playback != Playback::None;
            // Must come before submit(), which moves the payload away, and before the key frame
            // filter, so that a recording gets every unit and talk keeps its pace.
            _live->videoUnit(frame.payload, frame.isKeyframe(), frame.timestamp);
            // Key frames only: the others are not decoded at all, and do not count as undecodable.
            if (_live->keyFramesOnly() && !frame.isKeyframe()) return true;
            ++_unitsReceived;
            if (playback) reportPosition();
            // Live video goes in without a timestamp, so only playback moves _newestMoment and
            // with it the reported position.
            _decoder->submit(std::move(frame.payload), frame.isKeyframe(),
                             playback ? int64_t(frame.timestamp) : QZSVideoDecoder::kNoTimestamp);
            return checkDecoding();
        }
        case StreamFrameKind::Talk:
            if (_seekAsked.load()) return true;
            _live->deviceAudio(frame.payload);
            return true;
        case StreamFrameKind::Data: {
            const std::string_view text(reinterpret_cast<const char*>(frame.payload.data()), frame.payload.size());
            const PlistValue reply = NSJSONSerialization::JSONObjectWithData(text);
            if (!reply.isDictionary()) {
                if (_receivers.log)
                    _receivers.log("a data reply that is not a JSON object was dropped (" +
                                   std::to_string(frame.payload.size()) + " bytes)");
                return true;
            }
            if (_receivers.data) give([&] { _receivers.data(reply.dictionaryValue()); });
            return true;
        }
        case StreamFrameKind::Control: {
            const PlistValue control = NSJSONSerialization::JSONObjectWithData(
                std::string_view(reinterpret_cast<const char*>(frame.payload.data()), frame.payload.size()));
            if (!control.isDictionary()) return true;
            const std::string event = control["event"].stringValue();
            if (_source.playback != Playback::None) {
                const PlistValue& span = control["playback"];
                if (span.isDictionary()) {
                    _playbackBegin = span["begin"].integerValue();
                    _playbackEnd = span["end"].integerValue();
                }
                // Only the answer to the newest seek counts: after seeks 4 and 5, an answer to 4
                // leaves pictures and sound held back.
                if (control["seeked"].isNumber() && control["seeked"].integerValue() == _seekAsked.load()) {
                    // The pictures from here on are the new moment's.
                    _seekAsked = 0;
                    // Forgets the old position, and clears the report time so that the new one
                    // need not wait out the second.
                    _newestMoment = 0;
                    _lastPositionReport = {};
                }
                if (event == "span_end") {
                    finish(5, {});
                    return false;
                }
                if (event == "end") {
                    finish(6, {});
                    return false;
                }
            }
            // Reached by live streams only, since a playback has returned above; their end carries
            // a code, a playback's does not.
            if (event == "end") {
                finish(6, {{"code", 6}});
                return false;
            }
            if (event == "reconnect") {
                finish(12, {});
                return false;
            }
            if (event == "encrypted") emit(10, {});
            if (event == "basic_info") emit(13, {});
            // Read apart from the event, so one object may carry both; a refusal ends the talk
            // while the video goes on.
            if (control["talk"].stringValue() == "refused") _live->talkRefused();
            return true;
        }
        default:
            return true;  // whatever else a device sends is not this SDK's
    }
}
