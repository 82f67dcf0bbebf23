#include "DeviceServer.h"
#include "deviceadding/Hotspots.h"
#include "deviceadding/WorldDevices.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <ctime>
#include <thread>

extern "C" {
#include <libavutil/log.h>
}

#include <nlohmann/json.hpp>

#include "DataChannel.h"
#include "DataReplyScript.h"
#include "DevicePlayback.h"
#include "DeviceServiceStore.h"
#include "DeviceStream/DeviceStreamProtocol.h"
#include "H264Encoder.h"
#include "PanTilt.h"
#include "Secrets.h"
#include "StoredSettings.h"
#include "deviceservice/RemoteOperationStore.h"
#include "deviceservice/ShareStore.h"
#include "TestPicture.h"

namespace LocalCloud {

namespace {

using json = nlohmann::json;
using Clock = std::chrono::steady_clock;

constexpr int kHandshakeTimeoutMs = 2'000;
constexpr int kSendTimeoutSeconds = 5;
// The handshake's outcome for a device scripted never to answer.
constexpr int kDeviceSilent = -2;
// The connection was a LAN request, answered already.
constexpr int kDeviceLanAnswered = -3;
// Connections at once, each a thread through its handshake: a bound, so a flood of idle clients cannot grow
// them without end.
constexpr int kMaximumConnections = 256;
// A client's share of them, so a few clients cannot shut out the others.
constexpr int kConnectionsPerClient = 64;
// What the kernel may hold for one stream the client does not read: a few pictures, not megabytes.
constexpr int kSendBufferBytes = 64 * 1024;
// Wrong logins of one device from one client before that client's logins of it are refused for a while (5 s,
// doubling up to 5 minutes).
constexpr AttemptLimits::Rule kDeviceLoginRule{5, std::chrono::seconds(600), std::chrono::seconds(5), true,
                                         std::chrono::seconds(300)};
// The handshake's frames are small; a client sending more is not one.
constexpr size_t kHandshakePayloadLimit = 4096;
// The streams (live or recordings) one client address holds at once: a phone's sixteen-window split twice
// over, while the streams of a page it leaves still close. Past them a login is answered "refused" (3).
constexpr int kStreamsPerClient = 32;

bool sendAllToClient(int socket, const std::vector<uint8_t>& bytes) {
    size_t sent = 0;
    while (sent < bytes.size()) {
        const ssize_t count = ::send(socket, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
        if (count < 0 && errno == EINTR) continue;
        if (count <= 0) return false;
        sent += size_t(count);
    }
    return true;
}

// Reads and answers nothing until the client closes, or the hold ends.
void holdSilently(int socket) {
    const auto until = Clock::now() + kSilentHold;
    while (Clock::now() < until) {
        pollfd poller{socket, POLLIN, 0};
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - Clock::now()).count();
        const int ready = ::poll(&poller, 1, int(std::max<long long>(left, 0)));
        if (ready < 0 && errno == EINTR) continue;
        if (ready <= 0) return;
        uint8_t buffer[4096];
        if (::recv(socket, buffer, sizeof buffer, 0) <= 0) return;
    }
}

// The client's address, as the login back-off tells clients apart.
std::string peerAddress(int socket) {
    sockaddr_in peer{};
    socklen_t size = sizeof peer;
    char address[INET_ADDRSTRLEN] = "";
    if (::getpeername(socket, reinterpret_cast<sockaddr*>(&peer), &size) == 0)
        inet_ntop(AF_INET, &peer.sin_addr, address, sizeof address);
    return address;
}

std::vector<uint8_t> clientControlFrame(const json& message) {
    StreamFrame frame;
    frame.kind = StreamFrameKind::Control;
    const std::string text = message.dump();
    frame.payload.assign(text.begin(), text.end());
    return encodeStreamFrame(frame);
}

// The next whole frame before the deadline; nothing when the peer closes, the bytes are bad or time runs out.
// It reads no byte past the frame: what a client sends right after its login (a seek, a pause) stays in the
// socket for the session that follows, whose own reader would otherwise never see it.
std::optional<StreamFrame> receiveFrame(int socket, StreamParser& parser, Clock::time_point deadline) {
    uint8_t header[::DeviceStream::kStreamHeaderSize];
    size_t headerFill = 0;
    size_t payloadLeft = 0;
    while (true) {
        if (auto frame = parser.nextFrame()) return frame;
        if (parser.hasFailed()) return std::nullopt;
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
        if (left <= 0) return std::nullopt;
        pollfd poller{socket, POLLIN, 0};
        if (::poll(&poller, 1, int(left)) <= 0) return std::nullopt;
        uint8_t buffer[4096];
        const size_t wanted = headerFill < ::DeviceStream::kStreamHeaderSize ? ::DeviceStream::kStreamHeaderSize - headerFill
                                                             : std::min(payloadLeft, sizeof buffer);
        if (wanted == 0) return std::nullopt;
        const ssize_t count = ::recv(socket, buffer, wanted, 0);
        if (count <= 0) return std::nullopt;
        if (headerFill < ::DeviceStream::kStreamHeaderSize) {
            std::memcpy(header + headerFill, buffer, size_t(count));
            headerFill += size_t(count);
            // The payload's length closes the header, big-endian.
            if (headerFill == ::DeviceStream::kStreamHeaderSize)
                payloadLeft = size_t(header[20]) << 24 | size_t(header[21]) << 16 | size_t(header[22]) << 8 |
                              size_t(header[23]);
        } else {
            payloadLeft -= size_t(count);
        }
        if (!parser.feed(buffer, size_t(count))) return std::nullopt;
    }
}

std::optional<json> payloadObject(const StreamFrame& frame) {
    const auto parsed = json::parse(frame.payload.begin(), frame.payload.end(), nullptr, false);
    if (!parsed.is_object()) return std::nullopt;
    return parsed;
}

std::string helloTextMember(const json& object, const char* name) {
    const auto found = object.find(name);
    return found != object.end() && found->is_string() ? found->get<std::string>() : std::string();
}

// A first-generation device's settings in the device service's state.

constexpr uint64_t kPanTiltReadInterval = 5;

int localSecondOfDay() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    return local.tm_hour * 3600 + local.tm_min * 60 + std::min(local.tm_sec, 59);
}

bool fieldOneOf(const std::string& value, std::initializer_list<const char*> allowed) {
    for (const char* item : allowed)
        if (value == item) return true;
    return false;
}

bool isAddress(const std::string& text) {
    uint8_t buffer[sizeof(in6_addr)];
    return inet_pton(AF_INET, text.c_str(), buffer) == 1 || inet_pton(AF_INET6, text.c_str(), buffer) == 1;
}

int timezoneHours() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    return int(local.tm_gmtoff / 3600);
}

