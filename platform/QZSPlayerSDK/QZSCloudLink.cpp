/*
 * Turns a recording fetched from an address into stream frames, and turns play controls into new
 * fetches of that address. send() only notes what is asked under the mutex and wakes the reader;
 * next() takes the notes, fetches again where needed, and returns frames parsed from the body or
 * control frames it makes itself. The stream pointer is swapped under the mutex because wake() and
 * abort() use it too, while next() works on the parser, position and pause state without the lock.
 */
#include "QZSCloudLink.h"

#include <algorithm>

#include <nlohmann/json.hpp>

namespace {

using nlohmann::json;
using DeviceStream::StreamFrame;
using DeviceStream::StreamFrameKind;

StreamFrame controlFrameOf(const json& message) {
    StreamFrame frame;
    frame.kind = StreamFrameKind::Control;
    const std::string text = message.dump();
    frame.payload.assign(text.begin(), text.end());
    return frame;
}

}  // namespace

QZSCloudLink::QZSCloudLink(std::string address, bool download, long idleSeconds)
    : _address(std::move(address)), _download(download), _idleSeconds(idleSeconds) {}

QZSCloudLink::~QZSCloudLink() = default;

// Builds the query for one fetch: at speed 2, an address without "?" and a start of 90 gains
// "?speed=2&start=90". A negative start is left out, and a download carries neither.
std::string QZSCloudLink::addressFrom(int64_t start) const {
    std::string address = _address + (_address.find('?') == std::string::npos ? "?" : "&");
    if (_download) return address + "mode=download";
    address += "speed=" + std::to_string(_speed);
    if (start >= 0) address += "&start=" + std::to_string(start);
    return address;
}

void QZSCloudLink::fetch(int64_t start) {
    // Each fetch begins a new body, so a half-read frame of the old one must not run into it.
    _parser = DeviceStream::StreamParser();
    auto stream = std::make_unique<NSURLBodyStream>(
        addressFrom(start), [this](const uint8_t* bytes, size_t size) { _parser.feed(bytes, size); }, _idleSeconds);
    std::lock_guard lock(_mutex);
    _stream = std::move(stream);
}

bool QZSCloudLink::open(const std::string&, int) {
    if (aborted()) return false;
    fetch(-1);
    return true;
}

void QZSCloudLink::queueControl(const std::string& text) {
    // Parsing without exceptions gives a discarded value for bad text, which is no object and so
    // is ignored.
    const json control = json::parse(text, nullptr, false);
    if (!control.is_object()) return;
    std::lock_guard lock(_mutex);
    if (const auto pause = control.find("pause"); pause != control.end() && pause->is_boolean())
        _pauseAsked = pause->get<bool>();
    // A request not yet taken is overwritten, so the last one counts; a speed of 8 is kept as 4.
    if (const auto speed = control.find("speed"); speed != control.end() && speed->is_number_integer())
        _speedAsked = std::clamp(speed->get<int>(), -4, 4);
    if (const auto seek = control.find("seek"); seek != control.end() && seek->is_number_integer())
        _seekAsked = std::pair{seek->get<int64_t>(), control.value("id", 0LL)};
}

bool QZSCloudLink::send(const StreamFrame& frame) {
    if (aborted()) return false;
    switch (frame.kind) {
        case StreamFrameKind::Hello:
        case StreamFrameKind::Auth:
            return true;  // the address is the login
        case StreamFrameKind::Control:
            if (_download) return false;
            queueControl(std::string(frame.payload.begin(), frame.payload.end()));
            wake();
            return true;
        default:
            return false;  // a cloud recording takes no data, no talk
    }
}

