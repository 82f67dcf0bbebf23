/*
 * Keeps a photo library as PNG files plus one JSON list in a folder under the home, and serves it
 * through the Photos classes and the older assets classes. performChanges runs the caller's block
 * on a serial queue; the block's requests collect in currentChange, and apply checks them, writes
 * the pictures and stores the new list. Fetches read the list through snapshot. libraryLock guards
 * the list on disk, and onLibraryTurn marks a thread that is running the queue's library work. The
 * assets library shares the queue, the list and apply.
 */
#include "Photos/PHPhotoLibrary.h"
#include "Photos/ALAssetsLibrary.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <map>
#include <mutex>
#include <random>
#include <set>

#include "Foundation/NSJSONSerialization.h"
#include "Foundation/NSPathUtilities.h"
#include "Foundation/PlistValue.h"

namespace {

std::atomic<NSInteger> status{PHAuthorizationStatusAuthorized};
std::atomic<NSInteger> answer{PHAuthorizationStatusAuthorized};
// While true, performChanges still runs the change block but throws its requests away, and adding
// an album fails before anything is gathered.
std::atomic<bool> refusing{false};
// Set while the library's queue runs one of the library's own tasks.
thread_local bool onLibraryTurn = false;
// Guards the albums' list on disk: changes write it on the library's queue, fetches read it anywhere.
std::mutex libraryLock;

constexpr const char* kManifestName = "Library.json";
constexpr size_t kMaximumTitleBytes = 255;

struct StoredAsset {
    std::string identifier;
    std::string filename;  // empty: none given
};

struct StoredAlbum {
    std::string identifier;
    std::string title;
    std::vector<std::string> assets;
};

struct Library {
    std::vector<StoredAsset> assets;
    std::vector<StoredAlbum> albums;
};

// What a change block asks for, gathered on the library's queue.
struct Change {
    // The list at the start of the change. It stays as it was while the block runs, so fetches in
    // the block do not see the requests made so far.
    Library before;
    std::vector<PHAssetCreationRequest::Ptr> createdAssets;
    std::vector<PHAssetCollectionChangeRequest::Ptr> collectionRequests;
};

// Set just while requests may be made, so the request factories return nil outside a change. It
// points at a local variable of the running task and must be cleared before that goes away.
thread_local Change* currentChange = nullptr;

bool permitted(NSInteger now) { return now == PHAuthorizationStatusAuthorized || now == PHAuthorizationStatusLimited; }

// The question the system asks once, when the library first needs the answer; then the status.
NSInteger askedStatus() {
    // The exchange succeeds just when the status is still undetermined, and puts the prepared
    // answer there in one atomic step. An answer that is itself undetermined leaves access
    // refused.
    NSInteger expected = PHAuthorizationStatusNotDetermined;
    status.compare_exchange_strong(expected, answer.load());
    return status.load();
}

std::string folder() { return NSHomeDirectory() + "/Library/PhotoLibrary"; }

std::string assetPath(const std::string& identifier) { return folder() + "/" + identifier + ".png"; }

// Identifiers are ours alone (hex), so no path is made of anything a caller gave.
std::string newIdentifier() {
    // One generator serves all threads, and drawing from it changes its state, hence the lock. Two
    // 64-bit values at 16 digits each make 32 characters; the buffer's 33rd is for the closing
    // zero.
    static std::mutex lock;
    static std::mt19937_64 generator{std::random_device{}()};
    std::lock_guard<std::mutex> hold(lock);
    char text[33];
    std::snprintf(text, sizeof text, "%016llx%016llx", static_cast<unsigned long long>(generator()),
                  static_cast<unsigned long long>(generator()));
    return text;
}

// Accepts the form newIdentifier makes, 32 lower-case hex digits. As neither '/' nor '.' passes,
// an identifier read from the list cannot lead assetPath out of the folder.
bool isHexIdentifier(const std::string& text) {
    if (text.size() != 32) return false;
    for (char c : text)
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
    return true;
}

bool validUTF8(const std::string& text) {
    size_t i = 0;
    while (i < text.size()) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        size_t extra;
        // The top bits of the first byte give the number of continuation bytes: 0xC3 shifted right
        // by 5 is 0x6, so one follows, and 0xA9 passes as that one because its top two bits are
        // 10.
        if (c < 0x80) extra = 0;
        else if ((c >> 5) == 0x6) extra = 1;
        else if ((c >> 4) == 0xE) extra = 2;
        else if ((c >> 3) == 0x1E) extra = 3;
        else return false;
        // i + extra is the index of the sequence's last byte. A text that ends before it is
        // refused, which also keeps the loop below within bounds.
        if (i + extra >= text.size() && extra > 0) return false;
        for (size_t k = 1; k <= extra; ++k)
            if ((static_cast<unsigned char>(text[i + k]) >> 6) != 0x2) return false;
        i += extra + 1;
    }
    return true;
}

