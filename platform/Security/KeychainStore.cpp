/*
 * Keeps keychain items in memory and in a JSON file sealed with AES-256-GCM, whose 32-byte key
 * lies in a second file beside it. Both read and change take the mutex, then the file lock, and
 * call ensureLoaded, which compares the store's bytes with those last seen and decrypts again only
 * when they differ. A change then goes through persist: serialise, make sure of the key file,
 * seal, write. Files that cannot be understood are renamed rather than overwritten, and the notes
 * about them are queued under the mutex and delivered once it is released.
 */
#include "Security/KeychainStore.h"

#include <cerrno>
#include <cstdio>
#include <ctime>
#include <fcntl.h>
#include <filesystem>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

#include <nlohmann/json.hpp>
#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

#include "Foundation/NSClock.h"
#include "Foundation/NSData.h"
#include "Foundation/NSLog.h"
#include "Foundation/NSPathUtilities.h"

namespace {

constexpr size_t keyLength = 32;
constexpr size_t nonceLength = 12;
constexpr size_t tagLength = 16;
constexpr const char* storeFormat = "NimbravaKeychain";
constexpr int storeVersion = 1;
// Bound into the tag, so that an envelope of another format or version does not decrypt.
constexpr std::string_view additionalData = "NimbravaKeychain/1";

// Base64 (strict, padded) for the binary parts of the store files.
std::string base64Encode(std::string_view bytes) {
    return NSData::dataWithString(bytes).base64EncodedStringWithOptions();
}

std::optional<std::string> base64Decode(std::string_view text) {
    auto data = NSData::initWithBase64EncodedString(std::string(text));
    if (!data) return std::nullopt;
    return data->string();
}

// Missing and Failed are kept apart because a missing store counts as an empty keychain, while one
// that exists but cannot be read must stop the caller before it writes a new store over it.
enum class ReadResult { Read, Missing, Failed };

// Replaces contents only once the file is open, so Missing leaves it untouched, and after Failed
// it may hold part of the file. An existing empty file gives Read with an empty string.
ReadResult readWholeFile(const std::string& path, std::string* contents) {
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return errno == ENOENT ? ReadResult::Missing : ReadResult::Failed;
    contents->clear();
    char buffer[8192];
    for (;;) {
        ssize_t n = ::read(fd, buffer, sizeof buffer);
        // A signal that interrupts the read is no failure; the same read is tried again.
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            ::close(fd);
            return ReadResult::Failed;
        }
        if (n == 0) break;
        contents->append(buffer, static_cast<size_t>(n));
    }
    ::close(fd);
    return ReadResult::Read;
}

struct CipherContextDeleter {
    void operator()(EVP_CIPHER_CTX* context) const { EVP_CIPHER_CTX_free(context); }
};
using CipherContext = std::unique_ptr<EVP_CIPHER_CTX, CipherContextDeleter>;

// OpenSSL takes unsigned char pointers. The pointers and views from these helpers own nothing, so
// the string or NSData must outlive them and must not be resized meanwhile.
const unsigned char* bytesOf(std::string_view text) { return reinterpret_cast<const unsigned char*>(text.data()); }
unsigned char* bytesOf(std::string& text) { return reinterpret_cast<unsigned char*>(text.data()); }
std::string_view viewOf(const NSData& data) {
    return std::string_view(reinterpret_cast<const char*>(data.bytes()), data.length());
}

// The envelope: a small JSON object with the nonce, the ciphertext and the tag, in Base64.
std::optional<std::string> sealEnvelope(const std::string& key, const std::string& plaintext) {
    // GCM gives as many bytes as it takes, so the 16 extra are only headroom: 100 bytes of
    // plaintext get a 116-byte buffer, length becomes 100, finalLength 0, and the resize below
    // cuts it to 100.
    std::string nonce(nonceLength, '\0'), tag(tagLength, '\0'), ciphertext(plaintext.size() + 16, '\0');
    // GCM loses its protection when a nonce is used twice with one key, so each seal draws a new
    // one, and a failing random source means no envelope at all.
    if (RAND_bytes(bytesOf(nonce), int(nonce.size())) != 1) return std::nullopt;
    CipherContext context(EVP_CIPHER_CTX_new());
    int length = 0, finalLength = 0;
    // The order matters: the additional data goes in first, with a null output buffer, then the
    // plaintext, and the tag can be fetched only after the final call. The 12-byte nonce is GCM's
    // default length, so none has to be set.
    if (!context ||
        !EVP_EncryptInit_ex2(context.get(), EVP_aes_256_gcm(), bytesOf(key), bytesOf(nonce), nullptr) ||
        !EVP_EncryptUpdate(context.get(), nullptr, &length, bytesOf(additionalData), int(additionalData.size())) ||
        !EVP_EncryptUpdate(context.get(), bytesOf(ciphertext), &length, bytesOf(plaintext), int(plaintext.size())) ||
        !EVP_EncryptFinal_ex(context.get(), bytesOf(ciphertext) + length, &finalLength) ||
        !EVP_CIPHER_CTX_ctrl(context.get(), EVP_CTRL_GCM_GET_TAG, int(tagLength), tag.data()))
        return std::nullopt;
    ciphertext.resize(size_t(length + finalLength));
    nlohmann::json envelope = {{"format", storeFormat},
                               {"version", storeVersion},
                               {"cipher", "AES-256-GCM"},
                               {"nonce", base64Encode(nonce)},
                               {"ciphertext", base64Encode(ciphertext)},
                               {"tag", base64Encode(tag)}};
    return envelope.dump(1) + "\n";
}

