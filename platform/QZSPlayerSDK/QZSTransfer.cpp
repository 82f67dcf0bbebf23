/*
 * Runs one download on its own thread: open the source, send the handshake, check the answer, then
 * read frames until an end, a failure or a stall. run() does the common part and hands over to
 * runClip(), which feeds a recorder, or runPicture(), which writes a ".part" file and renames it.
 * Both read through next() and report through emit(). stop() shares _eventMutex with emit(), so an
 * event under way is finished first and later ones are dropped.
 */
#include "QZSTransfer.h"

#include <fcntl.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "Foundation/NSJSONSerialization.h"
#include "QZSRecorder.h"

using DeviceStream::StreamFrame;
using DeviceStream::StreamFrameKind;

namespace {

// Also told when a source breaks off, sends the wrong amount of picture data, or reports a failure
// with code 0.
constexpr int kNotReachedCode = 1001;
constexpr int kFileFailedCode = 1009;
constexpr int kWriteFailedCode = 1010;
constexpr int kDiskFullCode = 1014;
// The largest picture a device may send.
constexpr long long kLargestPicture = 16 * 1024 * 1024;

// Both callers check that the result is a dictionary and pass over a message that is not.
PlistValue controlMessageOf(const StreamFrame& frame) {
    return NSJSONSerialization::JSONObjectWithData(
        std::string_view(reinterpret_cast<const char*>(frame.payload.data()), frame.payload.size()));
}

// "/tmp/a.mp4" gives "/tmp", "/a.mp4" gives "/" and a bare "a.mp4" gives ".".
std::string folderOf(const std::string& path) {
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
}

// Full means less than 1 MiB left for ordinary users: with 4096-byte blocks, fewer than 256 of
// them. When the file system cannot be asked, the answer is false and the caller reports a plain
// write failure.
bool diskFull(const std::string& path) {
    struct statvfs facts{};
    return ::statvfs(folderOf(path).c_str(), &facts) == 0 &&
           uint64_t(facts.f_bavail) * uint64_t(facts.f_frsize) < 1024 * 1024;
}

}  // namespace

std::shared_ptr<QZSTransfer> QZSTransfer::start(Kind kind, std::unique_ptr<QZSFrameSource> source,
                                                const QZSDeviceTarget& target, std::string path, double stallSeconds,
                                                Receivers receivers) {
    std::shared_ptr<QZSTransfer> transfer(
        new QZSTransfer(kind, std::move(source), target, std::move(path), stallSeconds, std::move(receivers)));
    // The thread gets a raw pointer on purpose: holding a shared_ptr, it could drop the last
    // reference itself, and the destructor would then join its own thread. The destructor joins
    // first, so the pointer outlives the run.
    transfer->_thread = std::thread([raw = transfer.get()] { raw->run(); });
    return transfer;
}

// The stall limit is at least one second: 0.2 becomes 1.
QZSTransfer::QZSTransfer(Kind kind, std::unique_ptr<QZSFrameSource> source, const QZSDeviceTarget& target,
                         std::string path, double stallSeconds, Receivers receivers)
    : _kind(kind), _source(std::move(source)), _target(target), _path(std::move(path)),
      _stall(std::chrono::duration_cast<std::chrono::steady_clock::duration>(
          std::chrono::duration<double>(std::max(1.0, stallSeconds)))),
      _receivers(std::move(receivers)) {}

QZSTransfer::~QZSTransfer() { stop(); }

// The flag is set first, so the failure that the abort causes in the reader is not reported as an
// event. The abort then ends a blocked read; without it the join could last until the stall limit.
// A second call, as from the destructor, finds nothing to join.
bool QZSTransfer::stop() {
    {
        std::lock_guard lock(_eventMutex);
        _stopped = true;
    }
    _source->abort();
    if (_thread.joinable()) _thread.join();
    return _ended.load();
}

void QZSTransfer::emit(int state, const NSDictionary& json) {
    // Held during the receiver's call, so stop() cannot return while an event is still being
    // handled.
    std::lock_guard lock(_eventMutex);
    if (!_stopped && _receivers.event) _receivers.event(state, json);
}

