/*
 * Locates the application's home folder from the environment, keeps what is made there private,
 * and writes files either in place or through a temporary file. The two temporary-file writers
 * share writeTemporary, which flushes the complete contents beside the target, and differ in the
 * last step: a plain rename, or one that refuses an existing target. Whether a path lies in the
 * home is worked out at the time of the call and picks the permissions. Two test hooks are the
 * shared state, guarded by one mutex. Removing leftovers relies on the caller holding a
 * NimbravaFileLock.
 */
#include "Foundation/NSPathUtilities.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <filesystem>
#include <mutex>
#include <pwd.h>
#include <random>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "Foundation/NSError.h"

#ifndef NIMBRAVA_DEFAULT_RESOURCES
// Without a value from the build this is a relative path, so it is looked up from the working
// directory.
#define NIMBRAVA_DEFAULT_RESOURCES "resources"
#endif

namespace {

std::string environment(const char* name) {
    const char* value = std::getenv(name);
    // A variable set to nothing counts as unset, so callers need one test, empty().
    return value && *value ? value : "";
}

std::string userDatabaseHome() {
    std::vector<char> buffer(16384);
    passwd entry {};
    passwd* found = nullptr;
    if (::getpwuid_r(::geteuid(), &entry, buffer.data(), buffer.size(), &found) != 0 || !found || !found->pw_dir)
        return "";
    // pw_dir points into the local buffer, so it is copied into the returned string before the
    // buffer goes away.
    return found->pw_dir;
}

// Absolute, with symbolic links of the existing part resolved, so that two spellings of one place compare equal.
std::string normalised(const std::string& path) {
    std::error_code error;
    auto absolute = std::filesystem::absolute(path, error);
    if (error) return path;
    auto resolved = std::filesystem::weakly_canonical(absolute, error);
    // When links cannot be resolved, "." and ".." are still folded by text alone.
    std::string text = (error ? absolute.lexically_normal() : resolved).string();
    while (text.size() > 1 && text.back() == '/') text.pop_back();
    return text;
}

}  // namespace

std::string NSHomeDirectory() {
    if (auto home = environment("NIMBRAVA_HOME"); !home.empty()) return home;
    if (auto data = environment("XDG_DATA_HOME"); !data.empty()) return data + "/NimbravaPro";
    auto user = environment("HOME");
    if (user.empty()) user = userDatabaseHome();
    return user + "/.local/share/NimbravaPro";
}

std::string NSTemporaryDirectory() {
    std::string path = NSHomeDirectory() + "/tmp/";
    NimbravaCreateDirectories(path);
    return path;
}

std::string NimbravaResourcesDirectory() {
    if (auto resources = environment("NIMBRAVA_RESOURCES"); !resources.empty()) return resources;
    return NIMBRAVA_DEFAULT_RESOURCES;
}

bool NimbravaPrepareHomeDirectory(std::string* problem) {
    auto say = [&](const std::string& text) {
        if (problem) *problem = text;
        return false;
    };
    // This has to be tested before NSHomeDirectory() is asked, since that falls back to the user
    // database and would hide that all three variables are missing.
    if (environment("NIMBRAVA_HOME").empty() && environment("XDG_DATA_HOME").empty() && environment("HOME").empty())
        return say("no home folder: HOME is unset, and so are NIMBRAVA_HOME and XDG_DATA_HOME; set one of them");
    const std::string home = NSHomeDirectory();
    if (!NimbravaCreateDirectories(home)) return say("cannot create the home folder " + home + ": " + std::strerror(errno));
    struct stat info {};
    if (::stat(home.c_str(), &info) != 0) return say("cannot read the home folder " + home + ": " + std::strerror(errno));
    // An older installation made it 0755. A folder of someone else, or a shared one (sticky), stays as it is.
    if ((info.st_mode & 077) && info.st_uid == ::geteuid() && !(info.st_mode & S_ISVTX))
        ::chmod(home.c_str(), info.st_mode & 07700);
    return true;
}

