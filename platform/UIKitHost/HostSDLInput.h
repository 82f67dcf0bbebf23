#pragma once
// SDL's events as the host's input (HostInput.h), and the loop's wait. Included by the host and its
// tests only: it brings SDL's header.
//
// Left button → mouse down/up, motion → mouse move, wheel → notches under the pointer (flipped wheels
// turned back), text editing/input → marked/committed text, Backspace, Return (and keypad Enter),
// F5 or Ctrl+R → turn the screen (not repeated while held), minimized/restored window, Escape or closing
// the window → quit.

#include <SDL.h>

#include "UIKitHost/HostInput.h"

// False for events the host's input does not take.
bool HostInputFromSDL(const SDL_Event& event, HostInputEvent& input);

// How long the host loop may wait for SDL's next event: until the main run loop's next due item
// (0 when work is posted), at most a second.
int HostLoopWaitMilliseconds();

// Installs the main run loop's wake-up handler: work posted from any thread pushes an SDL user event of
// the returned type, so the host's wait ends. SDL's event queue must be started (SDL_INIT_EVENTS or
// SDL_INIT_VIDEO). Remove it with NSRunLoop::setWakeUpHandler(nullptr) before SDL_Quit.
Uint32 HostInstallWakeUpEvent();