// The plaintext, or a reason (never holding contents) why there is none.
std::optional<std::string> openEnvelope(const std::string& key, const std::string& file, std::string* reason) {
    // With exceptions switched off, bad JSON comes back as a discarded value, which the next check
    // catches.
    auto envelope = nlohmann::json::parse(file, nullptr, false);
    if (envelope.is_discarded() || !envelope.is_object()) {
        *reason = "it is not a keychain store";
        return std::nullopt;
    }
    // A member that is absent, is not a string or is not valid Base64 gives nothing, so the three
    // cases end in the same "damaged" reason.
    auto member = [&](const char* name) -> std::optional<std::string> {
        auto it = envelope.find(name);
        if (it == envelope.end() || !it->is_string()) return std::nullopt;
        return base64Decode(it->get<std::string>());
    };
    auto format = envelope.find("format"), version = envelope.find("version");
    if (format == envelope.end() || *format != storeFormat || version == envelope.end() || *version != storeVersion) {
        *reason = "it is of an unknown format or version";
        return std::nullopt;
    }
    auto nonce = member("nonce"), ciphertext = member("ciphertext"), tag = member("tag");
    // The sizes must be checked before decryption, because OpenSSL is handed bare pointers and
    // would read 12 and 16 bytes whatever the strings hold.
    if (!nonce || !ciphertext || !tag || nonce->size() != nonceLength || tag->size() != tagLength) {
        *reason = "its envelope is damaged";
        return std::nullopt;
    }
    // ensureLoaded passes an empty key when there is no usable key file; that ends here, before
    // OpenSSL would read 32 bytes from it.
    if (key.size() != keyLength) {
        *reason = "there is no key for it";
        return std::nullopt;
    }
    std::string plaintext(ciphertext->size() + 16, '\0');
    CipherContext context(EVP_CIPHER_CTX_new());
    int length = 0, finalLength = 0;
    // The tag has to be set before the final call, which is the one that checks it. Until that
    // returns more than 0, the bytes in plaintext are unverified, so they are wiped on failure and
    // not returned.
    bool opened =
        context && EVP_DecryptInit_ex2(context.get(), EVP_aes_256_gcm(), bytesOf(key), bytesOf(*nonce), nullptr) &&
        EVP_DecryptUpdate(context.get(), nullptr, &length, bytesOf(additionalData), int(additionalData.size())) &&
        EVP_DecryptUpdate(context.get(), bytesOf(plaintext), &length, bytesOf(*ciphertext), int(ciphertext->size())) &&
        EVP_CIPHER_CTX_ctrl(context.get(), EVP_CTRL_GCM_SET_TAG, int(tagLength), tag->data()) &&
        EVP_DecryptFinal_ex(context.get(), bytesOf(plaintext) + length, &finalLength) > 0;
    if (!opened) {
        OPENSSL_cleanse(plaintext.data(), plaintext.size());
        *reason = "it does not decrypt with the key beside it";
        return std::nullopt;
    }
    plaintext.resize(size_t(length + finalLength));
    return plaintext;
}