std::string defaultChannelName(int number) { return "Channel " + std::to_string(number); }

// What the device sends back for a talk frame: the same samples as its own audio, or the refusal.
std::vector<uint8_t> talkAnswer(const StreamFrame& talk, uint8_t channel, StreamKind stream, bool refuse) {
    if (refuse) return clientControlFrame({{"talk", "refused"}});
    StreamFrame echo;
    echo.kind = StreamFrameKind::Talk;
    echo.channel = channel;
    echo.stream = stream;
    echo.timestamp = talk.timestamp;
    echo.payload = talk.payload;
    return encodeStreamFrame(echo);
}

// What a second-generation device's display and image settings change in its picture (DeviceCommands.cpp keeps
// them per channel, counted from 0): the name drawn, a flip upside down and a mirror.
struct PictureLook {
    std::string name;
    bool flip = false;
    bool mirror = false;
};

PictureLook pictureLook(Store& store, const std::string& serial, int channel, const std::string& name) {
    PictureLook look{name};
    DeviceServiceStore tables(store);
    const json osd = tables.setting(serial, channel, "cmd:osd", json::object());
    if (osd.is_object() && osd.contains("channelName") && osd["channelName"].is_string() &&
        !osd["channelName"].get<std::string>().empty())
        look.name = osd["channelName"].get<std::string>();
    const json adjust = tables.setting(serial, channel, "cmd:adjust", json::object());
    if (adjust.is_object()) {
        look.flip = adjust.value("bEnableST", false);
        look.mirror = adjust.value("bEnableMI", false);
    }
    return look;
}

