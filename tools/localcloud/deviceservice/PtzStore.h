#pragma once
// The pan-tilt head of a simulated channel as its own commands see it: presets, patrols (cruise routes),
// trails, keep-watch and timed tasks. A trail that records keeps the moves started meanwhile as its nodes. A
// preset keeps where the head pointed when it was set, and calling it up turns the head there (PanTilt.h), which
// the channel's picture shows. One state per channel, kept in the device service's store ("cmd:ptz"),
// so a change made through the relay or through the service's "send_ptz_cmd" is what the next read answers,
// after a restart too. A channel that was never changed answers the state it leaves the factory with.
//
// Tests script faults per channel with the setting "ptz_fault" {"method" (only this one; every pan-tilt
// command without it), "errorcode" (the device refuses with it), "data" (the reply's "data" becomes this
// value instead of the answer's text)}.
#include <string>

#include <nlohmann/json.hpp>

#include "DataChannel.h"
#include "DeviceServiceStore.h"

namespace LocalCloud {

class PtzStore {
public:
    // Parameters the head cannot take; answered 32602 with the message.
    struct Invalid {
        std::string message;
    };

    explicit PtzStore(DeviceServiceStore& tables) : _tables(tables) {}

    // Whether the method is one of the head's stored commands (moves and focus are not).
    static bool handles(const std::string& method);
    // The "result" of one command for one channel (numbered from 0); throws Invalid. The head is where the
    // device keeps its channels' positions (numbered from 1).
    nlohmann::json answer(const std::string& serial, int channel, const std::string& method, const nlohmann::json& param,
                          DeviceSettings& head);
    // A move start the head took (by the signs of "panLeft" and "tiltUp"): while one of its trails records,
    // the move is kept as that trail's next node. Zoom alone is no node.
    void recordMove(const std::string& serial, int channel, long long panLeft, long long tiltUp);
    // The scripted fault for this method, or null.
    nlohmann::json fault(const std::string& serial, int channel, const std::string& method);
    // The state a channel leaves the factory with.
    static nlohmann::json factoryState();

private:
    DeviceServiceStore& _tables;
};

}  // namespace LocalCloud
