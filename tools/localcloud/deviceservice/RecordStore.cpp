/*
 * Simulates a recorder without a background task: a channel's files are brought up to the present
 * when they are asked for. catchUp grows the files under way, adds the scheduled ones since
 * "recorded_until" and drops those past the loop; the lookups and edits by channel run it first
 * and then work on the rows. Edits go through clear and insert, so a changed span gets matching
 * names. Snapshots and cloud copies are derived from the recordings on each call, while playback
 * addresses live in a table of their own, keyed by a token's hash.
 */
#include "RecordStore.h"

#include <algorithm>
#include <cstdlib>
#include <ctime>

#include "RecordingSchedule.h"
#include "Secrets.h"

namespace LocalCloud {

namespace {

// Times are whole seconds since the epoch. A row with "planned_end" after "end" is a file still
// under way, and the primary key allows a channel one file per start second, which lets a growing
// file be replaced in place. "recorded_until" is the moment up to which a channel's files have
// been worked out.
constexpr const char* kRecordSchema = R"SQL(
CREATE TABLE IF NOT EXISTS recordings (
    serial TEXT NOT NULL,
    channel INTEGER NOT NULL,
    start INTEGER NOT NULL,
    end INTEGER NOT NULL,
    planned_end INTEGER NOT NULL,
    type TEXT NOT NULL,
    file_name TEXT NOT NULL,
    file_path TEXT NOT NULL,
    PRIMARY KEY (serial, channel, start));
CREATE INDEX IF NOT EXISTS recordings_path ON recordings (serial, file_path);
CREATE INDEX IF NOT EXISTS recordings_name ON recordings (serial, file_name);
CREATE TABLE IF NOT EXISTS recording_channels (
    serial TEXT NOT NULL,
    channel INTEGER NOT NULL,
    recorded_until INTEGER NOT NULL,
    recording INTEGER NOT NULL DEFAULT 1,
    PRIMARY KEY (serial, channel));
CREATE TABLE IF NOT EXISTS record_addresses (
    token_hash TEXT PRIMARY KEY,
    account_id INTEGER NOT NULL,
    serial TEXT NOT NULL,
    channel INTEGER NOT NULL,
    begin INTEGER NOT NULL,
    end INTEGER NOT NULL,
    expires INTEGER NOT NULL);
)SQL";

// The column order is fixed by rows, which reads the values by position.
constexpr const char* kRecordColumns = "SELECT serial, channel, start, end, type, file_name, file_path FROM recordings ";

int64_t recordNow() { return int64_t(std::time(nullptr)); }

// The days a cloud plan keeps ("CS7", "CS30"; a plan of another name keeps a week).
int planDays(const std::string& plan) {
    if (plan == "CS30") return 30;
    return 7;
}

// "yyyy-MM-dd HH:mm:ss" of local time as a moment; 0 for another text.
int64_t momentOfLocalText(const std::string& text) {
    // Dropping everything but digits turns "2024-05-01 08:00:00" into "20240501080000", the form
    // the parser takes.
    std::string compact;
    for (const char c : text)
        if (c >= '0' && c <= '9') compact.push_back(c);
    int64_t moment = 0;
    return parseCompactLocalTime(compact, &moment) ? moment : 0;
}

}  // namespace

const char* RecordStore::schema() { return kRecordSchema; }

std::optional<RecordStore::Device> RecordStore::device(const std::string& serial) {
    const auto found = _store.query("SELECT access_protocol, channels FROM devices WHERE serial = ?", {serial});
    if (found.empty()) return std::nullopt;
    return Device{Store::text(found[0], 0), int(Store::integer(found[0], 1))};
}

std::vector<Recording> RecordStore::rows(const std::string& where, const std::vector<Store::Value>& parameters) {
    std::vector<Recording> list;
    for (const auto& row : _store.query(kRecordColumns + where, parameters))
        list.push_back({Store::text(row, 0), int(Store::integer(row, 1)), Store::integer(row, 2), Store::integer(row, 3),
                        Store::text(row, 4), Store::text(row, 5), Store::text(row, 6)});
    return list;
}

