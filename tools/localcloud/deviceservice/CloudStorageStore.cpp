/*
 * Keeps the cloud storage packages of device channels in the table storage_packages, where a row
 * goes from WAITING to USING to EXPIRED, or to UNUSED once unbound. Reads go through rowsOn, which
 * turns table rows into Row objects, and Row::item makes the JSON the routes answer with. enable
 * and unbind first have ownPackageOn check the account, channel and state. Times are stored as
 * local "yyyy-MM-dd HH:mm:ss" text and compared as text. prepare has to run before the rest, since
 * it adds columns that the queries name.
 */
#include "CloudStorageStore.h"

#include <algorithm>
#include <cstdio>
#include <ctime>

#include "DeviceServiceMembers.h"
#include "RecordingSchedule.h"

namespace LocalCloud {

namespace {

// Row's constructor reads these columns by position, 0 to 14, so a column added or moved here must
// be matched there. The trailing space lets a WHERE clause be appended directly.
constexpr const char* kPackageColumns =
    "SELECT id, tenant_storage_id, serial, channel, status, start_time, end_time, storage_name, storage_type, "
    "storage_days, expire_days, free_flag, order_number, create_time, update_time FROM storage_packages ";

// What an older service's package rows lack: what the cloud pages read of a package.
constexpr struct {
    const char* column;
    // Appended as it stands to ALTER TABLE ... ADD COLUMN. SQLite accepts a NOT NULL column on an
    // existing table only with a default that is not null, so a new entry needs one too.
    const char* definition;
} kPackageMembers[] = {{"storage_name", "storage_name TEXT NOT NULL DEFAULT ''"},
                       {"storage_type", "storage_type TEXT NOT NULL DEFAULT 'LOOP'"},
                       {"storage_days", "storage_days INTEGER NOT NULL DEFAULT 7"},
                       {"expire_days", "expire_days INTEGER NOT NULL DEFAULT 0"},
                       {"free_flag", "free_flag INTEGER NOT NULL DEFAULT 0"},
                       {"order_number", "order_number INTEGER NOT NULL DEFAULT 0"},
                       {"create_time", "create_time TEXT NOT NULL DEFAULT ''"},
                       {"update_time", "update_time TEXT NOT NULL DEFAULT ''"},
                       {"enable_order", "enable_order INTEGER NOT NULL DEFAULT 0"}};

constexpr long long kDay = 86400;

// "yyyy-MM-dd HH:mm:ss" of local time and back; nothing for another text.
std::string localText(std::time_t moment) {
    // The fields have fixed widths and run from year to second, so comparing two such texts
    // compares their times. The end_time checks in rowsOn and packagesOf depend on this format.
    std::tm parts{};
    localtime_r(&moment, &parts);
    char buffer[32];
    std::strftime(buffer, sizeof buffer, "%Y-%m-%d %H:%M:%S", &parts);
    return buffer;
}

std::optional<std::time_t> localMoment(const std::string& text) {
    std::tm parts{};
    char rest = 0;
    // The final %c is there to fail: six conversions mean that nothing follows the seconds, seven
    // mean a trailing character. The length of 19 also rules out shortened fields such as
    // "2024-3-1 9:00:00". A package not yet started has no readable end and gives nothing here.
    if (text.size() != 19 || std::sscanf(text.c_str(), "%4d-%2d-%2d %2d:%2d:%2d%c", &parts.tm_year, &parts.tm_mon,
                                         &parts.tm_mday, &parts.tm_hour, &parts.tm_min, &parts.tm_sec, &rest) != 6)
        return std::nullopt;
    // std::tm counts years from 1900 and months from 0, so March 2024 becomes 124 and 2.
    parts.tm_year -= 1900;
    parts.tm_mon -= 1;
    // With -1 mktime works out itself whether summer time applies. The zero left by the
    // initialiser would claim standard time and could put a summer moment an hour off.
    parts.tm_isdst = -1;
    const std::time_t moment = std::mktime(&parts);
    if (moment == std::time_t(-1)) return std::nullopt;
    return moment;
}

// Calendar days later, at the same time of day.
std::time_t daysAfter(std::time_t moment, long long days) {
    std::tm parts{};
    localtime_r(&moment, &parts);
    // mktime carries a day past the month's end into the next months: 31 January plus 30 days is
    // day 61, which is 1 March in a leap year. The clamp turns negative counts into 0 and keeps
    // the cast to int and the sum within range.
    parts.tm_mday += int(std::clamp(days, 0LL, 36500LL));
    parts.tm_isdst = -1;
    return std::mktime(&parts);
}

// The start of the day after the one a package's last moment falls on.
std::time_t dayAfterEnd(std::time_t end) { return std::time_t(localDayStart(int64_t(end) - 1, -1)); }

}  // namespace

// One package as read through kPackageColumns, with its times still in their stored text form.
struct CloudStorageStore::Row {
    long long id = 0, channel = 0, storageDays = 0, expireDays = 0, freeFlag = 0, orderNumber = 0;
    std::string storageId, serial, status, startTime, endTime, storageName, storageType, createTime, updateTime;