// The limit counts bytes, not characters: 128 two-byte letters make 256 and are refused. The rule
// serves album titles and picture names alike.
bool safeTitle(const std::string& title) {
    if (title.empty() || title.size() > kMaximumTitleBytes || !validUTF8(title)) return false;
    for (unsigned char c : title)
        if (c < 0x20 || c == 0x7F || c == '/') return false;
    return true;
}

bool isPNG(const NSData& data) {
    static const uint8_t signature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    // At least 33 bytes: 8 of signature, then 4 for the chunk's length, 4 for its type, 13 of
    // header data and 4 of checksum. The type therefore starts at byte 12. What follows the header
    // is not looked at.
    if (data.length() < 8 + 25) return false;  // the signature and the header chunk
    for (size_t i = 0; i < 8; ++i)
        if (data.bytes()[i] != signature[i]) return false;
    return std::string(reinterpret_cast<const char*>(data.bytes()) + 12, 4) == "IHDR";
}

// The list as stored; anything unreadable in it is left out rather than trusted.
Library loadLocked() {
    // The caller holds libraryLock. No list on disk yet means an empty library.
    Library library;
    auto data = NSData::dataWithContentsOfFile(folder() + "/" + kManifestName);
    if (!data) return library;
    const PlistValue root = NSJSONSerialization::JSONObjectWithData(*data);
    // Pictures are read before albums so that known is complete when the albums' members are
    // checked. insert also reports duplicates, so a repeated identifier is listed once.
    std::set<std::string> known;
    for (const auto& item : root["assets"].arrayValue()) {
        const std::string identifier = item.stringValue();
        if (isHexIdentifier(identifier) && known.insert(identifier).second) {
            // A picture's name follows the albums' title rule.
            const std::string name = root["names"][identifier].stringValue();
            library.assets.push_back({identifier, safeTitle(name) ? name : std::string()});
        }
    }
    for (const auto& item : root["albums"].arrayValue()) {
        StoredAlbum album{item["id"].stringValue(), item["title"].stringValue(), {}};
        if (!isHexIdentifier(album.identifier) || !safeTitle(album.title)) continue;
        for (const auto& asset : item["assets"].arrayValue())
            if (known.count(asset.stringValue())) album.assets.push_back(asset.stringValue());
        library.albums.push_back(std::move(album));
    }
    return library;
}

// With exclusive set, creates path itself and fails if it exists, as for new pictures. Otherwise
// the data goes to path + ".tmp" and is renamed over path, so a reader finds the old content or
// the new, not half of one. A failure after opening removes the file being written.
bool writeFileAtomically(const std::string& path, const NSData& data, bool exclusive) {
    const std::string temporary = exclusive ? path : path + ".tmp";
    const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC | (exclusive ? O_EXCL : O_TRUNC), 0600);
    if (fd < 0) return false;
    size_t written = 0;
    while (written < data.length()) {
        const ssize_t n = ::write(fd, data.bytes() + written, data.length() - written);
        // A write may take fewer bytes than asked or be interrupted by a signal, so the loop goes
        // on from where it stopped. Another failure leaves written short, which the check below
        // catches.
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        written += size_t(n);
    }
    // fchmod sets the mode whatever the umask, and also on a leftover ".tmp" that had another one.
    // fsync comes before the rename so that the new name does not point at content still to be
    // flushed.
    const bool ok = written == data.length() && ::fchmod(fd, 0600) == 0 && ::fsync(fd) == 0;
    ::close(fd);
    if (!ok) {
        ::unlink(temporary.c_str());
        return false;
    }
    if (!exclusive && ::rename(temporary.c_str(), path.c_str()) != 0) {
        ::unlink(temporary.c_str());
        return false;
    }
    return true;
}

