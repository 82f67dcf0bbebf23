#pragma once
// The player SDK of the cameras: one shared object through which the application talks to devices. It
// connects windows 1 to 16 to devices, decodes their video on a thread per window and draws it into the
// render view the application hands over, reports each window's progress to one connect receiver, keeps
// the pre-connection list, and carries the data channel of first-generation devices.
//
// Every device it reaches is a simulated one on loopback (the local cloud service's device port): a
// device's "ip" in connect info only names which one. An "ip" in 127.0.0.0/8 is reached at that address
// and the connect info's port (the configured device port when the port is 0 or absent); any other "ip"
// (a LAN address, the hotspot 10.10.0.1, none) is reached at the configured device endpoint, and the
// hello names the device by its "sn" and that "ip". Nothing is ever opened outside loopback.
//
// A window's connection runs on a thread of its own: connect, hello and auth, then video units into the
// window's decoder, each picture scaled to the render view's size (aspect kept) and set as its layer's
// contents on the main queue. Its events, in order (msg in braces):
//   1 {"code": 0} at once; 14 {"result": {"mode": "LAN" | "RELAY"}} when the device accepted; 9 {} when
//   the first picture is drawn. Then it ends, or fails, with one of:
//   2 {"code": 1001} no device there, offline, or the connection broke before a picture; 2 {"code": 1005}
//   the channel is offline; 3 {"code": 1003} no picture within the connect time-out; 4 {"code": 1004} the
//   device takes no more connections; 4 {"code": 1007} bad request; 11 {"code": 11} wrong user or
//   password; 6 {"code": 6} the device ended the stream; 8 {"code": 8} the first 50 units gave no picture;
//   12 {} the stream broke while playing, or brought no video for the stall time-out (reconnect wanted).
// Window numbers above 16 name the window of their value modulo 16 (17 is 1).
//
// Callbacks arrive on the SDK's own threads, never the main thread; receivers re-post to the main queue,
// and must not wait for the main thread, since disconnect waits for an event under way. Receivers are held
// weakly, one per kind; the last setter wins. Thread-safe.
//
// FFmpeg is linked privately. Measured beside the bare libraries and a bare device client in
// bench/bench_player.cpp (live), bench_playback.cpp (playback, downloads) and bench_live_talk.cpp (talk).

#include <array>
#include <atomic>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "Foundation/NSObject.h"
#include "CoreGraphics/CGGeometry.h"
#include "Foundation/PlistValue.h"
#include "UIKit/UIView.h"

// Progress of the windows' connections.
//   1 connecting, 2 3 4 failed (msg {"code": n}), 6 ended by the device, 7 buffering (not given), 8 decoding
//   failed, 9 playing (first picture drawn), 10 the stream is encrypted, 11 wrong password, 12 reconnect
//   wanted (the stream broke or went silent, or the device asked for a new connection), 13 the
//   device wants the phone's basic information, 14 connection type known (msg {"result": {"mode": text}}).
// Recording of a window (info):
//   1 started {"result": {"file_name": path}}; 4 stopped as asked, 3 stopped as the stream ended, both
//   {"result": {"file_name": path}} of a finished MP4 file; 5 the file could not be made, 6 a write failed
//   (the file is removed), 7 the window records already, each {"code": n}; 8 stopped before any picture
//   was recorded {} (the file is removed). A disconnect closes and keeps a recording without an event.
class ConnectDelegate {
public:
    virtual ~ConnectDelegate() = default;
    virtual void VideoEventCallBackChannel(int channel, int withEventState, const NSDictionary& withMsg) = 0;
    virtual void RecordVideoEventCallBackChannel(int, int, const NSDictionary&) {}
    virtual void ConnectEventCallBackChannel(int, int) {}
};

// Talk of a window (json): 1 started (the device plays it back), 2 refused by the device {"code": 1004},
// 3 failed {"code": 1001 the connection ended, 1008 no microphone}, 4 stopped as asked {}.
class ChatEventDelegate {
public:
    virtual ~ChatEventDelegate() = default;
    virtual void ChatEventCallBackChannel(int channel, int withEventState, const NSDictionary& withJsonData) = 0;
};

