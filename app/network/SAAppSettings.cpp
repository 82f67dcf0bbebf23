/*
 * Turns one JSON file into the process's settings object and hands parts of it to the networking
 * and picture layers. loadFromFile builds a fresh object and touches no shared state, so a failed
 * read leaves nothing half changed; loadShared wraps it, logs a failure and falls back to an empty
 * object. The shared, reload and setShared methods keep the result in one mutex-guarded slot and
 * call applyProcessWide after storing, so the trusted CA file and the picture hosts follow the
 * settings. The first call of shared reads the file unless reload or setShared has already filled
 * the slot.
 */
#include "network/SAAppSettings.h"

#include <cstdlib>
#include <mutex>
#include <sys/stat.h>

#include "Foundation/NSData.h"
#include "Foundation/NSJSONSerialization.h"
#include "Foundation/NSLog.h"
#include "Foundation/NSPathUtilities.h"
#include "Foundation/NSURL.h"
#include "Foundation/NSURLSession.h"
#include "SDWebImage/SDWebImageDownloader.h"

namespace {

// A settings file of the wrong shape: the error names the file and the member, never a value.
NSError settingsError(const std::string& path, const std::string& problem) {
    return NSError::errorWithDomain(NSCocoaErrorDomain, NSPropertyListReadCorruptError,
                                    {{NSLocalizedDescriptionKey, "settings " + path + ": " + problem}});
}

bool fileExists(const std::string& path) {
    // A directory called settings.json does not count; a symbolic link to a regular file does,
    // since stat follows links.
    struct stat status {};
    return ::stat(path.c_str(), &status) == 0 && S_ISREG(status.st_mode);
}

std::string joined(const std::string& folder, const std::string& name) {
    // The separator is added only where it is missing: "/a" and "/a/" joined with "b" both give
    // "/a/b".
    if (folder.empty() || folder.back() == '/') return folder + name;
    return folder + "/" + name;
}

// The file the shared settings come from, in the order the header gives.
std::string settingsPath() {
    // An empty variable counts as unset. A named path is returned without checking that it exists,
    // so a mistyped one ends in a logged read error instead of falling through to the home file.
    if (const char* named = std::getenv("NIMBRAVA_SETTINGS"); named && *named) return named;
    if (std::string own = joined(NSHomeDirectory(), "settings.json"); fileExists(own)) return own;
    return joined(NimbravaResourcesDirectory(), "Settings.json");
}

struct Shared {
    std::mutex mutex;
    // Empty until the first load or setShared; this is how shared knows whether it must read the
    // file.
    std::optional<SAAppSettings> settings;
};

Shared& shared() {
    static Shared state;
    return state;
}

// Every session and connection that names no CA file of its own trusts the settings' one; pictures come
// from the service hosts the settings name (and loopback).
void applyProcessWide(const SAAppSettings& settings) {
    // Passed on even when empty, so a reload without "caFile" replaces the path set earlier.
    NSURLSessionConfiguration::setDefaultTrustedCertificatesFile(settings.caFile);
    std::vector<std::string> hosts;
    // An address that does not parse or has no host adds nothing, and a host named by two
    // addresses is listed twice.
    for (const std::string* base : {&settings.accountBaseURL, &settings.deviceBaseURL, &settings.webBaseURL})
        if (auto url = NSURL::URLWithString(*base); url && !url->host().empty()) hosts.push_back(url->host());
    SDWebImageDownloader::setAllowedHosts(std::move(hosts));
}

}  // namespace

