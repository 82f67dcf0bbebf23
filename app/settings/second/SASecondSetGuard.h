#pragma once
// The guard of a second-generation page's set: a repeating 1 s timer on the main run loop that fires at once and
// counts down from its count (15 unless the page gives another); found at 0 it stops and runs its expiry (the
// page's failure text). Starting it again stops a guard still running; the page stops it on the reply and when
// it disappears.

#include <functional>
#include <memory>

#include "Foundation/NSRunLoop.h"
#include "Foundation/NSTimer.h"

class SASecondSetGuard {
public:
    static constexpr int defaultTicks = 15;

    void start(std::function<void()> expired) {
        stop();
        _count = _ticks;
        _expired = std::move(expired);
        auto state = _state;
        _timer = NSTimer::timerWithTimeInterval(1, true, [state](NSTimer& timer) {
            if (!state->owner) return timer.invalidate();
            state->owner->tick();
        });
        NSRunLoop::currentRunLoop()->addTimer(_timer, NSRunLoopCommonModes);
        _timer->fire();
    }
    void stop() {
        if (_timer) _timer->invalidate();
        _timer = nullptr;
    }
    bool isRunning() const { return _timer != nullptr; }
    int count() const { return _count; }
    int ticks() const { return _ticks; }

    explicit SASecondSetGuard(int ticks = defaultTicks) : _state(std::make_shared<State>(State{this})), _ticks(ticks) {}
    ~SASecondSetGuard() {
        _state->owner = nullptr;
        stop();
    }
    SASecondSetGuard(const SASecondSetGuard&) = delete;
    SASecondSetGuard& operator=(const SASecondSetGuard&) = delete;

private:
    struct State {
        SASecondSetGuard* owner;
    };
    void tick() {
        if (_count <= 0) {
            stop();
            if (auto expired = _expired) expired();
            return;
        }
        --_count;
    }

    std::shared_ptr<State> _state;
    std::shared_ptr<NSTimer> _timer;
    std::function<void()> _expired;
    int _ticks;
    int _count = 0;
};
