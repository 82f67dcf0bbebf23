#include "DeviceServer.h"

#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <ctime>
#include <thread>

extern "C" {
#include <libavutil/log.h>
}

#include <nlohmann/json.hpp>

#include "DeviceStreamProtocol.h"
#include "H264Encoder.h"
#include "Secrets.h"
#include "TestPicture.h"

namespace LocalCloud {

namespace {

using json = nlohmann::json;
using Clock = std::chrono::steady_clock;

constexpr int kHandshakeTimeoutMs = 10'000;
constexpr int kSendTimeoutSeconds = 5;
constexpr int kFramesPerSecond = 25;
// A thread a connection: a bound, so a flood of idle clients cannot grow them without end.
constexpr int kMaximumConnections = 256;
// The handshake's frames are small; a client sending more is not one.
constexpr size_t kHandshakePayloadLimit = 4096;

bool sendAll(int socket, const std::vector<uint8_t>& bytes) {
    size_t sent = 0;
    while (sent < bytes.size()) {
        const ssize_t count = ::send(socket, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
        if (count < 0 && errno == EINTR) continue;
        if (count <= 0) return false;
        sent += size_t(count);
    }
    return true;
}

bool sendControl(int socket, int result) {
    StreamFrame frame;
    frame.kind = StreamFrameKind::Control;
    const std::string text = json{{"result", result}}.dump();
    frame.payload.assign(text.begin(), text.end());
    return sendAll(socket, encodeStreamFrame(frame));
}

// The next whole frame before the deadline; nothing when the peer closes, the bytes are bad or time runs out.
std::optional<StreamFrame> receiveFrame(int socket, StreamParser& parser, Clock::time_point deadline) {
    while (true) {
        if (auto frame = parser.nextFrame()) return frame;
        if (parser.hasFailed()) return std::nullopt;
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
        if (left <= 0) return std::nullopt;
        pollfd poller{socket, POLLIN, 0};
        if (::poll(&poller, 1, int(left)) <= 0) return std::nullopt;
        uint8_t buffer[4096];
        const ssize_t count = ::recv(socket, buffer, sizeof buffer, 0);
        if (count <= 0) return std::nullopt;
        if (!parser.feed(buffer, size_t(count))) return std::nullopt;
    }
}

std::optional<json> payloadObject(const StreamFrame& frame) {
    const auto parsed = json::parse(frame.payload.begin(), frame.payload.end(), nullptr, false);
    if (!parsed.is_object()) return std::nullopt;
    return parsed;
}

std::string textMember(const json& object, const char* name) {
    const auto found = object.find(name);
    return found != object.end() && found->is_string() ? found->get<std::string>() : std::string();
}

int secondOfDay() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    return local.tm_hour * 3600 + local.tm_min * 60 + std::min(local.tm_sec, 59);
}

bool oneOf(const std::string& value, std::initializer_list<const char*> allowed) {
    for (const char* item : allowed)
        if (value == item) return true;
    return false;
}

}  // namespace

bool DeviceServer::storeDevice(long long accountId, const DeviceRecord& device, const std::string& password,
                               std::string* error) {
    if (device.serial.empty() || device.serial.size() > 64) return *error = "the serial is empty or too long", false;
    if (!oneOf(device.deviceType, {"IPC", "NVR", "DVR"})) return *error = "deviceType is not IPC, NVR or DVR", false;
    if (!oneOf(device.accessProtocol, {"REDERIRE1", "ROROZEDA2", "PUBLICCLOUD"}))
        return *error = "accessProtocol is not REDERIRE1, ROROZEDA2 or PUBLICCLOUD", false;
    if (device.channels < 1 || device.channels > 16) return *error = "the channel count is not 1 to 16", false;
    if (device.user.empty()) return *error = "the user is empty", false;
    const std::string hash = hashPassword(password);
    if (hash.empty()) return *error = "cannot hash the password", false;
    const long long changed = _store.execute(
        "INSERT INTO devices (serial, account_id, name, device_type, access_protocol, user, password_hash, channels, "
        "online) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?) ON CONFLICT (serial) DO UPDATE SET account_id = excluded.account_id, "
        "name = excluded.name, device_type = excluded.device_type, access_protocol = excluded.access_protocol, "
        "user = excluded.user, password_hash = excluded.password_hash, channels = excluded.channels, "
        "online = excluded.online",
        {device.serial, accountId, device.name, device.deviceType, device.accessProtocol, device.user, hash,
         static_cast<long long>(device.channels), static_cast<long long>(device.online ? 1 : 0)});
    if (changed < 0) return *error = "cannot store the device", false;
    return true;
}

std::optional<DeviceRecord> DeviceServer::device(const std::string& serial) {
    const auto rows = _store.query(
        "SELECT serial, name, device_type, access_protocol, user, channels, online FROM devices WHERE serial = ?",
        {serial});
    if (rows.empty()) return std::nullopt;
    const auto& row = rows[0];
    return DeviceRecord{Store::text(row, 0), Store::text(row, 1), Store::text(row, 2), Store::text(row, 3),
                        Store::text(row, 4), int(Store::integer(row, 5)), Store::integer(row, 6) != 0};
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
    return ntohs(address.sin_port);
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
        if (_open.fetch_add(1) >= kMaximumConnections) {
            --_open;
            ::close(socket);
            continue;
        }
        std::thread([this, socket] {
            session(socket);
            ::close(socket);
            --_open;
        }).detach();
    }
}