    explicit Row(const Store::Row& row)
        : id(Store::integer(row, 0)), channel(Store::integer(row, 3)), storageDays(Store::integer(row, 9)),
          expireDays(Store::integer(row, 10)), freeFlag(Store::integer(row, 11)), orderNumber(Store::integer(row, 12)),
          storageId(Store::text(row, 1)), serial(Store::text(row, 2)), status(Store::text(row, 4)),
          startTime(Store::text(row, 5)), endTime(Store::text(row, 6)), storageName(Store::text(row, 7)),
          storageType(Store::text(row, 8)), createTime(Store::text(row, 13)), updateTime(Store::text(row, 14)) {}

    // As an element of the list's "items". A waiting package is planned from `planned`; one in effect counts
    // its whole days left from `now`.
    json item(std::time_t now, std::optional<std::time_t> planned) const {
        // A waiting package has all its days ahead of it, so validDays equals expireDays.
        long long valid = expireDays;
        if (!planned) {
            const auto end = localMoment(endTime);
            // A begun day counts as whole: 90000 seconds left give (90000 + 86399) / 86400 = 2.
            // The upper bound matters when the clocks go back, as 30 calendar days then last an
            // hour longer and would round up to 31. std::max keeps that bound from falling below
            // the lower one, which std::clamp requires. An end that cannot be read gives 0.
            valid = end ? std::clamp<long long>((*end - now + kDay - 1) / kDay, 0, std::max(expireDays, 0LL)) : 0;
        }
        // Whether `planned` is set decides the state reported. A waiting package has no enableTime
        // and shows its forecast in planEnableTime, while one in effect shows its real start in
        // both.
        return {{"id", id},
                {"orderNumber", orderNumber},
                {"deviceSn", serial},
                {"channelId", channel},
                {"storageId", storageId},
                {"storageType", storageType},
                {"storageName", storageName},
                {"storageDays", storageDays},
                {"expireDays", expireDays},
                {"validDays", valid},
                {"freeFlag", freeFlag},
                {"status", std::to_string(planned ? Waiting : InEffect)},
                {"enableTime", planned ? std::string() : startTime},
                {"createTime", createTime},
                {"planEnableTime", planned ? localText(*planned) : startTime},
                {"updateTime", updateTime}};
    }
};

// Packages in effect come with the latest enabled first, which packageInUse relies on when it
// takes the front row. Waiting ones come by id, the order in which packagesOf plans them.
std::vector<CloudStorageStore::Row> CloudStorageStore::rowsOn(const std::string& serial, long long channel,
                                                            const char* status) {
    const bool inEffect = std::string(status) == "USING";
    std::vector<Row> rows;
    for (const auto& row : _store.query(kPackageColumns + std::string("WHERE serial = ? AND channel = ? AND status = ? ") +
                                            (inEffect ? "ORDER BY enable_order DESC, id DESC" : "ORDER BY id"),
                                        {serial, channel, std::string(status)})) {
        Row package(row);
        // A package whose days are over is in effect no longer, whether or not the store says so yet.
        if (inEffect && package.endTime <= localText(std::time(nullptr))) continue;
        rows.push_back(std::move(package));
    }
    return rows;
}

std::optional<json> CloudStorageStore::packageInUse(const std::string& serial, long long channel) {
    // Several packages can be in effect on a channel at once, and the one enabled last is
    // reported. Nothing is written here: rowsOn passes over ended packages without marking them.
    const auto rows = rowsOn(serial, channel, "USING");
    if (rows.empty()) return std::nullopt;
    return rows.front().item(std::time(nullptr), std::nullopt);
}

json CloudStorageStore::packagesOf(const std::string& serial, long long channel, const std::vector<State>& states) {
    const std::time_t now = std::time(nullptr);
    // Ended packages are marked before the list is built. The reply does not hang on this write,
    // because rowsOn leaves ended packages out anyway.
    _store.execute("UPDATE storage_packages SET status = 'EXPIRED', update_time = ? WHERE serial = ? AND channel = ? "
                   "AND status = 'USING' AND end_time <= ?",
                   {localText(now), serial, channel, localText(now)});
    const auto wanted = [&](State state) { return std::find(states.begin(), states.end(), state) != states.end(); };
    json items = json::array();
    std::time_t last = now;
    for (const Row& package : rowsOn(serial, channel, "USING")) {
        // The latest end is gathered even when packages in effect were not asked for, since the
        // plan of the waiting ones starts from it.
        if (const auto end = localMoment(package.endTime)) last = std::max(last, *end);
        if (wanted(InEffect)) items.push_back(package.item(now, std::nullopt));
    }
    for (const Row& package : rowsOn(serial, channel, "WAITING")) {
        // Each waiting package is planned after the one before. If the last one in effect ends on
        // 10 May at 15:00, the first starts on 11 May at 00:00 and with 30 days ends on 10 June at
        // 00:00. The next starts at that same moment, because an end at midnight belongs to the
        // day before. With nothing in effect the first is planned for tomorrow.
        const std::time_t planned = dayAfterEnd(last);
        last = daysAfter(planned, package.expireDays);
        if (wanted(Waiting)) items.push_back(package.item(now, planned));
    }
    return items;
}

// Returns the new id, or -1 when the insert gives no row. The days are held between 1 and 36500,
// so 0 becomes 1. Start and end are filled in only by enable.
long long CloudStorageStore::addWaitingPackage(long long accountId, const std::string& serial, long long channel,
                                               const std::string& storageName, long long expireDays) {
    // RETURNING: the id of this insert, whatever other requests insert meanwhile.
    const std::string now = localTime();
    const auto rows = _store.query("INSERT INTO storage_packages (account_id, tenant_storage_id, serial, channel, status, "
                                   "start_time, end_time, storage_name, expire_days, create_time, update_time) VALUES "
                                   "(?, '', ?, ?, 'WAITING', '', '', ?, ?, ?, ?) RETURNING id",
                                   {accountId, serial, channel, storageName.empty() ? std::string("Cloud storage") : storageName,
                                    std::clamp(expireDays, 1LL, 36500LL), now, now});
    return rows.empty() ? -1 : Store::integer(rows[0], 0);
}

// With a null `status` a package passes if it is WAITING or USING, otherwise it must be in exactly
// that state. An unknown id and another account's package get the same refusal, so the reply does
// not tell which ids exist.
long long CloudStorageStore::ownPackageOn(long long accountId, long long package, const std::string& serial,
                                          long long channel, const char* status) {
    const auto rows = _store.query("SELECT account_id, serial, channel, status FROM storage_packages WHERE id = ?", {package});
    if (rows.empty() || Store::integer(rows[0], 0) != accountId)
        throw Refusal(kNotYoursCode, "the package is not this account's");
    const std::string state = Store::text(rows[0], 3);
    if (Store::text(rows[0], 1) != serial || Store::integer(rows[0], 2) != channel ||
        (status ? state != status : state != "WAITING" && state != "USING"))
        throw Refusal(kBadParameter, status ? "the package does not wait on this channel" : "the package is not on this channel");
    return package;
}

void CloudStorageStore::enable(long long accountId, long long package, const std::string& serial, long long channel) {
    // The check and the update share one transaction, so the state that was checked is the state
    // being changed. A second enable of the same package finds it USING and is refused.
    const bool done = _store.transaction([&] {
        ownPackageOn(accountId, package, serial, channel, "WAITING");
        const std::time_t now = std::time(nullptr);
        const auto rows = _store.query("SELECT expire_days FROM storage_packages WHERE id = ?", {package});
        const long long days = rows.empty() ? 0 : Store::integer(rows[0], 0);
        // The package starts now, whatever start the list had planned, and ends at the same time
        // of day: 30 days from 1 May 15:00 is 31 May 15:00. enable_order becomes one more than the
        // greatest in the whole table, which puts this package first in rowsOn. Anything but one
        // changed row counts as failure.
        return _store.execute("UPDATE storage_packages SET status = 'USING', start_time = ?, end_time = ?, update_time = ?, "
                              "enable_order = (SELECT COALESCE(MAX(enable_order), 0) + 1 FROM storage_packages) WHERE id = ?",
                              {localText(now), localText(daysAfter(now, days)), localText(now), package}) == 1;
    });
    if (!done) throw Refusal(500, "cannot store the package's start");
}

void CloudStorageStore::unbind(long long accountId, long long package, const std::string& serial, long long channel) {
    ownPackageOn(accountId, package, serial, channel, nullptr);
    // The row stays but loses its channel, so the channel's lists no longer find it. UNUSED is a
    // state ownPackageOn does not accept, so the package can be neither enabled nor unbound again.
    if (_store.execute("UPDATE storage_packages SET serial = '', channel = -1, status = 'UNUSED', update_time = ? "
                       "WHERE id = ?",
                       {localTime(), package}) != 1)
        throw Refusal(500, "cannot store the unbinding");
}

// Can run at each start: columns already there are skipped, and the rewrite picks only rows whose
// name and creation time still hold the added columns' defaults, which it then fills. Days come
// from the stored start and end, so 1 to 31 January gives 30; the least is 1, and dates SQLite
// cannot read give 30.
bool CloudStorageStore::migrate(std::string* error) {
    for (const auto& member : kPackageMembers) {
        bool found = false;
        for (const auto& row : _store.query("SELECT name FROM pragma_table_info('storage_packages')"))
            found = found || Store::text(row, 0) == member.column;
        // A negative result means the statement failed. The comma expression sets the message and
        // then yields false, so `error` must not be null.
        if (!found && _store.execute(std::string("ALTER TABLE storage_packages ADD COLUMN ") + member.definition) < 0)
            return *error = std::string("cannot add ") + member.column + " to the cloud storage packages", false;
    }
    // An older service's rows: a plan's name and loop, their days from start to end, in effect in the order
    // they came.
    return _store.execute(
               "UPDATE storage_packages SET storage_name = CASE tenant_storage_id WHEN 'CS30' THEN '30-day loop' "
               "ELSE '7-day loop' END, storage_days = CASE tenant_storage_id WHEN 'CS30' THEN 30 ELSE 7 END, "
               "expire_days = MAX(1, COALESCE(CAST(ROUND(julianday(end_time) - julianday(start_time)) AS INTEGER), 30)), "
               "create_time = start_time, update_time = start_time, enable_order = id WHERE storage_name = '' AND create_time = ''") >= 0 ||
           (*error = "cannot rewrite the stored cloud storage packages", false);
}

// The order matters, because seed inserts into columns that migrate may have just added. If
// migrate fails, seed is not run. The table itself must exist already, as migrate only extends it.
bool CloudStorageStore::prepare(DeviceServiceStore& tables, std::optional<long long> demoAccount, std::string* error) {
    return migrate(error) && seed(tables, demoAccount, error);
}

bool CloudStorageStore::seed(DeviceServiceStore& tables, std::optional<long long> demoAccount, std::string* error) {
    // Once: the garden camera's gift in effect for the last week (its recordings play from the cloud too) and
    // three packages waiting; the office recorder's third channel in effect with its recording switched off.
    static const std::string kGardenPackage = "garden_cloud_package_seeded";
    static const std::string kSeeded = "cloud_storage_packages_seeded";
    // Without a demo account nothing is recorded, so a later start that has one still seeds. Once
    // the mark is stored, packages the user has unbound or used up are not put back.
    if (!demoAccount || !_store.query("SELECT 1 FROM meta WHERE key = ?", {kSeeded}).empty()) return true;
    // A device that is missing or belongs to another account gets no packages, but that is no
    // failure.
    const auto owned = [&](const char* serial) {
        const auto device = tables.device(serial);
        return device && device->ownerId == *demoAccount;
    };
    // `from` is how many seconds ago the package began. Seven days ago with 30 days leaves 23. The
    // enable_order of 0 ranks it behind whatever is enabled later, as enable gives at least 1.
    const auto inEffect = [&](const char* serial, long long channel, const char* name, long long from, long long days,
                              long long gift) {
        const std::time_t now = std::time(nullptr);
        return _store.execute("INSERT INTO storage_packages (account_id, tenant_storage_id, serial, channel, status, "
                              "start_time, end_time, storage_name, storage_days, expire_days, free_flag, create_time, "
                              "update_time, enable_order) VALUES (?, 'CS7', ?, ?, 'USING', ?, ?, ?, 7, ?, ?, ?, ?, 0)",
                              {*demoAccount, std::string(serial), channel, localText(now - from),
                               localText(daysAfter(now - from, days)), std::string(name), days, gift,
                               localText(now - from), localText(now - from)}) == 1;
    };
    // The packages and the marks are written in one transaction, so that a failed start does not
    // leave a mark without its packages.
    const bool seeded = _store.transaction([&] {
        if (owned("NBV300000003")) {
            // A store seeded before kept the garden camera's week as a package bought: now the gift.
            const bool earlier = !_store.query("SELECT 1 FROM meta WHERE key = ?", {kGardenPackage}).empty();
            // On the earlier store only a negative result is a failure: if the package has since
            // been unbound, no row matches and seeding goes on. Otherwise the gift is inserted
            // together with its own mark.
            if (earlier ? _store.execute("UPDATE storage_packages SET free_flag = 1 WHERE id = (SELECT MIN(id) FROM "
                                         "storage_packages WHERE serial = 'NBV300000003' AND channel = 0 AND status = 'USING')") < 0
                        : !inEffect("NBV300000003", 0, "7-day loop (gift)", 7 * kDay, 30, 1) ||
                              _store.execute("INSERT INTO meta (key, value) VALUES (?, '1')", {kGardenPackage}) != 1)
                return false;
            // The ids grow in this order, so the list also plans the three in this order after the
            // gift ends.
            for (const auto& [name, days] : {std::pair<const char*, long long>{"30-day loop", 30}, {"7-day loop", 30},
                                             {"30-day loop, a year", 365}})
                if (addWaitingPackage(*demoAccount, "NBV300000003", 0, name, days) <= 0) return false;
        }
        if (owned("NBV400000004")) {
            // Channels count from 0, so 2 is the third. CLOSE has to be stored, because a channel
            // without the setting reads as OPEN.
            if (!inEffect("NBV400000004", 2, "7-day loop", 3 * kDay, 30, 0) ||
                !tables.setSetting("NBV400000004", 2, "cloudStorageStatus", "CLOSE"))
                return false;
        }
        // Written even when neither device belonged to the demo account, so a device it gains
        // later is not seeded.
        return _store.execute("INSERT INTO meta (key, value) VALUES (?, '1')", {kSeeded}) == 1;
    });
    return seeded || (*error = "cannot store the demo devices' cloud storage", false);
}

}  // namespace LocalCloud