// The limit applies to each wait, not to the whole transfer, so a long download goes on as long as
// frames keep coming. A wake-up without a frame starts a new full wait.
bool QZSTransfer::next(StreamFrame* frame, QZSFrameSource::Read* why) {
    while (true) {
        *why = _source->next(frame, std::chrono::steady_clock::now() + _stall);
        if (*why == QZSFrameSource::Read::Frame) return true;
        if (*why != QZSFrameSource::Read::Woken) return false;
    }
}

void QZSTransfer::run() {
    // The state for a refusal differs by kind: 1 for a clip, 2 for a picture.
    const int refused = _kind == Kind::Clip ? 1 : 2;
    StreamFrame frame;
    QZSFrameSource::Read why;
    if (!_source->open(_target.host, _target.port) || !_target.sendHandshake(*_source) || !next(&frame, &why)) {
        if (!_source->aborted()) {
            // Set before the event, so a receiver that asks ended() already gets true.
            _ended = true;
            emit(refused, {{"code", kNotReachedCode}});
        }
        return;
    }
    // The first frame must be the handshake's answer. One without a result is treated as result
    // -1.
    const std::optional<int> result = QZSHandshakeResult(frame);
    if (!result || *result != 0) {
        _ended = true;
        emit(refused, {{"code", QZSConnectFailureCode(QZSConnectFailureOf(result.value_or(-1)))}});
        return;
    }
    if (_kind == Kind::Clip)
        runClip(frame);
    else
        runPicture(frame);
    _ended = true;
}

void QZSTransfer::runClip(StreamFrame& frame) {
    std::string error;
    auto recorder = QZSRecorder::open(_path, &error, {.fragmented = false, .sound = true});
    if (!recorder) {
        if (_receivers.log) _receivers.log("cannot make the download's file: " + error);
        emit(3, {{"code", kFileFailedCode}});
        return;
    }
    const auto writeFailed = [&] {
        // Asked before the reset: removing the file gives its room back, and a full disk might
        // then no longer look full.
        const bool noRoom = recorder->ranOutOfSpace() || diskFull(_path);
        recorder.reset();  // the unfinished file goes
        if (noRoom)
            emit(6, {{"code", kDiskFullCode}});
        else
            emit(5, {{"code", kWriteFailedCode}});
    };
    // Until a control message announces them, the total and the picture size are 0: progress stays
    // at 0 and the recorder is given 0 by 0.
    long long total = 0, written = 0;
    // Starting at -1 makes the first picture report a percentage even when it is 0; after that
    // only a change is reported.
    int width = 0, height = 0, reported = -1;
    QZSFrameSource::Read why;
    while (next(&frame, &why)) {
        switch (frame.kind) {
            case StreamFrameKind::Video: {
                if (!recorder->write(frame.payload, frame.isKeyframe(), frame.timestamp, width, height))
                    return writeFailed();
                // With 200 pictures announced, the 150th gives 75 and the 200th gives 99, not 100.
                ++written;
                // Below 100 until the file is whole: a source that announced too few pictures does not pass it.
                const int percent = total > 0 ? int(std::min<long long>(99, written * 100 / total)) : 0;
                if (percent != reported) {
                    reported = percent;
                    emit(8, {{"result", NSDictionary{{"percentage", percent}}}});
                }
                break;
            }
            case StreamFrameKind::Talk:
                if (!recorder->writeSound(frame.payload, frame.timestamp)) return writeFailed();
                break;
            case StreamFrameKind::Control: {
                const PlistValue control = controlMessageOf(frame);
                if (!control.isDictionary()) break;
                const PlistValue& announced = control["download"];
                if (announced.isDictionary()) {
                    // A negative count becomes 0, which means unknown and also keeps the division
                    // above from running.
                    total = std::max<long long>(0, announced["frames"].integerValue());
                    width = int(announced["width"].integerValue());
                    height = int(announced["height"].integerValue());
                }
                const std::string event = control["event"].stringValue();
                if (event == "failed") {
                    // Reset before the event, so the unfinished file is gone when the receiver
                    // hears of the failure.
                    recorder.reset();
                    const long long code = control["code"].integerValue();
                    emit(9, {{"code", code ? code : kNotReachedCode}});
                    return;
                }
                if (event == "end") {
                    // The 100 and the final 7 are told only after finish() succeeds; a failure
                    // here is reported like any other failed write.
                    if (!recorder->finish()) return writeFailed();
                    recorder.reset();
                    if (reported != 100) emit(8, {{"result", NSDictionary{{"percentage", 100}}}});
                    _finished = true;
                    emit(7, {});
                    return;
                }
                break;
            }
            default:
                break;
        }
    }
    // No frame came. After an abort there is nobody to tell; otherwise the source closed or
    // stalled before its "end".
    if (_source->aborted()) return;
    recorder.reset();
    if (_receivers.log) _receivers.log("the download's source broke off");
    emit(9, {{"code", kNotReachedCode}});
}

