/*
 * Answers the keychain's add, search, update and delete calls. Each of them first goes through
 * parse, which checks the property-list dictionary against what that function takes and fills a
 * Request, so a malformed one is refused before the store is touched. The work then runs in a
 * lambda on the item vector, given to KeychainStore::shared() through read for searches and change
 * for the rest. matches decides which items a query picks, sameName keeps names unique, and
 * describe or keyOf turns an item into the caller's result, which is filled only on errSecSuccess.
 */
#include "Security/SecItem.h"

#include <algorithm>
#include <optional>
#include <set>

#include "Security/KeychainStore.h"
#include "Security/SecKeyPrivate.h"

namespace {

// What a dictionary may hold, by function.
enum Allow : unsigned { Class = 1, Attributes = 2, Value = 4, Returns = 8, Limit = 16, Ref = 32 };

// A query or attribute dictionary, checked and read.
struct Request {
    std::string itemClass;  // empty in an update's attributes
    // An unset optional means the dictionary had no such key, which differs from an empty text: a
    // search ignores the first and compares the second, and an update writes only the second.
    std::optional<std::string> service, account, accessGroup, accessible, label;
    std::optional<std::string> keyType, keyClass;
    std::optional<NSData> applicationTag;
    std::optional<NSData> value;
    bool returnData = false;
    bool returnAttributes = false;
    bool returnRef = false;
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

bool isKeyAttribute(const std::string& key) {
    return key == kSecAttrKeyType || key == kSecAttrApplicationTag || key == kSecAttrKeyClass;
}

// A class that is missing or not a text is errSecParam, one the platform knows but this store does
// not keep is errSecUnimplemented, and any other text is errSecNoSuchClass.
OSStatus checkClass(const NSDictionary& dictionary, std::string* itemClass) {
    auto it = dictionary.find(kSecClass);
    if (it == dictionary.end() || !it->second.isString()) return errSecParam;
    const std::string name = it->second.stringValue();
    if (name == kSecClassGenericPassword || name == kSecClassKey) {
        *itemClass = name;
        return errSecSuccess;
    }
    if (name == kSecClassInternetPassword || name == kSecClassCertificate || name == kSecClassIdentity)
        return errSecUnimplemented;
    return errSecNoSuchClass;
}

// itemClass names the class the attributes belong to (the query's, for an update).
OSStatus parse(const NSDictionary& dictionary, unsigned allowed, Request* request, std::string itemClass = {}) {
    // The class is settled before the loop because the checks on service, account and key
    // attributes depend on it, wherever kSecClass comes in the iteration. Without Class in
    // allowed, the caller's itemClass is used.
    if (allowed & Class) {
        if (auto status = checkClass(dictionary, &request->itemClass); status != errSecSuccess) return status;
        itemClass = request->itemClass;
    }
    const bool keys = itemClass == kSecClassKey;
    for (const auto& [key, value] : dictionary) {
        if (key == kSecClass) {
            if (!(allowed & Class)) return errSecParam;
        } else if (key == kSecAttrService || key == kSecAttrAccount) {
            if (!(allowed & Attributes) || keys || !value.isString()) return errSecParam;
            (key == kSecAttrService ? request->service : request->account) = value.stringValue();
        } else if (key == kSecAttrAccessGroup || key == kSecAttrLabel || key == kSecAttrAccessible) {
            if (!(allowed & Attributes) || !value.isString()) return errSecParam;
            std::string text = value.stringValue();
            if (key == kSecAttrAccessGroup) request->accessGroup = text;
            else if (key == kSecAttrLabel) request->label = text;
            else if (!isAccessibility(text)) return errSecParam;
            else request->accessible = text;
        } else if (isKeyAttribute(key)) {
            if (!(allowed & Attributes) || !keys) return errSecParam;
            if (key == kSecAttrApplicationTag) {
                if (!value.isData() && !value.isString()) return errSecParam;
                // A text tag becomes its UTF-8 bytes here, so the text "abc" and the data 61 62 63
                // name the same key in later comparisons.
                request->applicationTag = value.isData() ? value.dataValue() : NSData::dataWithString(value.stringValue());
                continue;
            }
            if (!value.isString()) return errSecParam;
            const std::string text = value.stringValue();
            if (key == kSecAttrKeyType) {
                if (text != kSecAttrKeyTypeRSA) return errSecUnimplemented;
                request->keyType = text;
            } else if (text == kSecAttrKeyClassPublic || text == kSecAttrKeyClassPrivate) {
                request->keyClass = text;
            } else {
                return text == kSecAttrKeyClassSymmetric ? errSecUnimplemented : errSecParam;
            }
        } else if (key == kSecValueData) {
            if (!(allowed & Value) || !value.isData()) return errSecParam;
            request->value = value.dataValue();
        } else if (key == kSecReturnData || key == kSecReturnAttributes) {
            if (!(allowed & Returns) || !value.isNumber()) return errSecParam;
            (key == kSecReturnData ? request->returnData : request->returnAttributes) = value.boolValue();
        } else if (key == kSecReturnRef) {
            if (!(allowed & Ref) || !value.isNumber()) return errSecParam;
            request->returnRef = value.boolValue();
        } else if (key == kSecMatchLimit) {
            if (!(allowed & Limit)) return errSecParam;
            if (value.isString() && value.stringValue() == kSecMatchLimitOne) request->limit = 1;
            else if (value.isString() && value.stringValue() == kSecMatchLimitAll) request->limit = SIZE_MAX;
            else if (value.isInteger() && value.integerValue() > 0) request->limit = size_t(value.integerValue());
            else return errSecParam;
        } else {
            // Unknown keys are refused rather than skipped, so a misspelt attribute cannot
            // silently widen a search or a delete. The two date keys end here too, which is what
            // makes them read only.
            return errSecParam;
        }
    }
    return errSecSuccess;
}

// An attribute the query leaves out matches any value, so a query with only a class picks every
// item of that class. An item stored without a label never matches a query that names one, even an
// empty one.
bool matches(const Request& query, const KeychainItem& item) {
    return query.itemClass == item.itemClass && (!query.service || *query.service == item.service) &&
           (!query.account || *query.account == item.account) &&
           (!query.accessGroup || *query.accessGroup == item.accessGroup) &&
           (!query.accessible || *query.accessible == item.accessible) &&
           (!query.label || (item.label && *query.label == *item.label)) &&
           (!query.keyType || *query.keyType == item.keyType) && (!query.keyClass || *query.keyClass == item.keyClass) &&
           (!query.applicationTag || *query.applicationTag == item.applicationTag);
}

// Only the naming fields count, so a differing label, accessibility or value does not make a
// second item. For keys the class is part of the name: a public key ("0") and a private key ("1")
// can share one application tag.
bool sameName(const KeychainItem& a, const KeychainItem& b) {
    if (a.itemClass != b.itemClass || a.accessGroup != b.accessGroup) return false;
    if (a.itemClass == kSecClassKey)
        return a.applicationTag == b.applicationTag && a.keyType == b.keyType && a.keyClass == b.keyClass;
    return a.service == b.service && a.account == b.account;
}

PlistValue describe(const Request& request, const KeychainItem& item) {
    // Without kSecReturnAttributes the result is the bare data or null, not a dictionary. A null
    // still counts as one found item in SecItemCopyMatching's list.
    if (!request.returnAttributes) return request.returnData ? PlistValue(item.value) : PlistValue();
    NSDictionary attributes = {{kSecClass, item.itemClass},
                               {kSecAttrAccessible, item.accessible},
                               {kSecAttrCreationDate, item.creationDate},
                               {kSecAttrModificationDate, item.modificationDate}};
    if (item.itemClass == kSecClassKey) {
        attributes[kSecAttrKeyType] = item.keyType;
        attributes[kSecAttrKeyClass] = item.keyClass;
        attributes[kSecAttrApplicationTag] = item.applicationTag;
    } else {
        attributes[kSecAttrService] = item.service;
        attributes[kSecAttrAccount] = item.account;
    }
    if (!item.accessGroup.empty()) attributes[kSecAttrAccessGroup] = item.accessGroup;
    if (item.label) attributes[kSecAttrLabel] = *item.label;
    if (request.returnData) attributes[kSecValueData] = item.value;
    return PlistValue(std::move(attributes));
}

// A key item must say what it holds, and hold that.
OSStatus checkKey(const Request& request) {
    // A missing type or class is tested first, because the key class picks the form in which the
    // data is then decoded. The key built here is dropped; only whether it loads matters.
    if (!request.keyType || !request.keyClass) return errSecParam;
    if (!request.value || !NimbravaSecKeyCreateWithPKCS1(*request.value, *request.keyClass == kSecAttrKeyClassPrivate))
        return errSecDecode;
    return errSecSuccess;
}

// Shared by both SecItemAdd forms. allowed carries what a form takes beyond the common set, so the
// PlistValue form, passing 0, refuses kSecReturnRef. The caller builds its result from request and
// added.
OSStatus add(const NSDictionary& attributes, unsigned allowed, Request& request, KeychainItem& added) {
    if (auto status = parse(attributes, Class | Attributes | Value | Returns | allowed, &request);
        status != errSecSuccess)
        return status;
    if (request.itemClass == kSecClassKey) {
        if (auto status = checkKey(request); status != errSecSuccess) return status;
    }
    added.itemClass = request.itemClass;
    // Missing fields are stored as empty, so two generic passwords added with only a class have
    // the same name and the second is errSecDuplicateItem.
    added.service = request.service.value_or("");
    added.account = request.account.value_or("");
    added.accessGroup = request.accessGroup.value_or("");
    added.accessible = request.accessible.value_or(kSecAttrAccessibleWhenUnlocked);
    added.label = request.label;
    added.value = request.value.value_or(NSData());
    added.keyType = request.keyType.value_or("");
    added.keyClass = request.keyClass.value_or("");
    added.applicationTag = request.applicationTag.value_or(NSData());
    added.creationDate = added.modificationDate = NSDate::date();
    return KeychainStore::shared().change([&](std::vector<KeychainItem>& items) {
        // The duplicate test and the append sit in one change call so that both see the same list;
        // the new item goes last, which gives searches their order of adding.
        if (std::any_of(items.begin(), items.end(), [&](const auto& item) { return sameName(item, added); }))
            return errSecDuplicateItem;
        items.push_back(added);
        return errSecSuccess;
    });
}

// The one key that a key form asks for, checked: a key query asking for the reference and nothing else.
OSStatus checkKeyForm(const Request& request) {
    if (request.itemClass != kSecClassKey || !request.returnRef || request.returnData || request.returnAttributes ||
        request.limit != 1)
        return errSecParam;
    return errSecSuccess;
}

// Decodes the stored bytes afresh on each call, so the returned key does not depend on the item
// vector and can outlive the store call.
SecKeyRef keyOf(const KeychainItem& item) {
    return NimbravaSecKeyCreateWithPKCS1(item.value, item.keyClass == kSecAttrKeyClassPrivate);
}

}  // namespace

OSStatus SecItemAdd(const NSDictionary& attributes, PlistValue* result) {
    if (result) *result = PlistValue();
    Request request;
    KeychainItem added;
    auto status = add(attributes, 0, request, added);
    if (status == errSecSuccess && result) *result = describe(request, added);
    return status;
}

OSStatus SecItemAdd(const NSDictionary& attributes, SecKeyRef* result) {
    if (result) *result = nullptr;
    Request request;
    // Parsed here first to check the form before anything is stored; add then reads the same
    // dictionary again into the same request.
    if (auto status = parse(attributes, Class | Attributes | Value | Returns | Ref, &request); status != errSecSuccess)
        return status;
    if (auto status = checkKeyForm(request); status != errSecSuccess) return status;
    KeychainItem added;
    auto status = add(attributes, Ref, request, added);
    if (status == errSecSuccess && result) *result = keyOf(added);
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
        // A limit of 1 gives the item itself and a higher limit an array, even when just one item
        // matched. When no return was asked, found stays null and the status alone says that
        // something matched.
        if (request.limit == 1)
            found = std::move(list.front());
        else if (request.returnData || request.returnAttributes)
            found = PlistValue(std::move(list));
        return errSecSuccess;
    });
    if (status == errSecSuccess && result) *result = std::move(found);
    return status;
}

