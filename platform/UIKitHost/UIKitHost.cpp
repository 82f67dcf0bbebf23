#include "UIKitHost/UIKitHost.h"

#include <cairo.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "Foundation/NSClock.h"
#include "Foundation/NSPathUtilities.h"
#include "Foundation/NSRunLoop.h"
#include "Foundation/NSURL.h"
#include "UIKit/UIApplication.h"
#include "UIKit/UIWindow.h"
#include "UIKitHost/HostCompositor.h"
#include "UIKitHost/HostOptions.h"
#include "UIKitHost/HostURLChannel.h"

namespace {

std::string programName(int argc, char** argv) {
    std::string name = argc > 0 && argv[0] ? argv[0] : "NimbravaPro";
    if (auto slash = name.rfind('/'); slash != std::string::npos) name.erase(0, slash + 1);
    return name;
}

bool hasDisplay() {
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY"}) {
        const char* value = std::getenv(name);
        if (value && *value) return true;
    }
    return false;
}

}  // namespace

void UIKitHostLaunch(const HostOptions& options, const UIKitHostDelegateFactory& makeDelegate) {
    options.apply();
    auto application = UIApplication::sharedApplication();
    if (makeDelegate) application->setDelegate(makeDelegate());
    application->finishLaunching();
    NSRunLoop::mainRunLoop()->runUntilIdle();
    if (!options.openURL.empty()) {
        if (!application->handleIncomingURL(NSURL::URLWithString(options.openURL)))
            std::fprintf(stderr, "--open-url: the application did not take the URL\n");
    }
}

bool UIKitHostWriteScreenshot(const HostOptions& options, std::string& error) {
    auto loop = NSRunLoop::mainRunLoop();
    if (NSClock::isManual()) {
        // The manual clock keeps step with real time, so that what other threads post meanwhile (a reply,
        // a device's video) arrives as it would in the window.
        constexpr NSTimeInterval step = 0.04;
        for (NSTimeInterval run = 0; run < options.screenshotAfter; run += step) {
            loop->advance(std::min(step, options.screenshotAfter - run));
            loop->runUntil([] { return false; }, std::min(step, options.screenshotAfter - run));
        }
    } else {
        loop->runUntilDate(NSDate::dateWithTimeIntervalSinceNow(options.screenshotAfter));
    }
    loop->runUntilIdle();
    bool shown = false;
    for (auto& window : UIApplication::sharedApplication()->windows()) shown = shown || !window->isHidden();
    if (!shown) {
        error = "no window to take a picture of";
        return false;
    }
    // The picture the desktop window would show.
    HostCompositor compositor;
    compositor.update();
    if (cairo_surface_write_to_png(compositor.surface(), options.screenshotPath.c_str()) != CAIRO_STATUS_SUCCESS) {
        error = "cannot write " + options.screenshotPath;
        return false;
    }
    return true;
}

int UIKitHostMain(int argc, char** argv, const UIKitHostDelegateFactory& makeDelegate) {
    std::string name = programName(argc, argv);
    std::vector<std::string> arguments(argv + (argc > 0 ? 1 : 0), argv + argc);
    HostOptions options;
    std::string error;
    if (!HostOptions::parse(arguments, options, error)) {
        std::fprintf(stderr, "%s: %s (see %s --help)\n", name.c_str(), error.c_str(), name.c_str());
        return 2;
    }
    if (options.help) {
        std::fputs(HostOptions::usage(name).c_str(), stdout);
        return 0;
    }
    if (!NimbravaPrepareHomeDirectory(&error)) {
        std::fprintf(stderr, "%s: %s\n", name.c_str(), error.c_str());
        return 1;
    }
    // A URL for a run already open goes to it; without one this run opens with the URL.
    if (!options.openURL.empty() && HostURLChannel::handOff(options.openURL, nullptr)) {
        std::fprintf(stdout, "%s: handed the URL to the running program\n", name.c_str());
        return 0;
    }
    if (!options.screenshotPath.empty()) {
        // A picture that depends only on the options: the clock moves only as the run loop advances it,
        // from the real date.
        NSClock::useManualClock(NSClock::now());
        UIKitHostLaunch(options, makeDelegate);
        if (!UIKitHostWriteScreenshot(options, error)) {
            std::fprintf(stderr, "%s: %s\n", name.c_str(), error.c_str());
            return 1;
        }
        return 0;
    }
    if (!hasDisplay()) {
        std::fprintf(stderr, "%s: no display (DISPLAY and WAYLAND_DISPLAY are unset); try --screenshot FILE.png\n",
                     name.c_str());
        return 1;
    }
    UIKitHostLaunch(options, makeDelegate);
    HostURLChannel channel;
    if (!channel.listen(&error)) std::fprintf(stderr, "%s: %s\n", name.c_str(), error.c_str());
    return UIKitHostRunWindow(name);
}
