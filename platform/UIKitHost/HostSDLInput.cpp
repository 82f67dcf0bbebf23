/*
 * Translates SDL events into the host's own input events, and ties SDL's event wait to the main
 * run loop. The loop asks how long it may sleep, and work posted meanwhile pushes an empty user
 * event that ends the sleep.
 */
#include "UIKitHost/HostSDLInput.h"

#include <algorithm>
#include <cmath>

#include "Foundation/NSClock.h"
#include "Foundation/NSRunLoop.h"

bool HostInputFromSDL(const SDL_Event& e, HostInputEvent& out) {
    switch (e.type) {
        case SDL_QUIT: out = HostInputEvent::typed(HostInputEvent::Quit); return true;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP:
            if (e.button.button != SDL_BUTTON_LEFT) return false;
            out = HostInputEvent::mouse(e.type == SDL_MOUSEBUTTONDOWN ? HostInputEvent::MouseDown : HostInputEvent::MouseUp,
                                        CGPoint{CGFloat(e.button.x), CGFloat(e.button.y)});
            return true;
        case SDL_MOUSEMOTION:
            out = HostInputEvent::mouse(HostInputEvent::MouseMove, CGPoint{CGFloat(e.motion.x), CGFloat(e.motion.y)});
            return true;
        case SDL_MOUSEWHEEL: {
            // A flipped wheel reports opposite signs, so a reading of -1 becomes 1 again.
            CGFloat flip = e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -1 : 1;
            out = HostInputEvent::wheelAt(CGPoint{CGFloat(e.wheel.mouseX), CGFloat(e.wheel.mouseY)},
                                          CGVector{flip * e.wheel.preciseX, flip * e.wheel.preciseY});
            return true;
        }
        case SDL_WINDOWEVENT:
            if (e.window.event == SDL_WINDOWEVENT_MINIMIZED) out = HostInputEvent::typed(HostInputEvent::Minimized);
            else if (e.window.event == SDL_WINDOWEVENT_RESTORED) out = HostInputEvent::typed(HostInputEvent::Restored);
            else return false;
            return true;
        case SDL_TEXTEDITING: out = HostInputEvent::typed(HostInputEvent::TextEditing, e.edit.text); return true;
        case SDL_TEXTINPUT: out = HostInputEvent::typed(HostInputEvent::TextInput, e.text.text); return true;
        case SDL_KEYDOWN: {
            // A repeated turn key fills out and still returns false, so callers must go by the
            // result and not by out.
            SDL_Keycode key = e.key.keysym.sym;
            bool ctrl = (e.key.keysym.mod & KMOD_CTRL) != 0;
            if (key == SDLK_ESCAPE) out = HostInputEvent::typed(HostInputEvent::Quit);
            else if (key == SDLK_F5 || (ctrl && key == SDLK_r)) out = HostInputEvent::typed(HostInputEvent::TurnScreen);
            else if (key == SDLK_BACKSPACE) out = HostInputEvent::typed(HostInputEvent::Backspace);
            else if (key == SDLK_RETURN || key == SDLK_KP_ENTER) out = HostInputEvent::typed(HostInputEvent::Return);
            else return false;
            // A held key repeats as on a keyboard, except the one that turns the phone.
            return !(e.key.repeat && out.kind == HostInputEvent::TurnScreen);
        }
        default: return false;
    }
}

int HostLoopWaitMilliseconds() {
    auto due = NSRunLoop::mainRunLoop()->nextDueTime();
    if (!due) return 1000;  // a wake-up event cuts the wait short when work is posted
    // Rounded up so the loop does not wake just before the item is due: 0.4 ms left waits 1 ms,
    // where 0 would spin. An overdue item gives a negative number, which the clamp makes 0, and
    // 2.5 s becomes 1000.
    double ms = std::ceil((*due - NSClock::uptime()) * 1000);
    return int(std::clamp(ms, 0.0, 1000.0));
}

// Returns 0 when SDL has no event type left. No handler is installed then, and posted work waits
// until the loop's sleep runs out by itself.
Uint32 HostInstallWakeUpEvent() {
    Uint32 type = SDL_RegisterEvents(1);
    if (type == Uint32(-1)) return 0;
    NSRunLoop::mainRunLoop()->setWakeUpHandler([type] {
        // Only the type is set. HostInputFromSDL ignores such an event, as waking the loop is its
        // whole effect.
        SDL_Event e{};
        e.type = type;
        SDL_PushEvent(&e);  // thread-safe in SDL
    });
    return type;
}
