#pragma once
// The player SDK of the cameras: one shared object through which the application talks to devices. It
// connects windows 1 to 16 to devices, decodes their video on a thread per window and draws it into the
// render view the application hands over, reports each window's progress to one connect receiver, keeps
// the pre-connection list, and carries the data channel of first-generation devices.
//
// Every device it reaches is a simulated one on loopback (the local cloud service's device port): a
// device's "ip" in connect info only names which one. An "ip" in 127.0.0.0/8 is reached at that address
// and the connect info's port (the configured device port when the port is 0 or absent); any other "ip"
// (a LAN address, the hotspot 10.10.0.1) is reached at the configured device endpoint. Nothing is ever
// opened outside loopback.
//
// Callbacks arrive on the SDK's own threads, never the main thread; receivers re-post to the main queue.
// Receivers are held weakly, one per kind; the last setter wins. Thread-safe.

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "Foundation/NSObject.h"
#include "Foundation/PlistValue.h"
#include "UIKit/UIView.h"

// Progress of the windows' connections.
//   1 connecting, 2 3 4 failed (msg {"code": n}), 6 ended by the device, 7 buffering, 8 decoding failed,
//   9 playing (first picture drawn), 10 privacy mode, 11 wrong password, 12 reconnect wanted (the stream
//   broke), 13 basic information wanted, 14 connection type known (msg {"result": {"mode": text}}).
class ConnectDelegate {
public:
    virtual ~ConnectDelegate() = default;
    virtual void VideoEventCallBackChannel(int channel, int withEventState, const NSDictionary& withMsg) = 0;
    virtual void RecordVideoEventCallBackChannel(int, int, const NSDictionary&) {}
    virtual void ConnectEventCallBackChannel(int, int) {}
};

// Replies of first-generation devices on a window's data channel.
class NimbravaSendDataDelegate {
public:
    virtual ~NimbravaSendDataDelegate() = default;
    virtual void nimbravaSendDataCallBackChannel(int channel, int withEventState, const NSDictionary& withJsonData) = 0;
};

class QZSPlayerSDK : public NSObject {
public:
    using Ptr = std::shared_ptr<QZSPlayerSDK>;

    static Ptr shareInstanceSDK();

    // Where this machine's simulated devices and command relay are (the stand-in's own settings; the
    // application sets them from its settings before the first connection). Defaults: 127.0.0.1:47444 and
    // https://localhost:47443/relay.
    void setDeviceEndpoint(const std::string& host, int port);
    void setRelayURL(const std::string& url);
    // How long a connection may take to be answered, in seconds of the main run loop's clock (default 10).
    void setConnectTimeout(double seconds);

    // Once at start-up: mode 1, the folder for the SDK's log. 0 when accepted.
    int initPlayerSDK(int mode, const std::string& logPath);
    // The https address of the second-generation command relay; nothing before one is set.
    std::optional<std::string> QZSPlayerGetUrl() const;
    // The authentication host and keys; kept, never logged.
    void playerSetAkskHost(const std::string& host, int port, const std::string& ak, const std::string& sk);
    // Echo suppression for talk.
    void playerAecSetStatus(bool on);
    bool aecStatus() const;
    // On each return to the foreground, in this order.
    void deviceDiscoveryReset();
    void resetPlayerForEnterForgroud();

    // The phone's talk settings for the next talk sessions: {"agc_value": gain, "mobile_version": major
    // system version, "mobile_type": phone model generation}, numbers. The latest one is in force.
    void playerDeviceTalkDeviceInfo(const NSDictionary& info);
    std::vector<NSDictionary> talkDeviceInfoRecord() const;
    void clearTalkDeviceInfoRecord();

    // The pre-connection list: connect info texts by the serial they carry (a newer text replaces an older).
    void playerPreconnectionAdd(const std::string& connectInfo);
    void playerPreconnectionRemove(const std::string& connectInfo);
    void playerPreconnectionClear();
    void playerPreconnectionInit();
    void playerPreconnectionDeinit();
    void playerPreconnectionReconnect();
    std::vector<std::string> preconnectionTexts() const;

    // Connects window ch (1 to 16) to a device channel: connect info text, window, render view, the device's
    // channel, stream 0 main or 1 sub, 0. An earlier connection of the window ends first. Events then reach
    // the connect receiver and pictures the view. 0 when started, -1 for a window out of range or connect
    // info that does not parse.
    int deviceConnect(const std::string& connectInfo, int withChannel, const UIView::Ptr& withShowVideoView,
                      int withRemoteChannel, int withStream, int isratio);
    // Ends window ch's connection; harmless on an idle window; any thread. No event follows.
    void disconnect(int ch);

    // Sends a first-generation packet on window ch's connection; replies reach the data receiver.
    // 0 when sent, -1 when the window has no connection.
    int QZSNimbravaSendData(int ch, int dataType, const uint8_t* data, int dataSize);

    void setConnectDelegate(const std::weak_ptr<ConnectDelegate>& delegate);
    void setNimbravaSendDataDelegate(const std::weak_ptr<NimbravaSendDataDelegate>& delegate);

    // The connection operations received so far, oldest first ("playerPreconnectionClear", "disconnect:<ch>",
    // "deviceConnect:<ch>" ...); clearing starts a new record.
    std::vector<std::string> connectionRecord() const;
    void clearConnectionRecord();

private:
    mutable std::mutex _mutex;
    std::vector<NSDictionary> _talkDeviceInfo;
    std::vector<std::string> _connectionRecord;
    std::map<std::string, std::string> _preconnections;  // serial -> connect info text
};