// Writes one file under the names that fit its span and type. An existing row with the same start
// is replaced, which is how a file grows or changes type. The stored planned end is never before
// the end.
bool RecordStore::insert(const std::string& serial, int channel, const Device& device, int64_t start, int64_t end,
                         int64_t plannedEnd, const std::string& type, bool namedByPlan) {
    // A file named by its plan gets its final name at once, so the name stays the same while the
    // file grows; otherwise the name is made from the end reached so far.
    const RecordingNames names = recordingNames(device.accessProtocol, serial, channel, start,
                                                namedByPlan ? std::max(plannedEnd, end) : end, type);
    return _store.execute("INSERT OR REPLACE INTO recordings (serial, channel, start, end, planned_end, type, file_name, "
                          "file_path) VALUES (?, ?, ?, ?, ?, ?, ?, ?)",
                          {serial, (long long)channel, start, end, std::max(plannedEnd, end), type, names.fileName,
                           names.filePath}) >= 0;
}

// How a file was named is not stored, so it is found by making the planned name again and
// comparing. The type passed must be the one the file was named with.
bool RecordStore::isNamedByPlan(const std::string& serial, int channel, const Device& device, int64_t start,
                                int64_t plannedEnd, const std::string& type, const std::string& fileName) {
    return fileName == recordingNames(device.accessProtocol, serial, channel, start, plannedEnd, type).fileName;
}

