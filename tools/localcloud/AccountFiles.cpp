#include "AccountFiles.h"

#include <algorithm>

#include "Service.h"

namespace LocalCloud {

std::string accountFileName(long long accountId, const std::string& name) {
    return "account/" + std::to_string(accountId) + "/" + name;
}

void Service::migrateAccountFiles() {
    // Before namespaces a file was stored under the client's name: each account that names one gets a copy of
    // its own (the old rows stay, but no URL the service hands out reaches them any more).
    const std::string copy =
        "INSERT OR IGNORE INTO files (name, content, uploaded) SELECT 'account/' || ? || '/' || name, content, "
        "uploaded FROM files WHERE name = ?";
    for (const char* sql : {"SELECT id, icon FROM accounts WHERE icon != ''",
                            "SELECT account_id, file_name FROM enterprise WHERE file_name != ''"})
        for (const auto& row : _store.query(sql))
            _store.execute(copy, {Store::integer(row, 0), Store::text(row, 1)});
    for (const auto& row : _store.query("SELECT account_id, pictures FROM feedback WHERE pictures != ''")) {
        const std::string names = Store::text(row, 1);
        for (size_t start = 0; start < names.size();) {
            const size_t end = std::min(names.find(',', start), names.size());
            const std::string name = names.substr(start, end - start);
            if (!name.empty()) _store.execute(copy, {Store::integer(row, 0), name});
            start = end + 1;
        }
    }
}

}  // namespace LocalCloud