OSStatus SecItemCopyMatching(const NSDictionary& query, SecKeyRef* result) {
    if (result) *result = nullptr;
    Request request;
    if (auto status = parse(query, Class | Attributes | Returns | Limit | Ref, &request); status != errSecSuccess)
        return status;
    if (auto status = checkKeyForm(request); status != errSecSuccess) return status;
    SecKeyRef key;
    auto status = KeychainStore::shared().read([&](const std::vector<KeychainItem>& items) {
        // The first match in order of adding decides: if its bytes do not load, the answer is
        // errSecDecode and later matches are not tried.
        auto it = std::find_if(items.begin(), items.end(), [&](const auto& item) { return matches(request, item); });
        if (it == items.end()) return errSecItemNotFound;
        key = keyOf(*it);
        return key ? errSecSuccess : errSecDecode;
    });
    if (status == errSecSuccess && result) *result = std::move(key);
    return status;
}

OSStatus SecItemUpdate(const NSDictionary& query, const NSDictionary& attributesToUpdate) {
    Request request, update;
    if (auto status = parse(query, Class | Attributes, &request); status != errSecSuccess) return status;
    // The query's class is passed on so that the new attributes are held to it: a key's update
    // cannot set a service, nor a password's a key type.
    if (auto status = parse(attributesToUpdate, Attributes | Value, &update, request.itemClass); status != errSecSuccess)
        return status;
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
            if (update.keyType) item.keyType = *update.keyType;
            if (update.keyClass) item.keyClass = *update.keyClass;
            if (update.applicationTag) item.applicationTag = *update.applicationTag;
            // Tested after the item's edits, so new data and a new key class are judged together;
            // setting class "1" alone on a public key fails. Edits are made in place, so changing
            // none on failure depends on change dropping the list when the status is not
            // errSecSuccess.
            if (item.itemClass == kSecClassKey && (update.value || update.keyClass) &&
                !keyOf(item))
                return errSecDecode;
            item.modificationDate = now;
        }
        if (!any) return errSecItemNotFound;
        // Names are compared after all edits because matching items can collide with each other:
        // with s/a and s/b stored, setting account c on service s makes both s/c and gives
        // errSecDuplicateItem.
        for (size_t i = 0; i < items.size(); ++i)
            for (size_t j = i + 1; j < items.size(); ++j)
                if (sameName(items[i], items[j])) return errSecDuplicateItem;
        return errSecSuccess;
    });
}

OSStatus SecItemDelete(const NSDictionary& query) {
    Request request;
    // kSecMatchLimit is refused here, so a delete cannot be held to one item by a limit; the query
    // must name enough attributes to pick just the items meant.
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
