/*
 * Checks how SDL events become the host's input events and how long the host's loop may sleep
 * between them. The translation tests fill in SDL_Event values by hand and pass them to
 * HostInputFromSDL, so they need no window and no SDL_Init. The last two tests work on the shared
 * main run loop instead: one reads the wait derived from its due items, the other posts to it from
 * a second thread and expects an SDL event to end the wait.
 */
#include <gtest/gtest.h>

#include <thread>

#include "Foundation/NSClock.h"
#include "Foundation/NSRunLoop.h"
#include "UIKitHost/HostSDLInput.h"

namespace {

// Zeroed first, so two cases differ only in the symbol, the modifiers and the repeat flag.
SDL_Event key(SDL_Keycode sym, Uint16 mod = KMOD_NONE, bool repeat = false) {
    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    e.key.keysym.sym = sym;
    e.key.keysym.mod = mod;
    e.key.repeat = repeat ? 1 : 0;
    return e;
}

TEST(HostSDLInput, KeysBecomeTheHostsKeys) {
    struct Case {
        SDL_Event event;
        bool taken;
        HostInputEvent::Kind kind;
    };
    const std::vector<Case> cases = {
        {key(SDLK_ESCAPE), true, HostInputEvent::Quit},
        {key(SDLK_F5), true, HostInputEvent::TurnScreen},
        {key(SDLK_r, KMOD_LCTRL), true, HostInputEvent::TurnScreen},
        {key(SDLK_F5, KMOD_NONE, true), false, {}},  // held: the phone turns once
        {key(SDLK_r), false, {}},                     // a plain r is typed through text input
        {key(SDLK_BACKSPACE), true, HostInputEvent::Backspace},
        {key(SDLK_BACKSPACE, KMOD_NONE, true), true, HostInputEvent::Backspace},
        {key(SDLK_RETURN), true, HostInputEvent::Return},
        {key(SDLK_KP_ENTER), true, HostInputEvent::Return},
        {key(SDLK_a), false, {}},
    };
    for (size_t i = 0; i < cases.size(); ++i) {
        HostInputEvent input;
        EXPECT_EQ(HostInputFromSDL(cases[i].event, input), cases[i].taken) << "case " << i;
        // The {} in the rows that are not taken is only a filler, so the kind is compared for
        // taken events alone.
        if (cases[i].taken) {
            EXPECT_EQ(input.kind, cases[i].kind) << "case " << i;
        }
    }
}

TEST(HostSDLInput, MouseWheelTextAndQuit) {
    SDL_Event e{};
    HostInputEvent input;
    e.type = SDL_MOUSEBUTTONDOWN;
    e.button.button = SDL_BUTTON_LEFT;
    e.button.x = 30;
    e.button.y = 40;
    ASSERT_TRUE(HostInputFromSDL(e, input));
    EXPECT_EQ(input.kind, HostInputEvent::MouseDown);
    EXPECT_EQ(input.location, (CGPoint{30, 40}));
    // Only the button changes from the accepted event above, so the refusal can come from nothing
    // else.
    e.button.button = SDL_BUTTON_RIGHT;
    EXPECT_FALSE(HostInputFromSDL(e, input));

    e = SDL_Event{};
    e.type = SDL_MOUSEWHEEL;
    e.wheel.preciseY = 1.5;
    e.wheel.mouseX = 5;
    e.wheel.mouseY = 6;
    // A flipped wheel reports its movement with the opposite sign, so 1.5 has to arrive as -1.5.
    e.wheel.direction = SDL_MOUSEWHEEL_FLIPPED;
    ASSERT_TRUE(HostInputFromSDL(e, input));
    EXPECT_EQ(input.kind, HostInputEvent::Wheel);
    EXPECT_EQ(input.location, (CGPoint{5, 6}));
    EXPECT_EQ(input.wheel.dy, -1.5);

    e = SDL_Event{};
    e.type = SDL_TEXTEDITING;
    std::snprintf(e.edit.text, sizeof e.edit.text, "%s", "zhong");
    ASSERT_TRUE(HostInputFromSDL(e, input));
    EXPECT_EQ(input.kind, HostInputEvent::TextEditing);
    EXPECT_EQ(input.text, "zhong");
    e.type = SDL_TEXTINPUT;
    // SDL_Event is a union: the type was changed first, and the text is written again through the
    // member that belongs to it.
    std::snprintf(e.text.text, sizeof e.text.text, "%s", "中");
    ASSERT_TRUE(HostInputFromSDL(e, input));
    EXPECT_EQ(input.kind, HostInputEvent::TextInput);
    EXPECT_EQ(input.text, "中");

    e = SDL_Event{};
    e.type = SDL_WINDOWEVENT;
    e.window.event = SDL_WINDOWEVENT_MINIMIZED;
    ASSERT_TRUE(HostInputFromSDL(e, input));
    EXPECT_EQ(input.kind, HostInputEvent::Minimized);
    e.window.event = SDL_WINDOWEVENT_RESTORED;
    ASSERT_TRUE(HostInputFromSDL(e, input));
    EXPECT_EQ(input.kind, HostInputEvent::Restored);
    e.window.event = SDL_WINDOWEVENT_MOVED;
    EXPECT_FALSE(HostInputFromSDL(e, input));

    e = SDL_Event{};
    e.type = SDL_QUIT;
    ASSERT_TRUE(HostInputFromSDL(e, input));
    EXPECT_EQ(input.kind, HostInputEvent::Quit);
}

TEST(HostSDLInput, TheLoopWaitsUntilTheNextDueItem) {
    auto loop = NSRunLoop::mainRunLoop();
    loop->advance(10);  // what earlier tests left to finish
    // An item left pending could shorten the wait and spoil the 1000 expected next.
    ASSERT_FALSE(loop->nextDueTime());
    EXPECT_EQ(HostLoopWaitMilliseconds(), 1000);
    auto task = loop->scheduleBlockAfterDelay(0.25, [] {});
    EXPECT_EQ(HostLoopWaitMilliseconds(), 250);
    loop->performBlock([] {});
    EXPECT_EQ(HostLoopWaitMilliseconds(), 0);
    loop->runUntilIdle();
    // Leaves the 30 s block as the only one pending; uncapped, it would give 30000 ms.
    loop->cancelScheduledBlock(task);
    loop->scheduleBlockAfterDelay(30, [] {});
    EXPECT_EQ(HostLoopWaitMilliseconds(), 1000);  // at most a second
    // Runs the 30 s block now, so the shared loop does not carry it into a later test.
    loop->advance(30);
}

TEST(HostSDLInput, WorkPostedFromAnotherThreadWakesTheWait) {
    // The event queue alone: no display is needed.
    ASSERT_EQ(SDL_Init(SDL_INIT_EVENTS), 0) << SDL_GetError();
    Uint32 type = HostInstallWakeUpEvent();
    ASSERT_NE(type, 0u);
    bool ran = false;
    std::thread poster([&] { NSRunLoop::mainRunLoop()->performBlock([&] { ran = true; }); });
    SDL_Event e{};
    bool woken = false;
    // Waits on the event, not on a clock: a missing wake-up fails after the limit.
    while (SDL_WaitEventTimeout(&e, 5000))
        if (e.type == type) {
            woken = true;
            break;
        }
    poster.join();
    EXPECT_TRUE(woken);
    // The event only ends the wait; the posted block gets its turn here, on the test's own thread,
    // after the join.
    NSRunLoop::mainRunLoop()->runDue();
    EXPECT_TRUE(ran);
    // The loop outlives this test, so its handler is cleared before SDL shuts down; work posted
    // later must not call into it.
    NSRunLoop::mainRunLoop()->setWakeUpHandler(nullptr);
    SDL_Quit();
}

}  // namespace
