#pragma once
// Files and folders, over std::filesystem and POSIX. Paths are used exactly as given: no shell, no
// globbing, no tilde expansion. Failures answer false / empty and fill *error (domain
// NSCocoaErrorDomain, the platform's file error codes below, user info with NSFilePathErrorKey).
// Every operation may be called from any thread; the manager holds no state of its own.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Foundation/NSData.h"
#include "Foundation/NSObject.h"
#include "Foundation/PlistValue.h"

#include "Foundation/Forward.h"

// Keys of item attributes.
inline constexpr const char* NSFileSize = "NSFileSize";                          // integer, bytes
inline constexpr const char* NSFileModificationDate = "NSFileModificationDate";  // NSDate
inline constexpr const char* NSFileCreationDate = "NSFileCreationDate";          // NSDate
inline constexpr const char* NSFileType = "NSFileType";                          // one of the types below
inline constexpr const char* NSFilePosixPermissions = "NSFilePosixPermissions";  // integer, e.g. 0644
// Values of NSFileType.
inline constexpr const char* NSFileTypeDirectory = "NSFileTypeDirectory";
inline constexpr const char* NSFileTypeRegular = "NSFileTypeRegular";
inline constexpr const char* NSFileTypeSymbolicLink = "NSFileTypeSymbolicLink";
inline constexpr const char* NSFileTypeSocket = "NSFileTypeSocket";
inline constexpr const char* NSFileTypeCharacterSpecial = "NSFileTypeCharacterSpecial";
inline constexpr const char* NSFileTypeBlockSpecial = "NSFileTypeBlockSpecial";
inline constexpr const char* NSFileTypeUnknown = "NSFileTypeUnknown";
// Keys of file-system attributes (integers, bytes).
inline constexpr const char* NSFileSystemSize = "NSFileSystemSize";
inline constexpr const char* NSFileSystemFreeSize = "NSFileSystemFreeSize";

// The path an error is about, in its user info.
inline constexpr const char* NSFilePathErrorKey = "NSFilePath";
// The platform's file error codes (NSCocoaErrorDomain).
inline constexpr long NSFileNoSuchFileError = 4;
inline constexpr long NSFileReadUnknownError = 256;
inline constexpr long NSFileReadNoPermissionError = 257;
inline constexpr long NSFileReadInvalidFileNameError = 258;
inline constexpr long NSFileReadNoSuchFileError = 260;
inline constexpr long NSFileWriteUnknownError = 512;
inline constexpr long NSFileWriteNoPermissionError = 513;
inline constexpr long NSFileWriteInvalidFileNameError = 514;
inline constexpr long NSFileWriteFileExistsError = 516;
inline constexpr long NSFileWriteOutOfSpaceError = 640;

// The platform's directory kinds and domains (values as the platform's).
enum NSSearchPathDirectory : NSUInteger {
    NSLibraryDirectory = 5,
    NSDocumentDirectory = 9,
    NSCachesDirectory = 13,
    NSApplicationSupportDirectory = 14,
};
enum NSSearchPathDomainMask : NSUInteger {
    NSUserDomainMask = 1,
    NSLocalDomainMask = 2,
    NSNetworkDomainMask = 4,
    NSSystemDomainMask = 8,
    NSAllDomainsMask = 0x0ffff,
};

class NSFileManager : public NSObject {
public:
    static std::shared_ptr<NSFileManager> defaultManager();

    std::string currentDirectoryPath() const;
    // The folders of NSSearchPathForDirectoriesInDomains as folder URLs (created when missing); empty
    // for other domains.
    std::vector<std::shared_ptr<NSURL>> URLsForDirectory(NSSearchPathDirectory directory,
                                                         NSSearchPathDomainMask domainMask) const;

    // Existence follows a final symbolic link, as the platform: a dangling link does not exist.
    bool fileExistsAtPath(const std::string& path) const;
    bool fileExistsAtPath(const std::string& path, bool* isDirectory) const;
    bool isReadableFileAtPath(const std::string& path) const;
    bool isWritableFileAtPath(const std::string& path) const;
    bool isExecutableFileAtPath(const std::string& path) const;
    // Whether this process may remove the item: its folder is writable and searchable (and, in a
    // sticky folder, the item or the folder is ours).
    bool isDeletableFileAtPath(const std::string& path) const;

