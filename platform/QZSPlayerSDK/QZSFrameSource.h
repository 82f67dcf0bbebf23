#pragma once
// Where a window's or a transfer's frames come from, in the devices' framed protocol (DeviceStreamProtocol.h):
// a device's TCP link (QZSDeviceLink) or a cloud recording's HTTPS body (QZSCloudLink). One thread reads; wake,
// abort and send are safe from any thread.

#include <chrono>
#include <string>

#include "DeviceStream/DeviceStreamProtocol.h"

class QZSFrameSource {
public:
    enum class Read { Frame, Woken, Closed, Broken, Aborted, Silent };
    using Deadline = std::chrono::steady_clock::time_point;

    virtual ~QZSFrameSource() = default;
    // Reaches the peer (a device's address and port; a cloud link has its address already). False when nothing
    // answers or the source was aborted.
    virtual bool open(const std::string& host, int port) = 0;
    // The whole frame, or false (peer gone, aborted, or a peer that stops reading for seconds).
    virtual bool send(const DeviceStream::StreamFrame& frame) = 0;
    // The next whole frame into *frame, or why there is none: Woken once after any number of wake() calls,
    // Closed when the peer ended between frames, Broken for a reset, a cut frame or bad bytes, Silent when the
    // deadline (real time) passed first.
    virtual Read next(DeviceStream::StreamFrame* frame, Deadline deadline = Deadline::max()) = 0;
    virtual void wake() = 0;
    virtual void abort() = 0;
    virtual bool aborted() const = 0;
};