// mkdir makes one level at a time, so the parent comes first. A folder that exists already counts
// as success.
bool makeFolder() {
    const std::string home = NSHomeDirectory();
    for (const std::string& path : {home + "/Library", folder()}) {
        if (::mkdir(path.c_str(), path == folder() ? 0700 : 0755) != 0 && errno != EEXIST) return false;
    }
    return true;
}

bool storeLocked(const Library& library) {
    PlistValue::Array assets, albums;
    PlistValue::Dictionary names;
    for (const auto& asset : library.assets) {
        assets.emplace_back(asset.identifier);
        if (!asset.filename.empty()) names[asset.identifier] = asset.filename;
    }
    for (const auto& album : library.albums) {
        PlistValue::Array members;
        for (const auto& asset : album.assets) members.emplace_back(asset);
        albums.emplace_back(PlistValue::Dictionary{{"id", album.identifier}, {"title", album.title}, {"assets", members}});
    }
    auto data = NSJSONSerialization::dataWithJSONObject(PlistValue::Dictionary{{"assets", assets}, {"albums", albums}, {"names", names}});
    return data && writeFileAtomically(folder() + "/" + kManifestName, *data, false);
}

NSError photosError(long code, const std::string& text) {
    return NSError::errorWithDomain(PHPhotosErrorDomain, code, {{NSLocalizedDescriptionKey, text}});
}

// Checks the change and applies it as a whole: the pictures' files first, then the list naming them.
std::optional<NSError> apply(const Change& change) {
    // Works on a copy, with libraryLock held by the caller. The requests are all checked before
    // the first file is written, so an invalid one leaves the disk as it was.
    Library after = change.before;
    std::set<std::string> assetIds;
    for (const auto& asset : after.assets) assetIds.insert(asset.identifier);
    std::vector<std::pair<std::string, NSData>> files;
    for (const auto& request : change.createdAssets) {
        if (!request->resourceData() || !isPNG(*request->resourceData())) return photosError(PHPhotosErrorInvalidResource, "not a PNG picture");
        const std::string& identifier = request->placeholderForCreatedAsset()->localIdentifier();
        files.emplace_back(identifier, *request->resourceData());
        const std::string& name = request->originalFilename();
        after.assets.push_back({identifier, safeTitle(name) ? name : std::string()});
        assetIds.insert(identifier);
    }
    for (const auto& request : change.collectionRequests) {
        StoredAlbum* album = nullptr;
        if (request->placeholderForCreatedAssetCollection()) {
            if (!safeTitle(request->title())) return photosError(PHPhotosErrorInvalidParameter, "unusable album title");
            after.albums.push_back({request->placeholderForCreatedAssetCollection()->localIdentifier(), request->title(), {}});
            // Valid for this round of the loop alone, since a later push_back may move the
            // vector's elements.
            album = &after.albums.back();
        } else {
            for (auto& candidate : after.albums)
                if (candidate.identifier == request->collectionIdentifier()) album = &candidate;
            if (!album) return photosError(PHPhotosErrorInvalidParameter, "the album is gone");
        }
        for (const auto& identifier : request->addedIdentifiers()) {
            // assetIds holds the pictures created in this change too, so one block can make a
            // picture and put its placeholder into an album. A picture already in the album is not
            // added twice.
            if (!assetIds.count(identifier)) return photosError(PHPhotosErrorInvalidParameter, "no such picture");
            if (std::find(album->assets.begin(), album->assets.end(), identifier) == album->assets.end())
                album->assets.push_back(identifier);
        }
    }
    // A block that asked for nothing succeeds without touching the disk.
    if (files.empty() && change.collectionRequests.empty()) return std::nullopt;
    if (!makeFolder()) return photosError(PHPhotosErrorWriteFailed, "the library's folder cannot be made");
    std::vector<std::string> written;
    // Removes the pictures this change has written so far: if the third of three fails, the first
    // two go.
    const auto undo = [&] {
        for (const auto& path : written) ::unlink(path.c_str());
    };
    for (const auto& [identifier, data] : files) {
        const std::string path = assetPath(identifier);
        if (!writeFileAtomically(path, data, true)) {
            undo();
            return photosError(PHPhotosErrorWriteFailed, "the picture cannot be written");
        }
        written.push_back(path);
    }
    // The list is stored last, so it does not name a picture whose file is still to be written.
    // When this fails the new files are removed again.
    if (!storeLocked(after)) {
        undo();
        return photosError(PHPhotosErrorWriteFailed, "the library cannot be written");
    }
    return std::nullopt;
}

}  // namespace

