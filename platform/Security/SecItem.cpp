#include "Security/SecItem.h"

#include <algorithm>
#include <optional>
#include <set>

#include "Security/KeychainStore.h"

namespace {

// What a dictionary may hold, by function.
enum Allow : unsigned { Class = 1, Attributes = 2, Value = 4, Returns = 8, Limit = 16 };

// A query or attribute dictionary, checked and read.
struct Request {
    std::optional<std::string> service, account, accessGroup, accessible, label;
    std::optional<NSData> value;
    bool returnData = false;
    bool returnAttributes = false;
    size_t limit = 1;  // SIZE_MAX: all
};

bool isAccessibility(const std::string& text) {
    static const std::set<std::string> values = {
        kSecAttrAccessibleWhenUnlocked, kSecAttrAccessibleAfterFirstUnlock,
        kSecAttrAccessibleAlways, kSecAttrAccessibleWhenPasscodeSetThisDeviceOnly,
        kSecAttrAccessibleWhenUnlockedThisDeviceOnly, kSecAttrAccessibleAfterFirstUnlockThisDeviceOnly,
        kSecAttrAccessibleAlwaysThisDeviceOnly};
    return values.count(text) > 0;
}

OSStatus checkClass(const NSDictionary& dictionary) {
    auto it = dictionary.find(kSecClass);
    if (it == dictionary.end() || !it->second.isString()) return errSecParam;
    const std::string name = it->second.stringValue();
    if (name == kSecClassGenericPassword) return errSecSuccess;
    if (name == kSecClassInternetPassword || name == kSecClassCertificate || name == kSecClassKey ||
        name == kSecClassIdentity)
        return errSecUnimplemented;
    return errSecNoSuchClass;
}

OSStatus parse(const NSDictionary& dictionary, unsigned allowed, Request* request) {
    if (allowed & Class) {
        if (auto status = checkClass(dictionary); status != errSecSuccess) return status;
    }
    for (const auto& [key, value] : dictionary) {
        if (key == kSecClass) {
            if (!(allowed & Class)) return errSecParam;
        } else if (key == kSecAttrService || key == kSecAttrAccount || key == kSecAttrAccessGroup ||
                   key == kSecAttrLabel || key == kSecAttrAccessible) {
            if (!(allowed & Attributes) || !value.isString()) return errSecParam;
            std::string text = value.stringValue();
            if (key == kSecAttrService) request->service = text;
            else if (key == kSecAttrAccount) request->account = text;
            else if (key == kSecAttrAccessGroup) request->accessGroup = text;
            else if (key == kSecAttrLabel) request->label = text;
            else if (!isAccessibility(text)) return errSecParam;
            else request->accessible = text;
        } else if (key == kSecValueData) {
            if (!(allowed & Value) || !value.isData()) return errSecParam;
            request->value = value.dataValue();
        } else if (key == kSecReturnData || key == kSecReturnAttributes) {
            if (!(allowed & Returns) || !value.isNumber()) return errSecParam;
            (key == kSecReturnData ? request->returnData : request->returnAttributes) = value.boolValue();
        } else if (key == kSecMatchLimit) {
            if (!(allowed & Limit)) return errSecParam;
            if (value.isString() && value.stringValue() == kSecMatchLimitOne) request->limit = 1;
            else if (value.isString() && value.stringValue() == kSecMatchLimitAll) request->limit = SIZE_MAX;
            else if (value.isInteger() && value.integerValue() > 0) request->limit = size_t(value.integerValue());
            else return errSecParam;
        } else {
            return errSecParam;
        }
    }
    return errSecSuccess;
}

bool matches(const Request& query, const KeychainItem& item) {
    return (!query.service || *query.service == item.service) && (!query.account || *query.account == item.account) &&
           (!query.accessGroup || *query.accessGroup == item.accessGroup) &&
           (!query.accessible || *query.accessible == item.accessible) &&
           (!query.label || (item.label && *query.label == *item.label));
}

bool sameName(const KeychainItem& a, const KeychainItem& b) {
    return a.service == b.service && a.account == b.account && a.accessGroup == b.accessGroup;
}

PlistValue describe(const Request& request, const KeychainItem& item) {
    if (!request.returnAttributes) return request.returnData ? PlistValue(item.value) : PlistValue();
    NSDictionary attributes = {{kSecClass, kSecClassGenericPassword},
                               {kSecAttrService, item.service},
                               {kSecAttrAccount, item.account},
                               {kSecAttrAccessible, item.accessible},
                               {kSecAttrCreationDate, item.creationDate},
                               {kSecAttrModificationDate, item.modificationDate}};
    if (!item.accessGroup.empty()) attributes[kSecAttrAccessGroup] = item.accessGroup;
    if (item.label) attributes[kSecAttrLabel] = *item.label;
    if (request.returnData) attributes[kSecValueData] = item.value;
    return PlistValue(std::move(attributes));
}

}  // namespace

