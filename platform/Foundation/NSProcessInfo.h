#pragma once
// Facts about this process and the system it runs on.
//
// The system version is the phone system version that the application's rules test ("15.4 and later",
// "16 and later"), not the version of the host: "16.0" unless a test or the program's options set
// another. Thread-safe.

#include <memory>
#include <string>
#include <vector>

#include "Foundation/NSObject.h"
#include "Foundation/PlistValue.h"

struct NSOperatingSystemVersion {
    NSInteger majorVersion = 0;
    NSInteger minorVersion = 0;
    NSInteger patchVersion = 0;
};

class NSProcessInfo : public NSObject {
public:
    static std::shared_ptr<NSProcessInfo> processInfo();

    std::string processName() const;
    int processIdentifier() const;
    // The environment as it is now, read anew on each call.
    NSDictionary environment() const;
    // The command line, the program first.
    std::vector<std::string> arguments() const;
    // A new text on every call, unique across processes and machines: a UUID, the process id and a counter.
    std::string globallyUniqueString() const;
    std::string hostName() const;

    // "Version 16.0", as the platform words it.
    std::string operatingSystemVersionString() const;
    NSOperatingSystemVersion operatingSystemVersion() const;
    bool isOperatingSystemAtLeastVersion(NSOperatingSystemVersion version) const;
    // The version text itself ("16.0", "15.3", "17.2.1").
    std::string systemVersion() const;
    // Sets the system version; false (and nothing changes) unless the text is numbers joined by ".".
    bool setSystemVersion(const std::string& version);
    void setOperatingSystemVersion(NSOperatingSystemVersion version);
    // For tests; the same as setSystemVersion.
    bool setSystemVersionForTesting(const std::string& version) { return setSystemVersion(version); }

    // Whether the system version is at least the given one ("15.4"), compared as numbers part by part.
    static bool systemVersionAtLeast(const std::string& version);
    // Version texts compared as numbers part by part: "15.10" > "15.4", "16" == "16.0". A part reads
    // its leading digits (none: 0).
    static NSComparisonResult compareVersions(const std::string& a, const std::string& b);

    // The hardware's machine identifier, as uname reports it ("x86_64" here, "iPhone14,2" on a phone);
    // tests set another. An empty text goes back to uname's.
    std::string machineIdentifier() const;
    void setMachineIdentifier(const std::string& machine);

    // Seconds since the process clock's start (Foundation/NSClock.h).
    NSTimeInterval systemUptime() const;
    unsigned long long physicalMemory() const;
    NSUInteger processorCount() const;
    NSUInteger activeProcessorCount() const;
};