// Replies of first-generation devices on a window's data channel.
class NimbravaSendDataDelegate {
public:
    virtual ~NimbravaSendDataDelegate() = default;
    virtual void nimbravaSendDataCallBackChannel(int channel, int withEventState, const NSDictionary& withJsonData) = 0;
};

// Playback of window 1 and the lists of a device's recordings. Positions, each second while pictures come
// (not while paused): span and cloud playback {"method", "error": {"errorcode": 0}, "result": {"time_pos":
// "yyyy-MM-dd'T'HH:mm:ss.SSSZ"}}, file playback {... "result": {"duration_time", "past_time"}} (seconds, numbers).
// The list replies are the device's as it gave them: {"method", "error": {"errorcode"}, "result": {"records":
// [{"begin_time", "end_time", "file_size", "file_name", "type", "file_path"}]}} and {... "result": {"dates":
// ["yyyy-MM-dd", ...]}}, nil for an empty reply, any other value as it came; a device that cannot be asked gives
// {"method", "error": {"errorcode": the connection's code, "message"}}.
class PlayBackCallBackDelegate {
public:
    virtual ~PlayBackCallBackDelegate() = default;
    virtual void playBackTimeInfoChannel(int, const NSDictionary&) {}
    virtual void playBackRecordListData(const PlistValue&) {}
    virtual void playBackDateListData(const PlistValue&) {}
};

// Downloads of recordings (QZSTransfer.h gives the states): 8 progress, 7 finished (and once after a stop),
// 1 and 9 failed with the device's "code", 3 no file, 5 a write failed, 6 no room.
class DownDelegate {
public:
    virtual ~DownDelegate() = default;
    virtual void downPlayerId(int playerId, int withEventState, const NSDictionary& withJsonData) = 0;
};

// Transfers of timed snapshots (QZSTransfer.h): 1 started, 4 progress, 5 finished; 2, 3, 6 failed.
class DownFileDelegate {
public:
    virtual ~DownFileDelegate() = default;
    virtual void downFilePlayerId(int playerId, int withEventState, const NSDictionary& withJsonData) = 0;
};

// Replies of the LAN services (QZSPlayerSDK+Search.cpp), one dictionary each on an SDK thread: "method"
// "search_device" with "devices" (an array of records: "sn", "ip", "port", "active_status", "protocol",
// "verification_code", "device_name", "channel_count", "deviceType"), or "activate_device_resp" with
// "errorcode" (0 activated) and "device_id".
class DeviceSearchCallBackDelegate {
public:
    virtual ~DeviceSearchCallBackDelegate() = default;
    virtual void deviceSearchCallBackData(const PlistValue& data) = 0;
};

namespace QZSSoundWave {
class Player;
}

class QZSPlayerSDK : public NSObject {
public:
    using Ptr = std::shared_ptr<QZSPlayerSDK>;

    static Ptr shareInstanceSDK();

    // Where this machine's simulated devices and command relay are (the stand-in's own settings; the
    // application sets them from its settings before the first connection). Defaults: 127.0.0.1:47444 and
    // https://localhost:47443/relay. A device host that is not an IPv4 address in 127.0.0.0/8 ("localhost"
    // is 127.0.0.1), or a port out of range, is refused (false, the endpoint unchanged).
    bool setDeviceEndpoint(const std::string& host, int port);
    std::string deviceEndpointHost() const;
    int deviceEndpointPort() const;
    void setRelayURL(const std::string& url);
    // How long a connection may take to draw its first picture (and a pre-connection probe to be answered),
    // in seconds of the main run loop's clock (default 10). Connections started later use it.
    void setConnectTimeout(double seconds);
    double connectTimeout() const;
    // How long a playing window's stream may bring no video before it counts as broken (event 12), in real
    // seconds, as a socket's silence is (default 10, at most an hour; anything but a positive number is
    // refused). Connections started later use it.
    void setStreamStallTimeout(double seconds);
    double streamStallTimeout() const;
    static constexpr double kLongestStallTimeout = 3600;