QZSCloudLink::Read QZSCloudLink::next(StreamFrame* frame, Deadline deadline) {
    while (true) {
        std::optional<bool> pause;
        std::optional<int> speed;
        std::optional<std::pair<int64_t, long long>> seek;
        bool woken;
        {
            // Takes and empties all requests in one step, so each is carried out once and a later
            // one waits for the next pass.
            std::lock_guard lock(_mutex);
            if (_aborted) return Read::Aborted;
            pause = std::exchange(_pauseAsked, std::nullopt);
            speed = std::exchange(_speedAsked, std::nullopt);
            seek = std::exchange(_seekAsked, std::nullopt);
            woken = std::exchange(_woken, false);
        }
        // What was asked is carried out here, on the reading thread, where the stream lives.
        const bool resumed = pause && !*pause && _paused;
        if (pause) _paused = *pause;
        // Compared before _speed changes, so asking for the current speed causes no new fetch.
        const bool newSpeed = speed && *speed != _speed;
        if (speed) _speed = *speed;
        if (seek) {
            _position = seek->first;
            _made.push_back(controlFrameOf({{"seeked", seek->second}, {"at", seek->first}}));
        }
        // Pause wins over a seek or a new speed: both are remembered, and the fetch on resuming
        // uses them.
        if (_paused) {
            std::lock_guard lock(_mutex);
            _stream.reset();  // the service holds nothing for a paused player
        } else if (seek || resumed || newSpeed) {
            fetch(_position);
        }
        // Made frames go out before parsed ones, so a seek's answer precedes the pictures from the
        // new place.
        if (!_made.empty()) {
            *frame = std::move(_made.front());
            _made.pop_front();
            return Read::Frame;
        }
        if (woken) return Read::Woken;
        if (_parser.nextFrame(frame)) {
            // The division drops the remainder: a timestamp of 5,400,000 gives 5. The next fetch
            // for a resume or new speed starts there.
            if (frame->kind == StreamFrameKind::Video) _position = int64_t(frame->timestamp / 1'000'000);
            return Read::Frame;
        }
        if (_parser.hasFailed()) return Read::Broken;
        // Pumping happens outside the lock, since wake() and abort() need the mutex to interrupt
        // it.
        NSURLBodyStream* stream;
        {
            std::unique_lock lock(_mutex);
            stream = _stream.get();
            if (!stream) {
                // Paused: nothing to read until a control or the deadline.
                const auto asked = [this] { return _aborted || _woken || _pauseAsked || _speedAsked || _seekAsked; };
                if (deadline == Deadline::max())
                    _changed.wait(lock, asked);
                else if (!_changed.wait_until(lock, deadline, asked))
                    return Read::Silent;
                continue;
            }
        }
        switch (stream->pump(deadline)) {
            case NSURLBodyStream::Pump::Data:
                // The first bytes stand for a successful login; its result is queued once and
                // leaves on the next pass.
                if (!_accepted) {
                    _accepted = true;
                    _made.push_back(controlFrameOf({{"result", 0}}));
                }
                break;
            case NSURLBodyStream::Pump::Woken:
                break;
            case NSURLBodyStream::Pump::TimedOut:
                return Read::Silent;
            case NSURLBodyStream::Pump::Finished:
                // An empty body that ended without failing is still accepted first; its end is
                // left for a later pass.
                if (!_accepted) {
                    _accepted = true;
                    _made.push_back(controlFrameOf({{"result", 0}}));
                    break;
                }
                if (_parser.nextFrame(frame)) return Read::Frame;
                // Leftover bytes mean a frame was cut short.
                return _parser.pendingBytes() > 0 ? Read::Broken : Read::Closed;
            case NSURLBodyStream::Pump::Failed: {
                {
                    std::lock_guard lock(_mutex);
                    _failure = stream->error() ? stream->error()->localizedDescription() : "the fetch failed";
                    _stream.reset();
                }
                if (_accepted) return Read::Broken;
                // Refused before anything came: as a device that is not there.
                _accepted = true;
                *frame = controlFrameOf({{"result", 2}});
                return Read::Frame;
            }
        }
    }
}

void QZSCloudLink::wake() {
    std::lock_guard lock(_mutex);
    // The flag stays set until next() takes it, so a wake arriving before the wait is not lost.
    _woken = true;
    if (_stream) _stream->wake();
    _changed.notify_all();
}

void QZSCloudLink::abort() {
    std::lock_guard lock(_mutex);
    // Unlike _woken, this is not reset by next(), so later reads and sends are refused too.
    _aborted = true;
    if (_stream) _stream->wake();
    _changed.notify_all();
}

bool QZSCloudLink::aborted() const {
    std::lock_guard lock(_mutex);
    return _aborted;
}

std::string QZSCloudLink::failure() const {
    std::lock_guard lock(_mutex);
    return _failure;
}
