/*
 * Sends live video to groups of viewers, one detached thread and one encoder for each key. watch
 * hands a viewer to the running broadcast or starts one, and wakes its thread through an eventfd.
 * Each pass of run takes in joiners, encodes a picture if one is due and wanted, writes the
 * queues, removes viewers that are gone and then sleeps in poll until there is something to do.
 * Joiners and the closed flag are shared under the owner's mutex, while the viewers and the
 * encoder belong to the thread alone. Scripted events and delayed answers are queued with the
 * video, so they keep their place in the stream.
 */
#include "LiveBroadcast.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <deque>
#include <system_error>
#include <thread>

#include <nlohmann/json.hpp>

#include "PacedWriter.h"

namespace LocalCloud {

using DeviceStream::kStreamFlagKeyframe;
using DeviceStream::kStreamHeaderSize;
using DeviceStream::StreamFrame;
using DeviceStream::StreamFrameKind;
using DeviceStream::StreamParser;
using Clock = std::chrono::steady_clock;

namespace {

std::vector<uint8_t> controlFrame(const nlohmann::json& message) {
    StreamFrame frame;
    frame.kind = StreamFrameKind::Control;
    const std::string text = message.dump();
    frame.payload.assign(text.begin(), text.end());
    return DeviceStream::encodeStreamFrame(frame);
}

// The frame header's timestamp: 8 bytes big-endian at offset 12 (DeviceStreamProtocol.h).
void setHeaderTimestamp(std::vector<uint8_t>& header, uint64_t timestamp) {
    // Highest byte first: 40000 is 0x9C40, so byte 18 becomes 0x9C, byte 19 becomes 0x40 and the
    // six before them 0.
    for (int i = 0; i < 8; ++i) header[size_t(12 + i)] = uint8_t(timestamp >> (56 - 8 * i));
}

}  // namespace

class LiveBroadcasts::Broadcast : public std::enable_shared_from_this<Broadcast> {
public:
    // The eventfd is non-blocking, so a join under the lock cannot hang on it. If it cannot be
    // created, _wake is negative: poll ignores such an entry, and a joiner is found on the next
    // pass instead, as poll sleeps a second at most.
    Broadcast(LiveBroadcasts& owner, std::string key, LiveSource source)
        : _owner(owner), _key(std::move(key)), _source(std::move(source)),
          _wake(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {}
    ~Broadcast() {
        if (_wake >= 0) ::close(_wake);
    }

    // Both under the owner's lock.
    bool closed() const { return _closed; }
    void join(LiveViewer viewer) {
        _joiners.push_back(std::move(viewer));
        // Written after the joiner is stored; the count stays in the eventfd until read, so a join
        // that comes before poll starts still ends its sleep.
        const uint64_t one = 1;
        [[maybe_unused]] const ssize_t written = ::write(_wake, &one, sizeof one);
    }

    void start() {
        // The thread's own shared_ptr keeps the broadcast alive after takeJoiners has erased it
        // from the map.
        std::thread([self = shared_from_this()] { self->run(); }).detach();
    }

private:
    struct Viewer {
        Viewer(LiveViewer given, Clock::time_point now)
            : link(std::move(given)), out(link.socket, link.script.slowBytesPerSecond, now),
              incoming(kPayloadLimit) {}
        // Must stay declared before out, whose initializer reads the socket and script from it.
        LiveViewer link;
        PacedWriter out;
        StreamParser incoming;
        std::deque<size_t> pictureEnds;  // where each picture queued ends, in bytes pushed
        std::vector<std::pair<int, std::vector<uint8_t>>> later;  // answers held until `sent` reaches theirs
        int sent = 0;                    // video frames
        bool waitingForKeyframe = true;
        bool joined = true;              // has had no picture yet
        int64_t firstFrame = 0;          // the encoder's number of its first picture
        bool finishing = false;          // an ending event is queued: close once it is out
        bool dropping = false;           // close once what is queued is out
        std::optional<Clock::time_point> silentSince;
        // Only a mark: run calls leave and erases the viewer in one place, so no loop over
        // _viewers loses an element while it runs.
        bool gone = false;
        bool reset = false;  // gone for not reading: dropped with a reset

        // Forgets pictures that are fully written and counts the rest. With ends at 1000, 2500 and
        // 4000 and 2600 bytes written, one is left; a picture partly written still counts.
        size_t picturesQueued() {
            while (!pictureEnds.empty() && pictureEnds.front() <= out.written()) pictureEnds.pop_front();
            return pictureEnds.size();
        }
        // A viewer that fails this can stay in the list for a while, to have its queue written out
        // or its silence held.
        bool takesPictures() const { return !gone && !finishing && !dropping && !silentSince; }
    };

    void run();
    bool takeJoiners(Clock::time_point now);
    void welcome(Viewer& viewer, Clock::time_point now);
    void afterFrame(Viewer& viewer, Clock::time_point now);
    void encodePicture(Clock::time_point now);
    void deliver(Viewer& viewer, const EncodedAccessUnit& unit, const std::vector<uint8_t>& header,
                 const std::shared_ptr<const std::vector<uint8_t>>& payload);
    void readFrom(Viewer& viewer);
    void leave(Viewer& viewer);

    LiveBroadcasts& _owner;
    const std::string _key;
    LiveSource _source;
    const int _wake;
    // Under the owner's lock.
    std::vector<LiveViewer> _joiners;
    bool _closed = false;
    // The broadcast's thread alone.
    std::vector<std::unique_ptr<Viewer>> _viewers;
    std::unique_ptr<H264Encoder> _encoder;
    uint64_t _index = 0;
};

// Takes the viewers that joined since; false (and the broadcast closed) when there are none at all.
bool LiveBroadcasts::Broadcast::takeJoiners(Clock::time_point now) {
    std::vector<LiveViewer> joiners;
    {
        // Finding no viewers and closing happen under one lock, the same that watch holds. A new
        // viewer is therefore either among the joiners swapped out here or finds the broadcast
        // gone and starts another; none is left with a thread that has ended.
        std::lock_guard lock(_owner._mutex);
        joiners.swap(_joiners);
        if (joiners.empty() && _viewers.empty()) {
            _closed = true;
            const auto found = _owner._broadcasts.find(_key);
            // Erased only if the entry is this very broadcast, so one of the same key that is not
            // would stay.
            if (found != _owner._broadcasts.end() && found->second.get() == this) _owner._broadcasts.erase(found);
            return false;
        }
    }
    for (auto& joiner : joiners) {
        _viewers.push_back(std::make_unique<Viewer>(std::move(joiner), now));
        welcome(*_viewers.back(), now);
    }
    return true;
}

// A script that stalls after 0 frames gets no opening events either. afterFrame runs at once with
// nothing sent, so limits of 0 take effect before any picture: endAfterFrames 0 gives an end event
// and no video.
void LiveBroadcasts::Broadcast::welcome(Viewer& viewer, Clock::time_point now) {
    const LiveScript& script = viewer.link.script;
    if (!(script.stallAfterFrames && *script.stallAfterFrames == 0)) {
        if (script.encrypted) viewer.out.push(controlFrame({{"event", "encrypted"}}));
        if (script.basicInfo) viewer.out.push(controlFrame({{"event", "basic_info"}}));
    }
    afterFrame(viewer, now);
}

// What the script says once the viewer has its frames: silence first, then a reconnect, an end or a drop.
void LiveBroadcasts::Broadcast::afterFrame(Viewer& viewer, Clock::time_point now) {
    const LiveScript& script = viewer.link.script;
    // Each branch below makes takesPictures false, so one step of the script fires and no later
    // one: with a reconnect after 50 frames and an end after 100, the end is not reached.
    if (!viewer.takesPictures()) return;
    if (script.stallAfterFrames && viewer.sent >= *script.stallAfterFrames) {
        viewer.silentSince = now;
    } else if (script.reconnectAfterFrames && viewer.sent >= *script.reconnectAfterFrames) {
        viewer.out.push(controlFrame({{"event", "reconnect"}}));
        viewer.finishing = true;
    } else if (script.endAfterFrames && viewer.sent >= *script.endAfterFrames) {
        viewer.out.push(controlFrame({{"event", "end"}}));
        viewer.finishing = true;
    } else if (script.dropAfterFrames && viewer.sent >= *script.dropAfterFrames) {
        viewer.dropping = true;
    }
}

void LiveBroadcasts::Broadcast::deliver(Viewer& viewer, const EncodedAccessUnit& unit,
                                        const std::vector<uint8_t>& header,
                                        const std::shared_ptr<const std::vector<uint8_t>>& payload) {
    if (!viewer.takesPictures()) return;
    const bool room = viewer.picturesQueued() < kPicturesBehind;
    if (viewer.waitingForKeyframe) {
        // Resuming needs a keyframe and room for it; a keyframe that comes while the queue is full
        // is passed over too.
        if (!unit.keyframe || !room) return;
        viewer.waitingForKeyframe = false;
        // Set for the first picture only. A viewer that resumes after falling behind keeps its
        // clock, so the skipped pictures show as a gap in its timestamps.
        if (viewer.joined) viewer.firstFrame = unit.frameNumber;
        viewer.joined = false;
    } else if (!room) {
        // Behind: the pictures it misses would leave the next ones without their reference.
        viewer.waitingForKeyframe = true;
        return;
    }
    std::vector<uint8_t> own = header;
    // Counted from the viewer's own first picture: with firstFrame 100, picture 125 is stamped 25
    // * 1000000 / 25 = 1000000, one second.
    setHeaderTimestamp(own, uint64_t(unit.frameNumber - viewer.firstFrame) * 1'000'000u / kFramesPerSecond);
    viewer.out.push(std::move(own));
    viewer.out.pushShared(payload);
    // Taken after both header and payload are pushed, so a picture counts as queued until its last
    // byte is written.
    viewer.pictureEnds.push_back(viewer.out.pushed());
    ++viewer.sent;
    // The picture just queued may make held answers due: one received after 10 frames with a wait
    // of 3 is due at 13 and goes right behind the 13th. The erase below uses the same condition,
    // so it removes exactly the entries whose bytes were moved out here.
    for (auto& [due, bytes] : viewer.later)
        if (due <= viewer.sent) viewer.out.push(std::move(bytes));
    std::erase_if(viewer.later, [&](const auto& held) { return held.first <= viewer.sent; });
}

void LiveBroadcasts::Broadcast::encodePicture(Clock::time_point now) {
    // Only a picture some viewer takes is drawn: a keyframe when a joiner waits for one, or when no viewer in
    // step would take the picture anyway.
    bool anyTaker = false, joinerWaits = false, inStepTaker = false, laggardWaits = false;
    for (auto& viewer : _viewers) {
        // Viewers without room do not count, so a joiner whose queue is full forces no keyframe
        // that it could not take.
        if (!viewer->takesPictures() || viewer->picturesQueued() >= kPicturesBehind) continue;
        anyTaker = true;
        if (!viewer->waitingForKeyframe) inStepTaker = true;
        else if (viewer->joined) joinerWaits = true;
        else laggardWaits = true;
    }
    if (!anyTaker) return;
    // A viewer waiting after a gap does not force a keyframe while another is in step; it waits
    // for the regular one, so one slow link does not cost the others larger pictures.
    const bool forceKeyframe = joinerWaits || (laggardWaits && !inStepTaker);
    std::vector<EncodedAccessUnit> units;
    try {
        // The index moves only when a picture is drawn, as the encoder's own numbering does, so
        // ticks that nobody takes leave no gap in the timestamps.
        const TestPictureFrame picture = _source.draw(_index++);
        units = _encoder->encode(picture, forceKeyframe);
    } catch (const std::exception&) {
        // Without a picture nobody can be served. The viewers leave in this same pass of run, and
        // the next one closes the broadcast unless someone has joined.
        for (auto& viewer : _viewers) viewer->gone = true;
        return;
    }
    for (auto& unit : units) {
        StreamFrame frame;
        frame.kind = StreamFrameKind::Video;
        frame.channel = _source.channel;
        frame.stream = _source.stream;
        frame.flags = unit.keyframe ? kStreamFlagKeyframe : 0;
        frame.payload = std::move(unit.bytes);
        uint8_t header[kStreamHeaderSize];
        // Encoded while frame still holds its payload, which is moved into the shared buffer only
        // afterwards. The timestamp is left at its default here, as deliver writes each viewer's
        // own.
        DeviceStream::encodeStreamHeader(frame, header);
        const std::vector<uint8_t> headerBytes(header, header + kStreamHeaderSize);
        const auto payload = std::make_shared<const std::vector<uint8_t>>(std::move(frame.payload));
        for (auto& viewer : _viewers) {
            const int before = viewer->sent;
            deliver(*viewer, unit, headerBytes, payload);
            // Only a viewer that was really sent this picture moves on in its script.
            if (viewer->sent != before) afterFrame(*viewer, now);
        }
    }
}

void LiveBroadcasts::Broadcast::readFrom(Viewer& viewer) {
    uint8_t buffer[4096];
    const ssize_t count = ::recv(viewer.link.socket, buffer, sizeof buffer, MSG_DONTWAIT);
    // 0 means the client closed its side; EAGAIN and EINTR only mean there is nothing to read now.
    if (count == 0 || (count < 0 && errno != EAGAIN && errno != EINTR)) {
        viewer.gone = true;
        return;
    }
    if (count > 0 && !viewer.incoming.feed(buffer, size_t(count))) {
        viewer.gone = true;
        return;
    }
    while (auto frame = viewer.incoming.nextFrame()) {
        // A silent device reads what comes and answers nothing.
        if (viewer.silentSince) continue;
        auto reply = viewer.link.answer ? viewer.link.answer(*frame) : std::nullopt;
        if (!reply) continue;
        const int wait = viewer.link.answerAfterFrames ? viewer.link.answerAfterFrames(*frame) : 0;
        // The wait counts from the frames sent so far, and deliver queues the answer when that
        // count is reached.
        if (wait > 0) viewer.later.emplace_back(viewer.sent + wait, std::move(*reply));
        else viewer.out.push(std::move(*reply));
        // An answer may end the stream (a restart): it goes out, then the connection closes.
        if (viewer.link.stillWatching && !viewer.link.stillWatching()) {
            viewer.dropping = true;
            return;
        }
    }
}

void LiveBroadcasts::Broadcast::leave(Viewer& viewer) {
    if (viewer.reset) {
        // The kernel lets go of what it still holds for this client at once.
        const linger reset{1, 0};
        ::setsockopt(viewer.link.socket, SOL_SOCKET, SO_LINGER, &reset, sizeof reset);
    }
    if (viewer.link.left) viewer.link.left();
}

void LiveBroadcasts::Broadcast::run() {
    H264EncoderSettings settings;
    const StreamSize size = streamSizeOf(_source.stream);
    settings.width = size.width;
    settings.height = size.height;
    settings.framesPerSecond = kFramesPerSecond;
    try {
        _encoder = std::make_unique<H264Encoder>(settings);
    } catch (const std::exception&) {
        // The thread goes on without an encoder so that its viewers are still let go through left.
        // They are marked gone before encodePicture runs, which then finds no taker and does not
        // touch the null encoder.
        _encoder.reset();
    }
    const auto interval = std::chrono::microseconds(1'000'000 / kFramesPerSecond);
    auto next = Clock::now();
    auto nextCheck = next + std::chrono::seconds(1);
    std::vector<pollfd> pollers;
    while (true) {
        auto now = Clock::now();
        if (!takeJoiners(now)) break;
        if (!_encoder)
            for (auto& viewer : _viewers) viewer->gone = true;
        if (now >= nextCheck) {
            for (auto& viewer : _viewers)
                // A dropping viewer still gets what is queued for it (a restart's answer).
                if (!viewer->gone && !viewer->dropping && viewer->link.stillWatching && !viewer->link.stillWatching())
                    viewer->gone = true;
            nextCheck = now + std::chrono::seconds(1);
        }
        if (now >= next) {
            encodePicture(now);
            // Keeps a steady 40 ms beat but does not catch up in a burst: a picture due at 0 and
            // made at 10 ms puts the next at 40, one made at 70 ms puts it at 70.
            next = std::max(next + interval, now);
        }
        for (auto& viewer : _viewers) {
            if (viewer->gone) continue;
            // Writing comes first, so a finishing or dropping viewer whose last bytes go out now
            // leaves in the same pass.
            if (!viewer->out.write(now)) viewer->gone = true;
            else if ((viewer->finishing || viewer->dropping) && viewer->out.empty()) viewer->gone = true;
            else if (viewer->silentSince && now - *viewer->silentSince >= kSilentHold) viewer->gone = true;
            else if (viewer->out.stalled(now, kStallLimit)) viewer->gone = viewer->reset = true;
        }
        // Viewers are told and erased in the same pass, so left is called once for each.
        for (auto& viewer : _viewers)
            if (viewer->gone) leave(*viewer);
        std::erase_if(_viewers, [](const auto& viewer) { return viewer->gone; });

        // Sleeps until the next picture is due, a pace lets bytes go or a viewer or joiner comes.
        now = Clock::now();
        auto wake = std::min(next, nextCheck);
        pollers.assign(1, pollfd{_wake, POLLIN, 0});
        for (auto& viewer : _viewers) {
            // Above the backlog limit requests stay unread, which holds the client back; poll
            // reports errors and hang-ups even when no events are asked for.
            short events = viewer->out.queued() < kBacklogLimit ? POLLIN : 0;
            if (!viewer->out.empty()) {
                const auto allowed = viewer->out.nextAllowed();
                // POLLOUT is asked for only when the pace allows a write. Otherwise a writable
                // socket would end each poll at once and the loop would spin until the allowed
                // time.
                if (allowed <= now) events |= POLLOUT;
                else wake = std::min(wake, allowed);
            }
            pollers.push_back(pollfd{viewer->link.socket, events, 0});
        }
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(wake - now).count();
        // Whole milliseconds, rounded down, so it wakes slightly early rather than late; a time
        // already past gives 0 and poll returns at once.
        const int ready = ::poll(pollers.data(), pollers.size(), int(std::clamp<long long>(left, 0, 1'000)));
        if (ready <= 0) continue;
        if (pollers[0].revents & POLLIN) {
            uint64_t count = 0;
            // Resets the counter to 0, so several joins cost one wake-up; left unread, it would
            // end each later poll immediately.
            [[maybe_unused]] const ssize_t read = ::read(_wake, &count, sizeof count);
        }
        for (size_t i = 0; i < _viewers.size(); ++i) {
            // Entry 0 is the eventfd, so viewer i has entry i + 1. This holds because _viewers
            // does not change between filling pollers and this loop.
            const short revents = pollers[i + 1].revents;
            Viewer& viewer = *_viewers[i];
            if (revents & (POLLERR | POLLNVAL)) viewer.gone = true;
            else if (revents & (POLLIN | POLLHUP)) readFrom(viewer);
        }
    }
    _encoder.reset();
}

void LiveBroadcasts::watch(const std::string& key, LiveSource source, LiveViewer viewer) {
    std::function<void()> refused;
    {
        std::lock_guard lock(_mutex);
        auto& broadcast = _broadcasts[key];
        if (broadcast && !broadcast->closed()) {
            // The running broadcast keeps its own source, and the one given here is dropped.
            broadcast->join(std::move(viewer));
            return;
        }
        broadcast = std::make_shared<Broadcast>(*this, key, std::move(source));
        try {
            // start comes before join so that, if no thread can be made, viewer is not yet moved
            // from and its left can still be called. The new thread cannot close for lack of
            // viewers in between, because takeJoiners waits for the lock held here.
            broadcast->start();
            broadcast->join(std::move(viewer));
            return;
        } catch (const std::system_error&) {
            _broadcasts.erase(key);
            refused = std::move(viewer.left);
        }
    }
    // Called after the lock is released, so the callback may call watch again without a deadlock.
    if (refused) refused();
}

}  // namespace LocalCloud
