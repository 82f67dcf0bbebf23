#pragma once
// What a simulated second-generation device answers about its timed snapshots (RecordStore::snapshots), through
// the command relay:
//   "snap_file_data_list_get" {"channelid", "start_time", "end_time"}: {"method", "error": {"errorcode",
//       "message"}, "result": {"data_list": [{"year", "month", "day", "hour", "min", "sec"}]}}, one entry a local day
//       of the span holding pictures, oldest first (hour, min and sec 0);
//   "snap_file_list_get" {"channelid", "start_time", "end_time", "page" (from 0), "page_size" (1 to 1000)}:
//       {..., "result": {"total_cnt", "snap_list": [{"name", "path", "file_size", "snap_type" (1, timed), "time":
//       {"year", "month", "day", "hour", "min", "sec"}}]}}, the span's pictures oldest first, one page of them.
// Times are objects of integers in the device's local time. A device that keeps no snapshots (another protocol)
// answers empty lists. A test scripts, under the device setting "script:<method>" (-1): "errorcode" (a number,
// a plain refusal), "errorcodeText" (the same code as a text), "emptyPages" (that many answers to a page after the
// first come with an empty "snap_list", "total_cnt" kept), "data" (a text the relay carries instead of the answer), "silent".

#include <nlohmann/json.hpp>

#include <string>

#include "DeviceServiceStore.h"
#include "Store.h"

namespace LocalCloud {

class SnapshotCommands {
public:
    SnapshotCommands(Store& store, DeviceServiceStore& tables) : _store(store), _tables(tables) {}
    static bool handles(const std::string& method);
    // The whole answer (DeviceCommands' shape, kScriptedData or kSilentAnswer as scripted).
    nlohmann::json answer(const DeviceRow& device, int channel, const nlohmann::json& command);

private:
    Store& _store;
    DeviceServiceStore& _tables;
};

}  // namespace LocalCloud
