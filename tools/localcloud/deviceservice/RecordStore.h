#pragma once
// The recordings of the simulated devices, as their SD cards (and, for a channel with a cloud-storage package in
// use, the cloud) keep them: spans of time with their type, file name and path, one table row a file. Channels
// record by their schedule (RecordingSchedule.h): each read first brings a channel up to now, the first one
// filling the last kLoopDays local days, and the oldest day goes as a new one begins (the card records in a
// loop). Pictures are never stored: a recording is drawn from its moments when it is played. Every value is a
// bound parameter. Channels count from 0, as the service numbers them.
// A cloud recording plays from Service.h's kCloudRecordPath on the service's own HTTPS port: a minted address
// (32 random bytes, only their SHA-256 kept, bound to account, device, channel and span; first read within a
// minute of minting, then good for a while after each read) for GET alone, 403 once unknown, expired or no
// longer permitted, the body chunked from the same stream.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "Store.h"

namespace LocalCloud {

struct Recording {
    std::string serial;
    int channel = 0;
    int64_t start = 0;  // seconds since 1970
    int64_t end = 0;    // exclusive
    std::string type;   // "normal", "time", "motion", "alarm" or another a test gave
    std::string fileName;
    std::string filePath;
};

// What a minted cloud address lets its holder play: one span of one channel, for the account it was made for.
struct RecordAddress {
    long long accountId = 0;
    std::string serial;
    int channel = 0;
    int64_t begin = 0, end = 0;
    std::string hash;  // of its secret: what names it while it is read
};

class RecordStore {
public:
    static constexpr int kLoopDays = 7;

    explicit RecordStore(Store& store) : _store(store) {}
    // The tables, created with the service's own (fixed SQL text).
    static const char* schema();

    // The channel's recordings that overlap [from, to), oldest first.
    std::vector<Recording> overlapping(const std::string& serial, int channel, int64_t from, int64_t to);
    // The recording the device lists under this path, or this file name, on any of its channels.
    std::optional<Recording> byPath(const std::string& serial, const std::string& path);
    std::optional<Recording> byName(const std::string& serial, const std::string& name);

    // The cloud's copies of the channel's recordings in [from, to): those made while a package is in use on the
    // channel, within the days its plan keeps (and the card's loop); named as the cloud names them.
    std::vector<Recording> cloudCopies(const std::string& serial, int channel, int64_t from, int64_t to);

    // A test's changes of a channel's recordings in [start, end): a file of the type added over whatever was
    // there, the span emptied, or the files overlapping it given another type. False for a device or channel
    // the store does not have, or an empty span.
    bool add(const std::string& serial, int channel, int64_t start, int64_t end, const std::string& type);
    bool remove(const std::string& serial, int channel, int64_t start, int64_t end);
    bool retype(const std::string& serial, int channel, int64_t start, int64_t end, const std::string& type);
    // Whether the channel goes on recording by its schedule (on by default).
    bool setRecording(const std::string& serial, int channel, bool on);

    // Timed snapshots of a second-generation channel in [from, to), one every kSnapshotInterval seconds while
    // it records, as their moments; and whether the device holds one at this path (its channel and moment).
    std::vector<int64_t> snapshots(const std::string& serial, int channel, int64_t from, int64_t to);
    std::optional<std::pair<int, int64_t>> snapshotAt(const std::string& serial, const std::string& path);

    // A cloud address's secret for the span, good for `lifetime` seconds; the store keeps only its hash. Empty
    // when it cannot be stored.
    std::string mintAddress(long long accountId, const std::string& serial, int channel, int64_t begin, int64_t end,
                            int64_t lifetime);
    // What the secret was minted for, while it has not expired.
    std::optional<RecordAddress> address(const std::string& token);
    // The address (by its hash) stays good until `until`, earlier or later than before.
    void renewAddress(const std::string& hash, int64_t until);

private:
    struct Device {
        std::string accessProtocol;
        int channels = 0;
    };
    std::optional<Device> device(const std::string& serial);
    // Brings the channel's recordings up to now; false when the device or channel does not exist.
    bool catchUp(const std::string& serial, int channel);
    std::vector<Recording> rows(const std::string& where, const std::vector<Store::Value>& parameters);
    // A file named by its planned end keeps its name while it grows (the files a test or an alarm adds); the
    // scheduled ones are named by where they end now.
    bool insert(const std::string& serial, int channel, const Device& device, int64_t start, int64_t end,
                int64_t plannedEnd, const std::string& type, bool namedByPlan = false);
    // Whether the stored file is named by its planned end.
    static bool isNamedByPlan(const std::string& serial, int channel, const Device& device, int64_t start,
                              int64_t plannedEnd, const std::string& type, const std::string& fileName);
    // Cuts the files overlapping [start, end) back to what lies outside it.
    bool clear(const std::string& serial, int channel, const Device& device, int64_t start, int64_t end);

    Store& _store;
};

}  // namespace LocalCloud
