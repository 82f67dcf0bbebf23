/*
 * Answers questions about the running process and its host from the C library, sysconf and /proc,
 * and keeps two settable values: the system version text and a machine identifier override. Both
 * sit behind one mutex, and readers take copies under it. Version questions read that text through
 * systemVersion(), split it into numbers with versionParts and compare part by part, so a new
 * version takes effect at the next call.
 */
#include "Foundation/NSProcessInfo.h"

#include <sys/utsname.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <mutex>
#include <unistd.h>

#include "Foundation/NSClock.h"
#include "Foundation/NSUUID.h"

extern char** environ;

namespace {

constexpr const char* defaultSystemVersion = "16.0";

std::mutex versionMutex;
std::string machineOverride;  // guarded by versionMutex
// Guarded by versionMutex too. It changes only to a text that isVersionText accepts, so readers
// can count on digits joined by single dots.
std::string systemVersionText = defaultSystemVersion;

// Gives at least one part, because the last piece is pushed before the loop ends: "17.2.1" gives
// {17, 2, 1}, "16." gives {16, 0} and "" gives {0}.
std::vector<long long> versionParts(const std::string& text) {
    std::vector<long long> parts;
    size_t start = 0;
    for (;;) {
        size_t end = text.find('.', start);
        std::string part = text.substr(start, end == std::string::npos ? std::string::npos : end - start);
        long long value = 0;
        for (char c : part) {
            if (c < '0' || c > '9') break;
            // Once the value exceeds the cap, further digits are ignored, so a very long part
            // cannot overflow. Two huge parts with the same leading digits therefore compare
            // equal.
            value = value > 100000000000LL ? value : value * 10 + (c - '0');
        }
        parts.push_back(value);
        if (end == std::string::npos) break;
        start = end + 1;
    }
    return parts;
}

bool isVersionText(const std::string& text) {
    if (text.empty() || text.front() == '.' || text.back() == '.') return false;
    char previous = 0;
    for (char c : text) {
        if (c == '.' && previous == '.') return false;
        if (c != '.' && (c < '0' || c > '9')) return false;
        previous = c;
    }
    return true;
}

// Reads until end of file rather than asking for a size, since /proc files report a size of 0. A
// file that does not open gives an empty text.
std::string readProcFile(const char* path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace

std::shared_ptr<NSProcessInfo> NSProcessInfo::processInfo() {
    static const auto info = NSNew<NSProcessInfo>();
    return info;
}

std::string NSProcessInfo::processName() const { return program_invocation_short_name; }

int NSProcessInfo::processIdentifier() const { return static_cast<int>(::getpid()); }

NSDictionary NSProcessInfo::environment() const {
    NSDictionary variables;
    for (char** entry = environ; entry && *entry; ++entry) {
        std::string line = *entry;
        auto equals = line.find('=');
        // Splits at the first "=", so "A=b=c" gives A the value "b=c". Entries without a name or
        // without "=" are left out.
        if (equals == std::string::npos || equals == 0) continue;
        variables.emplace(line.substr(0, equals), line.substr(equals + 1));
    }
    return variables;
}

std::vector<std::string> NSProcessInfo::arguments() const {
    std::vector<std::string> arguments;
    std::string all = readProcFile("/proc/self/cmdline");
    // Each argument ends in a NUL. Stepping past it keeps empty arguments, and the final NUL adds
    // no extra one: "a\0\0b\0" gives "a", "" and "b".
    for (size_t start = 0; start < all.size();) {
        size_t end = all.find('\0', start);
        if (end == std::string::npos) end = all.size();
        arguments.push_back(all.substr(start, end - start));
        start = end + 1;
    }
    if (arguments.empty()) arguments.push_back(program_invocation_name);
    return arguments;
}

std::string NSProcessInfo::globallyUniqueString() const {
    static std::atomic<unsigned long long> counter{0};
    char tail[64];
    // The atomic increment gives concurrent callers different numbers, starting at 1.
    std::snprintf(tail, sizeof tail, "-%d-%016llX", processIdentifier(), ++counter);
    return NSUUID::UUID().UUIDString() + tail;
}

std::string NSProcessInfo::hostName() const {
    char name[256] = {};
    // The last byte is withheld from gethostname, so a truncated name still ends in a zero.
    if (::gethostname(name, sizeof name - 1) != 0) return "localhost";
    return name;
}

std::string NSProcessInfo::operatingSystemVersionString() const { return "Version " + systemVersion(); }

NSOperatingSystemVersion NSProcessInfo::operatingSystemVersion() const {
    // Missing parts read as 0 and parts after the third are dropped: "16" gives 16.0.0.
    auto parts = versionParts(systemVersion());
    NSOperatingSystemVersion version;
    version.majorVersion = parts.size() > 0 ? parts[0] : 0;
    version.minorVersion = parts.size() > 1 ? parts[1] : 0;
    version.patchVersion = parts.size() > 2 ? parts[2] : 0;
    return version;
}

bool NSProcessInfo::isOperatingSystemAtLeastVersion(NSOperatingSystemVersion version) const {
    auto current = operatingSystemVersion();
    // The first component that differs decides. 16.0 passes a test for 15.4 on the major number
    // alone.
    if (current.majorVersion != version.majorVersion) return current.majorVersion > version.majorVersion;
    if (current.minorVersion != version.minorVersion) return current.minorVersion > version.minorVersion;
    return current.patchVersion >= version.patchVersion;
}

std::string NSProcessInfo::systemVersion() const {
    std::lock_guard lock(versionMutex);
    return systemVersionText;
}

bool NSProcessInfo::setSystemVersion(const std::string& version) {
    if (!isVersionText(version)) return false;
    std::lock_guard lock(versionMutex);
    systemVersionText = version;
    return true;
}

void NSProcessInfo::setOperatingSystemVersion(NSOperatingSystemVersion version) {
    std::string text = std::to_string(version.majorVersion) + "." + std::to_string(version.minorVersion);
    // A zero patch is left out: {17, 2, 0} becomes "17.2".
    if (version.patchVersion) text += "." + std::to_string(version.patchVersion);
    setSystemVersion(text);
}

bool NSProcessInfo::systemVersionAtLeast(const std::string& version) {
    return compareVersions(processInfo()->systemVersion(), version) != NSOrderedAscending;
}

NSComparisonResult NSProcessInfo::compareVersions(const std::string& a, const std::string& b) {
    auto left = versionParts(a);
    auto right = versionParts(b);
    // Runs to the longer length with absent parts as 0, so "16.0.1" against "16" is decided at
    // index 2, where 1 > 0.
    for (size_t i = 0; i < std::max(left.size(), right.size()); ++i) {
        long long x = i < left.size() ? left[i] : 0;
        long long y = i < right.size() ? right[i] : 0;
        if (x != y) return x < y ? NSOrderedAscending : NSOrderedDescending;
    }
    return NSOrderedSame;
}

NSTimeInterval NSProcessInfo::systemUptime() const { return NSClock::uptime(); }

unsigned long long NSProcessInfo::physicalMemory() const {
    long pages = ::sysconf(_SC_PHYS_PAGES);
    long size = ::sysconf(_SC_PAGESIZE);
    // sysconf answers -1 when it cannot tell, which gives 0 here. Both factors are widened before
    // multiplying, so the product is not limited to the width of long.
    return pages > 0 && size > 0 ? static_cast<unsigned long long>(pages) * static_cast<unsigned long long>(size) : 0;
}

NSUInteger NSProcessInfo::processorCount() const {
    long count = ::sysconf(_SC_NPROCESSORS_CONF);
    return count > 0 ? static_cast<NSUInteger>(count) : 1;
}

NSUInteger NSProcessInfo::activeProcessorCount() const {
    long count = ::sysconf(_SC_NPROCESSORS_ONLN);
    return count > 0 ? static_cast<NSUInteger>(count) : 1;
}

std::string NSProcessInfo::machineIdentifier() const {
    {
        // The inner scope releases the lock before uname is called.
        std::lock_guard lock(versionMutex);
        if (!machineOverride.empty()) return machineOverride;
    }
    struct utsname info {};
    if (uname(&info) != 0) return {};
    return info.machine;
}

void NSProcessInfo::setMachineIdentifier(const std::string& machine) {
    std::lock_guard lock(versionMutex);
    machineOverride = machine;
}
