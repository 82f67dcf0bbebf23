#pragma once
// What the simulated world's devices answer on a phone's network, through the device port (DeviceServer.h):
// the player SDK names the network it is joined to in place of a broadcast there.
//
//   client -> control {"method": "search_device", "wifi": network[, "discovery": true]}
//   device -> control {"method": "search_device", "devices": [{"sn", "ip", "port", "active_status" (2 factory-
//                     fresh, 1 activated), "protocol", "verification_code" (cloud devices with one), "device_name",
//                     "channel_count", "deviceType"}]}, one reply or several, then it closes
//   client -> control {"method": "activate_device_req", "wifi", "device_id", "name", "passwd"}
//   device -> control {"method": "activate_device_resp", "errorcode": 0 | 1 refused (activated already) |
//                     2 password shorter than 8, "device_id": its serial}; the device then takes that password;
//                     nothing when no device of that serial is on the network
//
//   client -> control {"method": "sound_wave", "wifi", "samples": Base64 of 16-bit little-endian samples}: what
//                     the phone's loudspeaker gives out, 0.1 s at a time; every camera in set-up mode hears it
//                     (CameraSenses.h) and joins the network a whole frame names; no reply
//   client -> control {"method": "show_code", "wifi", "device_id", "text"}: the QR text the camera's lens read off
//                     the phone's screen; device -> {"method": "show_code_resp", "read": true | false}
//
// Scripted per network in test mode (LanScript): silence until the client's time-out, every record twice,
// the records spread over several replies, the replies repeated thousands of times, a malformed reply first,
// activation refused or unanswered, an answer naming another device; per device (LanDeviceAnswer) an errorcode,
// silence, a late or repeated answer, or one naming another device.

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "CameraSenses.h"

namespace LocalCloud {

class Store;
class WorldDevices;

struct LanScript {
    bool silent = false;       // a search gets no reply; the connection is held until the client ends it
    bool duplicates = false;   // every record comes twice
    int replies = 1;           // the records spread over this many replies (1 to 16)
    int repeats = 0;           // then the replies again this many times (0 to 5000): a network that floods
    bool malformed = false;    // a reply that is not JSON and a record without "sn" come first
    std::string activation;    // "" answers; "refuse" (errorcode 1), "silent" (no answer), "foreign" (a
                               // success naming another serial, and nothing for this one)
};

// How one device answers an activation, whatever its network's script says: "" as the world stands, "silent"
// (no answer), "late" (the answer is held and comes first in the next activation exchange on its network),
// "duplicate" (the answer twice), "foreign" (a success naming another serial, nothing for this one); a set
// errorcode refuses with that code and leaves the device factory-fresh.
struct LanDeviceAnswer {
    std::string answer;
    std::optional<int> errorcode;
};

class LanPort {
public:
    explicit LanPort(Store& store) : _store(store) {}
    void setWorld(std::shared_ptr<WorldDevices> world);
    std::shared_ptr<WorldDevices> world() {
        std::lock_guard lock(_mutex);
        return _world;
    }
    void setScript(const std::string& network, const LanScript& script);
    LanScript script(const std::string& network);
    // Replaces the device's own activation answer (an empty one: as the world stands).
    void setDeviceAnswer(const std::string& serial, const LanDeviceAnswer& answer);
    // The port the records name.
    void setDevicePort(int port) { _devicePort = port; }

    // The replies to one request, in order; holdSilent: say nothing and hold the connection.
    struct Answer {
        std::vector<std::string> replies;
        bool holdSilent = false;
    };
    Answer answer(const nlohmann::json& request);

private:
    Answer search(const std::string& network, const LanScript& script);
    Answer activate(const nlohmann::json& request, const std::string& network, const LanScript& script);
    // The replies of a device of the network by the network's script and its own state, before its own answer
    // script is applied.
    std::vector<std::string> activationReplies(WorldDevices& world, const std::string& serial,
                                               const std::string& password, const LanScript& script);
    Answer hear(const nlohmann::json& request, const std::string& network);
    Answer look(const nlohmann::json& request);

    Store& _store;
    int _devicePort = 0;
    std::mutex _mutex;
    std::shared_ptr<WorldDevices> _world;
    std::map<std::string, LanScript> _scripts;
    std::map<std::string, LanDeviceAnswer> _deviceAnswers;
    // Late answers per network, waiting for the next activation exchange there.
    std::map<std::string, std::vector<std::string>> _lateAnswers;
    // One ear for all the cameras near the phone, per network the phone is on.
    std::map<std::string, SoundWaveEar> _ears;
};

}  // namespace LocalCloud
