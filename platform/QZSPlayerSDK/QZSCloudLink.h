#pragma once
// A cloud recording's stream: the address the service minted, fetched over https through Foundation's
// transport (NSURLBodyStream: peer and host verified, no redirect followed), its body in the devices' framed
// protocol as a device sends a recording after its handshake. The reply's head stands for the handshake: a
// reply of 200 reads as the device's result 0, any other reply or a failed fetch as result 2. Pause, speed and
// seek, sent as the control frames a device takes, fetch the address again from the position and at the speed
// asked ("start", "speed" added to its query; the address's own members, which the service signed, are kept as
// they are), a seek answered with the control {"seeked"} a device gives. Hello and auth frames are not sent
// anywhere: the address is the login.

#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "Foundation/NSURLBodyStream.h"
#include "QZSFrameSource.h"

class QZSCloudLink : public QZSFrameSource {
public:
    // `download`: the recording as fast as it comes ("mode=download"), no controls.
    QZSCloudLink(std::string address, bool download, long idleSeconds);
    ~QZSCloudLink() override;

    bool open(const std::string& host, int port) override;
    bool send(const DeviceStream::StreamFrame& frame) override;
    Read next(DeviceStream::StreamFrame* frame, Deadline deadline = Deadline::max()) override;
    void wake() override;
    void abort() override;
    bool aborted() const override;
    // Why the last fetch failed, for the log.
    std::string failure() const;

private:
    std::string addressFrom(int64_t start) const;
    void fetch(int64_t start);
    void queueControl(const std::string& json);

    const std::string _address;
    const bool _download;
    const long _idleSeconds;

    mutable std::mutex _mutex;  // guards what other threads set and the stream pointer
    std::condition_variable _changed;
    bool _aborted = false;
    bool _woken = false;
    // Controls asked and not yet carried out.
    std::optional<bool> _pauseAsked;
    std::optional<int> _speedAsked;
    std::optional<std::pair<int64_t, long long>> _seekAsked;  // second, id
    std::unique_ptr<NSURLBodyStream> _stream;

    // The reading thread's own.
    DeviceStream::StreamParser _parser;
    std::deque<DeviceStream::StreamFrame> _made;  // frames of its own, before the body's
    bool _accepted = false;
    bool _paused = false;
    int _speed = 0;
    int64_t _position = -1;  // the second of the last picture read; -1 before one
    std::string _failure;
};