void applyLook(TestPictureFrame& picture, const PictureLook& look) {
    const size_t stride = size_t(picture.stride), rows = size_t(picture.height), width = size_t(picture.width);
    if (look.flip)
        for (size_t top = 0, bottom = rows - 1; top < bottom; ++top, --bottom)
            std::swap_ranges(picture.pixels.begin() + long(top * stride), picture.pixels.begin() + long(top * stride + stride),
                             picture.pixels.begin() + long(bottom * stride));
    if (look.mirror) {
        auto* words = reinterpret_cast<uint32_t*>(picture.pixels.data());
        for (size_t row = 0; row < rows; ++row) std::reverse(words + row * (stride / 4), words + row * (stride / 4) + width);
    }
}

}  // namespace

DeviceServer::DeviceServer(Store& store) : _store(store), _loginFailures(kDeviceLoginRule) {}

void DeviceServer::loginChecked(const std::string& serial, const std::string& client, bool right) {
    if (right) _loginFailures.clear(serial + "\n" + client);
    else _loginFailures.count(serial + "\n" + client);
}

bool DeviceServer::storeDevice(long long accountId, const DeviceRecord& device, const std::string& password,
                               std::string* error) {
    if (device.serial.empty() || device.serial.size() > 64) return *error = "the serial is empty or too long", false;
    if (!fieldOneOf(device.deviceType, {"IPC", "NVR", "DVR"})) return *error = "deviceType is not IPC, NVR or DVR", false;
    if (!fieldOneOf(device.accessProtocol, {"REDERIRE1", "ROROZEDA2", "PUBLICCLOUD"}))
        return *error = "accessProtocol is not REDERIRE1, ROROZEDA2 or PUBLICCLOUD", false;
    if (device.channels < 1 || device.channels > 16) return *error = "the channel count is not 1 to 16", false;
    if (device.user.empty()) return *error = "the user is empty", false;
    if (!device.ip.empty() && !isAddress(device.ip)) return *error = "the ip is not an IPv4 or IPv6 address", false;
    if (!device.ip.empty()) {
        const auto holder = _store.query("SELECT serial FROM devices WHERE ip = ? AND serial != ?",
                                         {device.ip, device.serial});
        if (!holder.empty()) return *error = "the ip is another device's (" + Store::text(holder[0], 0) + ")", false;
    }
    const std::string hash = hashPassword(password);
    if (hash.empty()) return *error = "cannot hash the password", false;
    // A device stored anew starts with all its channels online under their plain names.
    const bool stored = _store.transaction([&] {
        const long long changed = _store.execute(
            "INSERT INTO devices (serial, account_id, name, device_type, access_protocol, user, password_hash, "
            "channels, online, ip) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?) ON CONFLICT (serial) DO UPDATE SET "
            "account_id = excluded.account_id, name = excluded.name, device_type = excluded.device_type, "
            "access_protocol = excluded.access_protocol, user = excluded.user, password_hash = excluded.password_hash, "
            "channels = excluded.channels, online = excluded.online, ip = excluded.ip",
            {device.serial, accountId, device.name, device.deviceType, device.accessProtocol, device.user, hash,
             static_cast<long long>(device.channels), static_cast<long long>(device.online ? 1 : 0), device.ip});
        if (changed < 0 || _store.execute("DELETE FROM device_channels WHERE serial = ?", {device.serial}) < 0)
            return false;
        for (int number = 1; number <= device.channels; ++number)
            if (_store.execute("INSERT INTO device_channels (serial, channel, name, online) VALUES (?, ?, ?, 1)",
                               {device.serial, static_cast<long long>(number), defaultChannelName(number)}) < 0)
                return false;
        // The login kept for the device before goes too (the device service's table, which may not exist yet).
        _store.execute("DELETE FROM device_logins WHERE serial = ?", {device.serial});
        return true;
    });
    if (!stored) return *error = "cannot store the device", false;
    // A device stored anew has a new password: the guesses at the old one no longer count.
    _loginFailures.clearStartingWith(device.serial + "\n");
    return true;
}