// Brings a channel's files up to now; false for an unknown device or channel, or when a statement
// fails. Growing, adding, moving "recorded_until" and pruning share one transaction, since a
// moment stored without its files would leave a gap that later calls pass over.
bool RecordStore::catchUp(const std::string& serial, int channel) {
    const auto found = device(serial);
    if (!found || channel < 0 || channel >= found->channels) return false;
    const int64_t moment = recordNow();
    const int64_t loopStart = localDayStart(moment, kLoopDays - 1);
    return _store.transaction([&] {
        const auto state = _store.query(
            "SELECT recorded_until, recording FROM recording_channels WHERE serial = ? AND channel = ?",
            {serial, (long long)channel});
        // A channel read for the first time starts at the loop's beginning, so its whole history
        // is filled in at once as if it had been recording since then.
        int64_t until = loopStart;
        bool recording = true;
        if (state.empty()) {
            if (_store.execute("INSERT INTO recording_channels (serial, channel, recorded_until, recording) VALUES "
                               "(?, ?, ?, 1)",
                               {serial, (long long)channel, loopStart}) < 0)
                return false;
        } else {
            until = Store::integer(state[0], 0);
            recording = Store::integer(state[0], 1) != 0;
        }
        // A second call within the same second, or a clock set back, has nothing to add.
        if (moment <= until) return true;
        // With recording off no file is grown or added, yet "recorded_until" still moves on below,
        // so the pause remains a gap after recording is turned on again.
        if (recording) {
            // The file under way when the channel was last read goes on to its planned end. Until then no
            // scheduled file begins; where an added file (an alarm's) ends inside one, that one goes on from there.
            int64_t busy = until;
            // Moments at which a file gave the channel back; a scheduled file that spans one of
            // them may go on from there.
            std::vector<int64_t> ended;
            // Files under way are recognised by ending exactly at "recorded_until". One cut off
            // earlier no longer matches and stays as it is.
            for (const auto& row : _store.query("SELECT start, planned_end, type, file_name FROM recordings WHERE "
                                                "serial = ? AND channel = ? AND end = ? AND planned_end > end",
                                                {serial, (long long)channel, until})) {
                const int64_t start = Store::integer(row, 0), plannedEnd = Store::integer(row, 1);
                const std::string type = Store::text(row, 2);
                if (!insert(serial, channel, *found, start, std::min(plannedEnd, moment), plannedEnd, type,
                            isNamedByPlan(serial, channel, *found, start, plannedEnd, type, Store::text(row, 3))))
                    return false;
                busy = std::max(busy, std::min(plannedEnd, moment));
                // A file whose planned end is still ahead, or just now, has interrupted nothing
                // that could resume in this pass.
                if (plannedEnd < moment) ended.push_back(plannedEnd);
            }
            // An added file that ended just as the channel was last read resumes what it interrupted now.
            if (!_store.query("SELECT 1 FROM recordings WHERE serial = ? AND channel = ? AND end = ? AND "
                              "planned_end = end AND start < end LIMIT 1",
                              {serial, (long long)channel, until}).empty())
                ended.push_back(until);
            // Scheduled files are at most an hour long: one begun an hour before can hold such an end.
            const int64_t from = std::max(ended.empty() ? until : until - 3600, loopStart);
            // Example: an alarm planned for 10:10 to 10:30 was last read at 10:20, inside a
            // scheduled file of 10:00 to 11:00. At 10:45 the alarm grows to 10:30, that end lies
            // inside the scheduled file, and a new file runs from 10:30 to 10:45 with 11:00 as its
            // planned end.
            for (const auto& file : scheduledFiles(from, moment, recordingSeed(serial, channel))) {
                int64_t start = file.start;
                if (start < until) {
                    // Begun before: only what an added file interrupted goes on.
                    const auto resumed = std::find_if(ended.begin(), ended.end(), [&](int64_t end) {
                        return file.start < end && end < file.end;
                    });
                    // The file was already written by an earlier pass, or grown above; adding it
                    // again would double it.
                    if (resumed == ended.end()) continue;
                    start = *resumed;
                }
                // A scheduled file due while another still runs begins late: with an alarm until
                // 11:05, the file of 11:00 starts at 11:05. If nothing of it is left, or its start
                // is not yet past, it is skipped.
                start = std::max(start, busy);
                if (start >= file.end || start >= moment) continue;
                if (!insert(serial, channel, *found, start, std::min(file.end, moment), file.end, file.type))
                    return false;
            }
        }
        // Runs with recording off as well, so old files leave the loop even on a paused channel. A
        // file that reaches past the loop's start is kept whole.
        return _store.execute("UPDATE recording_channels SET recorded_until = ? WHERE serial = ? AND channel = ?",
                              {moment, serial, (long long)channel}) >= 0 &&
               _store.execute("DELETE FROM recordings WHERE serial = ? AND channel = ? AND end <= ?",
                              {serial, (long long)channel, loopStart}) >= 0;
    });
}

// Both ends are exclusive, so a file of 10:00 to 11:00 is not found for a span that begins at
// 11:00. An unknown channel gives an empty list, just like one without recordings.
std::vector<Recording> RecordStore::overlapping(const std::string& serial, int channel, int64_t from, int64_t to) {
    if (!catchUp(serial, channel) || to <= from) return {};
    return rows("WHERE serial = ? AND channel = ? AND start < ? AND end > ? ORDER BY start",
                {serial, (long long)channel, to, from});
}

// The first lookup tells the channel, which must be caught up before the answer counts. The row is
// then read again by its start, which does not change as it grows. If growth renamed the file or
// the loop dropped it, the old path finds nothing.
std::optional<Recording> RecordStore::byPath(const std::string& serial, const std::string& path) {
    auto found = rows("WHERE serial = ? AND file_path = ?", {serial, path});
    if (found.empty() || !catchUp(serial, found[0].channel)) return std::nullopt;
    // Caught up: a file under way may have grown meanwhile.
    found = rows("WHERE serial = ? AND channel = ? AND start = ?", {serial, (long long)found[0].channel, found[0].start});
    if (found.empty() || found[0].filePath != path) return std::nullopt;
    return found[0];
}

