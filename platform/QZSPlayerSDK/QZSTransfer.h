#pragma once
// A download of a device's or the cloud's recording into an MP4 file, or a transfer of a device's timed
// snapshot into a picture file: a thread of its own reaches the source (QZSFrameSource), reads what it sends
// and writes it under a temporary name beside the file, which takes its own name only once everything came. Its
// events, in order (json in braces), on that thread:
//   clip     8 {"result": {"percentage": 0 to 100}} as it grows (never past 100, whatever the source announced);
//            7 {} finished, the file in place. Failures, the file removed: 1 {"code"} the source refused or could
//            not be reached (1013: no such file), 3 {"code": 1009} the file could not be made, 5 {"code": 1010}
//            writing failed, 6 {"code": 1014} the disk is full, 9 {"code"} the source broke off.
//   picture  1 {"result": {"pos": 0, "file_size"}} started; 4 {"result": {"curFrame", "totalFrames", "pos",
//            "file_size"}} each piece; 5 {"result": {"pos", "file_size"}} finished, the file in place. Failures:
//            2 {"code"} refused or unreachable (1013: no such picture), 3 {"code": 1009 or 1010} the file could not be
//            made or written, 6 {"code"} the source broke off.
// After stop() returns no event comes, and an unfinished file is gone.

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "Foundation/PlistValue.h"
#include "QZSDeviceTarget.h"
#include "QZSFrameSource.h"

class QZSTransfer : public std::enable_shared_from_this<QZSTransfer> {
public:
    enum class Kind { Clip, Picture };
    struct Receivers {
        std::function<void(int state, const NSDictionary& json)> event;
        std::function<void(const std::string& line)> log;
    };

    // The handshake goes to the device of `target` (a cloud link ignores it); the file is `path`.
    static std::shared_ptr<QZSTransfer> start(Kind kind, std::unique_ptr<QZSFrameSource> source,
                                              const QZSDeviceTarget& target, std::string path, double stallSeconds,
                                              Receivers receivers);
    ~QZSTransfer();
    // Any thread but its own. Ends the transfer and waits for its thread; true when it had already ended by
    // itself (finished or failed).
    bool stop();
    Kind kind() const { return _kind; }
    bool ended() const { return _ended.load(); }
    // Whether it ended with its last event of success (7 for a clip, 5 for a picture).
    bool finished() const { return _finished.load(); }

private:
    QZSTransfer(Kind kind, std::unique_ptr<QZSFrameSource> source, const QZSDeviceTarget& target, std::string path,
                double stallSeconds, Receivers receivers);
    void run();
    void runClip(DeviceStream::StreamFrame& frame);
    void runPicture(DeviceStream::StreamFrame& frame);
    // The next frame within the stall limit; false when none comes (*why says what the reader saw).
    bool next(DeviceStream::StreamFrame* frame, QZSFrameSource::Read* why);
    void emit(int state, const NSDictionary& json);

    const Kind _kind;
    std::unique_ptr<QZSFrameSource> _source;
    const QZSDeviceTarget _target;
    const std::string _path;
    const std::chrono::steady_clock::duration _stall;
    Receivers _receivers;
    std::mutex _eventMutex;  // held while an event is given and when stopping
    bool _stopped = false;
    std::atomic<bool> _ended{false};
    std::atomic<bool> _finished{false};
    std::thread _thread;
};
