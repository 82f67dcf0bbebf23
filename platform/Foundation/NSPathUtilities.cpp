#include "Foundation/NSPathUtilities.h"

#include <cstdlib>
#include <filesystem>

#ifndef NIMBRAVA_DEFAULT_RESOURCES
#define NIMBRAVA_DEFAULT_RESOURCES "resources"
#endif

namespace {
std::string environment(const char* name) {
    const char* value = std::getenv(name);
    return value && *value ? value : "";
}
}  // namespace

std::string NSHomeDirectory() {
    if (auto home = environment("NIMBRAVA_HOME"); !home.empty()) return home;
    if (auto data = environment("XDG_DATA_HOME"); !data.empty()) return data + "/NimbravaPro";
    auto user = environment("HOME");
    return (user.empty() ? std::string("/tmp") : user) + "/.local/share/NimbravaPro";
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

bool NimbravaCreateDirectories(const std::string& path) {
    std::error_code error;
    std::filesystem::create_directories(path, error);
    return std::filesystem::is_directory(path, error);
}

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <mutex>
#include <unistd.h>

#include "Foundation/NSError.h"

namespace {
std::mutex interruptionMutex;
std::function<bool(const std::string&)> interruption;

bool fail(NSError* error, const std::string& what, int code) {
    NSErrorSet(error, NSError::errorWithDomain(NSPOSIXErrorDomain, code,
                                               {{NSLocalizedDescriptionKey, what + ": " + std::strerror(code)}}));
    return false;
}

bool writeAll(int fd, const std::string& bytes) {
    size_t done = 0;
    while (done < bytes.size()) {
        ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += static_cast<size_t>(n);
    }
    return true;
}
}  // namespace

void NimbravaSetAtomicWriteInterruption(std::function<bool(const std::string&)> hook) {
    std::lock_guard lock(interruptionMutex);
    interruption = std::move(hook);
}

bool NimbravaWriteFileAtomically(const std::string& path, const std::string& bytes, mode_t mode, NSError* error) {
    auto folder = std::filesystem::path(path).parent_path();
    if (!folder.empty() && !NimbravaCreateDirectories(folder.string())) return fail(error, "create " + folder.string(), errno ? errno : EIO);
    std::string temporary = path + ".tmp-XXXXXX";
    int fd = ::mkstemp(temporary.data());
    if (fd < 0) return fail(error, "create " + temporary, errno);
    bool written = writeAll(fd, bytes) && ::fchmod(fd, mode) == 0 && ::fsync(fd) == 0;
    int code = errno;
    ::close(fd);
    if (!written) {
        ::unlink(temporary.c_str());
        return fail(error, "write " + temporary, code ? code : EIO);
    }
    {
        std::lock_guard lock(interruptionMutex);
        if (interruption && !interruption(temporary)) return fail(error, "interrupted " + path, EINTR);
    }
    if (::rename(temporary.c_str(), path.c_str()) != 0) {
        code = errno;
        ::unlink(temporary.c_str());
        return fail(error, "rename " + temporary, code);
    }
    int dir = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY);
    if (dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
    return true;
}