    // Once at start-up: mode 1, the folder for the SDK's log (QZSPlayerSDK.log in it, besides the process
    // log; "" for none). 0 when accepted.
    int initPlayerSDK(int mode, const std::string& logPath);
    // The https address of the second-generation command relay; nothing before initPlayerSDK or once the
    // relay URL is set empty.
    std::optional<std::string> QZSPlayerGetUrl() const;
    // The authentication host and keys; kept in memory only, never logged.
    void playerSetAkskHost(const std::string& host, int port, const std::string& ak, const std::string& sk);
    std::string akskHost() const;
    int akskPort() const;
    bool hasAkskKeys() const;
    // Echo suppression for talk.
    void playerAecSetStatus(bool on);
    bool aecStatus() const;
    // Tests: how many times the status was set, so a page can be held to one call per change.
    int aecSetCount() const;
    // On each return to the foreground, in this order. Discovery reset ends a discovery under way
    // (deviceDiscoveryStartAutoFast); the foreground reset lets go of windows whose connection has already ended, so
    // their threads and decoders do not outlive the background. Playing windows are kept.
    void deviceDiscoveryReset();
    void resetPlayerForEnterForgroud();

    // The phone's talk settings for the next talk sessions: {"agc_value": gain, "mobile_version": major
    // system version, "mobile_type": phone model generation}, numbers. The latest one is in force.
    void playerDeviceTalkDeviceInfo(const NSDictionary& info);
    std::vector<NSDictionary> talkDeviceInfoRecord() const;
    void clearTalkDeviceInfoRecord();

    // The pre-connection list: connect info texts by the serial they carry (a newer text replaces an older).
    // While it is started (Init, until Deinit), the SDK probes its devices: on one SDK thread, each device in
    // turn gets a connection, the hello and auth of its first channel's sub stream, and its answer, then the
    // connection is closed; each probe is bounded by the connect time-out. The result is kept per serial: 0
    // when the device accepted, else the code its connection would fail with (1001, 1003, 1004, 1005, 1007,
    // 11). Init and Reconnect probe the whole list afresh (results forgotten first), Add while started
    // probes the added device; Remove forgets the device's result, Clear and Deinit stop the round under way
    // (Deinit keeps the results).
    void playerPreconnectionAdd(const std::string& connectInfo);
    void playerPreconnectionRemove(const std::string& connectInfo);
    void playerPreconnectionClear();
    void playerPreconnectionInit();
    void playerPreconnectionDeinit();
    void playerPreconnectionReconnect();
    std::vector<std::string> preconnectionTexts() const;
    // The probe's result for the serial; nothing before its probe answered.
    std::optional<int> preconnectionResult(const std::string& serial) const;
    // Whether a probe round is still under way.
    bool preconnectionProbing() const;

    // Connects window ch (1 to 16) to a device channel: connect info text, window, render view, the device's
    // channel (0 is the first, as a camera numbers its one channel), stream 0 main or 1 sub, 0. Main thread.
    // An earlier connection of the window ends first (without an event). Events then reach the connect
    // receiver and pictures the view. 0 when started, -1 for a window below 1, no view, or connect info that
    // is not a JSON object.
    int deviceConnect(const std::string& connectInfo, int withChannel, const UIView::Ptr& withShowVideoView,
                      int withRemoteChannel, int withStream, int isratio);
    // Ends window ch's connection; harmless on an idle window; any thread. No event follows.
    void disconnect(int ch);
    // Ends every window's connection, every transfer, search, sound wave and probe round; no event follows.
    // The shared SDK does it when the application will terminate, so that no device thread calls into the
    // program while the process's statics are destroyed.
    void stopAll();

    // Sends a first-generation packet on window ch's connection, as one data frame of the data type (0 to
    // 65535) with the packet's bytes (none for a kind without data); each reply the device sends is a JSON
    // object, given to the data receiver (event state 1) on the window's thread; a reply that is not one is
    // dropped with a log line. 0 when sent, -1 when the window has no accepted connection, the size is
    // negative or bytes are missing.
    int QZSNimbravaSendData(int ch, int dataType, const uint8_t* data, int dataSize);
    // Every packet handed to QZSNimbravaSendData for a window 1 to 16, oldest first, sent or not; clearing
    // starts a new record. For tests, which read the bytes as the device would.
    struct DataSend {
        int channel = 0;
        int dataType = 0;
        std::vector<uint8_t> bytes;
        bool sent = false;
    };
    std::vector<DataSend> dataSendRecord() const;
    void clearDataSendRecord();

