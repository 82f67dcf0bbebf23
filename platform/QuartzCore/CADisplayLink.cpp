/*
 * Keeps at most one run-loop block pending per link: schedule picks a frame number and books the
 * block, and fire runs the action for that frame and schedules again. A nonzero _task marks the
 * pending block, and schedule does nothing while it is set, so a change of rate must unschedule
 * first. A static set owns the added links while the block refers to its link weakly, so
 * membership in the set, not the booking, keeps a link alive.
 */
#include "QuartzCore/CADisplayLink.h"

#include <algorithm>
#include <cmath>
#include <set>

#include "Foundation/NSClock.h"

namespace {

constexpr int64_t kFrameRate = 60;

// Multiplying before dividing keeps the rounding below a nanosecond: frame 1 starts at 16666666,
// frame 3 at exactly 50000000.
int64_t frameStart(int64_t frame) { return frame * 1'000'000'000 / kFrameRate; }

// The first frame starting after the given uptime (nanoseconds).
int64_t frameAfter(int64_t nanoseconds) { return nanoseconds * kFrameRate / 1'000'000'000 + 1; }

// What the main run loop holds: the added links, until they are invalidated.
std::set<CADisplayLink::Ptr>& addedLinks() {
    static auto* links = new std::set<CADisplayLink::Ptr>;  // never destroyed, as the run loop
    return *links;
}

}  // namespace

CADisplayLink::Ptr CADisplayLink::displayLinkWithTarget(std::shared_ptr<NSObject> target, Action action) {
    auto link = NSAlloc<CADisplayLink>();
    link->initWithTarget(std::move(target), std::move(action));
    return link;
}

void CADisplayLink::initWithTarget(std::shared_ptr<NSObject> target, Action action) {
    _target = std::move(target);
    _action = std::move(action);
}

CADisplayLink::~CADisplayLink() { unschedule(); }

void CADisplayLink::addToRunLoop(const std::shared_ptr<NSRunLoop>& runLoop, const NSRunLoopMode&) {
    if (!runLoop || !_valid || _added) return;
    _added = true;
    addedLinks().insert(std::static_pointer_cast<CADisplayLink>(shared_from_this()));
    schedule();
}

void CADisplayLink::removeFromRunLoop(const std::shared_ptr<NSRunLoop>& runLoop, const NSRunLoopMode&) {
    if (!runLoop || !_added) return;
    _added = false;
    unschedule();
    // The set may hold the last other reference; this one keeps the object alive through the
    // erase.
    Ptr keep = std::static_pointer_cast<CADisplayLink>(shared_from_this());
    addedLinks().erase(keep);
}

void CADisplayLink::invalidate() {
    if (!_valid) return;
    _valid = false;
    // Removal drops the set's reference, yet members are still cleared afterwards, so the link
    // holds itself until the end.
    Ptr keep = std::static_pointer_cast<CADisplayLink>(shared_from_this());
    if (_added) removeFromRunLoop(NSRunLoop::mainRunLoop());
    // Dropped after the action when called from inside it: the running action keeps its own copy.
    _target.reset();
    _action = nullptr;
}

void CADisplayLink::setPaused(bool paused) {
    if (paused == _paused) return;
    _paused = paused;
    if (paused) unschedule();
    else schedule();
}

void CADisplayLink::setPreferredFramesPerSecond(long fps) {
    _preferredFramesPerSecond = std::max<long>(fps, 0);
    if (_task) {
        unschedule();
        schedule();
    }
}

void CADisplayLink::setFrameInterval(long interval) {
    if (interval < 1) return;
    _frameInterval = interval;
    if (_task) {
        unschedule();
        schedule();
    }
}

// A positive rate wins over the frame interval: 30 gives 2, and 200 would round to 0, so the floor
// of 1 keeps schedule's step divisible.
long CADisplayLink::framesPerCall() const {
    if (_preferredFramesPerSecond > 0) return std::max<long>(1, std::lround(double(kFrameRate) / double(_preferredFramesPerSecond)));
    return _frameInterval;
}

void CADisplayLink::schedule() {
    if (!_valid || !_added || _paused || _task) return;
    int64_t frame = frameAfter(NSClock::uptimeNanoseconds());
    // Keep the rhythm of earlier calls: the next frame at the link's step after the last one.
    if (_lastFrame >= 0) {
        int64_t step = framesPerCall();
        int64_t next = _lastFrame + step;
        // Adds whole steps until the earliest frame is reached: last frame 10, step 2 and earliest
        // frame 17 give 12 + 6 / 2 * 2 = 18.
        if (next < frame) next += (frame - next + step - 1) / step * step;
        frame = next;
    }
    auto weak = NSWeak(this);
    _task = NSRunLoop::mainRunLoop()->scheduleBlock(frameStart(frame), [weak, frame] {
        if (auto link = weak.lock()) link->fire(frame);
    });
}

void CADisplayLink::unschedule() {
    if (!_task) return;
    NSRunLoop::mainRunLoop()->cancelScheduledBlock(_task);
    _task = 0;
}

void CADisplayLink::fire(int64_t frame) {
    // The block has been used up; left set, _task would make the closing schedule return at once.
    _task = 0;
    if (!_valid || _paused) return;
    Ptr keep = std::static_pointer_cast<CADisplayLink>(shared_from_this());
    _lastFrame = frame;
    _timestamp = double(frameStart(frame)) / 1e9;
    _targetTimestamp = double(frameStart(frame + framesPerCall())) / 1e9;
    Action action = _action;
    auto target = _target;
    if (action) action(*this);
    // Runs after the action, so a pause, removal or new rate made there counts; if the action
    // paused and resumed, a block is already booked and this does nothing.
    schedule();
}