namespace {

// The library as a change block sees it (its start), or as stored.
Library snapshot() {
    // performChanges holds libraryLock while the change block runs, and the mutex is not
    // recursive: a fetch inside the block would hang if it locked here instead of taking the copy.
    if (currentChange) return currentChange->before;
    std::lock_guard<std::mutex> hold(libraryLock);
    return loadLocked();
}

}  // namespace

PHObjectPlaceholder::Ptr PHObjectPlaceholder::make(const std::string& identifier) {
    auto placeholder = NSAlloc<PHObjectPlaceholder>();
    placeholder->_localIdentifier = identifier;
    return placeholder;
}

PHAuthorizationStatus PHPhotoLibrary::authorizationStatus() { return PHAuthorizationStatus(status.load()); }

void PHPhotoLibrary::setAuthorizationStatusForTesting(PHAuthorizationStatus value) { status = value; }

void PHPhotoLibrary::setAuthorizationAnswerForTesting(PHAuthorizationStatus value) { answer = value; }

void PHPhotoLibrary::setRefusesChangesForTesting(bool refuses) { refusing = refuses; }

bool PHPhotoLibrary::refusesChanges() { return refusing; }

PHPhotoLibrary::Ptr PHPhotoLibrary::sharedPhotoLibrary() {
    static const Ptr library = NSAlloc<PHPhotoLibrary>();
    return library;
}

dispatch_queue_t PHPhotoLibrary::changeQueue() {
    static const dispatch_queue_t queue = dispatch_queue_create("PHPhotoLibrary.changes", DISPATCH_QUEUE_SERIAL);
    return queue;
}

std::string PHPhotoLibrary::libraryFolder() { return folder(); }

void PHPhotoLibrary::performChanges(ChangeBlock changeBlock, CompletionHandler completionHandler) {
    // Queued even when called from one of the library's own blocks, unlike the assets operations,
    // so the change then runs after the current turn.
    dispatch_async(changeQueue(), [changeBlock = std::move(changeBlock), completionHandler = std::move(completionHandler)] {
        const NSInteger now = askedStatus();
        std::optional<NSError> error;
        // The flag belongs to the thread, which may go on to other work after this task, so its
        // former value is put back at the end.
        const bool turn = onLibraryTurn;
        onLibraryTurn = true;
        if (!permitted(now)) {
            error = photosError(PHPhotosErrorAccessUserDenied, "no access to the photo library");
        } else {
            std::lock_guard<std::mutex> hold(libraryLock);
            Change change{loadLocked(), {}, {}};
            currentChange = &change;
            // Runs with libraryLock held, so the block must not wait for a fetch on another
            // thread.
            if (changeBlock) changeBlock();
            currentChange = nullptr;
            error = refusing ? photosError(PHPhotosErrorWriteFailed, "the library refuses changes") : apply(change);
        }
        // The lock is released by now, so the handler can fetch, or call the assets library, which
        // runs at once because onLibraryTurn is still set.
        if (completionHandler) completionHandler(!error, error);
        onLibraryTurn = turn;
    });
}

PHAssetCreationRequest::Ptr PHAssetCreationRequest::creationRequestForAsset() {
    if (!currentChange) return nullptr;
    auto request = NSAlloc<PHAssetCreationRequest>();
    // The identifier exists before the picture is stored, so the same block can pass the
    // placeholder to addAssets.
    request->_placeholder = PHObjectPlaceholder::make(newIdentifier());
    currentChange->createdAssets.push_back(request);
    return request;
}

