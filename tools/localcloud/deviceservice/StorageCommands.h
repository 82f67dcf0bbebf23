#pragma once
// What a device answers about its recording storage: "storage_get_info" with its disks, "storage_format" of one
// of them and "storage_format_get_progress" along the format's course. The kept storage facts (the channel
// setting "storage") are a camera's card as flat facts {"status", "totalSize", "usedSize", "freeSize"}, a list of
// such cards ([] for none), or the disks themselves under "disk": a list, or for a recorder a count of 1 to 8.
// Every disk reported names itself with "diskNum" (its number), "diskName" and "partionNum" beside "devName",
// "sizeMB", "usedMB" and "status".
//
// A format runs for the number of progress queries the device setting "storageFormatScript" {"unfinished": n}
// gives (2 unless set; -1 never ends); each of those answers "finished" false, the next one finishes it: the disk
// is then empty and "normal". Until then the disk reports "formating".

#include <string>

#include <nlohmann/json.hpp>

#include "DeviceServiceStore.h"
#include "SettingsCommands.h"

namespace LocalCloud {

class StorageCommands {
public:
    using Invalid = SettingsCommands::Invalid;

    explicit StorageCommands(DeviceServiceStore& tables) : _tables(tables) {}

    static bool handles(const std::string& method);
    // The "result" of the command for the channel of the device; throws Invalid for parameters it cannot take.
    nlohmann::json answer(const DeviceRow& device, int channel, const std::string& method, const nlohmann::json& param);
    // The disks a device reports from its kept storage facts.
    static nlohmann::json disksOf(const DeviceRow& device, const nlohmann::json& storage);

private:
    nlohmann::json format(const DeviceRow& device, int channel, const nlohmann::json& param);
    nlohmann::json progress(const DeviceRow& device, int channel, const nlohmann::json& param);
    // The disks as the device setting "storageCardScript" makes the card look: "absent" (no medium at all), "none"
    // (a slot without a card), "full" or "unformated"; as they are without it.
    nlohmann::json scriptedCard(const DeviceRow& device, nlohmann::json disks) const;
    // The index in `disks` of the disk the command names; throws Invalid when it names none.
    static size_t namedDisk(const nlohmann::json& disks, const nlohmann::json& param);
    // Keeps the disk's new state: the kept facts then hold the disk list itself.
    void keepDisk(const DeviceRow& device, int channel, size_t index, const nlohmann::json& disk);

    DeviceServiceStore& _tables;
};

}  // namespace LocalCloud
