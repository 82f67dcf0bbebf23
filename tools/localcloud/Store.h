#pragma once
// The service's state: one SQLite file in WAL mode. Every statement takes its values as bound parameters,
// never spliced into the SQL text; statements are prepared once and kept. One connection, one lock.
// It holds accounts (scrypt password hashes), sessions, tokens (the SHA-256 of each random token, with its
// expiry), verification codes (hashed, 10 minutes, 5 tries), terminals, social bindings, feedback,
// certification, stored files and the simulated devices with their channels; a column or table added later is
// added to an older file at open.

#include <sqlite3.h>

#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace LocalCloud {

struct Blob {
    std::string bytes;
};

class Store {
public:
    using Value = std::variant<std::nullptr_t, long long, double, std::string, Blob>;
    using Row = std::vector<Value>;

    Store() = default;
    ~Store();
    Store(const Store&) = delete;
    Store& operator=(const Store&) = delete;

    // Opens (creating when missing) the file and its tables. False and *error on failure.
    bool open(const std::string& path, std::string* error);
    void close();

    // Runs one statement with its parameters; the rows it gives. A failing statement gives no rows and
    // sets *failed when asked.
    std::vector<Row> query(const std::string& sql, const std::vector<Value>& parameters = {},
                           bool* failed = nullptr);
    // Runs one statement; the number of rows it changed, -1 on failure.
    long long execute(const std::string& sql, const std::vector<Value>& parameters = {});
    // Runs `body` inside one transaction, committed when it answers true, rolled back otherwise.
    bool transaction(const std::function<bool()>& body);

    static std::string text(const Row& row, size_t column);
    static long long integer(const Row& row, size_t column);
    static double real(const Row& row, size_t column);

private:
    sqlite3_stmt* prepared(const std::string& sql);
    std::vector<Row> run(const std::string& sql, const std::vector<Value>& parameters, bool* failed,
                         long long* changes);

    std::recursive_mutex _mutex;
    sqlite3* _database = nullptr;
    std::map<std::string, sqlite3_stmt*> _statements;
};

}  // namespace LocalCloud
