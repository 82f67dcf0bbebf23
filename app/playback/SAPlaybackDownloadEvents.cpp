/*
 * Translates the player's numeric download states into events and tidies up what a download leaves
 * on disk. Reading a state touches no files; finished and removeFiles do the deleting, both
 * working from a path that carries no extension.
 */
#include "playback/SAPlaybackDownloadEvents.h"

#include <algorithm>

#include "Foundation/NSBundle.h"
#include "Foundation/NSFileManager.h"
#include "common/hud/STProgressHUD.h"
#include "common/tools/SAVideoTool.h"

SAPlaybackDownloadEvents::Event SAPlaybackDownloadEvents::read(int state, const NSDictionary& json, const FailureKeys& keys) {
    Event event;
    const auto failed = [&](std::string text) {
        event.kind = Event::Kind::Failed;
        event.failure = std::move(text);
        return event;
    };
    switch (state) {
    case 1:
    case 9: return failed(SAVideoTool::getConnectDetailCode(json.count("code") ? json.at("code") : PlistValue()));
    case 3: return failed(NSLocalizedString(keys.create, ""));
    case 5: return failed(NSLocalizedString(keys.write, ""));
    case 6: return failed(NSLocalizedString(keys.memory, ""));
    case 7: event.kind = Event::Kind::Finished; return event;
    case 8: {
        const PlistValue result = json.count("result") ? json.at("result") : PlistValue();
        event.kind = Event::Kind::Progress;
        // Out-of-range reports are pulled to the nearest end: 120 becomes 100 and -5 becomes 0.
        event.percent = std::clamp(result["percentage"].doubleValue(), 0.0, 100.0);
        return event;
    }
    default: return event;
    }
}

bool SAPlaybackDownloadEvents::finished(bool running, const std::string& downPath) {
    if (running) STProgressHUD::saas_showWithStatus(NSLocalizedString("tvm_down_success", ""));
    else if (!downPath.empty()) NSFileManager::defaultManager()->removeItemAtPath(downPath + ".mp4");
    return running;
}

void SAPlaybackDownloadEvents::removeFiles(std::string& downPath) {
    if (downPath.empty()) return;
    const auto slash = downPath.rfind('/');
    // The folder keeps its slash so that entries can be appended directly: "/a/b/clip" splits into
    // "/a/b/" and "clip".
    const std::string folder = slash == std::string::npos ? std::string() : downPath.substr(0, slash + 1);
    const std::string name = slash == std::string::npos ? downPath : downPath.substr(slash + 1);
    // Emptied only after both parts are copied out; a second call then returns at the top.
    downPath.clear();
    // A path without a folder, or one ending in a slash, deletes nothing.
    if (folder.empty() || name.empty()) return;
    auto manager = NSFileManager::defaultManager();
    // Entries come from all depths, relative to the folder, hence the comparison on the last
    // component alone.
    for (const auto& entry : manager->subpathsAtPath(folder)) {
        const auto last = entry.rfind('/');
        const std::string base = last == std::string::npos ? entry : entry.substr(last + 1);
        // For the name "clip", "clip" and "clip.mp4" go, while "clip0.mp4" stays because the dot
        // is part of the prefix.
        if (base == name || base.rfind(name + ".", 0) == 0) manager->removeItemAtPath(folder + entry);
    }
}