bool NimbravaIsInHomeDirectory(const std::string& path) {
    const std::string home = normalised(NSHomeDirectory());
    const std::string candidate = normalised(path);
    // With "/" as home each absolute path would count as inside it and be given private modes, so
    // the answer is no.
    if (home.empty() || home == "/") return false;
    // The character after the prefix must be a slash: with home "/data/app", "/data/app/x" is
    // inside and "/data/apple" is not.
    return candidate == home || (candidate.size() > home.size() && candidate.compare(0, home.size(), home) == 0 &&
                                 candidate[home.size()] == '/');
}

// Any ".." is refused, even within a name such as "a..b". The explicit length 3 keeps the NUL in
// the searched set, where a plain literal would end before it.
bool NimbravaIsSafePathComponent(std::string_view component) {
    return !component.empty() && component != "." && component.find("..") == std::string_view::npos &&
           component.find_first_of(std::string_view("/\\\0", 3)) == std::string_view::npos;
}

mode_t NimbravaNewFileMode(const std::string& path) { return NimbravaIsInHomeDirectory(path) ? 0600 : 0666; }
mode_t NimbravaNewFolderMode(const std::string& path) { return NimbravaIsInHomeDirectory(path) ? 0700 : 0777; }

bool NimbravaCreateDirectories(const std::string& path) {
    std::error_code error;
    if (path.empty()) return false;
    if (std::filesystem::is_directory(path, error)) return true;
    std::filesystem::path partial;
    // Each level is made separately so that it gets its own mode: a missing parent above the home
    // gets 0777 less the umask, the home and what lies below it 0700. A trailing slash yields an
    // empty last part, which is skipped.
    for (const auto& part : std::filesystem::path(path)) {
        partial /= part;
        if (part.empty() || std::filesystem::is_directory(partial, error)) continue;
        if (::mkdir(partial.c_str(), NimbravaNewFolderMode(partial.string())) != 0 && errno != EEXIST) return false;
    }
    // EEXIST was let through above because another process may have made the folder in between. It
    // may also mean a plain file has the name, so the final answer comes from looking again.
    return std::filesystem::is_directory(path, error);
}

namespace {

// Guards both hooks and stays held while one runs. A hook must therefore not set a hook or start a
// write that consults one, or it would wait for itself.
std::mutex pathHookMutex;
std::function<bool(const std::string&)> interruption;
std::function<int(const std::string&)> renameFailure;

constexpr const char* temporaryMarker = ".tmp-";
constexpr std::time_t staleAfterSeconds = 10 * 60;

// Returns false so that a caller can report and leave in one statement. The code is passed in
// rather than read from errno, which cleanup calls may have changed.
bool fail(NSError* error, const std::string& what, int code) {
    NSErrorSet(error, NSError::errorWithDomain(NSPOSIXErrorDomain, code,
                                               {{NSLocalizedDescriptionKey, what + ": " + std::strerror(code)}}));
    return false;
}

bool writeAll(int fd, const std::string& bytes) {
    size_t done = 0;
    // write() may take fewer bytes than asked: if 6 of 10 are taken, the next round sends 4 from
    // offset 6. An interrupted call is repeated.
    while (done < bytes.size()) {
        ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            // A write that takes nothing sets no errno, so one is supplied for the caller to
            // report.
            if (n == 0) errno = EIO;
            return false;
        }
        done += static_cast<size_t>(n);
    }
    return true;
}

std::string randomSuffix() {
    static constexpr char letters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    // One generator for each thread needs no lock.
    thread_local std::mt19937_64 generator{std::random_device{}()};
    std::string suffix(8, 'a');
    // The size less one leaves out the literal's closing NUL, so the remainder picks among 62
    // letters and digits.
    for (auto& letter : suffix) letter = letters[generator() % (sizeof letters - 1)];
    return suffix;
}

// "<path>.tmp-<pid>-<random>", made exclusively; the pid tells a later cleanup whether its writer is gone.
int openTemporary(const std::string& path, mode_t mode, std::string& temporary) {
    for (int attempt = 0; attempt < 100; ++attempt) {
        temporary = path + temporaryMarker + std::to_string(::getpid()) + "-" + randomSuffix();
        // O_EXCL is what makes the name unique; the random suffix just makes a clash unlikely. A
        // clash draws a new name, while another error goes back at once.
        int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
        if (fd >= 0 || errno != EEXIST) return fd;
    }
    errno = EEXIST;
    return -1;
}

