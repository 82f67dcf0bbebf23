/*
 * Keeps one SQLite connection and a cache of prepared statements, both guarded by one recursive
 * lock. Opening creates the missing tables, then adds later columns, then builds the index that
 * needs them; a failure at any of these steps closes the connection again. After that, queries,
 * changes and the transaction commands share one path that binds the values, steps the statement
 * and copies the rows out, so results stay valid after the statement is reset. A transaction holds
 * the lock throughout, and its body calls back into the same object on the same thread.
 */
#include "Store.h"

#include "DeviceServiceStore.h"
#include "deviceadding/WorldDevices.h"
#include "deviceservice/RecordStore.h"

namespace LocalCloud {

namespace {

// IF NOT EXISTS leaves a table that is already in the file untouched, so a column added to this
// text alone reaches new files only; an older file gets it through kLaterColumns.
constexpr const char* kStoreSchema = R"SQL(
CREATE TABLE IF NOT EXISTS meta (key TEXT PRIMARY KEY, value BLOB NOT NULL);
CREATE TABLE IF NOT EXISTS accounts (
    id INTEGER PRIMARY KEY,
    account TEXT NOT NULL UNIQUE,
    password_hash TEXT NOT NULL DEFAULT '',
    nickname TEXT NOT NULL DEFAULT '',
    icon TEXT NOT NULL DEFAULT '',
    phone TEXT NOT NULL DEFAULT '',
    mail TEXT NOT NULL DEFAULT '',
    is_engineer INTEGER NOT NULL DEFAULT 0,
    is_switch_engineer INTEGER NOT NULL DEFAULT 0,
    failed_logins INTEGER NOT NULL DEFAULT 0,
    locked_until REAL NOT NULL DEFAULT 0,
    created TEXT NOT NULL DEFAULT '');
CREATE TABLE IF NOT EXISTS sessions (
    id INTEGER PRIMARY KEY,
    account_id INTEGER NOT NULL,
    terminal_id TEXT NOT NULL DEFAULT '',
    client_id TEXT NOT NULL DEFAULT '');
CREATE TABLE IF NOT EXISTS tokens (
    hash TEXT PRIMARY KEY,
    kind TEXT NOT NULL,
    session_id INTEGER NOT NULL,
    expires REAL NOT NULL);
CREATE INDEX IF NOT EXISTS tokens_session ON tokens (session_id);
CREATE TABLE IF NOT EXISTS verify_codes (
    receiver TEXT PRIMARY KEY,
    type TEXT NOT NULL,
    code_hash TEXT NOT NULL,
    expires REAL NOT NULL,
    attempts INTEGER NOT NULL DEFAULT 0);
CREATE TABLE IF NOT EXISTS terminals (
    account_id INTEGER NOT NULL,
    terminal_id TEXT NOT NULL,
    name TEXT NOT NULL,
    last_login TEXT NOT NULL,
    PRIMARY KEY (account_id, terminal_id));
CREATE TABLE IF NOT EXISTS social (
    type TEXT NOT NULL,
    open_id TEXT NOT NULL,
    account_id INTEGER NOT NULL,
    PRIMARY KEY (type, open_id));
CREATE TABLE IF NOT EXISTS feedback (
    id INTEGER PRIMARY KEY,
    account_id INTEGER NOT NULL,
    type TEXT NOT NULL,
    problem TEXT NOT NULL,
    pictures TEXT NOT NULL,
    app_version TEXT NOT NULL,
    add_time TEXT NOT NULL);
CREATE TABLE IF NOT EXISTS enterprise (
    account_id INTEGER PRIMARY KEY,
    enterprise_id TEXT NOT NULL,
    name TEXT NOT NULL,
    contacts TEXT NOT NULL,
    phone TEXT NOT NULL,
    city TEXT NOT NULL,
    site TEXT NOT NULL,
    kor_contacts TEXT NOT NULL,
    file_name TEXT NOT NULL,
    status INTEGER NOT NULL,
    create_time TEXT NOT NULL);
CREATE TABLE IF NOT EXISTS files (
    name TEXT PRIMARY KEY,
    content BLOB NOT NULL,
    uploaded TEXT NOT NULL);
CREATE TABLE IF NOT EXISTS qr_logins (
    code TEXT PRIMARY KEY,
    state TEXT NOT NULL,
    account_id INTEGER NOT NULL DEFAULT 0,
    expires REAL NOT NULL);
CREATE TABLE IF NOT EXISTS push (
    account_id INTEGER PRIMARY KEY,
    app_type TEXT NOT NULL,
    phone_model TEXT NOT NULL,
    language TEXT NOT NULL,
    active INTEGER NOT NULL);
CREATE TABLE IF NOT EXISTS devices (
    serial TEXT PRIMARY KEY,
    account_id INTEGER NOT NULL,
    name TEXT NOT NULL DEFAULT '',
    device_type TEXT NOT NULL,
    access_protocol TEXT NOT NULL,
    user TEXT NOT NULL,
    password_hash TEXT NOT NULL,
    channels INTEGER NOT NULL CHECK (channels BETWEEN 1 AND 16),
    online INTEGER NOT NULL DEFAULT 1,
    ip TEXT NOT NULL DEFAULT '');
CREATE TABLE IF NOT EXISTS device_channels (
    serial TEXT NOT NULL,
    channel INTEGER NOT NULL CHECK (channel BETWEEN 1 AND 16),
    name TEXT NOT NULL,
    online INTEGER NOT NULL DEFAULT 1,
    PRIMARY KEY (serial, channel));
)SQL";

// Columns a table gained after files were made with it: added to an older file when it lacks them.
struct LaterColumn {
    // Table and column names are spliced into the SQL in open(), so they have to stay fixed text.
    const char* table;
    const char* column;
    // What follows ADD COLUMN. SQLite refuses to add a NOT NULL column without a non-null default,
    // since existing rows need a value.
    const char* definition;
};
// The accounts columns here are not in the CREATE TABLE text, so a new file gets them from this
// list as well; "ip" is in both, and a new file's devices table is found to have it already.
constexpr LaterColumn kLaterColumns[] = {
    {"devices", "ip", "ip TEXT NOT NULL DEFAULT ''"},
    {"accounts", "multi_bind", "multi_bind INTEGER NOT NULL DEFAULT 0"},
    {"accounts", "multi_bind_frequency", "multi_bind_frequency INTEGER NOT NULL DEFAULT 0"},
    {"accounts", "agreement_version", "agreement_version TEXT NOT NULL DEFAULT '1.0'"},
    {"accounts", "privacy_version", "privacy_version TEXT NOT NULL DEFAULT '1.0'"}};

// Indexes on later columns, made once the columns are there. Two devices never answer to one address.
constexpr const char* kLaterIndexes = "CREATE UNIQUE INDEX IF NOT EXISTS devices_ip ON devices (ip) WHERE ip != '';";

}  // namespace

