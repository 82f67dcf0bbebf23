#pragma once
// The devices of the simulated world that no account holds yet: what a user can add by QR code, serial or LAN
// search. Each has its serial, protocol, type, channels, its state at the service (ONLINE, OFFLINE or
// UNREGISTERED), the verification code and configuration type ("ct") of its label, its LAN address, the Wi-Fi
// network it is on and whether it was activated (a factory-fresh one has no password yet). Binding one to an
// account stores it in the device store under that account; the world's row stays, so a device deleted from
// the account can be added again.
//
// What an account typed as the device's user and password when it added it is kept for the device list and the
// connect info to hand back: sealed (AES-256-GCM under a key of the service's), never in the clear on disk.

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "AttemptLimits.h"
#include "Store.h"

namespace LocalCloud {

struct WorldDevice {
    std::string serial;
    std::string name;
    std::string accessProtocol;  // "PUBLICCLOUD", "REDERIRE1" or "ROROZEDA2"
    std::string deviceType;      // "IPC", "NVR" or "DVR"
    int channels = 1;
    std::string state = "ONLINE";  // "ONLINE", "OFFLINE" or "UNREGISTERED"
    long long ct = 0;
    std::string ip;    // its LAN address
    std::string wifi;  // the network it is on
    bool activated = true;
};

// Seeded at the first start: an activated cloud camera with a code, a factory-fresh second-generation camera and
// a first-generation recorder on the network "Home", offline cloud cameras of "ct" 0, 6 and 8, and a factory-fresh
// second-generation camera in set-up mode. The one of "ct" 6 was reset: it has no password until it is activated,
// so the sound wave's road, whose label names no code, binds it without one.
inline const WorldDevice kSeededWorldDevices[] = {
    {"NBV770000077", "Gate camera", "PUBLICCLOUD", "IPC", 1, "ONLINE", 7, "192.168.1.31", "Home", true},
    {"NBV800000008", "New camera", "ROROZEDA2", "IPC", 1, "ONLINE", 0, "192.168.1.32", "Home", false},
    {"NBV900000009", "Office recorder", "REDERIRE1", "NVR", 4, "ONLINE", 0, "192.168.1.33", "Home", true},
    {"NBVA0000000A", "Attic camera", "PUBLICCLOUD", "IPC", 1, "OFFLINE", 0, "", "", true},
    {"NBVB0000000B", "Garage camera", "PUBLICCLOUD", "IPC", 1, "OFFLINE", 6, "", "", false},
    {"NBVC0000000C", "Shed camera", "PUBLICCLOUD", "IPC", 1, "OFFLINE", 8, "", "", true},
    // Factory-fresh and in set-up mode: its hotspot "ZUD-A-NBVF0000000F" takes a first password.
    {"NBVF0000000F", "Porch camera", "ROROZEDA2", "IPC", 1, "OFFLINE", 0, "", "", false},
};

class WorldDevices {
public:
    // The key is the service's, read at each use (the service loads it after the routes are made).
    WorldDevices(Store& store, const std::string& sealingKey);

    // The tables (fixed SQL text).
    static const char* schema();

    // Stores (or replaces) a world device with its verification code and, when activated, its password (both
    // kept hashed). False and *error for a value out of range.
    bool put(const WorldDevice& device, const std::string& code, const std::string& password, std::string* error);
    std::optional<WorldDevice> find(const std::string& serial);
    // Whether a binding proves it holds the device: by its label's code (a device without one is proven by none)
    // or by its own password (a factory-fresh one has none to prove). Wrong proofs count for the device and the
    // client address that gave them; a locked client is refused without a look, the right proof too, while the
    // owner on another phone still binds. Placing the device anew forgets its counts.
    enum class Proof { Right, Wrong, Locked };
    Proof proveByCode(const std::string& serial, const std::string& code, const std::string& client);
    Proof proveByPassword(const std::string& serial, const std::string& password, const std::string& client);
    // The device's own code, as it tells it on its network; empty for none (or one kept before codes were).
    std::string code(const std::string& serial);
    // The hash of the device's own password; empty while it is factory-fresh.
    std::string passwordHash(const std::string& serial);
    // The device takes its first (or a new) password.
    bool activate(const std::string& serial, const std::string& password);
    // The world devices on a Wi-Fi network, in serial order.
    std::vector<WorldDevice> onNetwork(const std::string& wifi);

    // A camera in set-up mode told a network's name and password (through its hotspot, a QR code it read or a
    // sound wave it heard). With a network of the world and its right password it joins it and turns ONLINE
    // at the service once the service was asked about it `joinAfter` times (the scripted delay, 2 unless
    // set); the wrong password, an unknown network or a camera that is not offline changes nothing. Neither
    // text is kept or logged. True when it is joining.
    bool joinNetwork(const std::string& serial, const std::string& name, const std::string& password);
    // The protocol queries a camera that joins takes before it is ONLINE (0: at once).
    bool setJoinAfter(const std::string& serial, int queries);
    // One protocol query of the serial: a join under way counts down and ends ONLINE on the network.
    void askedAbout(const std::string& serial);
    // The offline cameras: reset and waiting near the phone for a network (they hear its sound wave).
    std::vector<std::string> inSetUpMode();
    // The network a camera is joining, empty when none.
    std::string joining(const std::string& serial);

    // The login an account gave for a bound device: kept sealed; nothing when none is kept.
    bool keepLogin(const std::string& serial, const std::string& user, const std::string& password);
    std::optional<std::string> keptPassword(const std::string& serial);
    std::optional<std::string> keptUser(const std::string& serial);
    void forgetLogin(const std::string& serial);

private:
    std::string seal(const std::string& plain, const std::string& serial) const;
    std::optional<std::string> open(const std::string& sealed, const std::string& serial) const;

    Proof proven(const std::string& serial, const std::string& client, const std::function<bool()>& right);

    Store& _store;
    const std::string& _key;
    AttemptLimits _proofFailures;  // by serial and client address
};

}  // namespace LocalCloud
