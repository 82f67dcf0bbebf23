#pragma once
// Where a connect info text leads and what the SDK says to the device there: the address rule of the SDK
// (only 127.0.0.0/8 is connected to), the handshake's hello and auth, and what the device's answer means
// as a video event. Shared by the windows' connections and the pre-connection probes.

#include <optional>
#include <string>

#include "Foundation/PlistValue.h"
#include "QZSDeviceLink.h"

struct QZSDeviceTarget {
    std::string serial;
    std::string host;
    int port = 0;
    bool relayed = false;  // reached through the configured endpoint rather than at its own address
    int channel = 1;       // the device's stream channel, 1 to its channel count (remote channel + 1)
    DeviceStream::StreamKind stream = DeviceStream::StreamKind::Sub;
    std::string hello;     // JSON payloads of the handshake
    std::string auth;

    // Nothing for a text that is not a JSON object. Remote channel n (from 0, as the service numbers a
    // device's channels; a camera's one channel is 0) is the device's stream channel n + 1; stream 0 is the
    // main stream, any other the sub stream.
    static std::optional<QZSDeviceTarget> make(const std::string& connectInfo, int remoteChannel, int stream,
                                               const std::string& endpointHost, int endpointPort);

    // What the hello asks of the device besides live video: a recordings' mode and its members (a JSON object's
    // text), as the device port takes them.
    void setMode(const std::string& mode, const std::string& membersJSON);

    // Sends the hello and auth frames.
    bool sendHandshake(QZSFrameSource& link) const;
};

// The device's answer to the handshake ({"result": n} in a control frame), or nothing for another frame.
std::optional<int> QZSHandshakeResult(const DeviceStream::StreamFrame& frame);

// A failing answer (or no device at all, -1) as the video event reporting it: its state and message.
struct QZSConnectFailure {
    int state;
    NSDictionary msg;
};
QZSConnectFailure QZSConnectFailureOf(int result);
// The failures the SDK reports by itself.
QZSConnectFailure QZSConnectTimedOut();
// A failure's code: the message's "code".
int QZSConnectFailureCode(const QZSConnectFailure& failure);
