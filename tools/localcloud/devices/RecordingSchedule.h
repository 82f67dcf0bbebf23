#pragma once
// What a simulated channel records by its default schedule, and how a device names its files. Each hour of
// local time holds a "normal" file of 30 minutes from the full hour, then, in one hour of two, a short
// "motion" or "alarm" file, and a "normal" file to the next full hour; which hours have which is fixed by the
// channel's seed, so a channel's recordings are the same every time they are worked out.

#include <cstdint>
#include <string>
#include <vector>

namespace LocalCloud {

struct ScheduledFile {
    int64_t start = 0;  // seconds since 1970
    int64_t end = 0;    // as planned; a file under way ends now
    std::string type;   // "normal", "motion" or "alarm"
    bool operator==(const ScheduledFile&) const = default;
};

// The files whose start lies in [from, to), oldest first.
std::vector<ScheduledFile> scheduledFiles(int64_t from, int64_t to, uint32_t seed);

// The seed of a device's channel (0 on).
uint32_t recordingSeed(const std::string& serial, int channel);

// The start of the local day holding the moment, and of the local day `days` before it.
int64_t localDayStart(int64_t moment, int days = 0);

struct RecordingNames {
    std::string fileName;
    std::string filePath;
};
// A recording's name and path as a device of the access protocol keeps it (local times, the channel from 1 in
// the name), unique on the device.
RecordingNames recordingNames(const std::string& accessProtocol, const std::string& serial, int channel,
                              int64_t start, int64_t end, const std::string& type);

// A timed snapshot of a second-generation channel: one every kSnapshotInterval seconds of local time; its name
// and path on the device.
inline constexpr int64_t kSnapshotInterval = 600;
RecordingNames snapshotNames(int channel, int64_t moment);

// Local time as "yyyyMMddHHmmss", and the moment of such a text (nothing for another text).
std::string compactLocalTime(int64_t moment);
bool parseCompactLocalTime(const std::string& text, int64_t* moment);

}  // namespace LocalCloud
