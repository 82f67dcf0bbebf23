/*
 * Answers a phone's requests on behalf of the simulated devices on its network. answer picks the
 * handler by method and hands the network's script to search and activation, which build replies
 * from the world and then bend them as the scripts say. The mutex guards the world pointer, the
 * scripts, the late answers and the ears. Handlers copy what they need under it and call the world
 * after releasing it; it is not recursive, so no method that locks may be called while it is held.
 */
#include "LanPort.h"

#include <openssl/evp.h>

#include <algorithm>

#include "Store.h"
#include "Hotspots.h"
#include "WorldDevices.h"

namespace LocalCloud {

namespace {

using json = nlohmann::json;

constexpr int kActivatedStatus = 1, kFreshStatus = 2;
constexpr int kRefusedActivated = 1, kRefusedShortPassword = 2;
constexpr size_t kShortestPassword = 8, kLongestPassword = 64;
// The serial an answer of the "foreign" script names: no device of any network has it.
constexpr const char* kForeignSerial = "FOREIGN000001";

// A request that is not an object has no members to find, so it gives an empty string, just as a
// missing member or one of another kind does.
std::string requestTextMember(const json& object, const char* name) {
    const auto found = object.find(name);
    return found != object.end() && found->is_string() ? found->get<std::string>() : std::string();
}

json searchReply(json devices) { return {{"method", "search_device"}, {"devices", std::move(devices)}}; }

std::string activationReply(int code, const std::string& serial) {
    return json{{"method", "activate_device_resp"}, {"errorcode", code}, {"device_id", serial}}.dump();
}

}  // namespace

void LanPort::setWorld(std::shared_ptr<WorldDevices> world) {
    std::lock_guard lock(_mutex);
    _world = std::move(world);
}

void LanPort::setScript(const std::string& network, const LanScript& script) {
    std::lock_guard lock(_mutex);
    _scripts[network] = script;
}

// Returns a copy, so a script replaced while a request is running does not change that request.
LanScript LanPort::script(const std::string& network) {
    std::lock_guard lock(_mutex);
    const auto found = _scripts.find(network);
    return found == _scripts.end() ? LanScript() : found->second;
}

void LanPort::setDeviceAnswer(const std::string& serial, const LanDeviceAnswer& answer) {
    std::lock_guard lock(_mutex);
    // An errorcode of 0 still counts as set and keeps the entry; an answer with neither part
    // removes it.
    if (answer.answer.empty() && !answer.errorcode) _deviceAnswers.erase(serial);
    else _deviceAnswers[serial] = answer;
}

LanPort::Answer LanPort::answer(const json& request) {
    const std::string method = requestTextMember(request, "method");
    const std::string network = requestTextMember(request, "wifi");
    // A phone on no network reaches no device.
    if (network.empty()) return {};
    const LanScript scripted = script(network);
    if (method == "search_device") return search(network, scripted);
    if (method == "activate_device_req") return activate(request, network, scripted);
    if (method == "sound_wave") return hear(request, network);
    if (method == "show_code") return look(request);
    return {};
}

LanPort::Answer LanPort::hear(const json& request, const std::string& network) {
    const std::string encoded = requestTextMember(request, "samples");
    // A length of at least 4 keeps the look at the last two characters below in range. 0.1 s of
    // sound is 1600 bytes, or 2136 characters; the limit of 8192 characters holds 3072 samples.
    if (encoded.empty() || encoded.size() % 4 != 0 || encoded.size() > 8192) return {};
    std::string bytes(encoded.size() / 4 * 3, '\0');
    const int written = EVP_DecodeBlock(reinterpret_cast<unsigned char*>(bytes.data()),
                                        reinterpret_cast<const unsigned char*>(encoded.data()), int(encoded.size()));
    if (written < 0) return {};
    size_t size = size_t(written) - (encoded.back() == '=' ? 1 : 0) - (encoded[encoded.size() - 2] == '=' ? 1 : 0);
    // An odd last byte is dropped. The bytes 0x34 0x12 make 0x1234 whatever the host's byte order.
    std::vector<int16_t> samples(size / 2);
    for (size_t i = 0; i < samples.size(); ++i)
        samples[i] = int16_t(uint16_t(uint8_t(bytes[2 * i])) | uint16_t(uint8_t(bytes[2 * i + 1])) << 8);
    std::optional<ToldNetwork> told;
    std::shared_ptr<WorldDevices> world;
    {
        // The ear carries samples from one request to the next, so feeding it and taking its
        // result happen under one lock; chunks from concurrent requests cannot interleave inside
        // it.
        std::lock_guard lock(_mutex);
        auto& ear = _ears[network];
        ear.hear(samples.data(), samples.size());
        told = ear.take();
        world = _world;
    }
    // take has already emptied the ear, so a frame heard while no world is set is not kept for
    // later.
    if (told && world)
        for (const auto& serial : world->inSetUpMode()) world->joinNetwork(serial, told->name, told->password);
    return {};
}

LanPort::Answer LanPort::look(const json& request) {
    std::shared_ptr<WorldDevices> world;
    {
        std::lock_guard lock(_mutex);
        world = _world;
    }
    const std::string serial = requestTextMember(request, "device_id");
    const auto told = readProvisioningCode(requestTextMember(request, "text"), provisioningKey());
    // A well-formed code is not enough: the reply says true only when joinNetwork accepted the
    // device as well.
    const bool read = world && told && world->joinNetwork(serial, told->name, told->password);
    return {{json{{"method", "show_code_resp"}, {"read", read}}.dump()}, false};
}

LanPort::Answer LanPort::search(const std::string& network, const LanScript& scripted) {
    if (scripted.silent) return {{}, true};
    std::shared_ptr<WorldDevices> world;
    {
        std::lock_guard lock(_mutex);
        world = _world;
    }
    json records = json::array();
    if (world && network.rfind(kHotspotPrefix, 0) == 0) {
        // On a camera's hotspot discovery meets the one camera answering there (Hotspots.h).
        if (const auto camera = hotspotCamera(_store, *world, network)) {
            const auto placed = world->find(camera->row.serial);
            // A store device's hash is not looked up. The word only makes the string non-empty, so
            // that the record says activated.
            const std::string hash =
                camera->inStore ? std::string("stored") : world->passwordHash(camera->row.serial);
            // A world device is listed with its own protocol, not the one rowOf puts in the row
            // for commands over the hotspot.
            json record{{"sn", camera->row.serial},
                        {"ip", kHotspotAddress},
                        {"port", std::to_string(_devicePort)},
                        {"active_status", hash.empty() ? kFreshStatus : kActivatedStatus},
                        {"protocol", placed && !camera->inStore ? placed->accessProtocol : camera->row.accessProtocol},
                        {"device_name", camera->row.name},
                        {"channel_count", camera->row.channels},
                        {"deviceType", camera->row.deviceType}};
            const std::string code = world->code(camera->row.serial);
            if (!code.empty()) record["verification_code"] = code;
            records.push_back(std::move(record));
        }
    } else if (world) {
        for (const WorldDevice& device : world->onNetwork(network)) {
            json record{{"sn", device.serial},
                        {"ip", device.ip},
                        {"port", std::to_string(_devicePort)},
                        {"active_status", world->passwordHash(device.serial).empty() ? kFreshStatus : kActivatedStatus},
                        {"protocol", device.accessProtocol},
                        {"device_name", device.name},
                        {"channel_count", device.channels},
                        {"deviceType", device.deviceType}};
            // On an ordinary network the code is shown for this protocol alone, while the hotspot
            // branch shows it for a device of any protocol that has one.
            if (device.accessProtocol == "PUBLICCLOUD") {
                const std::string code = world->code(device.serial);
                if (!code.empty()) record["verification_code"] = code;
            }
            // This push copies because the duplicate after it may still need the record, and that
            // one moves it.
            records.push_back(record);
            if (scripted.duplicates) records.push_back(std::move(record));
        }
    }
    Answer answer;
    if (scripted.malformed) {
        answer.replies.push_back("{\"method\": \"search_device\", \"devices\": [");
        answer.replies.push_back(searchReply(json::array({json{{"ip", "192.168.1.99"}}, json("not a record")})).dump());
    }
    const size_t parts = size_t(std::clamp(scripted.replies, 1, 16));
    // Rounded up so that no record is left over: 5 records in 2 parts give 3 and 2, in 4 parts 2,
    // 2, 1 and an empty reply. With no devices at all the phone still gets replies, each with an
    // empty list.
    const size_t each = (records.size() + parts - 1) / std::max<size_t>(parts, 1);
    for (size_t part = 0; part < parts; ++part) {
        json slice = json::array();
        for (size_t index = part * each; index < std::min(records.size(), (part + 1) * each); ++index)
            slice.push_back(records[index]);
        answer.replies.push_back(searchReply(std::move(slice)).dump());
    }
    // Fixed before the loop, as the list grows while it runs. 3 replies with repeats at 2 become
    // 9, the malformed ones included.
    const size_t once = answer.replies.size();
    for (int round = 0; round < std::clamp(scripted.repeats, 0, 5000); ++round)
        for (size_t index = 0; index < once; ++index) answer.replies.push_back(answer.replies[index]);
    return answer;
}

// The device's own script wraps the outcome in the world. With "foreign", a set errorcode or
// "silent", activationReplies is not called and the device's state stays as it was. With "late" or
// "duplicate" the activation runs as usual and only the delivery of its answer changes.
LanPort::Answer LanPort::activate(const json& request, const std::string& network, const LanScript& scripted) {
    const std::string serial = requestTextMember(request, "device_id");
    LanDeviceAnswer own;
    std::vector<std::string> late;
    std::shared_ptr<WorldDevices> world;
    {
        std::lock_guard lock(_mutex);
        const auto found = _deviceAnswers.find(serial);
        if (found != _deviceAnswers.end()) own = found->second;
        // Taken out before this device is handled, so its own late answer waits for the next
        // exchange. If A is late, its request gets no answer from A; activating B on that network
        // then sends A's answer, followed by B's.
        late = std::exchange(_lateAnswers[network], {});
        world = _world;
    }
    std::vector<std::string> replies;
    const auto device = world && !serial.empty() ? world->find(serial) : std::nullopt;
    if (!device || device->wifi != network) {
        // No device of that serial here: nobody answers, but what was held back still comes.
    } else if (own.answer == "foreign") {
        replies.push_back(activationReply(0, kForeignSerial));
    } else if (own.errorcode) {
        replies.push_back(activationReply(*own.errorcode, serial));
    } else if (own.answer != "silent") {
        replies = activationReplies(*world, serial, requestTextMember(request, "passwd"), scripted);
    }
    if (own.answer == "duplicate" && !replies.empty()) replies.push_back(replies.front());
    if (own.answer == "late") {
        // Appended rather than assigned, because another exchange may have stored answers here
        // since the first lock was released.
        std::lock_guard lock(_mutex);
        auto& held = _lateAnswers[network];
        held.insert(held.end(), replies.begin(), replies.end());
        replies.clear();
    }
    // What an earlier device held back reaches the phone first.
    late.insert(late.end(), replies.begin(), replies.end());
    return {std::move(late), false};
}

// The order of the checks decides the answer: a device with a password gets the activated refusal
// even when the new password is too short. The script tests come before world.activate, so
// "silent", "foreign" and "refuse" leave the world unchanged.
std::vector<std::string> LanPort::activationReplies(WorldDevices& world, const std::string& serial,
                                                    const std::string& password, const LanScript& scripted) {
    if (scripted.activation == "silent") return {};
    if (scripted.activation == "foreign") return {activationReply(0, kForeignSerial)};
    if (scripted.activation == "refuse" || !world.passwordHash(serial).empty())
        return {activationReply(kRefusedActivated, serial)};
    // Sizes are in bytes: 7 is refused, 8 to 64 pass, and 65 gets the same code as one that is too
    // short.
    if (password.size() < kShortestPassword || password.size() > kLongestPassword)
        return {activationReply(kRefusedShortPassword, serial)};
    // A failed activation gives no reply at all. The store is updated after success because the
    // hash it copies is still empty before.
    if (!world.activate(serial, password)) return {};
    // A device an account holds already (added before its activation) is reached with its own password too.
    _store.execute("UPDATE devices SET password_hash = ? WHERE serial = ?", {world.passwordHash(serial), serial});
    return {activationReply(0, serial)};
}

}  // namespace LocalCloud
