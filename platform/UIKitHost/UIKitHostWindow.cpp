// The SDL2 side of the host: the window (HostWindow), the translation of SDL's events and the loop.

#include <SDL.h>
#include <cairo.h>

#include <cmath>
#include <cstdio>

#include "Foundation/NSRunLoop.h"
#include "UIKit/UIApplication.h"
#include "UIKitHost/HostCompositor.h"
#include "UIKitHost/HostInput.h"
#include "UIKitHost/HostSDLInput.h"
#include "UIKitHost/HostScript.h"
#include "UIKitHost/HostWindow.h"
#include "UIKitHost/UIKitHost.h"

namespace {

bool writePNG(cairo_surface_t* picture, const std::string& path, std::string& error) {
    // A null picture takes the same error path as a failed write, so a composed surface can be
    // passed in unchecked.
    if (picture && cairo_surface_write_to_png(picture, path.c_str()) == CAIRO_STATUS_SUCCESS) return true;
    error = "cannot write " + path;
    return false;
}

// FILE.png → FILE-headless.png
std::string headlessName(const std::string& path) {
    const auto dot = path.rfind('.');
    // The last dot starts an extension only when no slash follows it: "out/home.png" becomes
    // "out/home-headless.png", but "shots.v2/home" has its dot in the directory and becomes
    // "shots.v2/home-headless".
    const bool extension = dot != std::string::npos && path.find('/', dot) == std::string::npos;
    return extension ? path.substr(0, dot) + "-headless" + path.substr(dot) : path + "-headless";
}

}  // namespace

int UIKitHostRunWindow(const std::string& title, HostScript* script) {
    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
        std::fprintf(stderr, "%s: cannot open a window: %s\n", title.c_str(), SDL_GetError());
        return 1;
    }
    int code = 0;
    {
        // The inner block ends the window's life before SDL_Quit, because HostWindow's destructor
        // still calls SDL to destroy the window.
        HostWindow window;
        if (!window.open(title)) {
            std::fprintf(stderr, "%s: cannot open a window: %s\n", title.c_str(), SDL_GetError());
            code = 1;
        } else {
            auto loop = NSRunLoop::mainRunLoop();
            HostInstallWakeUpEvent();
            HostInputRouter router;
            router.setKeyboard(HostKeyboard::firstResponder());
            bool quit = false;
            if (script) {
                // What the window shows once everything due is drawn, and the headless picture of the moment.
                script->setPictureHandler([&window, &router](const std::string& path, std::string& error) {
                    // The loop's own update comes only at the end of a turn, so this one brings
                    // the window's surface up to date before it is copied.
                    window.update(&router);
                    auto shown = window.copyShown();
                    if (!shown) {
                        error = "the window shows nothing yet";
                        return false;
                    }
                    // The headless picture is written only after the window's own succeeded, so
                    // the error names the first file that failed.
                    return writePNG(shown.get(), path, error) &&
                           writePNG(HostCompositor::composeAfresh().get(), headlessName(path), error);
                });
                // Only a flag is set: the turn under way still finishes, its last update included,
                // before the loop's condition sees it.
                script->setQuitHandler([&quit] { quit = true; });
            }
            SDL_StopTextInput();  // SDL starts with text input on; it follows the first responder below
            bool textInput = false;
            CGRect inputRect = CGRectNull;
            while (!router.quitRequested() && !quit) {
                SDL_Event e;
                // A timeout returns 0 and skips straight to the due work. Otherwise the first
                // event is handled and the queue drained before anything is drawn, so ten queued
                // mouse moves cost one update, not ten.
                if (SDL_WaitEventTimeout(&e, HostLoopWaitMilliseconds())) {
                    do {
                        HostInputEvent input;
                        if (e.type == SDL_WINDOWEVENT && e.window.event == SDL_WINDOWEVENT_EXPOSED) window.exposed();
                        else if (e.type == SDL_WINDOWEVENT && e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED)
                            window.resized(&router, e.window.data1, e.window.data2);
                        else if (HostInputFromSDL(e, input)) router.handle(input);
                    } while (!router.quitRequested() && SDL_PollEvent(&e));
                }
                // Runs after the input and before the update, so that what the events made due
                // shows in this same turn.
                loop->runDue();
                bool wants = router.wantsTextInput();
                CGRect r = wants ? router.textInputRectInWindow() : CGRectNull;
                if (wants && !CGRectIsNull(r) && !CGRectEqualToRect(r, inputRect)) {
                    SDL_Rect rect{int(r.origin.x), int(r.origin.y), int(std::ceil(r.size.width)),
                                  int(std::ceil(r.size.height))};
                    SDL_SetTextInputRect(&rect);  // focus moved to another input, or it moved
                }
                // Kept as the null rectangle while no text is wanted, so the next focus reports
                // its rectangle to SDL again, even if it is the same field in the same place.
                inputRect = r;
                if (wants != textInput) {
                    textInput = wants;
                    if (wants) SDL_StartTextInput();
                    else SDL_StopTextInput();
                }
                window.update(&router);
            }
            if (script) {
                // The handlers hold references to window, router and quit, which end with this
                // block, while the script belongs to the caller and lives on.
                script->setPictureHandler(nullptr);
                script->setQuitHandler(nullptr);
            }
            // The main run loop outlives this function too, so its handler goes while SDL is still
            // running.
            loop->setWakeUpHandler(nullptr);
            UIApplication::sharedApplication()->terminate();
        }
    }
    SDL_Quit();
    return code;
}
