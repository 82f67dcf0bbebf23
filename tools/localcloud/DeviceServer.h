#pragma once
// The simulated devices' stream listener: a second loopback TCP port of the service, a thread per connection
// through its handshake (and a recording's stream), one per channel's live stream after it, speaking the
// devices' framed protocol (DeviceStream/DeviceStreamProtocol.h). The handshake, which the player side follows:
//
//   client -> hello    payload JSON {"sn": serial, "ip": address, "channel": 1..channel count,
//                      "stream": "main" | "sub", "mode": "live" (the default) or one of the recordings' modes
//                      of DevicePlayback.h with its members}
//                      with "sn" empty or absent the device is the one that answers to "ip" (its LAN or hotspot
//                      address, kept with the device; a mapped one, as a relay would hand out)
//   client -> auth     payload JSON {"user": text, "password": text}
//   device -> control  payload JSON {"result": code}
//       0  success: video frames follow at once
//       2  the device is offline or no device has this serial (or address)
//       3  refused: the device takes no more connections
//       4  bad request: a hello or auth that does not parse, a channel out of range, an unknown stream, an "ip"
//          that is not a text
//       5  the device is online but this channel is offline
//       6  the file (or picture) a recordings' hello names is not one the device lists (DevicePlayback.h)
//      11  wrong user or password (or a share's login for what its share no longer grants); a client backed off
//          the device's logins gets it with "lockExpire", the seconds its back-off lasts
//      14  the device is factory-fresh: it takes no login before its activation (deviceadding/LanPort.h)
//   device -> video    the channel's moving test picture, H.264 Annex B, keyframe first, 25 frames a second
//                      (main 1280x720, sub 640x360), channel and stream set in every frame's header
//   device -> control  {"event": "end"} when the device ends the stream itself; it closes right after
//
// A connection whose first frame is a control frame asks the devices of a phone's network instead (a LAN search
// or an activation, deviceadding/LanPort.h) and gets no stream.
//
// After a failing result the device closes the connection. A malformed frame, a frame out of order or no
// handshake within 2 s closes it too, without an answer; past 256 open connections, or 64 of one client
// address, a new one is closed at once. A client address holds at most 32 streams (live and recordings); a
// login past them is answered 3. A stream the client stops reading is dropped with a reset, so its
// buffers go at once. Every live viewer of a channel's stream shares one encoder (devices/LiveBroadcast.h): a
// joiner starts at a keyframe, and a picture is encoded only when a viewer takes it. After 5 wrong logins of a device from one client address that client's logins of it are
// refused (11) without a look for a while that doubles at each further lock, on this port and at the command
// relay alike; the owner's phone, at another address, still logs in. The client ends a stream by closing; a device that closes without the "end" event has broken
// the stream.
//
// A share's receiver logs in with its share's own login (the password of its connect info), never the owner's:
// a live login needs the share's "view", a playback one its "localRecord"; on the connection talk needs
// "voice" (else {"talk": "refused"}), pan-tilt words "ptz", and setting packets that change the device are
// refused always (a data frame {"error": "refused"}); only reads are answered. The rights are read again each
// second, and a stream whose share ended or no longer grants its login's right is closed.
//
// The data channel: after a successful handshake the client may send data frames, each a first-generation
// packet of the data type in its header (devices/DataChannel.h); the device answers every setting packet with one
// data frame holding a JSON object, in order, between the video frames. What the packets set is kept per device
// and channel in the device service's settings (channel_settings: the channel's identifier from 0, -1 for the
// whole device), so it outlives the connection and the service. Talk audio shares the connection the same way:
// the device plays each talk frame (16-bit PCM) and its microphone hears it, so the same samples come back as a
// talk frame of its audio. A client that sends more than it reads is not read from until it catches up.

#include <atomic>
#include <chrono>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "AttemptLimits.h"
#include "DataChannel.h"
#include "DeviceStream/DeviceStreamProtocol.h"
#include "LiveBroadcast.h"
#include "Store.h"
#include "deviceadding/LanPort.h"

