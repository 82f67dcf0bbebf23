/*
 * Joins the main bundle's display name, short version and build number into one string, reading
 * them afresh on each call.
 */
#include "shell/AppVersion.h"

#include "Foundation/NSBundle.h"

std::string NimbravaAppNameAndVersion() {
    auto bundle = NSBundle::mainBundle();
    auto info = [&](const char* key) { return bundle->objectForInfoDictionaryKey(key).stringValue(); };
    return info("CFBundleDisplayName") + " " + info("CFBundleShortVersionString") + " (" + info("CFBundleVersion") + ")";
}