std::optional<SAAppSettings> SAAppSettings::loadFromFile(const std::string& path, NSError* error) {
    NSError readError;
    auto data = NSData::dataWithContentsOfFile(path, &readError);
    if (!data) {
        NSErrorSet(error, readError);
        return std::nullopt;
    }
    NSError parseError;
    const PlistValue object = NSJSONSerialization::JSONObjectWithData(*data, 0, &parseError);
    if (!object.isDictionary()) {
        NSErrorSet(error, settingsError(path, "not a JSON object"));
        return std::nullopt;
    }
    SAAppSettings settings;
    struct Text {
        const char* key;
        std::string SAAppSettings::*member;
    };
    // One row per text member, so that a single loop can check and store them all. A key in the
    // file without a row here, or code of its own below, is ignored silently.
    static const Text texts[] = {
        {"accountBaseURL", &SAAppSettings::accountBaseURL},
        {"deviceBaseURL", &SAAppSettings::deviceBaseURL},
        {"webBaseURL", &SAAppSettings::webBaseURL},
        {"cloudPageURL", &SAAppSettings::cloudPageURL},
        {"realm", &SAAppSettings::realm},
        {"tenantId", &SAAppSettings::tenantId},
        {"clientId", &SAAppSettings::clientId},
        {"caFile", &SAAppSettings::caFile},
        {"probeHost", &SAAppSettings::probeHost},
        {"deviceStreamHost", &SAAppSettings::deviceStreamHost},
        {"relayURL", &SAAppSettings::relayURL},
        {"speedTestFileURL", &SAAppSettings::speedTestFileURL},
        {"pushBaseURL", &SAAppSettings::pushBaseURL},
        {"playerAuthHost", &SAAppSettings::playerAuthHost},
        {"playerAccessKey", &SAAppSettings::playerAccessKey},
        {"playerSecretKey", &SAAppSettings::playerSecretKey},
        {"wifiCodeKey", &SAAppSettings::wifiCodeKey},
        {"deviceDefaultUser", &SAAppSettings::deviceDefaultUser},
        {"recorderDefaultUser", &SAAppSettings::recorderDefaultUser},
        {"recorderDefaultPassword", &SAAppSettings::recorderDefaultPassword},
    };
    for (const auto& text : texts) {
        const PlistValue& value = object[text.key];
        // Only an absent key is skipped and keeps its default. An explicit null goes on to the
        // type check and is refused.
        if (value.isNull() && !object.contains(text.key)) continue;
        if (!value.isString()) {
            NSErrorSet(error, settingsError(path, std::string("\"") + text.key + "\" is not a text"));
            return std::nullopt;
        }
        settings.*text.member = value.stringValue();
    }
    if (object.contains("deviceStreamPort")) {
        const PlistValue& port = object["deviceStreamPort"];
        // The range is checked on the long long, before narrowing: 4294967297 is refused here,
        // where a cast to int would make it port 1. A 0 is refused too, so a stored 0 still means
        // that the file had no port.
        if (!port.isInteger() || port.longLongValue() < 1 || port.longLongValue() > 65535) {
            NSErrorSet(error, settingsError(path, "\"deviceStreamPort\" is not a port number"));
            return std::nullopt;
        }
        settings.deviceStreamPort = int(port.longLongValue());
    }
    if (object.contains("requestLog")) {
        if (!object["requestLog"].isBool()) {
            NSErrorSet(error, settingsError(path, "\"requestLog\" is not true or false"));
            return std::nullopt;
        }
        settings.requestLog = object["requestLog"].boolValue();
    }
    // An absent "outsideSDK" arrives as null, which readFrom accepts. Its problem text already
    // names the member, so only the path is added.
    if (std::string problem; !SAOutsideSDKSettings::readFrom(object["outsideSDK"], settings.outsideSDK, &problem)) {
        NSErrorSet(error, settingsError(path, problem));
        return std::nullopt;
    }
    // The emptiness test must come first, as front() on an empty string is undefined. With the
    // home at "/data/app", "certs/ca.pem" becomes "/data/app/certs/ca.pem", wherever the settings
    // file itself lies.
    if (!settings.caFile.empty() && settings.caFile.front() != '/')
        settings.caFile = joined(NSHomeDirectory(), settings.caFile);
    return settings;
}

namespace {

SAAppSettings loadShared() {
    // Chosen anew on each load, so a reload notices a changed variable or a home file that has
    // since appeared.
    std::string path = settingsPath();
    NSError error;
    auto settings = SAAppSettings::loadFromFile(path, &error);
    if (settings) return *settings;
    NSLogMessage(error.localizedDescription());
    return {};
}

}  // namespace

const SAAppSettings& SAAppSettings::shared() {
    // The leading :: picks the free function that holds the state; without it the name would find
    // this static member itself.
    auto& state = ::shared();
    std::lock_guard<std::mutex> guard(state.mutex);
    // Loading happens under the lock, so threads racing for the first use wait for one load.
    // Neither loadShared nor applyProcessWide may call SAAppSettings::shared(), since std::mutex
    // cannot be locked twice by one thread.
    if (!state.settings) {
        state.settings = loadShared();
        applyProcessWide(*state.settings);
    }
    return *state.settings;
}

const SAAppSettings& SAAppSettings::reload() {
    auto& state = ::shared();
    std::lock_guard<std::mutex> guard(state.mutex);
    // A failed load replaces earlier good settings by empty ones. The value changes in place, so
    // references handed out before read the new settings.
    state.settings = loadShared();
    applyProcessWide(*state.settings);
    return *state.settings;
}

void SAAppSettings::setShared(SAAppSettings settings) {
    auto& state = ::shared();
    std::lock_guard<std::mutex> guard(state.mutex);
    // The slot now counts as filled: shared returns these settings without reading a file until
    // reload is called.
    state.settings = std::move(settings);
    applyProcessWide(*state.settings);
}
