#pragma once
// Haptic taps. There is no motor here: every tap is recorded, so tests can see what would be felt.

#include <memory>
#include <vector>

#include "Foundation/NSObjCRuntime.h"
#include "Foundation/NSObject.h"

enum UIImpactFeedbackStyle : NSInteger {
    UIImpactFeedbackStyleLight = 0,
    UIImpactFeedbackStyleMedium = 1,
    UIImpactFeedbackStyleHeavy = 2,
    UIImpactFeedbackStyleSoft = 3,
    UIImpactFeedbackStyleRigid = 4,
};

class UIImpactFeedbackGenerator : public NSObject {
public:
    using Ptr = std::shared_ptr<UIImpactFeedbackGenerator>;

    void initWithStyle(UIImpactFeedbackStyle style) { _style = style; }
    UIImpactFeedbackStyle style() const { return _style; }
    void prepare() {}
    void impactOccurred();

    // Every tap of the process, oldest first (tests).
    static std::vector<UIImpactFeedbackStyle> impactRecord();
    static void clearImpactRecord();

private:
    UIImpactFeedbackStyle _style = UIImpactFeedbackStyleMedium;
};