std::optional<DeviceRecord> DeviceServer::device(const std::string& serial) {
    const auto rows = _store.query(
        "SELECT serial, name, device_type, access_protocol, user, channels, online, ip FROM devices WHERE serial = ?",
        {serial});
    if (rows.empty()) {
        // A camera in set-up mode streams over its hotspot before any account holds it.
        const auto world = _lan.world();
        const auto found = world && offersHotspot(*world, serial) ? world->find(serial) : std::nullopt;
        if (!found) return std::nullopt;
        return DeviceRecord{found->serial, found->name, found->deviceType, "ROROZEDA2", "admin", found->channels, true,
                            kHotspotAddress};
    }
    const auto& row = rows[0];
    return DeviceRecord{Store::text(row, 0), Store::text(row, 1), Store::text(row, 2), Store::text(row, 3),
                        Store::text(row, 4), int(Store::integer(row, 5)), Store::integer(row, 6) != 0,
                        Store::text(row, 7)};
}

std::vector<ChannelRecord> DeviceServer::channels(const std::string& serial) {
    const auto record = device(serial);
    if (!record) return {};
    // A store from before the channels were kept has no rows: those channels are online under plain names.
    std::vector<ChannelRecord> channels;
    for (int number = 1; number <= record->channels; ++number)
        channels.push_back({number, defaultChannelName(number), true});
    const auto rows = _store.query("SELECT channel, name, online FROM device_channels WHERE serial = ?", {serial});
    for (const auto& row : rows) {
        const long long number = Store::integer(row, 0);
        if (number < 1 || number > record->channels) continue;
        channels[size_t(number - 1)] = {int(number), Store::text(row, 1), Store::integer(row, 2) != 0};
    }
    return channels;
}

bool DeviceServer::setChannel(const std::string& serial, int channel, bool online,
                              const std::optional<std::string>& name) {
    const auto known = channels(serial);
    if (channel < 1 || size_t(channel) > known.size()) return false;
    const std::string newName = name ? *name : known[size_t(channel - 1)].name;
    return _store.execute(
               "INSERT INTO device_channels (serial, channel, name, online) VALUES (?, ?, ?, ?) ON CONFLICT (serial, "
               "channel) DO UPDATE SET name = excluded.name, online = excluded.online",
               {serial, static_cast<long long>(channel), newName, static_cast<long long>(online ? 1 : 0)}) >= 0;
}

void DeviceServer::setFaults(const std::string& serial, const DeviceFaults& faults) {
    std::lock_guard lock(_mutex);
    _faults[serial] = faults;
    _connections[serial] = 0;
}

DeviceFaults DeviceServer::faults(const std::string& serial) {
    std::lock_guard lock(_mutex);
    const auto found = _faults.find(serial);
    return found == _faults.end() ? DeviceFaults() : found->second;
}