Store::~Store() { close(); }

// Closes an earlier connection first, so it can be called again for another file. close() takes
// the lock a second time, which the recursive mutex allows.
bool Store::open(const std::string& path, std::string* error) {
    std::lock_guard lock(_mutex);
    close();
    // NOMUTEX turns off SQLite's own locking of the connection, so each use of it has to happen
    // under _mutex.
    if (sqlite3_open_v2(path.c_str(), &_database, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX,
                        nullptr) != SQLITE_OK) {
        // SQLite usually hands back a handle even when opening fails: it carries the message, so
        // it is read before close() releases it.
        if (error) *error = "cannot open " + path + ": " + (_database ? sqlite3_errmsg(_database) : "out of memory");
        close();
        return false;
    }
    // Waits up to 5000 ms for a lock held by another connection instead of failing at once. Set
    // first, so that the setup below waits too.
    sqlite3_busy_timeout(_database, 5000);
    char* message = nullptr;
    // Fixed text only: no value of a request ever reaches sqlite3_exec.
    const std::string setup = std::string("PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL; PRAGMA foreign_keys=ON;") +
                              kStoreSchema + deviceServiceSchema() + WorldDevices::schema() +
                              RecordStore::schema();
    if (sqlite3_exec(_database, setup.c_str(), nullptr, nullptr, &message) != SQLITE_OK) {
        if (error) *error = std::string("cannot set up the store: ") + (message ? message : "");
        sqlite3_free(message);
        close();
        return false;
    }
    // Looks each column up before adding it, since ADD COLUMN fails on one that exists. An
    // accounts table without "multi_bind", for example, gets "ALTER TABLE accounts ADD COLUMN
    // multi_bind INTEGER NOT NULL DEFAULT 0".
    for (const LaterColumn& later : kLaterColumns) {
        bool found = false;
        for (const Row& row : query(std::string("SELECT name FROM pragma_table_info('") + later.table + "')"))
            found = found || text(row, 0) == later.column;
        const std::string add = std::string("ALTER TABLE ") + later.table + " ADD COLUMN " + later.definition;
        if (!found && execute(add) < 0) {
            if (error) *error = std::string("cannot add the column ") + later.column + " to " + later.table;
            close();
            return false;
        }
    }
    // Has to follow the loop, as an older devices table has no "ip" until then. Devices with an
    // empty address stay out of the index, so many may have none; two rows already sharing an
    // address make this step, and so open(), fail.
    if (sqlite3_exec(_database, kLaterIndexes, nullptr, nullptr, &message) != SQLITE_OK) {
        if (error) *error = std::string("cannot set up the store: ") + (message ? message : "");
        sqlite3_free(message);
        close();
        return false;
    }
    return true;
}