    void setConnectDelegate(const std::weak_ptr<ConnectDelegate>& delegate);
    void setNimbravaSendDataDelegate(const std::weak_ptr<NimbravaSendDataDelegate>& delegate);
    void setChatSdkDelegate(const std::weak_ptr<ChatEventDelegate>& delegate);

    // What a playing window does besides its video (QZSPlayerSDK+Live.cpp). Windows above 16 are the same
    // as for deviceConnect; a window without a connection accepts the call and does nothing (-1 where a
    // result is given). Main thread unless said otherwise.
    // Draws the window's video to this size (the window's bounds) from the next picture on.
    void changeOpenGLViewFrameChannel(int ch, const CGRect& withFrame);
    // Stops or resumes drawing; the connection, sound and recording go on.
    void livePauseChannel(int ch, bool withPause);
    // Only key frames are decoded while on (the others are not decoded at all).
    void playerSetStreamIFrameOnlyLocalChannel(int ch, bool withOpen);
    // The device's audio played (AVAudioStreamOutput, source "QZSPlayerSDK window <ch>") or not, at once.
    void playerControlSoundChannel(int ch, bool withSound);
    // Writes the window's newest decoded picture, as it is at the call, as a PNG file at the path (whatever
    // its name ends with), through a temporary file renamed into place, on an SDK thread; 0 when a picture
    // was taken, -1 when the window has none.
    int playSnapshotChannel(int ch, const std::string& withWritePath, int imageType);
    // Starts (open: folder and name prefix; the file is <prefix><yyyyMMddHHmmss>.mp4, a number added when
    // taken) or stops a recording of the window; the events follow (ConnectDelegate). 0 when asked, -1 when
    // the window has no connection or the folder or prefix is empty or the prefix holds a "/".
    int playRecordChannel(int ch, const std::string& withWritePath, const std::string& withNamePrefix, bool withIsOpen);
    // Starts talk on the window that plays the device and channel of the connect text: the phone's microphone
    // to the device, which plays it back into its audio. The chat id (1 or more) when started, chat events
    // following; -1 when no window plays it or the text is not a JSON object.
    int startTalk(const std::string& connectInfo, int remoteChannel);
    // Stops the talk; a state-4 chat event follows for every id startTalk gave that was not stopped yet.
    void stopTalk(int chatId);
    // ---- Playback (QZSPlayerSDK+Playback.cpp) ----
    // Recordings play in a window as live video does (the events and rules of deviceConnect), with the playback
    // events of ConnectDelegate: 1 connecting, 7 buffering (the device accepted), 9 playing, 10 encrypted, 5 the
    // span's end, 6 the end of the file (or {"code": 1001} the stream broke), 2 3 4 11 failed (2 {"code": 1013}: no
    // such file). A window's earlier connection ends first. 0 when started, -1 for bad arguments.
    //
    // A cloud recording: the https address the service minted, which must name the configured cloud host.
    int CloudDeviceConnect(const std::string& url, int withChannel, const UIView::Ptr& withShowVideoView,
                           int withRemoteChannel, int withStream, int isratio);
    // A device's recordings of a span, in window 1: connect info, stream (none: the sub stream), the device's
    // channel, start and end (any time text of QZSPlaybackTime.h), view, connect type, 0.
    int playerBackDeviceInfo(const std::string& connectInfo, const std::optional<int>& withStream, int withRemoteChannel,
                             const std::string& withStartTime, const std::string& withEndTime,
                             const UIView::Ptr& withShowVideoView, const std::string& withConnectType, int isratio);
    // One listed file (its file_path) from its start, in window 1; start and end are not read.
    int playerBackFileDeviceInfo(const std::string& connectInfo, const std::string& withFileName, int withRemoteChannel,
                                 const std::string& withStartTime, const std::string& withEndTime,
                                 const UIView::Ptr& withShowVideoView, int isratio);
    // Any thread; a window without a playback does nothing.
    void playBackPauseChannel(int ch, bool withPause);
    // 4 = 16x, 3 = 8x, 2 = 4x (from here on key frames only, one a recorded second), 1 = 2x, 0 = 1x, -1 = 1/2x to
    // -4 = 1/16x; the sound plays at 1x only.
    void playBackSetSpeedChannel(int ch, int withSpeed);
    // To a time of the span ("yyyy-MM-dd'T'HH:mm:ssXXX" and the others); a paused playback plays on.
    void playBackStepChannel(int ch, const std::string& withTime);
    // To seconds into the file; a paused playback stays paused and shows the picture there.
    void localPlayBackStepChannel(int ch, double withTime);

