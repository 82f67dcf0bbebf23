/*
 * Steps the animating layers once per frame and delivers the delegate and completion calls that
 * result. layerDidAddAnimation() and enqueue() ask for a tick on the main run loop; tick() calls
 * step() for the listed layers, runs the queued work and schedules another frame while a layer is
 * still listed. The state sits in one Ticker without a lock, so calls belong on the main thread.
 */
#include "QuartzCore/CAAnimationTicker.h"

#include "Foundation/NSRunLoop.h"

#include "QuartzCore/CAAnimation.h"
#include "QuartzCore/CALayerPrivate.h"
#include "QuartzCore/CATransition.h"

namespace {

struct Ticker {
    std::vector<std::weak_ptr<CALayer>> layers;
    std::vector<std::function<void()>> work;
    bool scheduled = false;
    bool inTick = false;  // work queued now runs before the frame ends
};

// Never destroyed: transactions and animations let go of their work during exit too.
Ticker& ticker() {
    static Ticker* t = new Ticker;
    return *t;
}

void schedule(double delay) {
    Ticker& t = ticker();
    // A request made while a block is pending joins it, even if that one comes a frame later.
    // Inside a tick an immediate request needs no block, as tick() drains the work and reschedules
    // for listed layers itself.
    if (t.scheduled || (t.inTick && delay == 0)) return;
    t.scheduled = true;
    NSRunLoop::mainRunLoop()->scheduleBlockAfterDelay(delay, [] {
        // Cleared before the tick, or the schedule() at its end would be ignored and the clock
        // would stop.
        ticker().scheduled = false;
        CAAnimationTicker::tick();
    });
}

void queueStart(const CALayerAnimationEntry& entry) {
    auto animation = entry.animation;
    if (auto delegate = animation->delegate())
        ticker().work.push_back([animation, delegate] { delegate->animationDidStart(*animation); });
}

}  // namespace

// animationDidStop, then the animation lets go of its delegate and of the transactions waiting for it.
void CAAnimationTicker::entryDidStop(CALayerAnimationEntry& entry, bool finished) {
    entry.stopped = true;
    auto animation = entry.animation;
    // Shared, so that copies of the std::function hold no token references of their own and the
    // clear() after the delegate's call releases them.
    auto tokens = std::make_shared<std::vector<std::shared_ptr<void>>>(std::move(entry.completionTokens));
    entry.completionTokens.clear();
    ticker().work.push_back([animation, tokens, finished] {
        if (auto delegate = animation->delegate()) {
            animation->setDelegate(nullptr);
            delegate->animationDidStop(*animation, finished);
        }
        tokens->clear();
    });
    schedule(0);
}

namespace {

// One frame of one layer; answers whether it still needs frames.
bool step(CALayer& layer, CFTimeInterval now) {
    auto& a = CALayerAccess::animations(layer);
    if (a.entries.empty()) return false;
    bool needsFrames = false, content = false;
    std::vector<std::string> keys;
    for (size_t i = 0; i < a.entries.size();) {
        auto& entry = a.entries[i];
        auto state = entry.animation->timeState(now);
        // Tested before the After branch, so an animation that begins and ends between two frames
        // still hears its start before its stop.
        if (!entry.started && state.phase != CAAnimation::Phase::Before) {
            entry.started = true;
            queueStart(entry);
        }
        keys.clear();
        entry.animation->collectKeyPaths(keys);
        for (auto& key : keys) content = content || CALayerAccess::isContentKey(layer, key);
        if (state.phase == CAAnimation::Phase::After) {
            if (!entry.stopped) CAAnimationTicker::entryDidStop(entry, true);
            if (entry.animation->isRemovedOnCompletion()) {
                // The erase moves the next entry into place i, so the index is not advanced.
                a.entries.erase(a.entries.begin() + long(i));
                continue;
            }
        } else {
            needsFrames = true;
        }
        ++i;
    }
    CALayerAccess::refreshPresentation(layer);
    if (content) CALayerAccess::setNeedsDisplayQuietly(layer);
    CALayerAccess::markDirty(layer, kCADirtySubtree | (content ? kCADirtyOwn : 0));
    return needsFrames;
}

}  // namespace

namespace CAAnimationTicker {

void tick() {
    Ticker& t = ticker();
    t.inTick = true;
    CFTimeInterval now = CACurrentMediaTime();
    auto layers = std::move(t.layers);
    t.layers.clear();
    for (auto& weak : layers) {
        auto layer = weak.lock();
        if (!layer) continue;
        auto& a = CALayerAccess::animations(*layer);
        if (!a.ticking) continue;  // listed twice
        if (step(*layer, now)) {
            t.layers.push_back(layer);
        } else {
            // Lets a later layerDidAddAnimation() list the layer again.
            a.ticking = false;
        }
    }
    // Delegates and completions may add or remove animations; what they queue runs in this frame too.
    while (!t.work.empty()) {
        // Moved out first, since an item may push to t.work while the batch is iterated. The outer
        // loop runs until nothing is queued, so work that always enqueues more would keep the
        // frame from ending.
        auto work = std::move(t.work);
        t.work.clear();
        for (auto& item : work) item();
    }
    t.inTick = false;
    if (!t.layers.empty()) schedule(kFrameInterval);
}

bool isRunning() { return ticker().scheduled; }

size_t animatingLayerCount() { return ticker().layers.size(); }

void layerDidAddAnimation(const std::shared_ptr<CALayer>& layer) {
    auto& a = CALayerAccess::animations(*layer);
    if (!a.ticking) {
        a.ticking = true;
        ticker().layers.push_back(layer);
    }
    schedule(0);
}

void enqueue(std::function<void()> work) {
    ticker().work.push_back(std::move(work));
    schedule(0);
}

}  // namespace CAAnimationTicker