// Empty when a name is not valid UTF-8 (JSON cannot hold it).
std::optional<std::string> serialise(const std::vector<KeychainItem>& items) {
    auto list = nlohmann::json::array();
    for (const auto& item : items) {
        nlohmann::json entry = {{"svce", item.service},
                                {"acct", item.account},
                                {"agrp", item.accessGroup},
                                {"pdmn", item.accessible},
                                {"cdat", item.creationDate.timeIntervalSince1970()},
                                {"mdat", item.modificationDate.timeIntervalSince1970()},
                                {"v_Data", base64Encode(viewOf(item.value))}};
        if (item.label) entry["labl"] = *item.label;
        if (item.itemClass != "genp") {
            entry["class"] = item.itemClass;
            entry["type"] = item.keyType;
            entry["atag"] = base64Encode(viewOf(item.applicationTag));
            entry["kcls"] = item.keyClass;
        }
        list.push_back(std::move(entry));
    }
    // The UTF-8 check happens in dump(), not while the entries are built, so this is where a bad
    // name throws.
    try {
        return nlohmann::json{{"items", std::move(list)}}.dump();
    } catch (const nlohmann::json::exception&) {
        return std::nullopt;
    }
}

// One bad entry rejects the whole document. Skipping it would lose it for good, as the next change
// writes the full list back; rejected, the file is moved aside by ensureLoaded with the entry
// still in it.
std::optional<std::vector<KeychainItem>> deserialise(const std::string& plaintext) {
    auto document = nlohmann::json::parse(plaintext, nullptr, false);
    if (document.is_discarded() || !document.is_object() || !document.contains("items") ||
        !document.at("items").is_array())
        return std::nullopt;
    std::vector<KeychainItem> items;
    for (const auto& entry : document.at("items")) {
        if (!entry.is_object()) return std::nullopt;
        auto text = [&](const char* name) -> std::optional<std::string> {
            // The contains() test must come first: operator[] on a const JSON object has undefined
            // behaviour for a key that is not there.
            if (!entry.contains(name) || !entry[name].is_string()) return std::nullopt;
            return entry[name].get<std::string>();
        };
        auto time = [&](const char* name) -> std::optional<NSDate> {
            if (!entry.contains(name) || !entry[name].is_number()) return std::nullopt;
            return NSDate::dateWithTimeIntervalSince1970(entry[name].get<double>());
        };
        auto service = text("svce"), account = text("acct"), group = text("agrp"), accessible = text("pdmn");
        auto value = text("v_Data");
        auto created = time("cdat"), modified = time("mdat");
        std::optional<std::string> bytes = value ? base64Decode(*value) : std::nullopt;
        if (!service || !account || !group || !accessible || !bytes || !created || !modified) return std::nullopt;
        // The label is the one member here that may be absent; the others were checked above, so
        // dereferencing them is valid.
        KeychainItem item{*service, *account, *group, *accessible, text("labl"),
                          NSData::dataWithBytes(bytes->data(), bytes->size()), *created, *modified, "genp", {}, {}, {}};
        OPENSSL_cleanse(bytes->data(), bytes->size());
        // Stores written before keys were kept hold generic passwords only and no "class".
        if (auto itemClass = text("class"); itemClass && *itemClass != "genp") {
            auto keyType = text("type"), keyClass = text("kcls"), tag = text("atag");
            auto tagBytes = tag ? base64Decode(*tag) : std::nullopt;
            if (!keyType || !keyClass || !tagBytes) return std::nullopt;
            item.itemClass = *itemClass;
            item.keyType = *keyType;
            item.keyClass = *keyClass;
            item.applicationTag = NSData::dataWithBytes(tagBytes->data(), tagBytes->size());
        }
        items.push_back(std::move(item));
    }
    return items;
}

// UTC with a resolution of one second, 15 characters long. Two files moved within the same second
// get the same text, which is why moveAside adds a counter.
std::string timestamp() {
    std::time_t seconds = static_cast<std::time_t>(NSClock::now());
    std::tm parts{};
    gmtime_r(&seconds, &parts);
    char text[32];
    std::strftime(text, sizeof text, "%Y%m%d-%H%M%S", &parts);
    return text;
}

NSError problem(const std::string& text) {
    return NSError::errorWithDomain(NSOSStatusErrorDomain, errSecDecode, {{NSLocalizedDescriptionKey, text}});
}

}  // namespace

KeychainStore& KeychainStore::shared() {
    static KeychainStore store;
    return store;
}

// Worked out from the home directory at each call and not cached, which is how ensureLoaded
// notices that the home has changed.
std::string KeychainStore::folderPath() { return NSHomeDirectory() + "/Library/Keychains"; }
std::string KeychainStore::storePath() { return folderPath() + "/keychain.json"; }
std::string KeychainStore::keyPath() { return folderPath() + "/keychain.key"; }
std::string KeychainStore::lockPath() { return folderPath() + "/keychain.lock"; }