    // Lists of a device's recordings, asked from any thread; the reply comes to the playback receiver on an SDK
    // thread (PlayBackCallBackDelegate). 0 when asked, -1 when the connect info is no JSON object or a time does
    // not read.
    int playBackCloudDeviceRecordListConnectInfo(const std::string& connectInfo, int withRemoteChannel,
                                                 const std::optional<int>& withStream, const std::string& withBeginTime,
                                                 const std::string& withEndTime);
    int playBackCloudDeviceRecordDatasConnectInfo(const std::string& connectInfo, int withRemoteChannel,
                                                  const std::optional<int>& withStream, const std::string& withBeginTime,
                                                  const std::string& withEndTime);

    // Downloads into <save path>/<name> (".mp4" added unless the name ends with it): the name one plain file
    // name (no "/", "..", "\\" or NUL), the folder an existing one named from the root without "." or "..". By file: connect info and a listed file (begin, end
    // and format are not read). By time: a cloud address (the configured host's) or a device's connect info, and
    // the span. The id (1 or more) when started, its events to the download receiver; -1 for bad arguments.
    int playerDownloadForFileStart(const std::string& connectInfo, const std::string& withFileName,
                                   const std::string& withBeginTime, const std::string& withEndTime,
                                   const std::optional<int>& withFileFormat, const std::string& withSavePath,
                                   const std::string& withSaveFileNamePrefix);
    int playerDownloadForTimeStart(const std::string& urlOrConnectInfo, int withRemoteChannel, int withStream,
                                   const std::string& withBeginTime, const std::string& withEndTime, int withFileFormat,
                                   const std::string& withSavePath, const std::string& withSaveFileNamePrefix);
    // Stops a download; its unfinished file is gone. One 7 follows (on an SDK thread) unless it had finished.
    void playerDownloadStop(int playerId);
    // A timed snapshot of a second-generation device (its "path") into the file (whose name must be a plain file
    // name in a folder as downloads take it). The id when started, events to the picture receiver; -1 for bad arguments.
    int playerStartDownloadPictureInfo(const std::string& connectInfo, const std::string& fileName,
                                       const std::string& downFilePath);
    // Stops it; no event follows and the unfinished file is gone.
    void playerStopDownLoadPicturePlayerId(int playerId);

    // An alarm picture of object storage, decrypted: AES-128-GCM, the key the 32 hex digits of `dec_key`, the IV
    // the 24 of `dec_iv`, `data` the ciphertext followed by the 16-byte tag. Writes at most `n_size` bytes into
    // `buf` (as long as the input) and returns the picture's length; 0 for a bad key or IV, a short input or a
    // tag that does not match (then nothing of the picture is left in `buf`). Any thread.
    int QZSDecDataImage(const uint8_t* data, int n_size, const std::string& dec_key, const std::string& dec_iv,
                        uint8_t* buf);

    void setPlayBackCallBackDelegate(const std::weak_ptr<PlayBackCallBackDelegate>& delegate);
    void setPlayerBackDownDelegate(const std::weak_ptr<DownDelegate>& delegate);
    void setPlayerBackDownFileDelegate(const std::weak_ptr<DownFileDelegate>& delegate);
    // The one host ("host:port") whose https addresses cloud playback and downloads take; default localhost:47443.
    void setCloudRecordHost(const std::string& hostAndPort);
    std::string cloudRecordHost() const;
    // Tests: the downloads and transfers not yet stopped or ended.
    size_t transfersUnderWay() const;
    // Tests: record and date list queries whose answer has not yet gone to the playback delegate (it goes to
    // whichever delegate is set when it comes).
    size_t listQueriesUnderWay() const { return _listQueries->load(); }