// The complete, flushed temporary file of a write, or false (nothing left behind).
bool writeTemporary(const std::string& path, const std::string& bytes, std::optional<mode_t> mode,
                    std::string& temporary, NSError* error) {
    auto folder = std::filesystem::path(path).parent_path();
    if (!folder.empty() && !NimbravaCreateDirectories(folder.string()))
        return fail(error, "create " + folder.string(), errno ? errno : EIO);
    const bool inHome = NimbravaIsInHomeDirectory(path);
    // In the home the file starts as 0600, so its contents are private even before fchmod runs.
    int fd = openTemporary(path, inHome ? 0600 : 0666, temporary);
    if (fd < 0) return fail(error, "create " + path + temporaryMarker, errno);
    // Outside the home an absent mode stays absent: fchmod is then skipped and the umask keeps its
    // effect. A mode that is set is applied exactly, whatever the umask.
    if (!mode && inHome) mode = 0600;
    // The steps stop at the first failure. The flush has to come before the caller's rename, or a
    // power loss could leave the new name pointing at contents that were not yet on disk.
    bool written = writeAll(fd, bytes) && (!mode || ::fchmod(fd, *mode) == 0) && ::fsync(fd) == 0;
    // Saved here because close() and unlink() below may overwrite errno.
    int code = errno;
    ::close(fd);
    if (!written) {
        ::unlink(temporary.c_str());
        return fail(error, "write " + temporary, code ? code : EIO);
    }
    std::lock_guard lock(pathHookMutex);
    // The temporary file is left in place on purpose here, to look like a crash between the write
    // and the rename.
    if (interruption && !interruption(temporary)) return fail(error, "interrupted " + path, EINTR);
    return true;
}

// A rename changes the folder, not the file, so the folder needs its own flush for the new name to
// survive a power loss. This is best effort: by now the file is in place, and no failure is
// reported. A bare file name has no parent path, hence ".".
void syncFolderOf(const std::string& path) {
    auto folder = std::filesystem::path(path).parent_path();
    int dir = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
}

}  // namespace

// An empty function switches the hook off, since writeTemporary tests it before the call.
void NimbravaSetAtomicWriteInterruption(std::function<bool(const std::string&)> hook) {
    std::lock_guard lock(pathHookMutex);
    interruption = std::move(hook);
}

void NimbravaSetRenameFailure(std::function<int(const std::string&)> hook) {
    std::lock_guard lock(pathHookMutex);
    renameFailure = std::move(hook);
}

bool NimbravaWriteFileAtomically(const std::string& path, const std::string& bytes, std::optional<mode_t> mode,
                                 NSError* error) {
    std::string temporary;
    if (!writeTemporary(path, bytes, mode, temporary, error)) return false;
    // The temporary file lies in the target's own folder, so this normally stays within one file
    // system, as rename() requires.
    if (::rename(temporary.c_str(), path.c_str()) != 0) {
        int code = errno;
        ::unlink(temporary.c_str());
        return fail(error, "rename " + temporary, code);
    }
    syncFolderOf(path);
    return true;
}

bool NimbravaCreateFileExclusively(const std::string& path, const std::string& bytes, mode_t mode, NSError* error) {
    std::string temporary;
    if (!writeTemporary(path, bytes, mode, temporary, error)) return false;
    int code = 0;
    // The existence test and the rename are one step here. Checking for the target beforehand
    // would let another process create it in between.
    if (!NimbravaRenameWithoutReplacing(temporary, path, &code)) {
        ::unlink(temporary.c_str());
        return fail(error, "create " + path, code);
    }
    syncFolderOf(path);
    return true;
}

bool NimbravaWriteFile(const std::string& path, const std::string& bytes, int* posixCode) {
    auto failed = [&](int code) {
        if (posixCode) *posixCode = code;
        return false;
    };
    const bool inHome = NimbravaIsInHomeDirectory(path);
    // O_TRUNC drops the old contents at once, so a failure after this point leaves a short or
    // empty file. Use NimbravaWriteFileAtomically where the old contents must survive.
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, inHome ? 0600 : 0666);
    if (fd < 0) return failed(errno);
    // A file an older installation left readable by others is made private as it is rewritten.
    if ((inHome && ::fchmod(fd, 0600) != 0) || !writeAll(fd, bytes)) {
        int code = errno;
        ::close(fd);
        return failed(code);
    }
    // Some file systems report a failed write as late as close(), so its result counts too.
    if (::close(fd) != 0) return failed(errno);
    return true;
}