// Goes on through byPath so that the file is caught up and checked in the same way.
std::optional<Recording> RecordStore::byName(const std::string& serial, const std::string& name) {
    const auto found = rows("WHERE serial = ? AND file_name = ?", {serial, name});
    if (found.empty()) return std::nullopt;
    return byPath(serial, found[0].filePath);
}

// Lists the channel's recordings as the cloud would hold them, under the active package with the
// lowest id. Nothing is stored: the copies are made from the local files on each call, so a
// recording removed locally is gone here too.
std::vector<Recording> RecordStore::cloudCopies(const std::string& serial, int channel, int64_t from, int64_t to) {
    const auto package = _store.query("SELECT tenant_storage_id, start_time FROM storage_packages WHERE serial = ? AND "
                                      "channel = ? AND status = 'USING' ORDER BY id LIMIT 1",
                                      {serial, (long long)channel});
    if (package.empty()) return {};
    // The later of the package's start and the plan's reach. Today counts as one of the days, so a
    // plan of 7 goes back to the midnight 6 days ago. A start that cannot be parsed is 0 and
    // leaves the plan's reach to decide.
    const int64_t kept = std::max(momentOfLocalText(Store::text(package[0], 1)),
                                  localDayStart(recordNow(), planDays(Store::text(package[0], 0)) - 1));
    std::vector<Recording> copies;
    for (Recording recording : overlapping(serial, channel, std::max(from, kept), to)) {
        if (recording.start < kept) continue;  // begun before the package: not uploaded
        // The name holds the end reached so far, so the copy of a file under way changes its name
        // as the file grows.
        recording.fileName = "cloud_" + serial + "_" + std::to_string(channel) + "_" +
                             compactLocalTime(recording.start) + "_" + compactLocalTime(recording.end) + ".mp4";
        recording.filePath = recording.fileName;
        copies.push_back(std::move(recording));
    }
    return copies;
}

// Empties a span by deleting each file that touches it and writing back what lies outside.
// Clearing 10:20 to 10:40 of a file from 10:00 to 11:00 leaves 10:00 to 10:20 and 10:40 to 11:00.
// It takes several statements per file, so callers wrap it in a transaction.
bool RecordStore::clear(const std::string& serial, int channel, const Device& device, int64_t start, int64_t end) {
    for (const auto& row : _store.query("SELECT start, end, planned_end, type FROM recordings WHERE serial = ? AND "
                                        "channel = ? AND start < ? AND end > ?",
                                        {serial, (long long)channel, end, start})) {
        const int64_t from = Store::integer(row, 0), to = Store::integer(row, 1), planned = Store::integer(row, 2);
        const std::string type = Store::text(row, 3);
        if (_store.execute("DELETE FROM recordings WHERE serial = ? AND channel = ? AND start = ?",
                           {serial, (long long)channel, from}) < 0)
            return false;
        // What lay before the span ends with it; what lay after it begins with its end.
        if (from < start && !insert(serial, channel, device, from, start, start, type)) return false;
        // The rest keeps the planned end and can go on growing; the part before the span got its
        // own end as planned end and is finished. Where the span reaches the file's recorded end
        // there is no rest, and the file stops there.
        if (to > end && !insert(serial, channel, device, end, to, planned, type)) return false;
    }
    return true;
}

// Puts a file of the given type over whatever the span held. A span that has not begun yet is
// refused, because nothing of it would be recorded.
bool RecordStore::add(const std::string& serial, int channel, int64_t start, int64_t end, const std::string& type) {
    const auto found = device(serial);
    // A span that goes on past now is a file under way: recorded up to now, growing to its end as the channel
    // is read again, under the name it will have then.
    if (!found || end <= start || type.empty() || !catchUp(serial, channel)) return false;
    const auto state = _store.query("SELECT recorded_until FROM recording_channels WHERE serial = ? AND channel = ?",
                                    {serial, (long long)channel});
    if (state.empty()) return false;
    const int64_t plannedEnd = end;
    // Cut at "recorded_until" rather than at a fresh reading of the clock: catchUp finds files
    // under way by that exact value, and one second of difference would keep this file from
    // growing.
    end = std::min<int64_t>(end, Store::integer(state[0], 0));
    if (end <= start) return false;
    return _store.transaction([&] {
        return clear(serial, channel, *found, start, end) &&
               insert(serial, channel, *found, start, end, plannedEnd, type, true);
    });
}