    // Tests: whether the window is paused, decodes key frames only, plays its sound, and its decoded count.
    bool isPaused(int ch) const;
    bool isKeyFramesOnly(int ch) const;
    bool isSoundOn(int ch) const;
    uint64_t decodedCount(int ch) const;

    // The connection operations received so far, oldest first ("playerPreconnectionClear", "disconnect:<ch>",
    // "deviceConnect:<ch>" ...); clearing starts a new record.
    std::vector<std::string> connectionRecord() const;
    void clearConnectionRecord();

    // ---- The LAN services (QZSPlayerSDK+Search.cpp) ----
    // A LAN "search" asks the simulated devices' port (the configured device endpoint) for the devices on the
    // Wi-Fi network the phone is joined to (SystemConfiguration's SSID of "en0"); nothing is broadcast and
    // nothing leaves loopback. Replies go to the one search receiver, held weakly; setting replaces it, an
    // empty pointer clears it. Any thread.
    void setDeviceSearchDelegate(const std::weak_ptr<DeviceSearchCallBackDelegate>& delegate);
    // Searches for at most the time (milliseconds, on the main run loop's clock); one or more "search_device"
    // replies, and when it ends having given none, one with an empty "devices" (also off Wi-Fi).
    void deviceNoIpPortSearchTimeout(int milliseconds);
    // The device of the network the phone joined (a camera's hotspot), as "search_device" replies; none when
    // nothing answers within the time (milliseconds).
    void deviceDiscoveryStartAutoFast(int milliseconds);
    // Sends {"method": "activate_device_req", "device_id", "name", "passwd"} to the device on the phone's
    // network; its "activate_device_resp" follows, or nothing when it does not answer within the connect
    // time-out. The password is never logged.
    void activeDeviceInfoDic(const NSDictionary& info);
    // Plays the sound-wave provisioning signal of the network name and password (QZSSoundWave.h) into the
    // loudspeaker's stream ("QZSPlayerSDK sound wave"), again and again (at most count times) until stopped; a
    // signal playing is replaced. What the loudspeaker gives out (at the output volume) goes on to the devices'
    // port 0.1 s at a time ({"method": "sound_wave", "samples"}), where the cameras in set-up mode hear it.
    // Neither text is logged. Any thread.
    void QZSSendSoundWave(const std::string& ssid, const std::string& wifiPwd, int count);
    // The world, not the SDK's interface: a picture (the phone's screen) held up to the lens of the simulated
    // camera of that serial. The camera reads the first QR code in it and, given a network it can join, joins
    // it ({"method": "show_code", "device_id", "text"} to the devices' port). False when the picture holds no
    // readable code. The text is never logged.
    bool showToCameraLens(const std::string& serial, const std::shared_ptr<UIImage>& picture);
    // Ends the signal at once; harmless when none plays.
    void QZSStopSendSoundWave();
    bool soundWavePlaying() const;
    // Tests: LAN exchanges not yet ended, and the requests sent so far ("passwd" shown as "***").
    size_t lanExchangesUnderWay() const;
    std::vector<NSDictionary> lanRequestRecord() const;
    void clearLanRequestRecord();

    // Tests and benchmarks: whether window ch has a connection that has drawn a picture and not ended, and
    // the highest queue length its decoder has had (0 for none).
    bool isPlaying(int ch) const;
    size_t decoderHighestQueueLength(int ch) const;

private:
    static constexpr int kWindows = 16;
    // The window index (0 to 15) of a window number, or -1.
    static int windowIndex(int ch);
    void log(const std::string& line) const;
    void videoEvent(int ch, int state, const NSDictionary& msg);
    void dataReply(int ch, const NSDictionary& reply);
    void recordEvent(int ch, int state, const NSDictionary& info);
    void chatEvent(int ch, int state, const NSDictionary& json);
    // The window's connection, or nullptr.
    std::shared_ptr<class QZSPlayerConnection> connection(int ch) const;
    // Starts the window's connection to the target (with a playback's source), the window's earlier one ended.
    // playback: 0 live, 1 a span, 2 a file, 3 the cloud address.
    int startWindow(int ch, const std::optional<struct QZSDeviceTarget>& target, const UIView::Ptr& view, int playback,
                    const std::string& cloudAddress);
    void positionEvent(int ch, const NSDictionary& info);
    // Whether a cloud address is an https one of the configured host.
    bool isCloudAddress(const std::string& url) const;
    int startTransfer(bool picture, std::unique_ptr<class QZSFrameSource> source, const struct QZSDeviceTarget& target,
                      const std::string& path);
    void listRequest(bool dates, const std::string& connectInfo, int remoteChannel, int64_t begin, int64_t end);
    // The writer of the windows' snapshots, made with the first.
    std::shared_ptr<class QZSSnapshotWriter> snapshotWriter();
    // Starts a probe round of these serials (all when empty) and returns the round it replaces, to be
    // stopped by the caller outside the lock.
    std::shared_ptr<class QZSPreconnectionProbe> startProbeLocked(const std::vector<std::string>& serials);
    // Records the operation and makes the change under the lock; the round it ends is stopped after.
    void changePreconnections(const std::string& operation,
                              const std::function<std::shared_ptr<class QZSPreconnectionProbe>()>& change);