void QZSTransfer::runPicture(StreamFrame& frame) {
    const std::string part = _path + ".part";
    int file = -1;
    long long size = -1, position = 0, piece = 0, pieces = 0;
    // Closes and removes the partial file before telling the receiver. It also works before the
    // file is open, when file is -1.
    const auto fail = [&](int state, int code) {
        if (file >= 0) ::close(file);
        file = -1;
        ::unlink(part.c_str());
        emit(state, {{"code", code}});
    };
    QZSFrameSource::Read why;
    while (next(&frame, &why)) {
        if (frame.kind == StreamFrameKind::Data) {
            // Data before the announcement, or more than was announced, ends the transfer, so the
            // file never grows past size.
            if (file < 0 || position + static_cast<long long>(frame.payload.size()) > size) return fail(6, kNotReachedCode);
            size_t done = 0;
            while (done < frame.payload.size()) {
                // write() may take only part of the data or be interrupted by a signal, so it is
                // repeated until the whole piece is in the file.
                const ssize_t count = ::write(file, frame.payload.data() + done, frame.payload.size() - done);
                if (count < 0 && errno == EINTR) continue;
                if (count <= 0) return fail(3, kWriteFailedCode);
                done += size_t(count);
            }
            // The total is estimated from the first piece, rounded up: 2500 bytes in pieces of
            // 1000 make 3. An empty piece is kept out as it would divide by zero. If later pieces
            // are smaller, the running number takes over as the total.
            if (piece == 0 && !frame.payload.empty())
                pieces = (size + static_cast<long long>(frame.payload.size()) - 1) / static_cast<long long>(frame.payload.size());
            position += static_cast<long long>(frame.payload.size());
            ++piece;
            emit(4, {{"result", NSDictionary{{"curFrame", piece}, {"totalFrames", std::max(pieces, piece)},
                                             {"pos", position}, {"file_size", size}}}});
            continue;
        }
        if (frame.kind != StreamFrameKind::Control) continue;
        const PlistValue control = controlMessageOf(frame);
        if (!control.isDictionary()) continue;
        // Only the first announcement counts; once the file is open, a later one cannot change the
        // size.
        if (control["picture"].isDictionary() && file < 0) {
            size = control["picture"]["file_size"].integerValue();
            if (size < 0 || size > kLargestPicture) return fail(6, kNotReachedCode);
            ::unlink(part.c_str());
            // A leftover of an earlier transfer was just removed, so O_EXCL guarantees a new file,
            // and O_NOFOLLOW refuses a symbolic link in its place.
            file = ::open(part.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
            if (file < 0) {
                if (_receivers.log) _receivers.log("cannot make the picture's file");
                emit(3, {{"code", kFileFailedCode}});
                return;
            }
            emit(1, {{"result", NSDictionary{{"pos", 0}, {"file_size", size}}}});
            continue;
        }
        const std::string event = control["event"].stringValue();
        if (event == "failed") {
            const long long code = control["code"].integerValue();
            return fail(6, code ? int(code) : kNotReachedCode);
        }
        if (event == "end") {
            // An "end" before all announced bytes came is a failure, so a short picture never
            // takes the final name.
            if (file < 0 || position != size) return fail(6, kNotReachedCode);
            // A write error may show only at close, so the result counts. file is cleared at once,
            // or fail() would close the descriptor again.
            const bool closed = ::close(file) == 0;
            file = -1;
            if (!closed || ::rename(part.c_str(), _path.c_str()) != 0) return fail(3, kWriteFailedCode);
            _finished = true;
            emit(5, {{"result", NSDictionary{{"pos", position}, {"file_size", size}}}});
            return;
        }
    }
    // Stopped from outside: the partial file goes, without an event.
    if (_source->aborted()) {
        if (file >= 0) ::close(file);
        ::unlink(part.c_str());
        return;
    }
    fail(6, kNotReachedCode);
}