void Store::close() {
    std::lock_guard lock(_mutex);
    // Statements go before the connection: sqlite3_close refuses to close while one is left
    // unfinalized.
    for (auto& [sql, statement] : _statements) sqlite3_finalize(statement);
    _statements.clear();
    if (_database) sqlite3_close(_database);
    _database = nullptr;
}

// The SQL text is the cache key, so a value written into the text would add an entry for each new
// value. The caller holds the lock, and the pointer stays valid until close().
sqlite3_stmt* Store::prepared(const std::string& sql) {
    if (auto found = _statements.find(sql); found != _statements.end()) return found->second;
    sqlite3_stmt* statement = nullptr;
    if (!_database || sqlite3_prepare_v2(_database, sql.c_str(), int(sql.size()), &statement, nullptr) != SQLITE_OK)
        return nullptr;
    _statements.emplace(sql, statement);
    return statement;
}

std::vector<Store::Row> Store::run(const std::string& sql, const std::vector<Value>& parameters, bool* failed,
                                   long long* changes) {
    std::lock_guard lock(_mutex);
    std::vector<Row> rows;
    // Set to failure up front, so the early return below reports it; only SQLITE_DONE clears it.
    if (failed) *failed = true;
    sqlite3_stmt* statement = prepared(sql);
    if (!statement) return rows;
    sqlite3_reset(statement);
    // A reset keeps the old bindings. Without this, a call with fewer parameters would reuse
    // values of the previous one; now they are NULL.
    sqlite3_clear_bindings(statement);
    for (size_t i = 0; i < parameters.size(); ++i) {
        // SQLite numbers parameters from 1, so parameters[0] fills the first "?".
        const int index = int(i) + 1;
        const Value& value = parameters[i];
        if (auto* number = std::get_if<long long>(&value))
            sqlite3_bind_int64(statement, index, *number);
        else if (auto* real = std::get_if<double>(&value))
            sqlite3_bind_double(statement, index, *real);
        else if (auto* text = std::get_if<std::string>(&value))
            sqlite3_bind_text(statement, index, text->data(), int(text->size()), SQLITE_TRANSIENT);
        else if (auto* blob = std::get_if<Blob>(&value))
            sqlite3_bind_blob(statement, index, blob->bytes.data(), int(blob->bytes.size()), SQLITE_TRANSIENT);
        else
            sqlite3_bind_null(statement, index);
    }
    int status;
    while ((status = sqlite3_step(statement)) == SQLITE_ROW) {
        Row row;
        for (int column = 0, count = sqlite3_column_count(statement); column < count; ++column) {
            switch (sqlite3_column_type(statement, column)) {
            case SQLITE_INTEGER: row.emplace_back(static_cast<long long>(sqlite3_column_int64(statement, column))); break;
            case SQLITE_FLOAT: row.emplace_back(sqlite3_column_double(statement, column)); break;
            case SQLITE_TEXT:
                row.emplace_back(std::string(reinterpret_cast<const char*>(sqlite3_column_text(statement, column)),
                                             size_t(sqlite3_column_bytes(statement, column))));
                break;
            case SQLITE_BLOB: {
                // SQLite gives a null pointer for an empty blob, which std::string must not be
                // built from.
                const auto* bytes = static_cast<const char*>(sqlite3_column_blob(statement, column));
                row.emplace_back(Blob{std::string(bytes ? bytes : "", size_t(sqlite3_column_bytes(statement, column)))});
                break;
            }
            default: row.emplace_back(nullptr);
            }
        }
        rows.push_back(std::move(row));
    }
    if (status == SQLITE_DONE) {
        if (failed) *failed = false;
        // Only INSERT, UPDATE and DELETE set this count. After BEGIN or COMMIT it is left over
        // from an earlier change, so there only its sign tells anything.
        if (changes) *changes = sqlite3_changes64(_database);
    }
    // Ends the statement's read, which would otherwise stay open while the statement waits in the
    // cache.
    sqlite3_reset(statement);
    return rows;
}

