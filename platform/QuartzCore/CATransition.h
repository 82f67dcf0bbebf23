#pragma once
// A transition between what a layer showed before and what it shows now, run when added to the layer
// (always under the key "transition"). "Before" is the layer's last rendered picture on its renderer's
// target (nothing when it was never rendered), so changing the layer and adding the transition in the
// same pass works in either order. The new state is drawn live as it animates.
//
// Types: fade (cross-fade), moveIn (the new state slides in over the old), push (the new pushes the old
// out), reveal (the old slides away, uncovering the new); subtypes give the direction. The type names
// the platform accepts without publishing them are accepted and drawn as the nearest published type:
// "cube" as push, "oglFlip" and "flip" as a flip about the axis of the subtype (the old state narrows to
// the middle, the new one widens from it), "pageCurl" as reveal, "pageUnCurl" as moveIn, and
// "suckEffect", "rippleEffect", "cameraIrisHollowOpen", "cameraIrisHollowClose" (and any other name) as
// fade. startProgress and endProgress clip the run to part of it.

#include "QuartzCore/CAAnimation.h"

using CATransitionType = std::string;
using CATransitionSubtype = std::string;
inline const CATransitionType kCATransitionFade = "fade";
inline const CATransitionType kCATransitionMoveIn = "moveIn";
inline const CATransitionType kCATransitionPush = "push";
inline const CATransitionType kCATransitionReveal = "reveal";
inline const CATransitionSubtype kCATransitionFromRight = "fromRight";
inline const CATransitionSubtype kCATransitionFromLeft = "fromLeft";
inline const CATransitionSubtype kCATransitionFromTop = "fromTop";
inline const CATransitionSubtype kCATransitionFromBottom = "fromBottom";
inline const char* const kCATransition = "transition";

class CATransition : public CAAnimation {
public:
    using Ptr = std::shared_ptr<CATransition>;

    static Ptr animation() { return NSNew<CATransition>(); }

    const CATransitionType& type() const { return _type; }
    void setType(const CATransitionType& type) { _type = type; }
    const CATransitionSubtype& subtype() const { return _subtype; }
    void setSubtype(const CATransitionSubtype& subtype) { _subtype = subtype; }
    float startProgress() const { return _startProgress; }
    void setStartProgress(float progress) { _startProgress = progress; }
    float endProgress() const { return _endProgress; }
    void setEndProgress(float progress) { _endProgress = progress; }

    // How the type is drawn: one of the four published types, or "flip".
    CATransitionType drawnType() const;
    // The progress 0...1 of the transition at the parent time, none when it shows nothing.
    bool progressAtTime(CFTimeInterval parentTime, CGFloat* progress) const;

    CAAnimation::Ptr copy() const override;
    void collectKeyPaths(std::vector<std::string>& keyPaths) const override;

private:
    CATransitionType _type = kCATransitionFade;
    CATransitionSubtype _subtype;
    float _startProgress = 0, _endProgress = 1;
};