// The body runs with the mutex and the file lock held. The mutex is not recursive, so a body that
// calls back into the store deadlocks, and the items it is given must not be used by reference
// after it returns.
OSStatus KeychainStore::read(const std::function<OSStatus(const std::vector<KeychainItem>&)>& body) {
    OSStatus status;
    {
        // The mutex keeps out other threads and the file lock other processes. Both end with this
        // block, as deliverProblems takes the mutex itself.
        std::lock_guard lock(_mutex);
        auto fileLock = NimbravaFileLock::ifFolderExists(lockPath());
        status = ensureLoaded();
        if (status == errSecSuccess) status = body(_items);
    }
    deliverProblems();
    return status;
}

OSStatus KeychainStore::change(const std::function<OSStatus(std::vector<KeychainItem>&)>& body) {
    OSStatus status;
    {
        std::lock_guard lock(_mutex);
        const std::string folder = folderPath();
        // The mode is set on each change, so a folder that already existed with wider access is
        // narrowed to its owner before anything is written into it.
        if (!NimbravaCreateDirectories(folder) || ::chmod(folder.c_str(), 0700) != 0) {
            status = errSecIO;
        } else {
            NimbravaFileLock fileLock(lockPath());
            // Loaded again under the lock when another process changed the store: the body then works on
            // its items, so both processes' changes survive.
            status = ensureLoaded();
            if (status == errSecSuccess) {
                // Working on a copy means that a failing body or a failed write just drops it, and
                // _items still matches the file.
                auto items = _items;
                status = body(items);
                if (status == errSecSuccess) status = persist(items);
                if (status == errSecSuccess) _items = std::move(items);
            }
        }
    }
    deliverProblems();
    return status;
}

// Forces the next read or change to load from disk. The key is overwritten before clear(), which
// would otherwise leave its bytes in the buffer. Problems not yet delivered stay queued.
void KeychainStore::reset() {
    std::lock_guard lock(_mutex);
    _loaded = false;
    _items.clear();
    OPENSSL_cleanse(_key.data(), _key.size());
    _key.clear();
    _storeFile.reset();
}

void KeychainStore::setProblemHandler(std::function<void(const NSError&)> handler) {
    std::lock_guard lock(_handlerMutex);
    _problemHandler = std::move(handler);
}

// Needs _mutex held. The member state is filled in only at the end, so an early errSecIO leaves
// _loaded false or the next call comparing the file again.
OSStatus KeychainStore::ensureLoaded() {
    const std::string folder = folderPath();
    // The old home's key must go too: the rule below that reuses a held key when the key file is
    // missing would otherwise carry it into the new home.
    if (folder != _folder) {
        _loaded = false;
        _items.clear();
        OPENSSL_cleanse(_key.data(), _key.size());
        _key.clear();
        _storeFile.reset();
    }

    const std::string store = storePath(), keyFile = keyPath();
    std::string file;
    auto storeRead = readWholeFile(store, &file);
    if (storeRead == ReadResult::Failed) return errSecIO;
    std::optional<std::string> current;
    // Stays empty when there is no store, so an absent file that is still absent also counts as
    // unchanged below.
    if (storeRead == ReadResult::Read) current = std::move(file);
    // Every write seals with a fresh nonce, so equal bytes are the very store this process last saw.
    if (_loaded && current == _storeFile) return errSecSuccess;

    _loaded = false;
    _items.clear();
    NimbravaRemoveStaleTemporaryFiles(store);
    NimbravaRemoveStaleTemporaryFiles(keyFile);
    std::string key;
    auto keyRead = readWholeFile(keyFile, &key);
    if (keyRead == ReadResult::Failed) return errSecIO;
    // A 31-byte file, for example, is renamed and key stays empty. If there is a store,
    // openEnvelope then refuses it for want of a key, and it is moved aside as well.
    if (keyRead == ReadResult::Read && key.size() != keyLength) {
        OPENSSL_cleanse(key.data(), key.size());
        key.clear();
        if (!moveAside(keyFile, "it is not a key of " + std::to_string(keyLength) + " bytes")) return errSecIO;
    }
    // A key file that went away while this process holds its key is written again with the next change.
    if (keyRead == ReadResult::Missing && !_key.empty()) key = _key;

    if (current) {
        std::string reason;
        auto plaintext = openEnvelope(key, *current, &reason);
        std::optional<std::vector<KeychainItem>> items;
        if (plaintext) {
            items = deserialise(*plaintext);
            OPENSSL_cleanse(plaintext->data(), plaintext->size());
            if (!items) reason = "its contents are damaged";
        }
        if (items) {
            _items = std::move(*items);
        } else {
            if (!moveAside(store, reason)) return errSecIO;  // never write over a store that is still in place
            // The file is no longer at its path, so _storeFile must record "none"; the next call
            // then finds it missing and takes the quick way out.
            current.reset();
        }
    }
    OPENSSL_cleanse(_key.data(), _key.size());
    _key = std::move(key);
    _storeFile = std::move(current);
    _folder = folder;
    _loaded = true;
    return errSecSuccess;
}

