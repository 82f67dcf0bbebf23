#pragma once
// Internal to the Security library (SecItem.cpp is its one user): the items of the current home in
// memory, and their encrypted store file. See SecItem.h for the file, its key and its recovery.
//
// Several processes may share one home: every read and change holds a lock on keychain.lock beside the
// store (flock) and first reads the store again when another process has replaced it since.

#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "Foundation/NSData.h"
#include "Foundation/NSDate.h"
#include "Foundation/NSError.h"
#include "Security/SecBase.h"

// A generic password (named by service, account and access group) or a key (named by application
// tag, key type, key class and access group; its value is the key's PKCS#1 DER).
struct KeychainItem {
    std::string service;
    std::string account;
    std::string accessGroup;
    std::string accessible;
    std::optional<std::string> label;
    NSData value;
    NSDate creationDate;
    NSDate modificationDate;
    std::string itemClass = "genp";  // kSecClass
    std::string keyType;             // keys only
    NSData applicationTag;
    std::string keyClass;
};

class KeychainStore {
public:
    static KeychainStore& shared();

    // Runs body on the items of the current home under the store's lock, loading them first when
    // the home changed or nothing is loaded. errSecIO, without running body, when the files cannot be read.
    OSStatus read(const std::function<OSStatus(const std::vector<KeychainItem>&)>& body);
    // Runs body on a copy of the items; when it answers errSecSuccess the copy is written to the store
    // and only then kept, so memory and file never disagree (errSecIO when the write fails).
    OSStatus change(const std::function<OSStatus(std::vector<KeychainItem>&)>& body);

    static std::string folderPath();
    static std::string storePath();
    static std::string keyPath();
    static std::string lockPath();

    void setProblemHandler(std::function<void(const NSError&)> handler);
    void reset();

private:
    OSStatus ensureLoaded();
    OSStatus persist(const std::vector<KeychainItem>& items);
    OSStatus ensureKeyFile();
    bool moveAside(const std::string& path, const std::string& reason);
    void deliverProblems();

    std::mutex _mutex;
    bool _loaded = false;
    std::string _folder;  // the folder the loaded items came from
    std::vector<KeychainItem> _items;
    std::string _key;  // empty until a key file exists
    std::optional<std::string> _storeFile;  // the store's bytes as last read or written; nothing: there was none
    std::vector<NSError> _problems;  // gathered under the lock, told after it

    std::mutex _handlerMutex;
    std::function<void(const NSError&)> _problemHandler;
};
