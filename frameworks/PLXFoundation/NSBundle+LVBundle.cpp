/*
 * Reads single facts of the running app: the display name and both versions go through one shared
 * lookup by info key, while the identifier is asked of the bundle itself.
 */
#include "PLXFoundation/NSBundle+LVBundle.h"

#include "Foundation/NSBundle.h"

namespace LVBundle {

namespace {

std::string infoText(const std::string& key) {
    auto bundle = NSBundle::mainBundle();
    // The test keeps a null main bundle from being dereferenced.
    return bundle ? bundle->objectForInfoDictionaryKey(key).stringValue() : std::string();
}

}  // namespace

std::string lv_getBundleDisplayName() { return infoText("CFBundleDisplayName"); }
std::string lv_getBundleShortVersionString() { return infoText("CFBundleShortVersionString"); }
std::string lv_getBundleVersion() { return infoText("CFBundleVersion"); }

std::string lv_getBundleIdentifier() {
    auto bundle = NSBundle::mainBundle();
    return bundle ? bundle->bundleIdentifier() : std::string();
}

}  // namespace LVBundle