// The key file holds this process's key, or the key is made and written now. Created exclusively: where
// another process made one first, its key is taken instead, so both seal with the same key.
OSStatus KeychainStore::ensureKeyFile() {
    const std::string path = keyPath();
    struct stat info {};
    // Both must hold: a key in memory whose file has gone is written again below instead of being
    // replaced by a new one, so a store sealed with it still opens.
    if (!_key.empty() && ::lstat(path.c_str(), &info) == 0) return errSecSuccess;
    std::string key = _key;
    if (key.empty()) {
        key.assign(keyLength, '\0');
        if (RAND_bytes(bytesOf(key), int(key.size())) != 1) return errSecAllocate;
    }
    NSError error;
    bool created = NimbravaCreateFileExclusively(path, key, 0600, &error);
    // Adopted only once it is on disk, so a failed creation leaves no key in memory that exists
    // nowhere else.
    if (created && _key.empty()) _key = std::move(key);
    OPENSSL_cleanse(key.data(), key.size());
    if (created) return errSecSuccess;
    if (error.code != EEXIST) return errSecIO;
    std::string theirs;
    if (readWholeFile(path, &theirs) != ReadResult::Read || theirs.size() != keyLength ||
        (!_key.empty() && theirs != _key)) {
        OPENSSL_cleanse(theirs.data(), theirs.size());
        return errSecIO;  // a store sealed with this key would not open with the one in the file
    }
    _key = std::move(theirs);
    return errSecSuccess;
}

OSStatus KeychainStore::persist(const std::vector<KeychainItem>& items) {
    auto plaintext = serialise(items);
    if (!plaintext) return errSecParam;
    // Wipes the serialised passwords on each way out of the function, the early error returns
    // included.
    struct Cleanse {
        std::string& text;
        ~Cleanse() { OPENSSL_cleanse(text.data(), text.size()); }
    } cleanse{*plaintext};

    // The key file comes before the store: if the process stops between the two writes, a key
    // without a store does no harm, while a store without its key could not be opened.
    if (OSStatus status = ensureKeyFile(); status != errSecSuccess) return status;
    auto envelope = sealEnvelope(_key, *plaintext);
    if (!envelope) return errSecAllocate;
    if (!NimbravaWriteFileAtomically(storePath(), *envelope, 0600)) return errSecIO;
    // Remembering the bytes just written lets the next ensureLoaded see an unchanged file and skip
    // decryption.
    _storeFile = std::move(*envelope);
    return errSecSuccess;
}

// Renames the file to "<name>.corrupt-<UTC time>" (with a counter when that is taken), so nothing is
// lost and a person can look at it; the note says where it went. False when it could not be moved.
bool KeychainStore::moveAside(const std::string& path, const std::string& reason) {
    const std::string target = path + ".corrupt-" + timestamp();
    std::string candidate = target;
    int code = 0;
    // The plain name is tried first, then "-1", "-2" and so on up to "-998", 999 tries in all.
    // Only a name already taken leads to another try; other errors end the loop at once.
    for (int counter = 1; counter < 1000; ++counter) {
        if (NimbravaRenameWithoutReplacing(path, candidate, &code)) {
            _problems.push_back(problem("The keychain file " + path + " could not be read (" + reason +
                                        "); it was moved to " + candidate + "."));
            return true;
        }
        if (code != EEXIST) break;
        candidate = target + "-" + std::to_string(counter);
    }
    _problems.push_back(problem("The keychain file " + path + " could not be read (" + reason +
                                ") and could not be moved aside; the keychain stays unavailable."));
    return false;
}

// Must be called without _mutex, which it takes to swap the queue out, so each note is delivered
// once. The handler is copied and runs with neither mutex held, so it may use the store or set
// another handler.
void KeychainStore::deliverProblems() {
    std::vector<NSError> problems;
    {
        std::lock_guard lock(_mutex);
        problems.swap(_problems);
    }
    if (problems.empty()) return;
    std::function<void(const NSError&)> handler;
    {
        std::lock_guard lock(_handlerMutex);
        handler = _problemHandler;
    }
    for (const auto& note : problems) {
        if (handler)
            handler(note);
        else
            NSLog("Keychain: %@", note.localizedDescription());
    }
}