int DeviceServer::listen(int port, std::string* error) {
    // x264 reports its statistics at every stream's end; only warnings belong in the service's log.
    av_log_set_level(AV_LOG_WARNING);
    _listening = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (_listening < 0) return *error = std::string("no socket: ") + std::strerror(errno), -1;
    int yes = 1;
    ::setsockopt(_listening, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(uint16_t(port));
    socklen_t length = sizeof address;
    if (::bind(_listening, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::listen(_listening, 256) != 0 ||
        ::getsockname(_listening, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        *error = "cannot listen on 127.0.0.1:" + std::to_string(port) + ": " + std::strerror(errno);
        ::close(_listening);
        _listening = -1;
        return -1;
    }
    const int listening = ntohs(address.sin_port);
    _lan.setDevicePort(listening);
    return listening;
}

void DeviceServer::lanSession(int socket, const StreamFrame& request) {
    const auto object = payloadObject(request);
    if (!object) return;
    const LanPort::Answer answer = _lan.answer(*object);
    if (answer.holdSilent) {
        // Says nothing until the client gives up and closes (or the hold ends).
        holdSilently(socket);
        return;
    }
    for (const std::string& reply : answer.replies) {
        StreamFrame frame;
        frame.kind = StreamFrameKind::Control;
        frame.payload.assign(reply.begin(), reply.end());
        if (!sendAllToClient(socket, encodeStreamFrame(frame))) return;
    }
}

void DeviceServer::serve() {
    while (true) {
        const int socket = ::accept4(_listening, nullptr, nullptr, SOCK_CLOEXEC);
        if (socket < 0) {
            if (errno == EINTR || errno == ECONNABORTED || errno == EMFILE || errno == ENFILE) {
                if (errno == EMFILE || errno == ENFILE) std::this_thread::sleep_for(std::chrono::milliseconds(50));
                continue;
            }
            return;
        }
        sockaddr_in peer{};
        socklen_t peerSize = sizeof peer;
        char address[INET_ADDRSTRLEN] = "";
        if (::getpeername(socket, reinterpret_cast<sockaddr*>(&peer), &peerSize) == 0)
            inet_ntop(AF_INET, &peer.sin_addr, address, sizeof address);
        const std::string client = address;
        bool room = false;
        {
            std::lock_guard lock(_mutex);
            int& mine = _clients[client];
            if (_open < kMaximumConnections && mine < kConnectionsPerClient) {
                ++mine;
                ++_open;
                room = true;
            } else if (mine == 0) {
                _clients.erase(client);
            }
        }
        if (!room) {
            ::close(socket);
            continue;
        }
        std::thread([this, socket, client] {
            bool streamed = false;
            // A live stream goes on on its channel's broadcast, which lets the connection go when it ends.
            if (!session(socket, client, &streamed)) release(socket, client, streamed);
        }).detach();
    }
}

void DeviceServer::release(int socket, const std::string& client, bool streamed) {
    ::close(socket);
    std::lock_guard lock(_mutex);
    --_open;
    if (--_clients[client] == 0) _clients.erase(client);
    if (streamed && --_streams[client] == 0) _streams.erase(client);
}

bool DeviceServer::takeStream(const std::string& client) {
    std::lock_guard lock(_mutex);
    int& held = _streams[client];
    if (held >= kStreamsPerClient) return false;
    ++held;
    return true;
}

int DeviceServer::handshake(int socket, Accepted* accepted) {
    StreamParser parser(kHandshakePayloadLimit);
    const auto deadline = Clock::now() + std::chrono::milliseconds(kHandshakeTimeoutMs);
    const auto hello = receiveFrame(socket, parser, deadline);
    if (hello && hello->kind == StreamFrameKind::Control) {
        lanSession(socket, *hello);
        return kDeviceLanAnswered;
    }
    if (!hello || hello->kind != StreamFrameKind::Hello) return -1;
    const auto auth = receiveFrame(socket, parser, deadline);
    if (!auth || auth->kind != StreamFrameKind::Auth) return -1;
    const auto helloObject = payloadObject(*hello), authObject = payloadObject(*auth);
    if (!helloObject || !authObject) return kDeviceBadRequest;
    const std::string streamName = helloTextMember(*helloObject, "stream");
    const auto channelMember = helloObject->find("channel");
    const auto ipMember = helloObject->find("ip");
    if (channelMember == helloObject->end() || !channelMember->is_number_integer() ||
        !fieldOneOf(streamName, {"main", "sub"}) ||
        (ipMember != helloObject->end() && !ipMember->is_string() && !ipMember->is_null()))
        return kDeviceBadRequest;
    accepted->stream = streamName == "main" ? int(StreamKind::Main) : int(StreamKind::Sub);
    const auto modeMember = helloObject->find("mode");
    if (modeMember != helloObject->end()) {
        if (!modeMember->is_string()) return kDeviceBadRequest;
        accepted->mode = modeMember->get<std::string>();
        if (accepted->mode != "live" && !isPlaybackMode(accepted->mode)) return kDeviceBadRequest;
    }
    accepted->request = *helloObject;

    // Without a serial the client names the address it reached; the device answering there is the one.
    std::string serial = helloTextMember(*helloObject, "sn");
    std::optional<HotspotCamera> hotspot;
    if (serial.empty()) {
        const std::string ip = helloTextMember(*helloObject, "ip");
        const std::string network = helloTextMember(*helloObject, "wifi");
        if (ip == kHotspotAddress && network.rfind(kHotspotPrefix, 0) == 0) {
            // Over a camera's hotspot the camera answering on the phone's network is the one (Hotspots.h).
            const auto world = _lan.world();
            hotspot = world ? hotspotCamera(_store, *world, network) : std::nullopt;
            if (!hotspot) return kDeviceOffline;
            serial = hotspot->row.serial;
        } else {
            const auto rows = ip.empty() ? std::vector<Store::Row>()
                                         : _store.query("SELECT serial FROM devices WHERE ip = ?", {ip});
            if (rows.empty()) return kDeviceOffline;
            serial = Store::text(rows[0], 0);
        }
    }
    accepted->serial = serial;
    auto rows = _store.query(
        "SELECT user, password_hash, channels, online FROM devices WHERE serial = ?", {serial});
    if (hotspot && !hotspot->inStore) {
        // A camera in set-up mode is in no account yet: its login is the world's.
        const auto world = _lan.world();
        rows = {Store::Row{std::string("admin"), world->passwordHash(serial), (long long)hotspot->row.channels, 1LL}};
    }
    const DeviceFaults fault = faults(serial);
    accepted->fault = fault;
    if (!rows.empty() && fault.timeout) return kDeviceSilent;
    if (rows.empty() || Store::integer(rows[0], 3) == 0 || fault.offline) return kDeviceOffline;
    {
        std::lock_guard lock(_mutex);
        const auto away = _awayUntil.find(serial);
        if (away != _awayUntil.end() && std::chrono::steady_clock::now() < away->second) return kDeviceOffline;
    }
    const long long number = channelMember->get<long long>();
    if (number < 1 || number > Store::integer(rows[0], 2)) return kDeviceBadRequest;
    accepted->channel = int(number);
    // Added before its activation, the device has no password yet and takes no login at all.
    if (Store::text(rows[0], 1).empty()) return kDeviceNotActivated;
    // A device guessed at too often by this client refuses its every login for a while, the right one too.
    const std::string client = peerAddress(socket);
    accepted->lockExpire = loginBackedOff(serial, client);
    if (accepted->lockExpire > 0) return kDeviceWrongPassword;
    const std::string user = helloTextMember(*authObject, "user"), password = helloTextMember(*authObject, "password");
    if (const auto share = user == Store::text(rows[0], 0) ? ShareStore::loginOf(_store, serial, password) : std::nullopt) {
        // A receiver's right login leaves the count of guesses alone, so it cannot clear the way for more.
        if (fault.wrongPassword || !ShareStore::grants(share->permission, share->purpose)) return kDeviceWrongPassword;
        accepted->shareNumber = share->shareNumber;
        accepted->purpose = share->purpose;
        accepted->permission = share->permission;
    } else if (const auto grant = user == Store::text(rows[0], 0) ? RemoteOperationStore::loginOf(_store, serial, password)
                                                                  : std::nullopt) {
        // An installer does what the owner does while its grant lasts; its right login leaves the guesses alone.
        if (fault.wrongPassword) return kDeviceWrongPassword;
        accepted->grantId = *grant;
    } else {
        // The hash is checked even when the user is wrong, so both take the same time.
        bool passwordRight = false;
        try {
            passwordRight = verifyPassword(password, Store::text(rows[0], 1));
        } catch (const HashingBusy&) {
            return kDeviceRefused;
        }
        const bool loginRight = passwordRight && user == Store::text(rows[0], 0);
        loginChecked(serial, client, loginRight);
        if (fault.wrongPassword || !loginRight) return kDeviceWrongPassword;
    }
    const auto channelRows = _store.query("SELECT online FROM device_channels WHERE serial = ? AND channel = ?",
                                          {serial, number});
    if (!channelRows.empty() && Store::integer(channelRows[0], 0) == 0) return kDeviceChannelOffline;
    if (isPlaybackMode(accepted->mode)) {
        // A share's receiver plays recordings back only while its share grants them; its live login serves too
        // (the card downloads of the playback page connect with the live address's login).
        if (!accepted->shareNumber.empty() && !ShareStore::grants(accepted->permission, "localRecord"))
            return kDeviceWrongPassword;
        const int result = checkPlaybackRequest(_store, playbackFacts(accepted->serial, accepted->channel - 1), accepted->mode, accepted->request, fault);
        if (result != kDeviceOK) return result;
    }
    std::lock_guard lock(_mutex);
    int& taken = _connections[serial];
    if (fault.refuseAfter && taken >= *fault.refuseAfter) return kDeviceRefused;
    ++taken;
    return kDeviceOK;
}

PlaybackFacts DeviceServer::playbackFacts(const std::string& serial, int channel) {
    PlaybackFacts facts;
    facts.serial = serial;
    if (const auto record = device(serial)) facts.accessProtocol = record->accessProtocol;
    facts.channel = channel;
    for (const auto& each : channels(serial)) facts.channelNames.push_back(each.name);
    return facts;
}

bool DeviceServer::session(int socket, const std::string& client, bool* streamed) {
    int yes = 1;
    ::setsockopt(socket, IPPROTO_TCP, TCP_NODELAY, &yes, sizeof yes);
    const int sendBuffer = kSendBufferBytes;
    ::setsockopt(socket, SOL_SOCKET, SO_SNDBUF, &sendBuffer, sizeof sendBuffer);
    // The result goes out with a blocking send; the stream after it never blocks (PacedWriter).
    timeval sendTimeout{kSendTimeoutSeconds, 0};
    ::setsockopt(socket, SOL_SOCKET, SO_SNDTIMEO, &sendTimeout, sizeof sendTimeout);

    Accepted accepted;
    int result = handshake(socket, &accepted);
    if (result == kDeviceSilent) {
        // Holds the connection, reading and answering nothing, until the client gives up and closes.
        holdSilently(socket);
        return false;
    }
    if (result < 0) return false;
    if (result == kDeviceOK) {
        *streamed = takeStream(client);
        if (!*streamed) result = kDeviceRefused;
    }
    json answer = {{"result", result}};
    if (accepted.lockExpire > 0) answer["lockExpire"] = accepted.lockExpire;
    if (!sendAllToClient(socket, clientControlFrame(answer)) || result != kDeviceOK) return false;
    if (isPlaybackMode(accepted.mode)) {
        servePlayback(socket, _store, playbackFacts(accepted.serial, accepted.channel - 1), accepted.mode, accepted.request, accepted.fault);
        return false;
    }
    return watchLive(socket, client, accepted);
}

// What the client sends after the handshake, each frame kind on its own: data packets are answered; talk audio
// and playback requests will come beside them. Anything else is read and must still parse.
std::optional<std::vector<uint8_t>> DeviceServer::clientFrame(const StreamFrame& frame, const DeviceFacts& facts,
                                                              StreamKind stream, const Accepted& accepted,
                                                              DataReplyFault fault) {
    switch (frame.kind) {
    case StreamFrameKind::Data: {
        StoredSettings settings(_store, facts.serial);
        std::optional<json> answer;
        const DataFrameEffect effect =
            accepted.shareNumber.empty() ? DataFrameEffect::Reads : dataFrameEffect(frame.dataType, frame.payload);
        if (effect == DataFrameEffect::Changes)
            answer = refusedDataFrame("only the device's owner may change it");
        else if (effect == DataFrameEffect::SteersHead && !ShareStore::grants(accepted.permission, "ptz"))
            answer = refusedDataFrame("the share does not grant \"ptz\"");
        else if (restartsDevice(frame.dataType, frame.payload)) {
            // Read first: a factory reset forgets the device's settings, these among them.
            const auto away = std::chrono::milliseconds(restartMilliseconds(settings));
            DeviceServiceStore tables(_store);
            const long long restarts = tables.restartCount(facts.serial);
            answer = answerDataFrame(frame.dataType, frame.payload, facts, settings, fault);
            if (answer && answer->contains("packet_type")) {
                // It answers, then its streams end and it is away for a while.
                tables.setSetting(facts.serial, -1, "restarts", restarts + 1);
                std::lock_guard lock(_mutex);
                _awayUntil[facts.serial] = std::chrono::steady_clock::now() + away;
            }
        } else
            answer = answerDataFrame(frame.dataType, frame.payload, facts, settings, fault);
        if (!answer) return std::nullopt;
        StreamFrame reply;
        reply.kind = StreamFrameKind::Data;
        reply.channel = uint8_t(facts.channel);
        reply.stream = stream;
        reply.dataType = frame.dataType;
        const std::string text = answer->dump(-1, ' ', false, json::error_handler_t::replace);
        reply.payload.assign(text.begin(), text.end());
        return encodeStreamFrame(reply);
    }
    default:
        return std::nullopt;
    }
}

// A live stream joins its channel's broadcast (LiveBroadcast.h); what its client sends is answered there, on the
// broadcast's thread, with the rights and faults of its own login.
bool DeviceServer::watchLive(int socket, const std::string& client, const Accepted& accepted) {
    const auto record = device(accepted.serial);
    const auto channelList = channels(accepted.serial);
    if (!record || accepted.channel < 1 || size_t(accepted.channel) > channelList.size()) return false;
    const auto stream = StreamKind(accepted.stream);
    const ChannelRecord& channel = channelList[size_t(accepted.channel - 1)];
    // What the viewer's answers and checks share; they run on the broadcast's thread alone.
    struct Watch {
        Accepted accepted;
        DeviceFacts facts;
        DeviceFaults fault;
        long long restartsAtStart = 0;
    };
    auto watch = std::make_shared<Watch>(Watch{
        accepted,
        DeviceFacts{accepted.serial, record->name, record->deviceType, record->channels, accepted.channel, channel.name,
                    channel.online, timezoneHours()},
        accepted.fault, DeviceServiceStore(_store).restartCount(accepted.serial)});
    const DeviceFaults& fault = watch->fault;

    LiveViewer viewer;
    viewer.socket = socket;
    viewer.script = {fault.encrypted,       fault.basicInfo,        fault.reconnectAfterFrames, fault.endAfterFrames,
                     fault.dropAfterFrames, fault.stallAfterFrames, fault.slowBytesPerSecond};
    viewer.answer = [this, watch, stream](const StreamFrame& frame) -> std::optional<std::vector<uint8_t>> {
        const Accepted& mine = watch->accepted;
        if (frame.kind != StreamFrameKind::Talk) return clientFrame(frame, watch->facts, stream, mine, watch->fault.dataReply);
        if (watch->fault.silentTalk) return std::nullopt;
        const bool refused =
            watch->fault.refuseTalk || (!mine.shareNumber.empty() && !ShareStore::grants(mine.permission, "voice"));
        return talkAnswer(frame, uint8_t(mine.channel), stream, refused);
    };
    viewer.answerAfterFrames = [this, watch](const StreamFrame& frame) {
        if (frame.kind != StreamFrameKind::Data) return 0;
        StoredSettings settings(_store, watch->facts.serial);
        return dataAnswerAfterFrames(frame.dataType, frame.payload, settings);
    };
    viewer.stillWatching = [this, watch] {
        Accepted& mine = watch->accepted;
        // A restart of the device (reboot, factory reset, new firmware) breaks its streams.
        if (DeviceServiceStore(_store).restartCount(mine.serial) != watch->restartsAtStart) return false;
        // A grant that ended (its time, or its device left the owner) ends the installer's stream.
        if (mine.grantId != 0) return RemoteOperationStore::inForce(_store, mine.grantId);
        // A receiver's rights as its share holds them now: a withdrawn right ends its stream.
        if (mine.shareNumber.empty()) return true;
        mine.permission = ShareStore::permissionInForce(_store, mine.shareNumber);
        return ShareStore::grants(mine.permission, mine.purpose);
    };
    viewer.left = [this, socket, client] { release(socket, client, true); };

    LiveSource source;
    source.channel = uint8_t(accepted.channel);
    source.stream = stream;
    const bool secondGeneration = record->accessProtocol == "ROROZEDA2";
    source.draw = [this, serial = accepted.serial, number = accepted.channel, name = channel.name, secondGeneration,
                   size = streamSizeOf(stream), head = PanTiltPosition(),
                   look = PictureLook{channel.name}](uint64_t index) mutable {
        // The head's position is read a few times a second: a turn shows within a quarter second.
        if (index % kPanTiltReadInterval == 0) {
            StoredSettings stored(_store, serial);
            head = panTiltPosition(stored, number);
            if (secondGeneration) look = pictureLook(_store, serial, number - 1, name);
        }
        TestPictureContent content{look.name, serial, localSecondOfDay(), index};
        content.shiftX = panTiltShiftX(head, size.width);
        content.shiftY = panTiltShiftY(head, size.height);
        TestPictureFrame picture = drawTestPicture(content, size.width, size.height);
        applyLook(picture, look);
        return picture;
    };
    // Viewers of a channel's stream share its pictures while the channel looks the same to them.
    const std::string key = accepted.serial + "\n" + std::to_string(accepted.channel) + "\n" +
                            std::to_string(accepted.stream) + "\n" + record->accessProtocol + "\n" + channel.name;
    _live.watch(key, std::move(source), std::move(viewer));
    return true;
}

}  // namespace LocalCloud