void PHAssetCreationRequest::addResourceWithType(PHAssetResourceType type, const NSData& data,
                                                 const PHAssetResourceCreationOptions* options) {
    // Other resource types are ignored, and a request left without photo data makes apply refuse
    // the whole change. A second photo replaces the first.
    if (type != PHAssetResourceTypePhoto) return;
    _data = data;
    if (options) _originalFilename = options->originalFilename;
}

PHAssetCollectionChangeRequest::Ptr PHAssetCollectionChangeRequest::creationRequestForAssetCollectionWithTitle(
    const std::string& title) {
    if (!currentChange) return nullptr;
    auto request = NSAlloc<PHAssetCollectionChangeRequest>();
    request->_placeholder = PHObjectPlaceholder::make(newIdentifier());
    request->_title = title;
    currentChange->collectionRequests.push_back(request);
    return request;
}

PHAssetCollectionChangeRequest::Ptr PHAssetCollectionChangeRequest::changeRequestForAssetCollection(
    const PHAssetCollection::Ptr& collection) {
    if (!currentChange || !collection) return nullptr;
    auto request = NSAlloc<PHAssetCollectionChangeRequest>();
    // Just the identifier is kept; apply looks the album up and fails the change if it is not
    // there.
    request->_collection = collection->localIdentifier();
    currentChange->collectionRequests.push_back(request);
    return request;
}

void PHAssetCollectionChangeRequest::addAssets(const std::vector<std::shared_ptr<PHObject>>& assets) {
    for (const auto& asset : assets)
        if (asset) _added.push_back(asset->localIdentifier());
}

std::vector<PHAssetCollection::Ptr> PHAssetCollection::fetchAssetCollectionsWithType(PHAssetCollectionType type,
                                                                                     PHAssetCollectionSubtype subtype,
                                                                                     const void*) {
    std::vector<Ptr> found;
    if (type != PHAssetCollectionTypeAlbum) return found;
    // These three subtypes give the same result, the user albums; another subtype gives an empty
    // list.
    if (subtype != PHAssetCollectionSubtypeAlbumRegular && subtype != PHAssetCollectionSubtypeSmartAlbumUserLibrary &&
        subtype != PHAssetCollectionSubtypeAny)
        return found;
    const Library library = snapshot();
    for (const auto& album : library.albums) {
        auto collection = NSAlloc<PHAssetCollection>();
        collection->_localIdentifier = album.identifier;
        collection->_title = album.title;
        found.push_back(collection);
    }
    return found;
}

std::vector<PHAsset::Ptr> PHAsset::fetchAssetsInAssetCollection(const std::shared_ptr<PHAssetCollection>& collection) {
    std::vector<Ptr> found;
    if (!collection) return found;
    const Library library = snapshot();
    std::map<std::string, std::string> names;
    for (const auto& asset : library.assets) names[asset.identifier] = asset.filename;
    for (const auto& album : library.albums) {
        if (album.identifier != collection->localIdentifier()) continue;
        for (const auto& identifier : album.assets) found.push_back(stored(identifier, names[identifier]));
    }
    return found;
}

std::vector<PHAsset::Ptr> PHAsset::fetchAllAssets() {
    const Library library = snapshot();
    std::vector<Ptr> found;
    for (const auto& asset : library.assets) {
        found.push_back(PHAsset::stored(asset.identifier, asset.filename));
    }
    return found;
}

PHAsset::Ptr PHAsset::stored(const std::string& identifier, const std::string& filename) {
    auto asset = NSAlloc<PHAsset>();
    asset->_localIdentifier = identifier;
    // The path comes from the identifier, not from the filename, which several pictures may share.
    // Whether the file exists is not checked.
    asset->_filePath = assetPath(identifier);
    asset->_filename = filename.empty() ? identifier + ".PNG" : filename;
    return asset;
}

// ---- The assets library: the same albums, on the same queue ----

namespace {

NSError assetsError(long code, const std::string& text) {
    return NSError::errorWithDomain(ALAssetsLibraryErrorDomain, code, {{NSLocalizedDescriptionKey, text}});
}

// Runs the work in order with the library's changes; at once when already inside one of the library's turns.
void inLibraryTurn(std::function<void()> work) {
    // Running at once keeps the work in the current turn, ahead of changes already queued. The
    // flag is per thread, so a caller on another thread is queued even while a turn is running.
    if (onLibraryTurn) {
        work();
        return;
    }
    dispatch_async(PHPhotoLibrary::changeQueue(), [work = std::move(work)] {
        onLibraryTurn = true;
        work();
        onLibraryTurn = false;
    });
}

}  // namespace

