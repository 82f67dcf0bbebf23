#pragma once
// An animation of one layer property, named by its key path (CALayer::valueForKeyPath lists them).
// additive: the animated value is added to the model value instead of replacing it. cumulative: every
// repeat starts where the previous one ended (the change of one cycle is added per cycle done).

#include "QuartzCore/CAAnimation.h"
#include "QuartzCore/CAValue.h"

class CAPropertyAnimation : public CAAnimation {
public:
    using Ptr = std::shared_ptr<CAPropertyAnimation>;

    static Ptr animationWithKeyPath(const std::string& keyPath);

    const std::string& keyPath() const { return _keyPath; }
    void setKeyPath(const std::string& keyPath) { _keyPath = keyPath; }
    bool isAdditive() const { return _additive; }
    void setAdditive(bool additive) { _additive = additive; }
    bool isCumulative() const { return _cumulative; }
    void setCumulative(bool cumulative) { _cumulative = cumulative; }

    CAAnimation::Ptr copy() const override;
    void collectKeyPaths(std::vector<std::string>& keyPaths) const override;

protected:
    void copyPropertyAnimationFrom(const CAPropertyAnimation& other);
    // Applies value (for the cycle, before cumulation) given the cycle's start and end values.
    void write(CALayer& presentation, const CAValue& value, const CAValue& cycleStart, const CAValue& cycleEnd,
               CGFloat iteration) const;

private:
    std::string _keyPath;
    bool _additive = false;
    bool _cumulative = false;
};