int DeviceServer::handshake(int socket, std::string* serial, int* channel, int* stream) {
    StreamParser parser(kHandshakePayloadLimit);
    const auto deadline = Clock::now() + std::chrono::milliseconds(kHandshakeTimeoutMs);
    const auto hello = receiveFrame(socket, parser, deadline);
    if (!hello || hello->kind != StreamFrameKind::Hello) return -1;
    const auto auth = receiveFrame(socket, parser, deadline);
    if (!auth || auth->kind != StreamFrameKind::Auth) return -1;
    const auto helloObject = payloadObject(*hello), authObject = payloadObject(*auth);
    if (!helloObject || !authObject) return kDeviceBadRequest;
    *serial = textMember(*helloObject, "sn");
    const std::string streamName = textMember(*helloObject, "stream");
    const auto channelMember = helloObject->find("channel");
    if (channelMember == helloObject->end() || !channelMember->is_number_integer() ||
        !oneOf(streamName, {"main", "sub"}))
        return kDeviceBadRequest;
    *stream = streamName == "main" ? int(StreamKind::Main) : int(StreamKind::Sub);

    const auto rows = _store.query(
        "SELECT user, password_hash, channels, online FROM devices WHERE serial = ?", {*serial});
    const DeviceFaults fault = faults(*serial);
    if (rows.empty() || Store::integer(rows[0], 3) == 0 || fault.offline) return kDeviceOffline;
    const long long number = channelMember->get<long long>();
    if (number < 1 || number > Store::integer(rows[0], 2)) return kDeviceBadRequest;
    *channel = int(number);
    // The hash is checked even when the user is wrong, so both take the same time.
    const bool passwordRight = verifyPassword(textMember(*authObject, "password"), Store::text(rows[0], 1));
    if (fault.wrongPassword || !passwordRight || textMember(*authObject, "user") != Store::text(rows[0], 0))
        return kDeviceWrongPassword;
    std::lock_guard lock(_mutex);
    int& taken = _connections[*serial];
    if (fault.refuseAfter && taken >= *fault.refuseAfter) return kDeviceRefused;
    ++taken;
    return kDeviceOK;
}

void DeviceServer::session(int socket) {
    int yes = 1;
    ::setsockopt(socket, IPPROTO_TCP, TCP_NODELAY, &yes, sizeof yes);
    timeval sendTimeout{kSendTimeoutSeconds, 0};
    ::setsockopt(socket, SOL_SOCKET, SO_SNDTIMEO, &sendTimeout, sizeof sendTimeout);

    std::string serial;
    int channel = 0, streamNumber = 0;
    const int result = handshake(socket, &serial, &channel, &streamNumber);
    if (result < 0) return;
    if (!sendControl(socket, result) || result != kDeviceOK) return;

    const auto record = device(serial);
    if (!record) return;
    const auto stream = StreamKind(streamNumber);
    const StreamSize size = streamSizeOf(stream);
    H264EncoderSettings settings;
    settings.width = size.width;
    settings.height = size.height;
    settings.framesPerSecond = kFramesPerSecond;
    std::unique_ptr<H264Encoder> encoder;
    try {
        encoder = std::make_unique<H264Encoder>(settings);
    } catch (const std::exception&) {
        return;
    }
    const std::optional<int> dropAfter = faults(serial).dropAfterFrames;
    // After the handshake the client only closes; anything it sends is read and must still parse.
    StreamParser incoming;
    const std::string channelName = "Channel " + std::to_string(channel);
    auto next = Clock::now();
    int sent = 0;
    for (uint64_t index = 0;; ++index) {
        if (dropAfter && sent >= *dropAfter) return;
        const TestPictureFrame picture =
            drawTestPicture({channelName, serial, secondOfDay(), index}, size.width, size.height);
        std::vector<EncodedAccessUnit> units;
        try {
            units = encoder->encode(picture);
        } catch (const std::exception&) {
            return;
        }
        for (const auto& unit : units) {
            if (dropAfter && sent >= *dropAfter) return;
            if (!sendAll(socket, encodeStreamFrame(videoStreamFrame(unit, uint8_t(channel), stream, kFramesPerSecond))))
                return;
            ++sent;
        }
        next += std::chrono::microseconds(1'000'000 / kFramesPerSecond);
        // Waits for the next frame's time while watching for the client closing or misbehaving.
        while (true) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(next - Clock::now()).count();
            pollfd poller{socket, POLLIN, 0};
            const int ready = ::poll(&poller, 1, int(std::max<long long>(left, 0)));
            if (ready < 0 && errno == EINTR) continue;
            if (ready <= 0) break;
            uint8_t buffer[4096];
            const ssize_t count = ::recv(socket, buffer, sizeof buffer, 0);
            if (count <= 0 || !incoming.feed(buffer, size_t(count))) return;
            while (incoming.nextFrame()) {
            }
        }
    }
}

}  // namespace LocalCloud