    mutable std::mutex _mutex;
    std::vector<NSDictionary> _talkDeviceInfo;
    std::vector<std::string> _connectionRecord;
    std::vector<DataSend> _dataSendRecord;
    std::map<std::string, std::string> _preconnections;  // serial -> connect info text
    std::map<std::string, int> _preconnectionResults;
    bool _preconnectionStarted = false;
    std::shared_ptr<class QZSPreconnectionProbe> _probe;

    std::string _endpointHost = "127.0.0.1";
    int _endpointPort = 47444;
    std::string _relayURL = "https://localhost:47443/relay";
    double _connectTimeout = 10;
    double _streamStallTimeout = 10;
    bool _initialised = false;
    std::string _logPath;
    std::string _akskHost;
    int _akskPort = 0;
    std::string _accessKey, _secretKey;
    bool _aec = false;
    int _aecSets = 0;
    int _discoveryResets = 0;

    std::array<std::shared_ptr<class QZSPlayerConnection>, kWindows> _windows;
    std::weak_ptr<DeviceSearchCallBackDelegate> _searchDelegate;
    std::vector<std::shared_ptr<class QZSLanExchange>> _lanExchanges;
    std::shared_ptr<std::atomic<size_t>> _listQueries = std::make_shared<std::atomic<size_t>>(0);
    std::vector<NSDictionary> _lanRequestRecord;
    std::shared_ptr<class QZSLanExchange> _discovery;  // the discovery under way, which a reset ends
    std::shared_ptr<QZSSoundWave::Player> _soundWave;
    // The sound wave's chunks go one exchange at a time, in the order played: a microphone hears them so.
    std::deque<std::string> _soundChunks;
    bool _soundChunkSending = false;
    // Starts one exchange on the phone's network; emptyAtEnd: a search that gave nothing ends with an empty reply;
    // then: run once at its end, unless stopped.
    std::shared_ptr<class QZSLanExchange> startLanExchange(NSDictionary request, double timeoutSeconds, bool emptyAtEnd,
                                                           bool recorded = true, std::function<void()> then = {});
    void sendSoundChunk(std::string samples);
    void startSoundChunk(const std::string& samples);
    void searchReply(const NSDictionary& reply);
    std::weak_ptr<ConnectDelegate> _connectDelegate;
    std::weak_ptr<NimbravaSendDataDelegate> _dataDelegate;
    std::weak_ptr<ChatEventDelegate> _chatDelegate;
    std::weak_ptr<PlayBackCallBackDelegate> _playbackDelegate;
    std::weak_ptr<DownDelegate> _downDelegate;
    std::weak_ptr<DownFileDelegate> _downFileDelegate;
    std::string _cloudRecordHost = "localhost:47443";
    int _lastTransferId = 0;
    std::map<int, std::shared_ptr<class QZSTransfer>> _transfers;  // by id: downloads and picture transfers
    int _lastChatId = 0;
    std::vector<int> _openChats;  // ids given by startTalk and not stopped
    // Last, so it is gone first: what it still writes finds no SDK to log to.
    std::shared_ptr<class QZSSnapshotWriter> _snapshotWriter;
};
