#include "shell/AppVersion.h"

#include "Foundation/NSBundle.h"

std::string NimbravaAppNameAndVersion() {
    auto bundle = NSBundle::mainBundle();
    const auto& info = bundle->infoDictionary();
    return info["CFBundleDisplayName"].stringValue() + " " + info["CFBundleShortVersionString"].stringValue() +
           " (" + info["CFBundleVersion"].stringValue() + ")";
}