std::string ALAssetsGroup::valueForProperty(const std::string& property) const {
    if (property == ALAssetsGroupPropertyName) return _name;
    if (property == ALAssetsGroupPropertyPersistentID) return _identifier;
    return {};
}

void ALAssetsLibrary::enumerateGroupsWithTypes(NSUInteger types, GroupsEnumerationResultsBlock enumerationBlock,
                                               AccessFailureBlock failureBlock) {
    inLibraryTurn([types, enumerationBlock = std::move(enumerationBlock), failureBlock = std::move(failureBlock)] {
        // Inside a change block this runs at once on a thread that already holds libraryLock, so
        // it has to give up before the lock below.
        if (currentChange || !permitted(askedStatus())) {
            if (failureBlock)
                failureBlock(currentChange ? assetsError(ALAssetsLibraryWriteFailedError, "inside a change")
                                           : assetsError(ALAssetsLibraryAccessUserDeniedError, "no access to the photo library"));
            return;
        }
        if (!enumerationBlock) return;
        std::vector<ALAssetsGroup::Ptr> groups;
        // ALAssetsGroupAll has this bit set too. Types without it yield no groups, just the
        // closing nil call.
        if (types & ALAssetsGroupAlbum) {
            std::lock_guard<std::mutex> hold(libraryLock);
            for (const auto& album : loadLocked().albums) {
                auto group = NSAlloc<ALAssetsGroup>();
                group->_name = album.title;
                group->_identifier = album.identifier;
                group->_numberOfAssets = NSInteger(album.assets.size());
                groups.push_back(group);
            }
        }
        // The blocks run outside the lock: they may add a group.
        bool stop = false;
        for (const auto& group : groups) {
            enumerationBlock(group, &stop);
            if (stop) return;
        }
        enumerationBlock(nullptr, &stop);
    });
}

void ALAssetsLibrary::addAssetsGroupAlbumWithName(const std::string& name, ResultBlock resultBlock,
                                                  AccessFailureBlock failureBlock) {
    inLibraryTurn([name, resultBlock = std::move(resultBlock), failureBlock = std::move(failureBlock)] {
        // Three outcomes: with error set the failure block hears it; with group set the album was
        // made; with neither, the name is unusable or taken and the result block gets nil.
        std::optional<NSError> error;
        ALAssetsGroup::Ptr group;
        if (currentChange) {
            error = assetsError(ALAssetsLibraryWriteFailedError, "inside a change");
        } else if (!permitted(askedStatus())) {
            error = assetsError(ALAssetsLibraryAccessUserDeniedError, "no access to the photo library");
        } else if (refusing) {
            error = assetsError(ALAssetsLibraryWriteFailedError, "the library refuses changes");
        } else if (safeTitle(name)) {
            std::lock_guard<std::mutex> hold(libraryLock);
            Change change{loadLocked(), {}, {}};
            const bool exists = std::any_of(change.before.albums.begin(), change.before.albums.end(),
                                            [&](const StoredAlbum& album) { return album.title == name; });
            if (!exists) {
                // Set for this one call, as the factory returns nil without a current change. The
                // request then goes through the same apply as those of performChanges.
                currentChange = &change;
                auto request = PHAssetCollectionChangeRequest::creationRequestForAssetCollectionWithTitle(name);
                currentChange = nullptr;
                if (auto failed = apply(change)) {
                    error = assetsError(ALAssetsLibraryWriteFailedError, failed->localizedDescription());
                } else {
                    group = NSAlloc<ALAssetsGroup>();
                    group->_name = name;
                    group->_identifier = request->placeholderForCreatedAssetCollection()->localIdentifier();
                }
            }
        }
        // The lock's scope has ended, so these blocks may fetch or add another album at once.
        if (error) {
            if (failureBlock) failureBlock(*error);
        } else if (resultBlock) {
            resultBlock(group);
        }
    });
}
