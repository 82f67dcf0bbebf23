/*
 * Answers the storage commands from settings kept per device and channel, with no real disk behind
 * them. disksOf() turns whichever form the facts are kept in into one list of named disk objects,
 * and reading and formatting both work on that list. format() and progress() change one entry and
 * pass it to keepDisk(), which puts it back into the kept facts. A format has no timer: its
 * countdown is a second setting that progress queries move on, so it needs those queries to end.
 * Scripted looks are laid over the list for the answer and are not kept.
 */
#include "StorageCommands.h"

#include <algorithm>
#include <cctype>
#include <optional>
#include <set>

namespace LocalCloud {

namespace {

using json = nlohmann::json;

constexpr long long kStorageUnfinishedPolls = 2;
constexpr long long kStorageMostDisks = 8;
constexpr long long kStoragePartitions = 1;
const char* const kStorageFormatState = "cmd:storage_format";

// Used and free add up to the total: 12048 + 18388 = 30436. With no "disk" member, disksOf() reads
// this as one card for a camera but gives a recorder its two factory disks.
json storageFallback() { return {{"status", "NORMAL"}, {"totalSize", 30436}, {"usedSize", 12048}, {"freeSize", 18388}}; }

std::string storageLowered(std::string text) {
    // The cast is needed because tolower() is undefined for a negative char, which a byte above
    // 127 can be.
    for (char& c : text) c = char(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

std::string storageRaised(std::string text) {
    for (char& c : text) c = char(std::toupper(static_cast<unsigned char>(c)));
    return text;
}

bool storageCamera(const DeviceRow& device) { return device.deviceType == "IPC"; }

// The names a disk goes by: a camera's cards, a recorder's hard disks.
std::string storageDiskNameAt(const DeviceRow& device, size_t index) {
    // Index 2 gives "mmcblk2" on a camera and "sdc" on a recorder; the modulo keeps the letter
    // within a to z.
    return storageCamera(device) ? "mmcblk" + std::to_string(index) : std::string("sd") + char('a' + index % 26);
}
std::string storageDevNameAt(const DeviceRow& device, size_t index) {
    if (storageCamera(device)) return index == 0 ? "SD" : "SD" + std::to_string(index + 1);
    return "HDD" + std::to_string(index + 1);
}

// A disk with the members that name it, the given ones kept.
json storageNamed(const DeviceRow& device, size_t index, json disk) {
    // An entry that is no object passes through unnamed, so code that walks the list has to test
    // is_object() again.
    if (!disk.is_object()) return disk;
    // Numbers count from 0 while the "HDD" names count from 1, so disk 0 of a recorder is "HDD1".
    if (!disk.contains("diskNum")) disk["diskNum"] = (long long)index;
    if (!disk.contains("diskName")) disk["diskName"] = storageDiskNameAt(device, index);
    if (!disk.contains("partionNum")) disk["partionNum"] = kStoragePartitions;
    if (!disk.contains("devName")) disk["devName"] = storageDevNameAt(device, index);
    return disk;
}

// A card kept as flat facts, as the device reports it.
json storageCardDisk(const json& card) {
    // value() throws on anything but an object, so a null card becomes an empty object and takes
    // the default of each member.
    const json facts = card.is_object() ? card : json::object();
    return {{"sizeMB", facts.value("totalSize", 30436LL)},
            {"usedMB", facts.value("usedSize", 12048LL)},
            {"status", storageLowered(facts.value("status", std::string("NORMAL")))}};
}

// A recorder's disks as it leaves the factory: the first in use, then empty ones and half-full ones.
json storageRecorderDisk(size_t index) {
    // Sizes alternate by position. Index 2 has 1907729 MB with 1907729 / 2 = 953864 used, index 3
    // has 953869 MB and is unformatted.
    const long long size = index % 2 == 0 ? 1907729 : 953869;
    if (index == 0) return {{"sizeMB", size}, {"usedMB", 1203321}, {"status", "using"}};
    if (index % 2 == 1) return {{"sizeMB", size}, {"usedMB", 0}, {"status", "unformated"}};
    return {{"sizeMB", size}, {"usedMB", size / 2}, {"status", "normal"}};
}

// The disk number a command names: a number or its text.
std::optional<long long> storageDiskNumber(const json& value) {
    if (value.is_number_integer()) return value.get<long long>();
    if (value.is_string()) {
        const std::string text = value.get<std::string>();
        // Five digits at most keep stoll() from overflowing. A sign fails the digit test, so the
        // text "-1" gives no number although the integer -1 does.
        if (!text.empty() && text.size() < 6 && text.find_first_not_of("0123456789") == std::string::npos)
            return std::stoll(text);
    }
    return std::nullopt;
}

}  // namespace

bool StorageCommands::handles(const std::string& method) {
    static const std::set<std::string> methods = {"storage_get_info", "storage_format", "storage_format_get_progress"};
    return methods.count(method) != 0;
}

json StorageCommands::disksOf(const DeviceRow& device, const json& storage) {
    json disks = json::array();
    if (storage.is_array()) {
        for (const auto& card : storage) disks.push_back(storageCardDisk(card));
    } else if (storage.is_object() && storage.contains("disk") && storage["disk"].is_array()) {
        disks = storage["disk"];
    } else if (storage.is_object() && storage.contains("disk") && storage["disk"].is_number_integer()) {
        // A count outside the range is pulled into it: 0 gives one disk, 12 gives eight.
        const long long count = std::clamp(storage["disk"].get<long long>(), 1LL, kStorageMostDisks);
        for (long long i = 0; i < count; ++i) disks.push_back(storageCamera(device) ? storageCardDisk(json()) : storageRecorderDisk(size_t(i)));
    } else if (storageCamera(device)) {
        disks.push_back(storageCardDisk(storage));
    } else {
        disks = json::array({storageRecorderDisk(0), storageRecorderDisk(1)});
    }
    // Naming comes last so that disks from each form get the same members. The order of the kept
    // list is preserved, which keepDisk() relies on when it uses the index.
    for (size_t i = 0; i < disks.size(); ++i) disks[i] = storageNamed(device, i, disks[i]);
    return disks;
}

json StorageCommands::answer(const DeviceRow& device, int channel, const std::string& method, const json& param) {
    // A method other than the two format commands is answered as a read, so callers should ask
    // handles() first.
    if (method == "storage_format") return format(device, channel, param);
    if (method == "storage_format_get_progress") return progress(device, channel, param);
    json storage = _tables.setting(device.serial, channel, "storage", storageFallback());
    // Flat facts stay in the answer beside "disk"; a kept list of cards has no members to carry
    // over and starts from an empty object.
    json facts = storage.is_object() ? storage : json::object();
    facts["disk"] = scriptedCard(device, disksOf(device, storage));
    return facts;
}

json StorageCommands::scriptedCard(const DeviceRow& device, json disks) const {
    // The script is read under channel -1, so it applies whichever channel the command names.
    // `disks` is a copy, and a script text not matched below leaves it unchanged.
    const json script = _tables.setting(device.serial, -1, "storageCardScript", json());
    if (!script.is_string()) return disks;
    const std::string card = script.get<std::string>();
    if (card == "absent") return json::array();
    for (auto& disk : disks) {
        if (!disk.is_object()) continue;
        if (card == "none") {
            disk["status"] = "none";
            disk["sizeMB"] = 0;
            disk["usedMB"] = 0;
        } else if (card == "full") {
            disk["status"] = "full";
            disk["usedMB"] = disk.value("sizeMB", json(0));
        } else if (card == "unformated") {
            disk["status"] = "unformated";
            disk["usedMB"] = 0;
        }
    }
    return disks;
}

size_t StorageCommands::namedDisk(const json& disks, const json& param) {
    if (!param.is_object()) throw Invalid{"\"param\" must be an object"};
    // The number is required, while name and partition are checked only when given. A number may
    // come as 1 or "1".
    const auto number = param.contains("diskNum") ? storageDiskNumber(param["diskNum"]) : std::nullopt;
    if (!number) throw Invalid{"\"diskNum\" must be a disk number"};
    for (size_t i = 0; i < disks.size(); ++i) {
        const json& disk = disks[i];
        // The search goes by the disk's own number, not its position, since a kept list may number
        // its disks differently. The first match decides: a wrong name or partition then throws
        // instead of trying a later disk.
        if (!disk.is_object() || storageDiskNumber(disk.value("diskNum", json())) != number) continue;
        if (param.contains("diskName")) {
            // The second generation names the disk by its "devName".
            const json& name = param["diskName"];
            if (!name.is_string() || (name != disk.value("diskName", json()) && name != disk.value("devName", json())))
                throw Invalid{"\"diskName\" is not the disk's"};
        }
        if (param.contains("partionNum")) {
            // "-1" is the whole disk.
            const json& partition = param["partionNum"];
            const bool whole = partition == json("-1") || partition == json(-1);
            const auto part = storageDiskNumber(partition);
            // A disk that does not say otherwise has one partition, so 1 passes while 0 and 2 are
            // refused.
            if (!whole && (!part || *part < 1 || *part > disk.value("partionNum", kStoragePartitions)))
                throw Invalid{"\"partionNum\" must be -1 or a partition of the disk"};
        }
        return i;
    }
    throw Invalid{"no such disk"};
}

void StorageCommands::keepDisk(const DeviceRow& device, int channel, size_t index, const json& disk) {
    json storage = _tables.setting(device.serial, channel, "storage", storageFallback());
    const auto flat = [&disk](json card) {
        // The card's own total wins over the disk's size. Emptying the fallback card gives a free
        // size of 30436 - 0 = 30436; the lower bound of 0 covers a used size above the total.
        const long long size = card.value("totalSize", disk.value("sizeMB", 0LL));
        card["usedSize"] = disk.value("usedMB", 0LL);
        card["freeSize"] = std::max(0LL, size - disk.value("usedMB", 0LL));
        // Flat cards hold the status in capitals and disks in small letters; storageCardDisk()
        // lowers it again on reading.
        card["status"] = storageRaised(disk.value("status", std::string("normal")));
        return card;
    };
    // Kept in the form it was kept in, so the card list of the playback pages reads the same.
    if (storage.is_array() && index < storage.size() && storage[index].is_object()) {
        storage[index] = flat(storage[index]);
    } else if (storage.is_object() && !storage.contains("disk") && storageCamera(device) && index == 0) {
        storage = flat(storage);
    } else {
        // The full list is built before `storage` may be replaced, otherwise the other disks would
        // be lost. A recorder kept as a count of 3 becomes a list of three disks here, the count
        // being overwritten.
        json disks = disksOf(device, storage);
        if (index < disks.size()) disks[index] = disk;
        if (!storage.is_object()) storage = json::object();
        storage["disk"] = disks;
    }
    if (!_tables.setSetting(device.serial, channel, "storage", storage)) throw Invalid{"the storage could not be kept"};
}

json StorageCommands::format(const DeviceRow& device, int channel, const json& param) {
    const json disks = disksOf(device, _tables.setting(device.serial, channel, "storage", storageFallback()));
    const size_t index = namedDisk(disks, param);
    json disk = disks[index];
    // The scripted look is tried on this disk alone, so a slot scripted as "none" is refused even
    // when the kept disk is present.
    const json shown = scriptedCard(device, json::array({disk}));
    if (disk.value("status", std::string()) == "none" || (!shown.empty() && shown[0].value("status", std::string()) == "none"))
        throw Invalid{"the disk is missing"};
    disk["status"] = "formating";
    keepDisk(device, channel, index, disk);
    const json script = _tables.setting(device.serial, -1, "storageFormatScript", json::object());
    const long long unfinished = script.is_object() ? script.value("unfinished", kStorageUnfinishedPolls) : kStorageUnfinishedPolls;
    // The channel has one such state, tied to the disk by its number; a new format replaces it.
    // "left" counts down while "total" stays as the base of the percentage.
    const json state = {{"diskNum", disk["diskNum"]}, {"left", unfinished}, {"total", unfinished}, {"finished", false}};
    if (!_tables.setSetting(device.serial, channel, kStorageFormatState, state)) throw Invalid{"the format could not start"};
    return json::object();
}

json StorageCommands::progress(const DeviceRow& device, int channel, const json& param) {
    const json disks = disksOf(device, _tables.setting(device.serial, channel, "storage", storageFallback()));
    const size_t index = namedDisk(disks, param);
    json state = _tables.setting(device.serial, channel, kStorageFormatState, json());
    const json idle = {{"progress", 0}, {"finished", false}, {"status", "normal"}};
    // Without a format, or when the last one was for another disk, the answer is idle rather than
    // an error.
    if (!state.is_object() || state.value("diskNum", json()) != disks[index].value("diskNum", json())) return idle;
    // A finished format keeps answering 100 and does not empty the disk again.
    if (state.value("finished", false)) return {{"progress", 100}, {"finished", true}, {"status", "normal"}};
    const long long left = state.value("left", 0LL), total = state.value("total", 0LL);
    if (left == 0) {
        json disk = disks[index];
        disk["usedMB"] = 0;
        disk["status"] = "normal";
        // The disk is kept before the state is marked finished. If keeping it throws, "left" is
        // still 0 and the next query tries again.
        keepDisk(device, channel, index, disk);
        state["finished"] = true;
        _tables.setSetting(device.serial, channel, kStorageFormatState, state);
        return {{"progress", 100}, {"finished", true}, {"status", "normal"}};
    }
    // A device that never ends stays half-way; otherwise each query goes one step further.
    const long long done = left < 0 ? 1 : total - left + 1;
    // The extra step leaves 100 to the finishing query. With a total of 2 the answers are 1 * 100
    // / 3 = 33, then 66, then 100; a negative "left" gives 1 * 100 / 2 = 50 each time.
    const long long steps = left < 0 ? 2 : total + 1;
    if (left > 0) {
        state["left"] = left - 1;
        _tables.setSetting(device.serial, channel, kStorageFormatState, state);
    }
    return {{"progress", done * 100 / steps}, {"finished", false}, {"status", "normal"}};
}

}  // namespace LocalCloud
