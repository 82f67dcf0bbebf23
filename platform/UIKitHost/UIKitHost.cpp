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
#include "UIKitHost/HostScript.h"
#include "UIKitHost/HostURLChannel.h"

namespace {

std::string programName(int argc, char** argv) {
    std::string name = argc > 0 && argv[0] ? argv[0] : "NimbravaPro";
    if (auto slash = name.rfind('/'); slash != std::string::npos) name.erase(0, slash + 1);
    return name;
}

// A desktop, or one of SDL's drivers that need none (offscreen, dummy: tests).
bool hasDisplay() {
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY"}) {
        const char* value = std::getenv(name);
        if (value && *value) return true;
    }
    const char* driver = std::getenv("SDL_VIDEODRIVER");
    return driver && (std::string(driver) == "offscreen" || std::string(driver) == "dummy");
}

// The picture the desktop window would show.
bool writePicture(const std::string& path, std::string& error) {
    HostCompositor compositor;
    compositor.update();
    if (cairo_surface_write_to_png(compositor.surface(), path.c_str()) == CAIRO_STATUS_SUCCESS) return true;
    error = "cannot write " + path;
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

bool UIKitHostWriteScreenshot(const HostOptions& options, std::string& error, const HostScript* script) {
    auto loop = NSRunLoop::mainRunLoop();
    // Runs the clock for the seconds, or until `done` answers true.
    const auto runClock = [&](NSTimeInterval seconds, const std::function<bool()>& done) {
        if (!NSClock::isManual()) {
            const auto limit = NSDate::dateWithTimeIntervalSinceNow(seconds);
            while (!done() && NSDate::date().timeIntervalSince1970() < limit.timeIntervalSince1970())
                loop->runUntilDate(NSDate::dateWithTimeIntervalSinceNow(0.04));
            return;
        }
        // The manual clock keeps step with real time, so that what other threads post meanwhile (a reply,
        // a device's video) arrives as it would in the window.
        constexpr NSTimeInterval step = 0.04;
        for (NSTimeInterval run = 0; run < seconds && !done(); run += step) {
            loop->advance(std::min(step, seconds - run));
            loop->runUntil([] { return false; }, std::min(step, seconds - run));
        }
    };
    std::string failed;
    if (script) {
        runClock(script->longestRun() + 1, [script] { return script->finished(); });
        if (!script->finished()) failed = "--steps did not finish";
        else if (!script->error().empty()) failed = "--steps, " + script->error();
    }
    runClock(options.screenshotAfter, [] { return false; });
    loop->runUntilIdle();
    bool shown = false;
    for (auto& window : UIApplication::sharedApplication()->windows()) shown = shown || !window->isHidden();
    if (!shown) {
        error = "no window to take a picture of";
        return false;
    }
    if (!writePicture(options.screenshotPath, error)) return false;
    if (!failed.empty()) {
        error = failed + " (" + options.screenshotPath + " shows where the steps stopped)";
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
    if (!options.applyCameraPicture(error)) {
        std::fprintf(stderr, "%s: --camera-picture: %s\n", name.c_str(), error.c_str());
        return 2;
    }
    // In the home just prepared, before the first page can read the library.
    if (!options.applyPhotoLibrary(error)) {
        std::fprintf(stderr, "%s: --photo-library: %s\n", name.c_str(), error.c_str());
        return 2;
    }
    std::vector<HostScript::Step> steps;
    if (!options.stepsPath.empty() && !HostScript::load(options.stepsPath, steps, error)) {
        std::fprintf(stderr, "%s: --steps: %s\n", name.c_str(), error.c_str());
        return 2;
    }
    std::unique_ptr<HostScript> script;
    if (!options.stepsPath.empty()) script = std::make_unique<HostScript>(std::move(steps));
    if (!options.screenshotPath.empty()) {
        // A picture that depends only on the options: the clock moves only as the run loop advances it,
        // from the real date.
        NSClock::useManualClock(NSClock::now());
        UIKitHostLaunch(options, makeDelegate);
        if (script) {
            script->setPictureHandler(writePicture);
            script->setQuitHandler([] {});
            script->start();
        }
        // A walked run takes URLs from outside as the window does (scripts/pay's return URL, say).
        HostURLChannel channel;
        if (script && !channel.listen(&error)) std::fprintf(stderr, "%s: %s\n", name.c_str(), error.c_str());
        const bool written = UIKitHostWriteScreenshot(options, error, script.get());
        channel.stop();
        // The program ends as the window's does: the application is told, and what it started stops
        // before the process's statics go.
        UIApplication::sharedApplication()->terminate();
        if (!written) {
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
    if (script) {
        script->setFinishedHandler([&name, &script] {
            if (!script->error().empty()) std::fprintf(stderr, "%s: --steps, %s\n", name.c_str(), script->error().c_str());
        });
        script->start();
    }
    HostURLChannel channel;
    if (!channel.listen(&error)) std::fprintf(stderr, "%s: %s\n", name.c_str(), error.c_str());
    return UIKitHostRunWindow(name, script.get());
}