OSStatus SecItemAdd(const NSDictionary& attributes, PlistValue* result) {
    if (result) *result = PlistValue();
    Request request;
    if (auto status = parse(attributes, Class | Attributes | Value | Returns, &request); status != errSecSuccess)
        return status;
    KeychainItem added;
    added.service = request.service.value_or("");
    added.account = request.account.value_or("");
    added.accessGroup = request.accessGroup.value_or("");
    added.accessible = request.accessible.value_or(kSecAttrAccessibleWhenUnlocked);
    added.label = request.label;
    added.value = request.value.value_or(NSData());
    added.creationDate = added.modificationDate = NSDate::date();
    auto status = KeychainStore::shared().change([&](std::vector<KeychainItem>& items) {
        if (std::any_of(items.begin(), items.end(), [&](const auto& item) { return sameName(item, added); }))
            return errSecDuplicateItem;
        items.push_back(added);
        return errSecSuccess;
    });
    if (status == errSecSuccess && result) *result = describe(request, added);
    return status;
}

OSStatus SecItemCopyMatching(const NSDictionary& query, PlistValue* result) {
    if (result) *result = PlistValue();
    Request request;
    if (auto status = parse(query, Class | Attributes | Returns | Limit, &request); status != errSecSuccess)
        return status;
    PlistValue found;
    auto status = KeychainStore::shared().read([&](const std::vector<KeychainItem>& items) {
        NSArray list;
        for (const auto& item : items) {
            if (list.size() >= request.limit) break;
            if (matches(request, item)) list.push_back(describe(request, item));
        }
        if (list.empty()) return errSecItemNotFound;
        if (request.limit == 1)
            found = std::move(list.front());
        else if (request.returnData || request.returnAttributes)
            found = PlistValue(std::move(list));
        return errSecSuccess;
    });
    if (status == errSecSuccess && result) *result = std::move(found);
    return status;
}

OSStatus SecItemUpdate(const NSDictionary& query, const NSDictionary& attributesToUpdate) {
    Request request, update;
    if (auto status = parse(query, Class | Attributes, &request); status != errSecSuccess) return status;
    if (auto status = parse(attributesToUpdate, Attributes | Value, &update); status != errSecSuccess) return status;
    if (attributesToUpdate.empty()) return errSecParam;
    return KeychainStore::shared().change([&](std::vector<KeychainItem>& items) {
        bool any = false;
        const NSDate now = NSDate::date();
        for (auto& item : items) {
            if (!matches(request, item)) continue;
            any = true;
            if (update.service) item.service = *update.service;
            if (update.account) item.account = *update.account;
            if (update.accessGroup) item.accessGroup = *update.accessGroup;
            if (update.accessible) item.accessible = *update.accessible;
            if (update.label) item.label = *update.label;
            if (update.value) item.value = *update.value;
            item.modificationDate = now;
        }
        if (!any) return errSecItemNotFound;
        for (size_t i = 0; i < items.size(); ++i)
            for (size_t j = i + 1; j < items.size(); ++j)
                if (sameName(items[i], items[j])) return errSecDuplicateItem;
        return errSecSuccess;
    });
}

OSStatus SecItemDelete(const NSDictionary& query) {
    Request request;
    if (auto status = parse(query, Class | Attributes, &request); status != errSecSuccess) return status;
    return KeychainStore::shared().change([&](std::vector<KeychainItem>& items) {
        auto kept =
            std::remove_if(items.begin(), items.end(), [&](const auto& item) { return matches(request, item); });
        if (kept == items.end()) return errSecItemNotFound;
        items.erase(kept, items.end());
        return errSecSuccess;
    });
}

std::string NimbravaKeychainStorePath() { return KeychainStore::storePath(); }

void NimbravaKeychainSetProblemHandler(std::function<void(const NSError&)> handler) {
    KeychainStore::shared().setProblemHandler(std::move(handler));
}

void NimbravaKeychainResetForTesting() { KeychainStore::shared().reset(); }