    // With intermediate directories an existing folder is success; without, it is
    // NSFileWriteFileExistsError and a missing parent NSFileNoSuchFileError. New folders are 0700 in the
    // home, else 0777 less the umask. Attributes: see setAttributes.
    bool createDirectoryAtPath(const std::string& path, bool withIntermediateDirectories,
                               const NSDictionary& attributes = {}, NSError* error = nullptr);
    // Writes the contents (empty without them) atomically, replacing an existing file (a link at the
    // path is replaced, not written through); the folder must exist. Mode 0600 in the home, else 0666
    // less the umask, unless the attributes give NSFilePosixPermissions.
    bool createFileAtPath(const std::string& path, const std::optional<NSData>& contents,
                          const NSDictionary& attributes = {});
    // The bytes of a readable file; nullopt for a folder or what cannot be read.
    std::optional<NSData> contentsAtPath(const std::string& path) const;

    // Removes a file, a link (not its target) or a folder with everything in it. A missing item is
    // false with NSFileNoSuchFileError. "/" and paths ending in "." or ".." are refused
    // (NSFileWriteUnknownError), as rmdir refuses them, instead of emptying the tree above.
    bool removeItemAtPath(const std::string& path, NSError* error = nullptr);
    // Both fail with NSFileWriteFileExistsError when something already exists at the target. Folders
    // are copied with their contents (never into themselves); links are copied as links. A move
    // across file systems copies, then removes the source.
    bool copyItemAtPath(const std::string& source, const std::string& destination, NSError* error = nullptr);
    bool moveItemAtPath(const std::string& source, const std::string& destination, NSError* error = nullptr);

    // The names in a folder, hidden ones included, "." and ".." not. The order is unspecified (the
    // file system's), as on the platform: callers that need an order sort.
    std::vector<std::string> contentsOfDirectoryAtPath(const std::string& path, NSError* error = nullptr) const;
    // Every path below a folder, relative to it, each folder before its contents; links are listed
    // but not followed. Order within a folder is unspecified.
    std::vector<std::string> subpathsOfDirectoryAtPath(const std::string& path, NSError* error = nullptr) const;
    std::vector<std::string> subpathsAtPath(const std::string& path) const { return subpathsOfDirectoryAtPath(path); }
    // Lazy walk in the same order; nullptr when nothing exists at the path, an empty walk for a file.
    std::shared_ptr<NSDirectoryEnumerator> enumeratorAtPath(const std::string& path) const;

    // The item itself, not a link's target. NSFileCreationDate is the birth time where the file
    // system records it (statx), else the time of the last status change.
    NSDictionary attributesOfItemAtPath(const std::string& path, NSError* error = nullptr) const;
    // Applies NSFilePosixPermissions and NSFileModificationDate; other keys are ignored.
    bool setAttributes(const NSDictionary& attributes, const std::string& path, NSError* error = nullptr);
    // Size and free size of the file system holding the path (free: what an unprivileged user may use).
    NSDictionary attributesOfFileSystemForPath(const std::string& path, NSError* error = nullptr) const;

    // Tests only: answers attributesOfFileSystemForPath instead of the real file system; a hook that
    // answers nullopt makes the read fail. An empty function restores the real answers.
    static void setFileSystemAttributesHook(std::function<std::optional<NSDictionary>(const std::string& path)> hook);
};

// The folder of a kind below NSHomeDirectory(): Documents, Library, Library/Caches,
// Library/Application Support. Only the user domain has folders here (other masks give an empty list).
// The folder is created when missing, so callers may write into it at once. Without expandTilde the
// path begins with "~" (standing for the home folder), as the platform answers.
std::vector<std::string> NSSearchPathForDirectoriesInDomains(NSSearchPathDirectory directory,
                                                             NSSearchPathDomainMask domainMask, bool expandTilde);
