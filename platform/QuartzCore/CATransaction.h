#pragma once
// Transactions group layer changes, as on the platform. Changes made outside begin/commit belong to an
// implicit transaction that ends with the current run-loop pass. Settings (duration, timing function,
// disabled actions) are read by the implicit actions of property changes; a nested transaction starts
// with the settings of the one around it.
//
// The completion block runs on the main thread once every animation added after it was set, in this
// transaction or one nested in it, has stopped (finished or removed), and the transaction has been
// committed; with no such animation, in the next animation frame after the commit.

#include <functional>

#include "QuartzCore/CAMediaTimingFunction.h"
#include "QuartzCore/CAMediaTiming.h"

class CATransaction {
public:
    static void begin();
    static void commit();
    // Ends the implicit transaction now.
    static void flush();

    // Default 0.25 s.
    static CFTimeInterval animationDuration();
    static void setAnimationDuration(CFTimeInterval duration);
    // Default none: implicit animations use the default timing function.
    static CAMediaTimingFunction::Ptr animationTimingFunction();
    static void setAnimationTimingFunction(CAMediaTimingFunction::Ptr function);
    static bool disableActions();
    static void setDisableActions(bool disable);
    static std::function<void()> completionBlock();
    static void setCompletionBlock(std::function<void()> block);
};
