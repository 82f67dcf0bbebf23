#pragma once
// One TCP connection of the SDK to a simulated device on loopback, in the devices' framed protocol
// (DeviceStreamProtocol.h). Reads wait on the socket and on a wake-up counter at once, so another thread
// can interrupt a blocked read: to hand the reading thread work (wake) or to end the link (abort, which
// also shuts the socket). Used by one reading thread; wake, abort and send are safe from any thread.
// A frame is sent from where its header and payload lie, and read through the reader's own buffer, so a talk
// packet allocates nothing.

#include <atomic>
#include <chrono>
#include <cstdint>
#include <mutex>
#include <string>

#include "DeviceStream/DeviceStreamProtocol.h"
#include "QZSFrameSource.h"

class QZSDeviceLink : public QZSFrameSource {
public:

    QZSDeviceLink();
    ~QZSDeviceLink() override;
    QZSDeviceLink(const QZSDeviceLink&) = delete;
    QZSDeviceLink& operator=(const QZSDeviceLink&) = delete;

    // Connects to host:port; the host must be an IPv4 address in 127.0.0.0/8 (anything else is refused
    // here, so nothing leaves the machine). False when nothing listens there or the link was aborted.
    bool open(const std::string& host, int port) override;
    // The whole frame, or false (peer gone, aborted, or a device that stops reading for seconds).
    bool send(const DeviceStream::StreamFrame& frame) override;
    // The next whole frame into *frame, or why there is none: Woken once after any number of wake()
    // calls, Closed when the peer closed between frames, Broken for a reset, a cut frame or bad bytes,
    // Silent when the deadline (real time) passed before a whole frame came, bytes of one or not.
    Read next(DeviceStream::StreamFrame* frame, Deadline deadline = Deadline::max()) override;
    void wake() override;
    void abort() override;
    bool aborted() const override { return _aborted.load(); }

    // Whether the text is a dotted IPv4 address in 127.0.0.0/8.
    static bool isLoopbackAddress(const std::string& host);

private:
    int _socket = -1;
    int _wake = -1;
    std::atomic<bool> _aborted{false};
    std::mutex _sendMutex;
    DeviceStream::StreamParser _parser;
};
