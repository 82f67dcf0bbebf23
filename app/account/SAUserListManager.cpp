/*
 * Keeps the remembered accounts as an array of texts in user defaults and reads it afresh on each
 * call, with no copy in memory. A change reads the whole list, edits it and writes it back through
 * updateList, so two changes must not overlap.
 */
#include "account/SAUserListManager.h"

#include <algorithm>

#include "Foundation/NSUserDefaults.h"

namespace {

constexpr const char* kListKey = "usrIdList";
constexpr const char* kUserListAccountKey = "usrId";
constexpr size_t kMostAccounts = 5;

}  // namespace

std::vector<std::string> SAUserListManager::userList() {
    auto defaults = NSUserDefaults::standardUserDefaults();
    std::vector<std::string> list;
    // Entries that are not strings are skipped; if none remains, the list counts as empty and
    // "usrId" is tried.
    if (auto stored = defaults->arrayForKey(kListKey))
        for (const auto& entry : *stored)
            if (entry.isString()) list.push_back(entry.stringValue());
    if (!list.empty()) return list;
    if (auto account = defaults->stringForKey(kUserListAccountKey); account && !account->empty()) return {*account};
    return {};
}

std::optional<std::string> SAUserListManager::firstUser() {
    auto list = userList();
    if (list.empty()) return std::nullopt;
    return list.front();
}

void SAUserListManager::addAccount(const std::string& account) {
    if (account.empty()) return;
    std::vector<std::string> list = userList();
    // The size is tested before the duplicate is removed: with A B C D E stored, adding C gives C
    // A B D.
    if (list.size() == kMostAccounts) list.pop_back();
    list.erase(std::remove(list.begin(), list.end(), account), list.end());
    list.insert(list.begin(), account);
    updateList(list);
}

void SAUserListManager::deleteAccount(const std::string& account) {
    auto defaults = NSUserDefaults::standardUserDefaults();
    // Must come before userList, which would otherwise offer the deleted account again through
    // "usrId" when the list is empty.
    if (!account.empty() && defaults->stringForKey(kUserListAccountKey) == account)
        defaults->removeObjectForKey(kUserListAccountKey);
    std::vector<std::string> list = userList();
    if (list.empty()) {
        defaults->synchronize();
        return;
    }
    list.erase(std::remove(list.begin(), list.end(), account), list.end());
    updateList(list);
}

void SAUserListManager::updateList(const std::optional<std::vector<std::string>>& list) {
    // Without a list an empty array is stored, which userList treats like a missing key.
    NSArray stored;
    if (list) stored = NSArray(list->begin(), list->end());
    auto defaults = NSUserDefaults::standardUserDefaults();
    defaults->setObject(PlistValue(stored), kListKey);
    defaults->synchronize();
}