bool NimbravaRenameWithoutReplacing(const std::string& source, const std::string& destination, int* posixCode) {
    auto failed = [&](int code) {
        if (posixCode) *posixCode = code;
        return false;
    };
    {
        // The block ends before the rename, so the mutex is held for the hook alone.
        std::lock_guard lock(pathHookMutex);
        if (renameFailure)
            if (int code = renameFailure(source)) return failed(code);
    }
    if (::renameat2(AT_FDCWD, source.c_str(), AT_FDCWD, destination.c_str(), RENAME_NOREPLACE) == 0) return true;
    // EINVAL and ENOSYS mean that the file system or kernel lacks the no-replace rename. Other
    // errors, among them EEXIST, are the real answer.
    if (errno != EINVAL && errno != ENOSYS) return failed(errno);
    // A file system without that rename: a hard link refuses an existing target too.
    if (::link(source.c_str(), destination.c_str()) != 0) return failed(errno);
    ::unlink(source.c_str());
    return true;
}

void NimbravaRemoveStaleTemporaryFiles(const std::string& path) {
    const std::filesystem::path file(path);
    const std::string prefix = file.filename().string() + temporaryMarker;
    const std::time_t now = std::time(nullptr);
    std::error_code ignored;
    for (const auto& entry : std::filesystem::directory_iterator(file.parent_path(), ignored)) {
        const std::string name = entry.path().filename().string();
        if (name.rfind(prefix, 0) != 0) continue;
        // Older writers named it "<name>.tmp-<random>", without their pid: only age tells then.
        const std::string rest = name.substr(prefix.size());
        const size_t dash = rest.find('-');
        pid_t writer = 0;
        // The digits must run right up to the first dash. "4711-aZ3k9QpL" gives writer 4711, while
        // "aZ3k9QpL" has no dash and leaves 0.
        if (dash != std::string::npos && dash > 0 && rest.find_first_not_of("0123456789") == dash)
            writer = static_cast<pid_t>(std::strtol(rest.c_str(), nullptr, 10));
        // Signal 0 sends nothing and just asks whether the process exists. A refusal for lack of
        // permission means that it does, so ESRCH alone counts as gone. Our own pid counts as gone
        // because the caller's lock rules out a write under way.
        bool gone = writer > 0 && (writer == ::getpid() || (::kill(writer, 0) != 0 && errno == ESRCH));
        struct stat info {};
        // Age also catches a dead writer whose pid now belongs to another process. lstat judges
        // the entry itself, not what a link points to.
        bool old = ::lstat(entry.path().c_str(), &info) == 0 && now - info.st_mtime > staleAfterSeconds;
        if (gone || old) std::filesystem::remove(entry.path(), ignored);
    }
}

NimbravaFileLock::NimbravaFileLock(const std::string& lockPath) {
    // O_CLOEXEC matters for the lock: a program started from here would otherwise inherit the
    // descriptor and keep the lock after this object is gone.
    _fd = ::open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (_fd < 0) return;
    int result;
    do {
        // Waits until the lock is free. The lock belongs to this one open of the file, so a second
        // object on the same path waits as well, even in the same process; a thread that takes it
        // twice hangs.
        result = ::flock(_fd, LOCK_EX);
    } while (result != 0 && errno == EINTR);
    if (result != 0) {
        ::close(_fd);
        // Marks the object as holding nothing, which also keeps the destructor from closing the
        // descriptor again.
        _fd = -1;
    }
}

// A non-null result says that the folder was there, not that the lock was obtained; locked() tells
// that.
std::unique_ptr<NimbravaFileLock> NimbravaFileLock::ifFolderExists(const std::string& lockPath) {
    std::error_code error;
    if (!std::filesystem::is_directory(std::filesystem::path(lockPath).parent_path(), error)) return nullptr;
    return std::make_unique<NimbravaFileLock>(lockPath);
}

NimbravaFileLock::~NimbravaFileLock() {
    if (_fd >= 0) ::close(_fd);  // closing lets the lock go
}
