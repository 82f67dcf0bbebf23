/*
 * Answers file questions and changes files through POSIX calls and std::filesystem, mapping
 * failures to errors in the Cocoa domain. The methods hold no state of their own; what is shared
 * is one process-wide hook, guarded by a mutex, that can replace the file system's size figures.
 * Operations check their preconditions first, since the underlying calls would overwrite, merge or
 * recurse where the platform refuses. Failures pass through fail(), which fills the optional error
 * and gives back the false that the caller returns. Methods returning lists or dictionaries give
 * an empty one on failure, so the error tells failure from emptiness.
 */
#include "Foundation/NSFileManager.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <filesystem>
#include <mutex>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include "Foundation/NSDirectoryEnumerator.h"
#include "Foundation/NSError.h"
#include "Foundation/NSPathUtilities.h"
#include "Foundation/NSURL.h"

namespace fs = std::filesystem;

namespace {

// Guards fileSystemHook, which one thread may replace while another is about to call it.
std::mutex fileManagerHookMutex;
// Empty means the real file system is asked. An installed hook that returns nullopt stands for a
// failed read.
std::function<std::optional<NSDictionary>(const std::string&)> fileSystemHook;

// A trailing slash leaves the file name empty, so the parent's name is used: "/a/b/" gives "b".
// For "/" both are empty and the path itself is shown.
std::string displayName(const std::string& path) {
    auto name = fs::path(path).filename().string();
    if (name.empty()) name = fs::path(path).parent_path().filename().string();
    return name.empty() ? path : name;
}

// The same errno maps to different codes for reading and writing: ENOENT is NSFileNoSuchFileError
// when writing, NSFileReadNoSuchFileError when reading. Existing targets and a full disk have one
// code whatever the flag. Anything unlisted, ENOTDIR included, becomes the generic unknown error.
long cocoaCode(int posix, bool writing) {
    switch (posix) {
    case ENOENT: return writing ? NSFileNoSuchFileError : NSFileReadNoSuchFileError;
    case EACCES:
    case EPERM:
    case EROFS: return writing ? NSFileWriteNoPermissionError : NSFileReadNoPermissionError;
    case EEXIST:
    case ENOTEMPTY: return NSFileWriteFileExistsError;
    case ENOSPC:
    case EDQUOT: return NSFileWriteOutOfSpaceError;
    case ENAMETOOLONG: return writing ? NSFileWriteInvalidFileNameError : NSFileReadInvalidFileNameError;
    default: return writing ? NSFileWriteUnknownError : NSFileReadUnknownError;
    }
}

// Fills *error in the platform's form: “name” couldn’t be <verb>. (<POSIX text>)
bool fail(NSError* error, long code, const std::string& path, const std::string& verb, int posix) {
    // With path "/tmp/a.txt", verb "removed" and ENOENT the text reads: “a.txt” couldn’t be
    // removed. (No such file or directory). A null error is allowed; the return value is the same.
    NSErrorSet(error, NSError::errorWithDomain(
                          NSCocoaErrorDomain, code,
                          {{NSLocalizedDescriptionKey, "“" + displayName(path) + "” couldn’t be " + verb + ". (" +
                                                           std::strerror(posix) + ")"},
                           {NSFilePathErrorKey, path}}));
    return false;
}

// Pass errno by value straight after the failing call, or from a saved copy, because later calls
// may overwrite it.
bool failPosix(NSError* error, const std::string& path, const std::string& verb, int posix, bool writing) {
    return fail(error, cocoaCode(posix, writing), path, verb, posix);
}

// Uses lstat, so a symbolic link whose target is gone still counts as present. That lets such a
// link be removed or moved, and keeps a copy from landing on it.
bool lexists(const std::string& path) {
    struct stat info;
    return ::lstat(path.c_str(), &info) == 0;
}

NSDate dateOf(long long seconds, long long nanoseconds) {
    return NSDate::dateWithTimeIntervalSince1970(static_cast<double>(seconds) + static_cast<double>(nanoseconds) / 1e9);
}

// Links are recognised only when the mode comes from a call that does not follow them, as in
// attributesOfItemAtPath. A FIFO has no case here and is reported as unknown.
const char* typeOf(mode_t mode) {
    if (S_ISDIR(mode)) return NSFileTypeDirectory;
    if (S_ISREG(mode)) return NSFileTypeRegular;
    if (S_ISLNK(mode)) return NSFileTypeSymbolicLink;
    if (S_ISSOCK(mode)) return NSFileTypeSocket;
    if (S_ISCHR(mode)) return NSFileTypeCharacterSpecial;
    if (S_ISBLK(mode)) return NSFileTypeBlockSpecial;
    return NSFileTypeUnknown;
}

// The parent folder of a target must exist, as the platform requires for creating, copying and moving.
bool parentExists(const std::string& path) {
    auto parent = fs::path(path).parent_path();
    // A bare name such as "a.txt" has an empty parent, which means the current directory.
    if (parent.empty()) return true;
    struct stat info;
    return ::stat(parent.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

// "/", "." and ".." name no item of their own: removing them would empty a whole tree above the caller.
bool namesAnItem(const std::string& path) {
    // Normalising catches spellings of the root such as "/a/.."; the loop below then catches a
    // relative path like "a/..", whose last part is "..". Empty parts from a trailing slash are
    // skipped, so "a/../" is caught too.
    auto normal = fs::path(path).lexically_normal();
    if (normal == normal.root_path()) return false;
    fs::path last;
    for (const auto& part : fs::path(path))
        if (!part.empty()) last = part;
    return last != "." && last != "..";
}

// weakly_canonical resolves links in the part that exists and keeps the rest, so a destination not
// yet created can be resolved. A trailing slash would leave an empty last component and spoil the
// comparison in isInside, hence "/a/b/" becomes "/a/b".
fs::path resolved(const std::string& path, std::error_code& code) {
    auto full = fs::weakly_canonical(path, code).lexically_normal();
    return full.has_filename() ? full : full.parent_path();
}

// A folder copied into itself would never end.
bool isInside(const std::string& inner, const std::string& outer) {
    std::error_code code;
    auto a = resolved(inner, code);
    if (code) return false;
    auto b = resolved(outer, code);
    if (code) return false;
    // Compares whole components, not characters. With outer "/a/b", inner "/a/b/c" uses up all of
    // outer and is inside, while "/a/bc" differs at the second name and is not. Equal paths count
    // as inside.
    auto [mismatch, ignored] = std::mismatch(b.begin(), b.end(), a.begin(), a.end());
    return mismatch == b.end();
}

// The destination must not exist beforehand: on failure whatever stands there is removed, so that
// no half-finished copy remains. Links are copied as links, not followed. The errno value goes to
// *posix only on failure.
bool copyTree(const std::string& source, const std::string& destination, int* posix) {
    std::error_code code;
    fs::copy(source, destination, fs::copy_options::recursive | fs::copy_options::copy_symlinks, code);
    if (code) {
        *posix = code.value();
        // The clean-up gets its own error code, so the cause of the failed copy is what the caller
        // reports.
        std::error_code ignored;
        fs::remove_all(destination, ignored);
        return false;
    }
    return true;
}

}  // namespace

// The static local is built on first use, once even when threads race, and is then shared by all
// callers.
std::shared_ptr<NSFileManager> NSFileManager::defaultManager() {
    static const auto manager = NSNew<NSFileManager>();
    return manager;
}

bool NSFileManager::fileExistsAtPath(const std::string& path) const { return fileExistsAtPath(path, nullptr); }

// stat follows links, so a link to a folder reports a folder and a dangling link reports false.
// *isDirectory is written in both outcomes, false when nothing exists.
bool NSFileManager::fileExistsAtPath(const std::string& path, bool* isDirectory) const {
    struct stat info;
    bool exists = !path.empty() && ::stat(path.c_str(), &info) == 0;
    if (isDirectory) *isDirectory = exists && S_ISDIR(info.st_mode);
    return exists;
}

bool NSFileManager::isReadableFileAtPath(const std::string& path) const {
    return !path.empty() && ::access(path.c_str(), R_OK) == 0;
}

bool NSFileManager::isWritableFileAtPath(const std::string& path) const {
    return !path.empty() && ::access(path.c_str(), W_OK) == 0;
}

bool NSFileManager::isExecutableFileAtPath(const std::string& path) const {
    return !path.empty() && ::access(path.c_str(), X_OK) == 0;
}

// Deleting an entry changes its folder, so write and search permission on the parent decide, not
// the item's own mode. The item is looked up without following links.
bool NSFileManager::isDeletableFileAtPath(const std::string& path) const {
    struct stat item;
    if (path.empty() || ::lstat(path.c_str(), &item) != 0) return false;
    auto parent = fs::path(path).parent_path().string();
    if (parent.empty()) parent = ".";
    struct stat folder;
    if (::stat(parent.c_str(), &folder) != 0 || ::access(parent.c_str(), W_OK | X_OK) != 0) return false;
    // In a folder with the sticky bit, such as /tmp, write permission is not enough: only root,
    // the item's owner or the folder's owner may delete.
    if (!(folder.st_mode & S_ISVTX)) return true;
    uid_t me = ::geteuid();
    return me == 0 || item.st_uid == me || folder.st_uid == me;
}

// Without intermediates an existing folder is an error; with them it is accepted. The attributes
// are applied to the final path alone, and only if this call created something, so an existing
// folder keeps its own.
bool NSFileManager::createDirectoryAtPath(const std::string& path, bool withIntermediateDirectories,
                                          const NSDictionary& attributes, NSError* error) {
    if (path.empty()) return fail(error, NSFileNoSuchFileError, path, "created", ENOENT);
    bool created = false;
    if (!withIntermediateDirectories) {
        if (::mkdir(path.c_str(), NimbravaNewFolderMode(path)) != 0)
            return failPosix(error, path, "created", errno, true);
        created = true;
    } else {
        fs::path partial;
        // Builds the path one component at a time: "a/b/c" tries "a", "a/b", then "a/b/c". The
        // empty part that a trailing slash yields is skipped.
        for (const auto& part : fs::path(path)) {
            partial /= part;
            if (part.empty()) continue;
            if (::mkdir(partial.c_str(), NimbravaNewFolderMode(partial.string())) == 0) {
                created = true;
                continue;
            }
            // Saved before stat, which may overwrite errno. EEXIST is harmless only if a folder,
            // or a link to one, is there; a plain file in the way ends the call with the original
            // code.
            int code = errno;
            struct stat info;
            if (code == EEXIST && ::stat(partial.c_str(), &info) == 0 && S_ISDIR(info.st_mode)) continue;
            return failPosix(error, path, "created", code, true);
        }
    }
    if (created && !attributes.empty()) return setAttributes(attributes, path, error);
    return true;
}

// Absent contents write an empty file, and an existing file is replaced, but a folder at the path
// is refused. Permissions go along with the write itself and are taken out of the remaining
// attributes, so setAttributes handles only what is left. If that last step fails the result is
// false although the file has been written.
bool NSFileManager::createFileAtPath(const std::string& path, const std::optional<NSData>& contents,
                                     const NSDictionary& attributes) {
    if (path.empty() || !parentExists(path)) return false;
    bool isDirectory = false;
    if (fileExistsAtPath(path, &isDirectory) && isDirectory) return false;
    std::optional<mode_t> mode;
    if (auto it = attributes.find(NSFilePosixPermissions); it != attributes.end())
        mode = static_cast<mode_t>(it->second.integerValue() & 07777);
    if (!NimbravaWriteFileAtomically(path, contents ? contents->string() : std::string(), mode)) return false;
    NSDictionary rest = attributes;
    rest.erase(NSFilePosixPermissions);
    return rest.empty() || setAttributes(rest, path);
}

std::optional<NSData> NSFileManager::contentsAtPath(const std::string& path) const {
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return std::nullopt;
    struct stat info;
    // Opening a folder read-only succeeds, so it has to be turned away here.
    if (::fstat(fd, &info) != 0 || S_ISDIR(info.st_mode)) {
        ::close(fd);
        return std::nullopt;
    }
    std::vector<uint8_t> bytes;
    // The size is only a hint for the allocation. The loop reads until end of file, so a file that
    // grows meanwhile, or one that reports size 0 as those in /proc do, is still read through.
    if (S_ISREG(info.st_mode)) bytes.reserve(static_cast<size_t>(info.st_size));
    uint8_t buffer[65536];
    for (;;) {
        ssize_t n = ::read(fd, buffer, sizeof buffer);
        // A signal can interrupt the read before any data arrives; that is retried rather than
        // treated as a failure.
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            ::close(fd);
            return std::nullopt;
        }
        if (n == 0) break;
        bytes.insert(bytes.end(), buffer, buffer + n);
    }
    ::close(fd);
    return NSData(std::move(bytes));
}

bool NSFileManager::removeItemAtPath(const std::string& path, NSError* error) {
    // The existence check comes first because remove_all treats a missing path as success.
    if (path.empty() || !lexists(path)) return fail(error, NSFileNoSuchFileError, path, "removed", ENOENT);
    if (!namesAnItem(path)) return fail(error, NSFileWriteUnknownError, path, "removed", EINVAL);
    std::error_code code;
    // Removes a folder with its contents; a symbolic link is removed itself, and its target stays.
    fs::remove_all(path, code);
    if (code) return failPosix(error, path, "removed", code.value(), true);
    return true;
}

// The order of checks decides which error the caller sees: source missing, then destination folder
// missing, then destination taken. The last one must precede copyTree, which deletes the
// destination when it fails.
bool NSFileManager::copyItemAtPath(const std::string& source, const std::string& destination, NSError* error) {
    if (source.empty() || !lexists(source)) return fail(error, NSFileReadNoSuchFileError, source, "copied", ENOENT);
    if (destination.empty() || !parentExists(destination))
        return fail(error, NSFileNoSuchFileError, destination, "copied", ENOENT);
    if (lexists(destination)) return fail(error, NSFileWriteFileExistsError, destination, "copied", EEXIST);
    struct stat info;
    // Only a real folder can contain its own copy. A link to a folder is copied as a link, so
    // lstat leaves it out of this test.
    if (::lstat(source.c_str(), &info) == 0 && S_ISDIR(info.st_mode) && isInside(destination, source))
        return fail(error, NSFileWriteUnknownError, destination, "copied", EINVAL);
    int code = 0;
    if (!copyTree(source, destination, &code)) return failPosix(error, destination, "copied", code, true);
    return true;
}

bool NSFileManager::moveItemAtPath(const std::string& source, const std::string& destination, NSError* error) {
    if (source.empty() || !lexists(source)) return fail(error, NSFileNoSuchFileError, source, "moved", ENOENT);
    if (destination.empty() || !parentExists(destination))
        return fail(error, NSFileNoSuchFileError, destination, "moved", ENOENT);
    // Refuses to replace in one step where the file system can; else checks first.
    if (::renameat2(AT_FDCWD, source.c_str(), AT_FDCWD, destination.c_str(), RENAME_NOREPLACE) == 0) return true;
    // EINVAL or ENOSYS can mean that the file system or kernel lacks the no-replace flag. Plain
    // rename would silently replace a file, so the destination is checked first. EINVAL also
    // arises from moving a folder into itself; rename then reports it again and it reaches the
    // final failure.
    int code = errno;
    if (code == EINVAL || code == ENOSYS) {
        if (lexists(destination)) return fail(error, NSFileWriteFileExistsError, destination, "moved", EEXIST);
        if (::rename(source.c_str(), destination.c_str()) == 0) return true;
        code = errno;
    }
    // Rename cannot cross file systems, so the item is copied and the source removed afterwards.
    // This must stay after the block above, whose rename can also end in EXDEV. The source is
    // touched only once the copy is complete.
    if (code == EXDEV) {
        if (lexists(destination)) return fail(error, NSFileWriteFileExistsError, destination, "moved", EEXIST);
        if (!copyTree(source, destination, &code)) return failPosix(error, destination, "moved", code, true);
        std::error_code ignored;
        fs::remove_all(source, ignored);
        return true;
    }
    return failPosix(error, source, "moved", code, true);
}

// Names come without their folder and in the order the file system lists them, which is not
// sorted. Hidden files are included.
std::vector<std::string> NSFileManager::contentsOfDirectoryAtPath(const std::string& path, NSError* error) const {
    std::vector<std::string> names;
    DIR* folder = path.empty() ? nullptr : ::opendir(path.c_str());
    if (!folder) {
        int code = path.empty() ? ENOENT : errno;
        // A file in place of the folder is the platform's generic read error.
        fail(error, code == ENOTDIR ? NSFileReadUnknownError : cocoaCode(code, false), path, "opened", code);
        return names;
    }
    while (struct dirent* entry = ::readdir(folder)) {
        std::string name = entry->d_name;
        if (name != "." && name != "..") names.push_back(std::move(name));
    }
    ::closedir(folder);
    return names;
}

// Checks up front that the path is a readable, searchable folder, because each of these cases has
// to fill the error before the enumerator takes over.
std::vector<std::string> NSFileManager::subpathsOfDirectoryAtPath(const std::string& path, NSError* error) const {
    bool isDirectory = false;
    if (!fileExistsAtPath(path, &isDirectory) || !isDirectory) {
        int code = fileExistsAtPath(path) ? ENOTDIR : ENOENT;
        fail(error, code == ENOTDIR ? NSFileReadUnknownError : NSFileReadNoSuchFileError, path, "opened", code);
        return {};
    }
    if (::access(path.c_str(), R_OK | X_OK) != 0) {
        failPosix(error, path, "opened", errno, false);
        return {};
    }
    auto walk = NSAlloc<NSDirectoryEnumerator>();
    walk->initWithPath(path);
    return walk->allObjects();
}

// Gives null for a missing path. Unlike subpathsOfDirectoryAtPath, it does not require the path to
// be a folder.
std::shared_ptr<NSDirectoryEnumerator> NSFileManager::enumeratorAtPath(const std::string& path) const {
    if (!fileExistsAtPath(path)) return nullptr;
    auto walk = NSAlloc<NSDirectoryEnumerator>();
    walk->initWithPath(path);
    return walk;
}

// Describes the item itself, so a link yields the link's own size and type. statx is used because
// it can supply a birth time, which lstat cannot.
NSDictionary NSFileManager::attributesOfItemAtPath(const std::string& path, NSError* error) const {
    struct statx info;
    if (path.empty()) {
        fail(error, NSFileReadNoSuchFileError, path, "opened", ENOENT);
        return {};
    }
    if (::statx(AT_FDCWD, path.c_str(), AT_SYMLINK_NOFOLLOW, STATX_BASIC_STATS | STATX_BTIME, &info) != 0) {
        // Only a kernel without statx falls through to lstat, where the status-change time takes
        // the place of the creation date.
        if (errno != ENOSYS) {
            failPosix(error, path, "opened", errno, false);
            return {};
        }
        struct stat plain;
        if (::lstat(path.c_str(), &plain) != 0) {
            failPosix(error, path, "opened", errno, false);
            return {};
        }
        return {{NSFileSize, static_cast<long long>(plain.st_size)},
                {NSFileModificationDate, dateOf(plain.st_mtim.tv_sec, plain.st_mtim.tv_nsec)},
                {NSFileCreationDate, dateOf(plain.st_ctim.tv_sec, plain.st_ctim.tv_nsec)},
                {NSFileType, typeOf(plain.st_mode)},
                {NSFilePosixPermissions, static_cast<long long>(plain.st_mode & 07777)}};
    }
    // Not every file system records a birth time. The mask tells whether the field was filled;
    // otherwise the status-change time is used.
    const auto& born = (info.stx_mask & STATX_BTIME) ? info.stx_btime : info.stx_ctime;
    return {{NSFileSize, static_cast<long long>(info.stx_size)},
            {NSFileModificationDate, dateOf(info.stx_mtime.tv_sec, info.stx_mtime.tv_nsec)},
            {NSFileCreationDate, dateOf(born.tv_sec, born.tv_nsec)},
            {NSFileType, typeOf(info.stx_mode)},
            {NSFilePosixPermissions, static_cast<long long>(info.stx_mode & 07777)}};
}

// Applies permissions, then the modification date, and ignores other keys. It stops at the first
// failure, so permissions may already have changed when false is returned. Both calls follow
// links.
bool NSFileManager::setAttributes(const NSDictionary& attributes, const std::string& path, NSError* error) {
    if (auto it = attributes.find(NSFilePosixPermissions); it != attributes.end()) {
        if (::chmod(path.c_str(), static_cast<mode_t>(it->second.integerValue() & 07777)) != 0)
            return failPosix(error, path, "changed", errno, true);
    }
    if (auto it = attributes.find(NSFileModificationDate); it != attributes.end() && it->second.isDate()) {
        double seconds = it->second.dateValue().timeIntervalSince1970();
        struct timespec times[2];
        times[0].tv_sec = 0;
        // Leaves the access time as it is.
        times[0].tv_nsec = UTIME_OMIT;
        times[1].tv_sec = static_cast<time_t>(seconds);
        times[1].tv_nsec = static_cast<long>((seconds - static_cast<double>(times[1].tv_sec)) * 1e9);
        // The cast rounds towards zero, so dates before 1970 give negative nanoseconds, which
        // utimensat rejects. For -1.25 the parts are -1 s and -250000000 ns, corrected to -2 s and
        // 750000000 ns.
        if (times[1].tv_nsec < 0) {
            times[1].tv_sec -= 1;
            times[1].tv_nsec += 1000000000L;
        }
        if (::utimensat(AT_FDCWD, path.c_str(), times, 0) != 0) return failPosix(error, path, "changed", errno, true);
    }
    return true;
}

NSDictionary NSFileManager::attributesOfFileSystemForPath(const std::string& path, NSError* error) const {
    std::function<std::optional<NSDictionary>(const std::string&)> hook;
    {
        // The hook is copied under the lock and called after its release, so it may itself call
        // setFileSystemAttributesHook without deadlocking.
        std::lock_guard lock(fileManagerHookMutex);
        hook = fileSystemHook;
    }
    if (hook) {
        auto answer = hook(path);
        if (!answer) fail(error, NSFileReadUnknownError, path, "read", EIO);
        return answer.value_or(NSDictionary());
    }
    struct statvfs info;
    if (path.empty() || ::statvfs(path.c_str(), &info) != 0) {
        failPosix(error, path, "read", path.empty() ? ENOENT : errno, false);
        return {};
    }
    // Block counts are in units of f_frsize, with f_bsize as the fallback when that is 0: 1000
    // blocks of 4096 bytes make 4096000. Free space uses f_bavail, which leaves out blocks
    // reserved for privileged users.
    auto unit = static_cast<unsigned long long>(info.f_frsize ? info.f_frsize : info.f_bsize);
    return {{NSFileSystemSize, static_cast<long long>(info.f_blocks * unit)},
            {NSFileSystemFreeSize, static_cast<long long>(info.f_bavail * unit)}};
}

// An empty function brings back the real figures. A call already running with the old hook
// finishes with it.
void NSFileManager::setFileSystemAttributesHook(std::function<std::optional<NSDictionary>(const std::string&)> hook) {
    std::lock_guard lock(fileManagerHookMutex);
    fileSystemHook = std::move(hook);
}

// Returns an empty string when the directory cannot be determined, for instance after it was
// deleted.
std::string NSFileManager::currentDirectoryPath() const {
    std::error_code code;
    auto path = fs::current_path(code);
    return code ? std::string() : path.string();
}

std::vector<std::shared_ptr<NSURL>> NSFileManager::URLsForDirectory(NSSearchPathDirectory directory,
                                                                    NSSearchPathDomainMask domainMask) const {
    std::vector<std::shared_ptr<NSURL>> urls;
    // Asks for expanded paths, since a file URL needs the real location rather than a "~" form.
    for (const std::string& path : NSSearchPathForDirectoriesInDomains(directory, domainMask, true))
        if (auto url = NSURL::fileURLWithPath(path, true)) urls.push_back(std::move(url));
    return urls;
}

std::vector<std::string> NSSearchPathForDirectoriesInDomains(NSSearchPathDirectory directory,
                                                             NSSearchPathDomainMask domainMask, bool expandTilde) {
    // Only the user domain is served; a mask without it gives an empty list, as does a directory
    // not named in the switch.
    if (!(domainMask & NSUserDomainMask)) return {};
    const char* folder = nullptr;
    switch (directory) {
    case NSDocumentDirectory: folder = "Documents"; break;
    case NSLibraryDirectory: folder = "Library"; break;
    case NSCachesDirectory: folder = "Library/Caches"; break;
    case NSApplicationSupportDirectory: folder = "Library/Application Support"; break;
    }
    if (!folder) return {};
    std::string path = NSHomeDirectory() + "/" + folder;
    // Runs on the full home path even when the caller wants the short form, so "~/Library/Caches"
    // is returned only after this call for the folder it refers to.
    NimbravaCreateDirectories(path);
    return {expandTilde ? path : std::string("~/") + folder};
}
