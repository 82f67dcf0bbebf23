#pragma once
// What the simulated second-generation and cloud devices answer to a JSON command {"method", "param"}, whether it
// came through the command relay (second-generation devices) or the device service's transparent path (cloud
// devices, "/v1/udms/trans_cmd"). A command's settings live in the device service's store, one state per device and
// channel (channel_settings), so a value set through either path is what the next command reads, after a restart
// too; some share their key with a service path (the status light, the storage facts).
//
// An answer is {"method", "result", "error": {"errorcode", "message"}}: errorcode 0 for success, -32601
// "Method not found" for a command the device does not know, 32602 "Invalid params" for parameters it cannot
// take, 1004 for a wrong user or password, 3007 for what a share's receiver may not send and 3208 for a device
// the service cannot reach. Later device pages
// add their commands to the table in DeviceCommands.cpp.
//
// A test scripts one command's answer under the device setting "script:<method>" (-1): {"errorcode": N} refuses
// it, {"data": TEXT} answers that text ({"data": null}: a reply whose "data" is null), {"unreadable": true} data that does not read as JSON, {"emptyResult":
// true} success with an empty result (none of these carries the command out), {"silent": true} carries it out
// without an answer.

#include <string>

#include <nlohmann/json.hpp>

#include "DeviceServiceStore.h"
#include "Store.h"

namespace LocalCloud {

// The member of an answer that holds a scripted "data" (PtzStore.h); never a device's own.
inline constexpr const char* kScriptedData = "#scriptedData";
// The member of an answer that the device carried the command out and never answered; the relay then reports
// the device silent.
inline constexpr const char* kSilentAnswer = "#silent";

enum DeviceCommandError : long long {
    kCommandOK = 0,
    kCommandWrongLogin = 1004,
    kCommandDeviceOffline = 3208,
    kCommandNotPermitted = 3007,  // a share's receiver sent what its share does not let it
    kCommandInvalidParams = 32602,
    kCommandUnknownMethod = -32601,
};

class DeviceCommands {
public:
    DeviceCommands(Store& store, DeviceServiceStore& tables) : _store(store), _tables(tables) {}

    // The device's answer to one command for one of its channels (0 is the first). A command that is not an
    // object with a "method" text is answered as a device answers one it cannot read.
    nlohmann::json answer(const DeviceRow& device, int channel, const nlohmann::json& command);
    // The answer of a cloud device the device service hands a command: 3208 when it cannot reach the device
    // (not a cloud device, offline, or `unreachable` as a test scripts it) or the channel.
    nlohmann::json answerCloudDevice(const DeviceRow& device, int channel, const nlohmann::json& command, bool unreachable);
    // The channel a relayed command names in its "param" ("channelid", a number or its text; 0 when absent);
    // -1 when it names none the device has.
    static int channelOfCommand(const DeviceRow& device, const nlohmann::json& command);
    // Whether a command only asks the device (a share's receiver may send it); whether it asks the pan-tilt
    // head, or steers it (moves, zoom and focus, calling up a preset, running or stopping a tour), which the
    // receiver may with the share's "ptz". Any other changes the device, the head's presets, cruises, trails,
    // keep-watch, timed tasks and tracking too.
    static bool onlyReads(const std::string& method);
    static bool asksHead(const std::string& method);
    static bool steersHead(const std::string& method);
    // Whether a share's receiver whose share keeps `permission` may send the command: reads, and asking and
    // steering the head with "ptz"; no change of the device. Every way a command reaches a device asks this.
    static bool receiverMay(const nlohmann::json& command, const std::string& permission);
    // Whether user and password are the device's login; the hash is checked even for a wrong user.
    bool loginMatches(const std::string& serial, const std::string& user, const std::string& password);
    // What a reply carries as "data" for an answer: its JSON text, or the value a test scripted instead.
    static nlohmann::json replyData(const nlohmann::json& answer);
    // A refusal as the device words it.
    static nlohmann::json refusal(const nlohmann::json& command, long long errorcode, const std::string& message);

private:
    Store& _store;
    DeviceServiceStore& _tables;
};

}  // namespace LocalCloud