namespace LocalCloud {

// The devices speak the framed protocol the player side speaks too (platform/DeviceStream).
using DeviceStream::encodeStreamFrame;
using DeviceStream::StreamFrame;
using DeviceStream::StreamFrameKind;
using DeviceStream::StreamKind;
using DeviceStream::StreamParser;

struct DeviceFacts;
struct PlaybackFacts;

enum DeviceResult : int { kDeviceOK = 0, kDeviceOffline = 2, kDeviceRefused = 3, kDeviceBadRequest = 4,
                          kDeviceChannelOffline = 5, kDeviceWrongPassword = 11,
                          kDeviceNotActivated = 14 };

struct DeviceRecord {
    std::string serial;
    std::string name;
    std::string deviceType = "IPC";          // "IPC", "NVR" or "DVR"
    std::string accessProtocol = "REDERIRE1";  // "REDERIRE1", "ROROZEDA2" or "PUBLICCLOUD"
    std::string user = "admin";
    int channels = 1;  // 1 to 16
    bool online = true;
    std::string ip;  // the address it answers to in a hello without serial; empty: none
};

struct ChannelRecord {
    int number = 1;
    std::string name;
    bool online = true;
};

// Faults scripted per device in test mode; each absent one is off.
struct DeviceFaults {
    bool offline = false;
    bool wrongPassword = false;              // refuses every password
    std::optional<int> refuseAfter{};          // connections it takes before it refuses the rest
    std::optional<int> dropAfterFrames{};      // video frames it sends before it closes a stream (broken)
    bool timeout = false;                    // reads the hello and auth and never answers
    std::optional<int> endAfterFrames{};       // video frames it sends before it ends a stream ({"event": "end"})
    std::optional<int> slowBytesPerSecond{};   // the most it writes a second on each stream, after the result
    bool encrypted = false;                  // tells {"event": "encrypted"} before the first video frame
    bool basicInfo = false;                  // asks for the phone's basic information ({"event": "basic_info"}) first
    std::optional<int> reconnectAfterFrames{};  // video frames it sends before it asks for a new connection
                                                // ({"event": "reconnect"}) and closes
    bool refuseTalk = false;                 // answers talk audio with {"talk": "refused"} instead of playing it
    bool silentTalk = false;                 // takes talk audio and neither plays it back nor refuses it
    std::optional<int> stallAfterFrames{};   // video frames it sends before it goes silent, the connection open
    // Its recordings (DevicePlayback.h).
    std::optional<int> spanEndAfterFrames{};  // a playback of a span ends ({"event": "span_end"}) after N frames
    std::optional<int> failTransfersAfter{};  // a download or picture transfer fails after N frames or chunks
    bool shortTotal = false;                 // a download announces half its frames (a progress past 100)
    bool missingFiles = false;               // every file it lists is gone when asked for
    std::string listReply;                   // "empty", "not_object", "no_file_path" (the first record lacks it)
                                             // or "day_before" (a first file begun the day before)
    std::optional<int> listErrorcode{};      // the list and month replies carry this errorcode and nothing else
    DataReplyFault dataReply = DataReplyFault::None;  // how a live stream's setting packets are answered
};

class DeviceServer {
public:
    explicit DeviceServer(Store& store);

    // Stores (or replaces) a device owned by the account, its password salted and hashed, with its channels
    // ("Channel <n>", all online). False and *error for a value out of its range or an address another device has.
    bool storeDevice(long long accountId, const DeviceRecord& device, const std::string& password, std::string* error);
    std::optional<DeviceRecord> device(const std::string& serial);
    // Every channel of the device, in order; empty when there is no such device.
    std::vector<ChannelRecord> channels(const std::string& serial);
    // Sets one channel's state (and its name, when given). False when the device or the channel does not exist.
    bool setChannel(const std::string& serial, int channel, bool online, const std::optional<std::string>& name);

    // What a recording of the device's channel (from 0) is drawn with.
    PlaybackFacts playbackFacts(const std::string& serial, int channel);

    void setFaults(const std::string& serial, const DeviceFaults& faults);
    // The faults scripted for the device (none by default); the command relay honours them too.
    DeviceFaults faults(const std::string& serial);

    // Wrong logins of a device by a client (its address), on the stream port and at the command relay: while the
    // client is backed off, every login of it is refused without a look. The seconds the back-off lasts, or 0.
    long long loginBackedOff(const std::string& serial, const std::string& client) {
        return _loginFailures.lockedFor(serial + "\n" + client);
    }
    void loginChecked(const std::string& serial, const std::string& client, bool right);

    // The world's devices as they answer on a phone's network.
    LanPort& lan() { return _lan; }

    // Listens on 127.0.0.1:port (0: a free one); the port, or -1 and *error.
    int listen(int port, std::string* error);
    // Accepts connections until the process ends.
    void serve();

private:
    struct Accepted {
        std::string serial;
        int channel = 0;
        int stream = 0;
        // A share's receiver logged in with its share's login (none: the owner's password): the share, what its
        // login is for, and its rights as kept, read again while the stream runs.
        std::string shareNumber;
        std::string purpose;
        std::string permission;
        // An installer logged in with its remote-operation grant's login: the grant, checked while the stream runs.
        long long grantId = 0;
        // What the hello asks for: "live", or one of the recordings' modes (DevicePlayback.h) with its members.
        std::string mode = "live";
        nlohmann::json request;
        long long lockExpire = 0;  // refused because the client is backed off: the seconds left
        // The device's faults as they stood at the login: a connection keeps them, whatever is scripted after its
        // result went out.
        DeviceFaults fault;
    };
    // Serves one connection; true when a live broadcast took it over (and gives it back itself), else the
    // caller releases it. *streamed: it held one of its client's streams.
    bool session(int socket, const std::string& client, bool* streamed);
    // Closes a connection and gives back its room (and its client's stream, when it held one).
    void release(int socket, const std::string& client, bool streamed);
    bool takeStream(const std::string& client);
    // Answers a LAN request (the connection's first frame) and returns when all is said.
    void lanSession(int socket, const StreamFrame& request);
    int handshake(int socket, Accepted* accepted);
    bool watchLive(int socket, const std::string& client, const Accepted& accepted);
    std::optional<std::vector<uint8_t>> clientFrame(const StreamFrame& frame, const DeviceFacts& facts,
                                                    StreamKind stream, const Accepted& accepted,
                                                    DataReplyFault fault = DataReplyFault::None);

    Store& _store;
    int _listening = -1;
    std::atomic<int> _open{0};
    std::mutex _mutex;
    std::map<std::string, DeviceFaults> _faults;
    std::map<std::string, int> _connections;
    std::map<std::string, int> _clients;  // open connections by client address
    // Live video: streams by client address, and the channels' shared encoders.
    std::map<std::string, int> _streams;
    LiveBroadcasts _live;
    AttemptLimits _loginFailures;
    // A first-generation device restarted by its data channel takes no connection until then.
    std::map<std::string, std::chrono::steady_clock::time_point> _awayUntil;
    LanPort _lan{_store};
};

}  // namespace LocalCloud
