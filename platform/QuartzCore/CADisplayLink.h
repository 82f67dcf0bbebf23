#pragma once
// A timer in step with the display's refresh (60 frames a second, on the uptime clock: frame k starts
// at k / 60 s). Once added to the main run loop it calls its action at the start of every frame, or of
// every n-th one for a preferredFramesPerSecond of 60 / n (frameInterval n, the older form). A frame
// that falls due while the loop is busy is skipped, not caught up.
//
// Lifetime, as on the platform: the run loop holds an added link, and the link holds its target,
// until invalidate(); a page that owns a link aimed at itself must invalidate it to be released.
// Main thread only.

#include <functional>
#include <memory>

#include "Foundation/NSObject.h"
#include "Foundation/NSRunLoop.h"
#include "QuartzCore/CAMediaTiming.h"

class CADisplayLink : public NSObject {
public:
    using Ptr = std::shared_ptr<CADisplayLink>;
    using Action = std::function<void(CADisplayLink& link)>;

    // The target (may be null) is held until invalidate; the action is the selector's body.
    static Ptr displayLinkWithTarget(std::shared_ptr<NSObject> target, Action action);
    void initWithTarget(std::shared_ptr<NSObject> target, Action action);
    ~CADisplayLink() override;

    // The mode is accepted and not used (the stand-in's run loop has no modes). Adding twice adds once.
    void addToRunLoop(const std::shared_ptr<NSRunLoop>& runLoop, const NSRunLoopMode& mode = NSDefaultRunLoopMode);
    void removeFromRunLoop(const std::shared_ptr<NSRunLoop>& runLoop, const NSRunLoopMode& mode = NSDefaultRunLoopMode);
    // Stops the link for good and lets go of its target and action (after the action when called
    // from inside it).
    void invalidate();
    bool isValid() const { return _valid; }

    bool isPaused() const { return _paused; }
    void setPaused(bool paused);
    // 0 (the default) is the display's rate; other rates round to 60 / n frames a second.
    long preferredFramesPerSecond() const { return _preferredFramesPerSecond; }
    void setPreferredFramesPerSecond(long fps);
    long frameInterval() const { return _frameInterval; }
    void setFrameInterval(long interval);

    // The start of the frame being called for, the start of the next one, and one frame's length.
    CFTimeInterval timestamp() const { return _timestamp; }
    CFTimeInterval targetTimestamp() const { return _targetTimestamp; }
    CFTimeInterval duration() const { return 1.0 / 60; }

private:
    long framesPerCall() const;
    void schedule();
    void unschedule();
    void fire(int64_t frame);

    std::shared_ptr<NSObject> _target;
    Action _action;
    bool _valid = true;
    bool _added = false;
    bool _paused = false;
    long _preferredFramesPerSecond = 0;
    long _frameInterval = 1;
    CFTimeInterval _timestamp = 0, _targetTimestamp = 0;
    NSRunLoop::TaskID _task = 0;
    int64_t _lastFrame = -1;
};