// Succeeds as well when the span holds no file. Only what is recorded by now can be removed; later
// files come as scheduled.
bool RecordStore::remove(const std::string& serial, int channel, int64_t start, int64_t end) {
    const auto found = device(serial);
    if (!found || end <= start || !catchUp(serial, channel)) return false;
    return _store.transaction([&] { return clear(serial, channel, *found, start, end); });
}

// Changes the type of each file that touches the span, as a whole and without cutting it at the
// span's ends.
bool RecordStore::retype(const std::string& serial, int channel, int64_t start, int64_t end, const std::string& type) {
    const auto found = device(serial);
    if (!found || end <= start || type.empty() || !catchUp(serial, channel)) return false;
    return _store.transaction([&] {
        for (const auto& row : _store.query("SELECT start, end, planned_end, type, file_name FROM recordings WHERE "
                                            "serial = ? AND channel = ? AND start < ? AND end > ?",
                                            {serial, (long long)channel, end, start})) {
            const int64_t from = Store::integer(row, 0), plannedEnd = Store::integer(row, 2);
            // The old type goes into the naming test, because the stored name was made with it;
            // the new one goes into the row and its new name.
            if (!insert(serial, channel, *found, from, Store::integer(row, 1), plannedEnd, type,
                        isNamedByPlan(serial, channel, *found, from, plannedEnd, Store::text(row, 3), Store::text(row, 4))))
                return false;
        }
        return true;
    });
}

// Catching up first settles the time until now under the old state; the switch counts from here
// on.
bool RecordStore::setRecording(const std::string& serial, int channel, bool on) {
    if (!catchUp(serial, channel)) return false;
    return _store.execute("UPDATE recording_channels SET recording = ? WHERE serial = ? AND channel = ?",
                          {(long long)(on ? 1 : 0), serial, (long long)channel}) == 1;
}

// Works out the moments at which a snapshot exists: the grid points of local time within the span
// that a recording covers. Devices of another protocol have none.
std::vector<int64_t> RecordStore::snapshots(const std::string& serial, int channel, int64_t from, int64_t to) {
    std::vector<int64_t> moments;
    const auto found = device(serial);
    if (!found || found->accessProtocol != "ROROZEDA2") return moments;
    // A device may be set to snap more often ("snapshotInterval", seconds, 60 to 600; a test's setting).
    const auto set = _store.query("SELECT value FROM channel_settings WHERE serial = ? AND channel = -1 AND key = ?",
                                  {serial, std::string("snapshotInterval")});
    int64_t interval = kSnapshotInterval;
    // Text that is no number reads as 0 and is raised to 60, which also keeps the division below
    // from dividing by zero.
    if (!set.empty()) interval = std::clamp<int64_t>(std::atoll(Store::text(set[0], 0).c_str()), 60, kSnapshotInterval);
    for (const Recording& recording : overlapping(serial, channel, from, to)) {
        const int64_t begin = std::max(recording.start, from), end = std::min(recording.end, to);
        // On the grid of local time: every interval from midnight.
        const int64_t day = localDayStart(begin);
        // Rounds up to the next grid point. With an interval of 600, a recording from 10:03:20
        // begins 36200 seconds into the day; (36200 + 599) / 600 is 61, and 61 * 600 is 36600, so
        // the first snapshot is at 10:10:00. The end itself is excluded.
        for (int64_t moment = day + (begin - day + interval - 1) / interval * interval; moment < end; moment += interval)
            if (moments.empty() || moments.back() != moment) moments.push_back(moment);
    }
    return moments;
}

