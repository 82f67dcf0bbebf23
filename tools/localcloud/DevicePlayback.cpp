/*
 * Serves recordings over a socket: lists of files or days, kept pictures, and recordings played or
 * downloaded as stream frames. checkPlaybackRequest turns a client's hello into a result code;
 * servePlayback reads the same hello again and does the work, returning without an answer if a
 * span or path does not hold. Device playback and cloud copies both fill a Played and hand it to
 * stream, one loop that makes frames, writes them through a PacedWriter and obeys the client's
 * controls. DeviceFaults can bend or cut the answers along the way. The socket is not closed here.
 */
#include "DevicePlayback.h"

#include <poll.h>
#include <sys/socket.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <ctime>

#include "DevicePictures.h"
#include "H264Encoder.h"
#include "PacedWriter.h"
#include "RecordingSchedule.h"
#include "RecordingStream.h"
#include "deviceservice/RecordStore.h"
#include "alarms/AlarmStore.h"

namespace LocalCloud {

namespace {

using json = nlohmann::json;
using Clock = std::chrono::steady_clock;

// A client that takes no bytes for this long while the device may write is gone.
constexpr auto kPlaybackStallLimit = std::chrono::seconds(5);
// Bytes a download keeps queued ahead of the socket.
constexpr size_t kDownloadAhead = 256 * 1024;
// A picture's bytes in data frames of this size.
constexpr size_t kPictureChunk = 16 * 1024;
// What a device's failed transfer tells.
constexpr int kTransferFailedCode = 1010;
// What a recorded second of the simulated devices weighs on the card, for the lists' sizes.
constexpr int64_t kCardBytesPerSecond = 64 * 1024;
// Used both for drawing the recording and for the width and height a download announces, so the
// two agree.
constexpr StreamSize kRecordingSize{640, 360};

std::vector<uint8_t> playbackControlFrame(const json& message) {
    StreamFrame frame;
    frame.kind = StreamFrameKind::Control;
    const std::string text = message.dump();
    frame.payload.assign(text.begin(), text.end());
    return encodeStreamFrame(frame);
}

// The text is a plain container of bytes, JSON for lists and JPEG for pictures. The channel is the
// frame's own, counted from 1, so callers add 1 to theirs.
std::vector<uint8_t> dataFrame(const std::string& text, uint8_t channel) {
    StreamFrame frame;
    frame.kind = StreamFrameKind::Data;
    frame.channel = channel;
    frame.payload.assign(text.begin(), text.end());
    return encodeStreamFrame(frame);
}

// send may take just part of the bytes, so the rest is offered again; an interrupting signal is no
// failure. MSG_NOSIGNAL turns a closed peer into an error return where SIGPIPE would end the
// process.
bool sendAllPlayback(int socket, const std::vector<uint8_t>& bytes) {
    size_t sent = 0;
    while (sent < bytes.size()) {
        const ssize_t count = ::send(socket, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
        if (count < 0 && errno == EINTR) continue;
        if (count <= 0) return false;
        sent += size_t(count);
    }
    return true;
}

// The device's own way of writing a time: local, with milliseconds and the offset ("+0800").
std::string deviceTime(int64_t moment) {
    const std::time_t when = std::time_t(moment);
    std::tm local{};
    localtime_r(&when, &local);
    char text[40];
    // Moments are whole seconds, so the milliseconds are a fixed ".000".
    std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%S.000%z", &local);
    return text;
}

std::string localDay(int64_t moment) {
    const std::time_t when = std::time_t(moment);
    std::tm local{};
    localtime_r(&when, &local);
    char text[16];
    std::strftime(text, sizeof text, "%Y-%m-%d", &local);
    return text;
}

bool secondsMember(const json& hello, const char* name, int64_t* value) {
    const auto found = hello.find(name);
    // Fractions and numbers written as text are refused, not rounded or converted.
    if (found == hello.end() || !found->is_number_integer()) return false;
    *value = found->get<int64_t>();
    // The upper bound of 2^40 keeps later sums and differences of moments far from overflow. The
    // value is already written when this says false, so callers must not use it then.
    return *value >= 0 && *value < (int64_t(1) << 40);
}

// A list's span, or (`played`) one a playback or download draws.
bool helloSpanOf(const json& hello, int64_t* begin, int64_t* end, bool played) {
    // Both moments are read before they are compared. An empty span (end equal to begin) is
    // refused; one exactly as long as the limit passes.
    return secondsMember(hello, "begin", begin) && secondsMember(hello, "end", end) && *end > *begin &&
           *end - *begin <= (played ? kLongestPlayedSpan : kLongestListSpan);
}

// A missing path, one that is not text and one over 512 bytes all come back empty, which
// checkPlaybackRequest answers as a bad request.
std::string pathOf(const json& hello) {
    const auto found = hello.find("path");
    if (found == hello.end() || !found->is_string()) return {};
    std::string path = found->get<std::string>();
    return path.size() <= 512 ? path : std::string();
}

// A file the device lists: by its path, or by the name the service's record lists give it (the cloud playback
// page downloads a card's record by that name). Only a lookup in the store, never a file opened.
std::optional<Recording> listedFile(RecordStore& records, const std::string& serial, const std::string& path) {
    if (path.empty()) return std::nullopt;
    if (auto found = records.byPath(serial, path)) return found;
    return records.byName(serial, path);
}

std::string playbackChannelName(const PlaybackFacts& facts, int channel) {
    // Channels without a name are counted from 1 for the viewer: index 2 becomes "Channel 3".
    return channel >= 0 && size_t(channel) < facts.channelNames.size() ? facts.channelNames[size_t(channel)]
                                                                         : "Channel " + std::to_string(channel + 1);
}

// ---- Lists ----

json recordJson(const Recording& recording) {
    // The size is worked out from the length: 600 seconds give 600 * 65536 = 39321600 bytes. It is
    // a figure for the lists, not the bytes a download sends.
    return {{"begin_time", deviceTime(recording.start)}, {"end_time", deviceTime(recording.end)},
            {"file_size", (recording.end - recording.start) * kCardBytesPerSecond}, {"file_name", recording.fileName},
            {"type", recording.type}, {"file_path", recording.filePath}};
}

std::string listReply(RecordStore& records, const PlaybackFacts& facts, const std::string& mode, int64_t begin,
                      int64_t end, const DeviceFaults& faults) {
    const bool files = mode == "list";
    const char* method = files ? "playback_file_list_get" : "playback_date_list_get";
    // The faults are taken in order: an empty reply wins over an error code, and both come before
    // the store is asked. The empty text still goes out as a data frame with no payload.
    if (faults.listReply == "empty") return {};
    if (faults.listErrorcode)
        return json{{"method", method}, {"error", {{"errorcode", *faults.listErrorcode}, {"message", "Failed"}}}}.dump();
    const auto recordings = records.overlapping(facts.serial, facts.channel, begin, end);
    json result;
    if (files) {
        json list = json::array();
        if (faults.listReply == "day_before") {
            // A file begun before the span that runs into it, as a card cut at midnight lists it.
            const RecordingNames names =
                recordingNames(facts.accessProtocol, facts.serial, facts.channel, begin - 600, begin + 300, "normal");
            // Made up for this reply and not read from the store: 15 minutes long, 10 before the
            // span and 5 inside it. It goes in ahead of the stored files.
            const Recording early{facts.serial, facts.channel, begin - 600, begin + 300, "normal", names.fileName,
                                  names.filePath};
            list.push_back(recordJson(early));
        }
        // Files keep their full begin and end here, even where they reach past the span; the days
        // below are cut to it.
        for (const auto& recording : recordings) list.push_back(recordJson(recording));
        // The check for an empty list matters: list[0] would add a null element to it, and erasing
        // a member of null throws.
        if (faults.listReply == "no_file_path" && !list.empty()) list[0].erase("file_path");
        if (faults.listReply == "not_object") return list.dump();
        result = {{"records", list}};
    } else {
        json dates = json::array();
        // Walks from local midnight to local midnight. 36 hours past one midnight is around noon
        // of the next day even when a clock change makes the day 23 or 25 hours long, and
        // localDayStart brings it back to that day's start. A step of 24 hours could land in the
        // same 25-hour day and not advance. A file from 23:50 to 00:20 gives two days.
        for (const auto& recording : recordings) {
            // Each local day the file touches within the span.
            for (int64_t day = localDayStart(std::max(recording.start, begin));
                 day < std::min(recording.end, end); day = localDayStart(day + 36 * 3600)) {
                const std::string text = localDay(day);
                // Just the last day added is compared, so days stay unique as long as the files
                // come in time order and do not overlap.
                if (dates.empty() || dates.back() != text) dates.push_back(text);
            }
        }
        if (faults.listReply == "not_object") return dates.dump();
        result = {{"dates", dates}};
    }
    return json{{"method", method}, {"error", {{"errorcode", 0}, {"message", "Success"}}}, {"result", result}}.dump();
}

// ---- Recordings played, downloaded ----

struct Played {
    // A download is sent as fast as the socket takes it, with sound throughout, and ignores the
    // client's controls.
    bool download = false;
    // A single file closes with "end", a played span with "span_end".
    bool file = false;
    // Counted from 0; the frames carry it plus 1.
    int channel = 0;
    int64_t begin = 0, end = 0;
    int64_t start = 0;  // where the pictures begin, in [begin, end)
    // A power of two from -4 to 4: 0 is normal speed, 2 is four times, -1 is half.
    int speed = 0;
    // The recorded stretches, already cut to [begin, end) by whoever fills this.
    std::vector<RecordingStream::Span> spans;
};

std::vector<uint8_t> videoFrame(const RecordingStream::Unit& unit, uint8_t channel) {
    StreamFrame frame;
    frame.kind = StreamFrameKind::Video;
    frame.channel = channel;
    frame.stream = StreamKind::Sub;
    frame.flags = unit.keyframe ? DeviceStream::kStreamFlagKeyframe : 0;
    frame.timestamp = unit.moment.microseconds();
    frame.payload = unit.video;
    return encodeStreamFrame(frame);
}

// Recorded sound travels as Talk frames. It bears the same timestamp as the picture of its unit,
// which lets the client line the two up.
std::vector<uint8_t> soundFrame(const RecordingStream::Unit& unit, uint8_t channel) {
    StreamFrame frame;
    frame.kind = StreamFrameKind::Talk;
    frame.channel = channel;
    frame.stream = StreamKind::Sub;
    frame.timestamp = unit.moment.microseconds();
    frame.payload = unit.sound;
    return encodeStreamFrame(frame);
}

// Each turn of the loop makes at most one picture with its sound, writes what the socket takes,
// then sleeps in poll until there is room, the next picture is due or the client sends something.
// One thread does it all, so a step that blocked would hold up controls and pictures alike. It
// returns when the end event is written, the connection fails or the client stalls.
void stream(int socket, const PlaybackFacts& facts, const Played& played, const DeviceFaults& faults) {
    std::unique_ptr<RecordingStream> recording;
    try {
        recording = std::make_unique<RecordingStream>(playbackChannelName(facts, played.channel), facts.serial, played.spans,
                                                      kRecordingSize);
    } catch (const std::exception&) {
        return;
    }
    recording->seek(played.start);
    const uint8_t channel = uint8_t(played.channel + 1);
    int64_t frames = 0;
    // The total a download announces: the seconds held times the pictures per second. The
    // shortTotal fault halves the figure told, not the pictures sent.
    for (const auto& span : recording->spans()) frames += (span.end - span.begin) * kRecordingFramesPerSecond;
    PacedWriter out(socket, faults.slowBytesPerSecond, Clock::now());
    if (played.download)
        out.push(playbackControlFrame({{"download", {{"begin", played.begin}, {"end", played.end},
                                             {"frames", faults.shortTotal ? frames / 2 : frames},
                                             {"width", kRecordingSize.width}, {"height", kRecordingSize.height}}}}));
    else
        out.push(playbackControlFrame({{"playback", {{"begin", played.begin}, {"end", played.end}}}}));
    if (faults.encrypted && !played.download) out.push(playbackControlFrame({{"event", "encrypted"}}));
    const json endEvent = played.download ? json{{"event", "end"}} : played.file ? json{{"event", "end"}}
                                                                                 : json{{"event", "span_end"}};
    StreamParser incoming(64 * 1024);
    bool paused = false, finishing = false;
    int speed = played.speed;
    int sent = 0;
    auto next = Clock::now();
    while (true) {
        auto now = Clock::now();
        // Playback makes a picture once the one before is fully written, so a slow client slows
        // the pictures and does not pile them up. A download keeps up to 256 KB waiting.
        const bool room = played.download ? out.queued() < kDownloadAhead : out.empty();
        // A download does not move `next`, so for it the time is always due and the queue alone
        // holds it back.
        if (!finishing && !paused && room && now >= next) {
            // Returns at once with no closing event, and whatever a download still has queued is
            // lost, as when a connection breaks.
            if (faults.dropAfterFrames && sent >= *faults.dropAfterFrames) return;
            // Ends the span early but in an orderly way: the event is queued and the loop goes on
            // until it is written.
            if (!played.download && faults.spanEndAfterFrames && sent >= *faults.spanEndAfterFrames) {
                out.push(playbackControlFrame({{"event", "span_end"}}));
                finishing = true;
            } else if (played.download && faults.failTransfersAfter && sent >= *faults.failTransfersAfter) {
                out.push(playbackControlFrame({{"event", "failed"}, {"code", kTransferFailedCode}}));
                finishing = true;
            } else {
                // Two to the power of speed: 2 gives 4.0, -1 gives 0.5. From four times on,
                // playback sends key pictures alone, which decode without the ones between.
                const double factor = std::ldexp(1.0, speed);
                const bool keyFramesOnly = !played.download && factor >= 4;
                std::optional<RecordingStream::Unit> unit;
                try {
                    unit = recording->next(keyFramesOnly);
                } catch (const std::exception&) {
                    return;
                }
                // The end is exclusive, so a picture at played.end itself is not sent.
                if (!unit || unit->moment.second >= played.end) {
                    out.push(playbackControlFrame(endEvent));
                    finishing = true;
                } else {
                    out.push(videoFrame(*unit, channel));
                    // Sound plays at normal speed only, as on the device's own screen.
                    if (played.download || speed == 0) out.push(soundFrame(*unit, channel));
                    // Counts pictures and not sound frames; the faults' limits are compared with
                    // it.
                    ++sent;
                    if (!played.download) {
                        // Key pictures count as one second apart, others as one frame. At speed 2
                        // a key picture goes out every 1.0 / 4 = 0.25 seconds, at speed 4 every
                        // 0.0625.
                        const auto interval = std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(
                            (keyFramesOnly ? 1.0 : 1.0 / kRecordingFramesPerSecond) / factor));
                        // Late by more than a few pictures: the pace starts again from now, without a burst.
                        next = next + interval < now - std::chrono::milliseconds(200) ? now + interval : next + interval;
                    }
                }
            }
        }
        if (!out.write(now)) return;
        // The closing event may still be queued, so the loop leaves only after the last byte is
        // written.
        if (finishing && out.empty()) return;
        if (out.stalled(now, kPlaybackStallLimit)) {
            // With a linger time of 0, closing the socket resets the connection and drops unsent
            // bytes; otherwise the system would go on trying to deliver them to a client that
            // takes none.
            const linger reset{1, 0};
            ::setsockopt(socket, SOL_SOCKET, SO_LINGER, &reset, sizeof reset);
            return;
        }
        now = Clock::now();
        short events = POLLIN;
        // The longest sleep is the stall limit, so a client that stops taking bytes is noticed
        // even when nothing else happens.
        auto wake = now + kPlaybackStallLimit;
        if (!out.empty()) {
            const auto allowed = out.nextAllowed();
            // POLLOUT is asked for only when the writer may send. While the byte rate holds it
            // back, a writable socket would wake poll at once and the loop would spin; it sleeps
            // until the allowed time.
            if (allowed <= now) events |= POLLOUT;
            else wake = std::min(wake, allowed);
        }
        // Asked again because the write above may have emptied the queue. Without it a playback
        // could sleep past its next picture.
        const bool mayProduce = !finishing && !paused &&
                                (played.download ? out.queued() < kDownloadAhead : out.empty());
        if (mayProduce) wake = std::min(wake, next);
        pollfd poller{socket, events, 0};
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(wake - now).count();
        // A moment already past gives a negative number, which poll takes as waiting forever; the
        // clamp makes it 0.
        const int ready = ::poll(&poller, 1, int(std::clamp<long long>(left, 0, 60'000)));
        if (ready < 0 && errno != EINTR) return;
        // A timeout or a signal: back to the top, where the next picture may be due.
        if (ready <= 0) continue;
        if (poller.revents & (POLLERR | POLLNVAL)) return;
        // A hang-up still goes on to recv, so controls sent before it are read first and the close
        // then shows as 0 bytes.
        if (!(poller.revents & (POLLIN | POLLHUP))) continue;
        uint8_t buffer[4096];
        const ssize_t count = ::recv(socket, buffer, sizeof buffer, MSG_DONTWAIT);
        if (count == 0 || (count < 0 && errno != EAGAIN && errno != EINTR)) return;
        if (count > 0 && !incoming.feed(buffer, size_t(count))) return;
        // One read may bring several frames or part of one, so all complete ones are taken here.
        while (auto frame = incoming.nextFrame()) {
            // A download's input is read all the same, because that is how a closed connection is
            // noticed.
            if (frame->kind != StreamFrameKind::Control || played.download || finishing) continue;
            // With exceptions off, text that is not JSON gives a discarded value, which is no
            // object and is skipped.
            const json control = json::parse(frame->payload.begin(), frame->payload.end(), nullptr, false);
            if (!control.is_object()) continue;
            // One message may hold pause, speed and seek together, and they apply in that order:
            // {"pause": true, "seek": N} seeks as paused.
            if (const auto pause = control.find("pause"); pause != control.end() && pause->is_boolean()) {
                // Only a real resume makes the next picture due now; a repeated "pause": false
                // leaves the pace alone.
                if (paused && !pause->get<bool>()) next = Clock::now();
                paused = pause->get<bool>();
            }
            // Clamped before it is narrowed to int, so a huge number becomes 4 and does not wrap.
            // The picture already scheduled keeps its time, and the new pace follows it.
            if (const auto code = control.find("speed"); code != control.end() && code->is_number_integer())
                speed = int(std::clamp<int64_t>(code->get<int64_t>(), -4, 4));
            if (const auto seek = control.find("seek"); seek != control.end() && seek->is_number_integer()) {
                // Moments outside the span move to its nearest edge. The end itself is allowed and
                // finishes the playback below.
                const int64_t second = std::clamp<int64_t>(seek->get<int64_t>(), played.begin, played.end);
                std::optional<RecordingStream::Unit> unit;
                try {
                    // While paused the loop makes no pictures, so the key picture is fetched here
                    // to show the new place. While playing, moving the position is enough.
                    if (paused)
                        unit = recording->keyframeAt(second);
                    else
                        recording->seek(second);
                } catch (const std::exception&) {
                    return;
                }
                const bool over = recording->atEnd() || recording->position().second >= played.end;
                // The id is sent back so that the client can match the reply to its request, 0
                // when it gave none. "at" is where the recording really stands, or the span's end
                // when nothing follows. It is queued before any picture of the new place.
                out.push(playbackControlFrame({{"seeked", control.value("id", json(0))},
                                       {"at", over ? played.end : recording->position().second}}));
                if (unit && !over) out.push(videoFrame(*unit, channel));
                if (over) {
                    out.push(playbackControlFrame(endEvent));
                    // Further controls are ignored from here on, so a seek to the end cannot be
                    // taken back on this connection.
                    finishing = true;
                }
                // The old schedule belongs to the old place; the first picture after a seek is due
                // at once.
                next = Clock::now();
            }
        }
    }
}

void sendPicture(int socket, Store& store, const PlaybackFacts& facts, const std::string& path,
                 const DeviceFaults& faults) {
    RecordStore records(store);
    // The pair found is the channel and the moment the path stands for.
    auto found = records.snapshotAt(facts.serial, path);
    std::string bytes;
    if (found) {
        bytes = timedSnapshotPicture(store, facts.serial, found->first, found->second);
    } else {
        // An alarm's picture the device keeps.
        DeviceServiceStore tables(store);
        const auto alarm = alarmPictureOnDevice(store, tables, facts.serial, path);
        if (!alarm) return;
        bytes = *alarm;
        // An alarm's picture goes out under the channel the client asked for. The moment is not
        // used after this.
        found = std::pair{facts.channel, int64_t(0)};
    }
    PacedWriter out(socket, faults.slowBytesPerSecond, Clock::now());
    out.push(playbackControlFrame({{"picture", {{"file_size", bytes.size()}}}}));
    int chunks = 0;
    // Queues the whole picture before anything is written: 40000 bytes make chunks of 16384, 16384
    // and 7232.
    for (size_t offset = 0; offset < bytes.size(); offset += kPictureChunk, ++chunks) {
        if (faults.failTransfersAfter && chunks >= *faults.failTransfersAfter) {
            out.push(playbackControlFrame({{"event", "failed"}, {"code", kTransferFailedCode}}));
            break;
        }
        // The chunks queued so far are still sent; what is left out is the rest and the closing
        // event.
        if (faults.dropAfterFrames && chunks >= *faults.dropAfterFrames) break;
        out.push(dataFrame(bytes.substr(offset, kPictureChunk), uint8_t(found->first + 1)));
    }
    // Works out whether the loop stopped early. For 40000 bytes a limit of 2 covers 32768, so it
    // did; a limit of 3 covers 49152, so all chunks went and "end" follows.
    const bool dropped = faults.dropAfterFrames && size_t(*faults.dropAfterFrames) * kPictureChunk < bytes.size();
    const bool failed = faults.failTransfersAfter && size_t(*faults.failTransfersAfter) * kPictureChunk < bytes.size();
    if (!dropped && !failed) out.push(playbackControlFrame({{"event", "end"}}));
    while (!out.empty()) {
        const auto now = Clock::now();
        if (!out.write(now) || out.stalled(now, kPlaybackStallLimit)) return;
        const auto allowed = out.nextAllowed();
        // With no events asked for, poll serves as a sleep until the byte rate allows more.
        pollfd poller{socket, short(allowed <= now ? POLLOUT : 0), 0};
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(allowed - now).count();
        // At least 1 ms, so a socket without room does not make the loop spin, and at most a
        // second, so a stall is still noticed.
        if (::poll(&poller, 1, int(std::clamp<long long>(left, 1, 1000))) < 0 && errno != EINTR) return;
    }
}

}  // namespace

// A mode added here also needs a branch in checkPlaybackRequest, which refuses the ones it does
// not know as a bad request.
bool isPlaybackMode(const std::string& mode) {
    return mode == "playback" || mode == "file" || mode == "list" || mode == "dates" || mode == "download" ||
           mode == "picture";
}

int checkPlaybackRequest(Store& store, const PlaybackFacts& facts, const std::string& mode, const json& hello,
                         const DeviceFaults& faults) {
    RecordStore records(store);
    int64_t begin = 0, end = 0;
    if (mode == "list" || mode == "dates") return helloSpanOf(hello, &begin, &end, false) ? kDeviceOK : kDeviceBadRequest;
    // A download comes in two kinds: without a path it draws a span, with one it fetches a listed
    // file and is checked below.
    if (mode == "playback" || (mode == "download" && !hello.contains("path")))
        return helloSpanOf(hello, &begin, &end, true) ? kDeviceOK : kDeviceBadRequest;
    if (mode == "file" || mode == "download" || mode == "picture") {
        const std::string path = pathOf(hello);
        if (path.empty()) return kDeviceBadRequest;
        // Only what the store lists: the path names a record, never a file of the device's own.
        DeviceServiceStore tables(store);
        const bool listed = mode == "picture" ? records.snapshotAt(facts.serial, path).has_value() ||
                                                    alarmPictureOnDevice(store, tables, facts.serial, path).has_value()
                                              : listedFile(records, facts.serial, path).has_value();
        // The missingFiles fault is applied here and not in servePlayback, which would still play
        // a listed file. The result of this check therefore has to be heeded before serving.
        return listed && !faults.missingFiles ? kDeviceOK : kDeviceNoSuchFile;
    }
    return kDeviceBadRequest;
}

void servePlayback(int socket, Store& store, const PlaybackFacts& facts, const std::string& mode, const json& hello,
                   const DeviceFaults& faults) {
    RecordStore records(store);
    int64_t begin = 0, end = 0;
    if (mode == "list" || mode == "dates") {
        if (!helloSpanOf(hello, &begin, &end, false)) return;
        // A whole list is one data frame, sent without the PacedWriter, so slowBytesPerSecond does
        // not touch it.
        sendAllPlayback(socket, dataFrame(listReply(records, facts, mode, begin, end, faults), uint8_t(facts.channel + 1)));
        return;
    }
    if (mode == "picture") return sendPicture(socket, store, facts, pathOf(hello), faults);
    Played played;
    played.download = mode == "download";
    played.file = mode == "file" || hello.contains("path");
    if (played.file) {
        const auto recording = listedFile(records, facts.serial, pathOf(hello));
        if (!recording) return;
        // The file's own channel counts, which may differ from the one the connection was opened
        // for.
        played.channel = recording->channel;
        played.begin = played.start = recording->start;
        played.end = recording->end;
        played.spans = {{recording->start, recording->end}};
    } else {
        if (!helloSpanOf(hello, &begin, &end, true)) return;
        played.channel = facts.channel;
        played.begin = played.start = begin;
        played.end = end;
        // Each file is cut to the span: one from 10:00 to 10:30 in a span from 10:10 to 11:00
        // plays from 10:10 to 10:30.
        for (const auto& recording : records.overlapping(facts.serial, facts.channel, begin, end))
            played.spans.push_back({std::max(recording.start, begin), std::min(recording.end, end)});
    }
    stream(socket, facts, played, faults);
}

// Plays the cloud's copies of a channel through the same loop as the device's card. A playback
// closes with "span_end" and a download with "end", since no single file is named.
void serveCloudRecording(int socket, Store& store, const PlaybackFacts& facts, int64_t begin, int64_t end,
                         int64_t start, int speed, bool download) {
    RecordStore records(store);
    Played played;
    played.download = download;
    played.channel = facts.channel;
    played.begin = begin;
    // A span that is too long is shortened here, not refused. `end` changes along with played.end,
    // so the copies below are looked up and cut by the same limit.
    played.end = end = std::min(end, begin + kLongestPlayedSpan);
    // begin must not lie after end, as std::clamp requires. A start at the end gives a stream that
    // closes without pictures.
    played.start = std::clamp(start, begin, end);
    played.speed = std::clamp(speed, -4, 4);
    for (const auto& copy : records.cloudCopies(facts.serial, facts.channel, begin, end))
        played.spans.push_back({std::max(copy.start, begin), std::min(copy.end, end)});
    // Default faults: what is set for the device's own playback does not reach its cloud copies.
    stream(socket, facts, played, DeviceFaults());
}

}  // namespace LocalCloud
