#pragma once
// The program's host: options, launch, and either a headless first-screen picture or the desktop window.
//
// UIKitHostMain parses the options (HostOptions.h): --help prints the usage (exit 0), a bad option an
// error and the usage hint (exit 2). The options are applied to the platform, then `makeDelegate` gives
// the application's delegate and the application finishes launching (the delegate makes and shows its
// window). Then:
// - --screenshot FILE: on the manual clock (reading the real wall time), the main run loop advances by
//   --screenshot-after seconds, in step with real time so that other threads' posts arrive, and the
//   picture the window would show (HostCompositor) is written as a PNG; SDL is never started, so this
//   works without any display. With --steps (HostScript.h) the clock first runs until the last step is
//   done. Exit 0, or 1 when no window shows, the file cannot be written or a step failed.
// - otherwise: without a display (neither DISPLAY nor WAYLAND_DISPLAY set, nor SDL_VIDEODRIVER naming
//   SDL's offscreen or dummy driver) a one-line message and exit 1; else the window (UIKitHostWindow) runs until it is closed or Escape is pressed, the steps of
//   --steps running in it meanwhile (a failed step is reported on standard error). Exit 0.
// A --steps file that cannot be read or parsed: a message and exit 2.
// Main thread (the thread running main()) only.

#include <functional>
#include <memory>
#include <string>

#include "UIKit/Forward.h"
#include "UIKitHost/Forward.h"

using UIKitHostDelegateFactory = std::function<std::shared_ptr<UIApplicationDelegate>()>;

int UIKitHostMain(int argc, char** argv, const UIKitHostDelegateFactory& makeDelegate);

// The launch steps alone: options applied, the delegate set, launching finished. For the main and tests.
void UIKitHostLaunch(const HostOptions& options, const UIKitHostDelegateFactory& makeDelegate);
// The headless picture, after the launch and, with a started script, after its last step; false with a
// message on error (a failed script still leaves the picture of where it stopped).
bool UIKitHostWriteScreenshot(const HostOptions& options, std::string& error, const HostScript* script = nullptr);

// The desktop window: an SDL2 window showing the application's visible windows (HostWindow) at the
// screen's scale (scaled down to fit the desktop). One loop waits on SDL events until the main run
// loop's next due time, runs what is due, and shows what a window's renderer redrew; other threads'
// posts wake it (an SDL user event). Input goes through HostInputRouter. A script's `picture` writes what
// the window shows and the headless picture of the same moment, its `quit` ends the loop. Returns the
// exit code; 1 with a message when SDL cannot start.
int UIKitHostRunWindow(const std::string& title, HostScript* script = nullptr);