std::vector<Store::Row> Store::query(const std::string& sql, const std::vector<Value>& parameters, bool* failed) {
    return run(sql, parameters, failed, nullptr);
}

long long Store::execute(const std::string& sql, const std::vector<Value>& parameters) {
    bool failed = false;
    long long changes = -1;
    run(sql, parameters, &failed, &changes);
    return failed ? -1 : changes;
}

// Does not nest: an inner call fails at BEGIN and returns false without running its body, leaving
// the outer transaction open. Other threads wait on the lock, so their statements can't slip into
// this one.
bool Store::transaction(const std::function<bool()>& body) {
    std::lock_guard lock(_mutex);
    // IMMEDIATE takes the write lock now, so waiting for another writer happens before the body
    // has done anything.
    if (execute("BEGIN IMMEDIATE") < 0) return false;
    try {
        // A failed COMMIT falls through to the ROLLBACK, like a body that answers false.
        if (body() && execute("COMMIT") >= 0) return true;
    } catch (...) {
        execute("ROLLBACK");
        throw;
    }
    execute("ROLLBACK");
    return false;
}

// An integer 7 reads as "7"; a real, a null or a column past the end reads as empty.
std::string Store::text(const Row& row, size_t column) {
    if (column >= row.size()) return {};
    if (auto* text = std::get_if<std::string>(&row[column])) return *text;
    if (auto* blob = std::get_if<Blob>(&row[column])) return blob->bytes;
    if (auto* number = std::get_if<long long>(&row[column])) return std::to_string(*number);
    return {};
}

// A real is cut toward zero, 2.9 to 2; text is not parsed, so "12" reads as 0.
long long Store::integer(const Row& row, size_t column) {
    if (column >= row.size()) return 0;
    if (auto* number = std::get_if<long long>(&row[column])) return *number;
    if (auto* real = std::get_if<double>(&row[column])) return static_cast<long long>(*real);
    return 0;
}

double Store::real(const Row& row, size_t column) {
    if (column >= row.size()) return 0;
    if (auto* real = std::get_if<double>(&row[column])) return *real;
    if (auto* number = std::get_if<long long>(&row[column])) return double(*number);
    return 0;
}

}  // namespace LocalCloud
