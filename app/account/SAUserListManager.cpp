#include "account/SAUserListManager.h"

#include <algorithm>

#include "Foundation/NSUserDefaults.h"

namespace {

constexpr const char* kListKey = "usrIdList";
constexpr size_t kMostAccounts = 5;

}  // namespace

std::vector<std::string> SAUserListManager::accounts() {
    std::vector<std::string> list;
    if (auto stored = NSUserDefaults::standardUserDefaults()->arrayForKey(kListKey))
        for (const auto& entry : *stored)
            if (entry.isString()) list.push_back(entry.stringValue());
    return list;
}

void SAUserListManager::addAccount(const std::string& account) {
    if (account.empty()) return;
    std::vector<std::string> list = accounts();
    if (list.size() >= kMostAccounts) list.resize(kMostAccounts - 1);
    list.erase(std::remove(list.begin(), list.end(), account), list.end());
    list.insert(list.begin(), account);
    NSArray stored(list.begin(), list.end());
    auto defaults = NSUserDefaults::standardUserDefaults();
    defaults->setObject(PlistValue(stored), kListKey);
    defaults->synchronize();
}