// Turns a snapshot's path back into its channel and moment, and accepts only a path that snapshots
// would lead to now.
std::optional<std::pair<int, int64_t>> RecordStore::snapshotAt(const std::string& serial, const std::string& path) {
    const auto found = device(serial);
    const auto name = path.rfind('/');
    // ".../snap_chNN_yyyyMMddHHmmss.jpg"
    if (!found || name == std::string::npos || path.size() - name - 1 != 28) return std::nullopt;
    const std::string file = path.substr(name + 1);
    // The length of 28 checked before makes these fixed positions valid: 7 for "snap_ch", 2 for
    // the number, 1 for "_", 14 for the time and 4 for ".jpg".
    if (file.compare(0, 7, "snap_ch") != 0 || file[9] != '_' || file.compare(24, 4, ".jpg") != 0) return std::nullopt;
    const std::string number = file.substr(7, 2);
    if (number.find_first_not_of("0123456789") != std::string::npos) return std::nullopt;
    // Names count channels from 1, the store from 0: "01" is channel 0, and "00" becomes -1 and is
    // refused below.
    const int channel = std::stoi(number) - 1;
    int64_t moment = 0;
    // Making the path again from the parsed values also checks the folder part, which was not
    // looked at so far.
    if (channel < 0 || channel >= found->channels || !parseCompactLocalTime(file.substr(10, 14), &moment) ||
        snapshotNames(channel, moment).filePath != path)
        return std::nullopt;
    // A span of one second yields the moment only if it lies on the grid and was recorded.
    const auto listed = snapshots(serial, channel, moment, moment + 1);
    if (listed.empty() || listed.front() != moment) return std::nullopt;
    return std::pair{channel, moment};
}

// Makes a token that stands for one span of a channel until "lifetime" seconds from now. The
// caller gets the token itself, while the table keeps its hash, so it cannot be read back later.
// An empty text means it was not stored.
std::string RecordStore::mintAddress(long long accountId, const std::string& serial, int channel, int64_t begin,
                                     int64_t end, int64_t lifetime) {
    const int64_t moment = recordNow();
    // Spent addresses go as new ones are made.
    _store.execute("DELETE FROM record_addresses WHERE expires <= ?", {moment});
    const std::string token = randomToken(32);
    if (_store.execute("INSERT INTO record_addresses (token_hash, account_id, serial, channel, begin, end, expires) "
                       "VALUES (?, ?, ?, ?, ?, ?, ?)",
                       {sha256Hex(token), accountId, serial, (long long)channel, begin, end, moment + lifetime}) != 1)
        return {};
    return token;
}

// Finds what a token stands for. Expiry is tested here as well, since spent rows stay in the table
// until the next address is made. The hash is returned along with the span because renewAddress
// takes it in place of the token.
std::optional<RecordAddress> RecordStore::address(const std::string& token) {
    if (token.empty() || token.size() > 128) return std::nullopt;
    const std::string hash = sha256Hex(token);
    const auto found = _store.query("SELECT account_id, serial, channel, begin, end, expires FROM record_addresses "
                                    "WHERE token_hash = ?",
                                    {hash});
    if (found.empty() || Store::integer(found[0], 5) <= recordNow()) return std::nullopt;
    return RecordAddress{Store::integer(found[0], 0), Store::text(found[0], 1), int(Store::integer(found[0], 2)),
                         Store::integer(found[0], 3), Store::integer(found[0], 4), hash};
}

// "until" is a moment, not a lifetime, and replaces the old expiry even if it is earlier. A hash
// without a row changes nothing.
void RecordStore::renewAddress(const std::string& hash, int64_t until) {
    _store.execute("UPDATE record_addresses SET expires = ? WHERE token_hash = ?", {until, hash});
}

}  // namespace LocalCloud
