/*
 * Holds the settings of motion effects as plain data. An interpolating effect pairs a key path and
 * an axis with a minimum and a maximum value, and a group holds other effects through the shared
 * base type, so groups can nest.
 */
#pragma once
// Motion effects (tilt parallax): kept on their views, never applied, as there is no tilt sensor.

#include <memory>
#include <string>
#include <vector>

#include "Foundation/NSObjCRuntime.h"
#include "Foundation/NSObject.h"
#include "Foundation/PlistValue.h"

class UIMotionEffect : public NSObject {
public:
    using Ptr = std::shared_ptr<UIMotionEffect>;
};

enum UIInterpolatingMotionEffectType : NSInteger {
    UIInterpolatingMotionEffectTypeTiltAlongHorizontalAxis,
    UIInterpolatingMotionEffectTypeTiltAlongVerticalAxis,
};

class UIInterpolatingMotionEffect : public UIMotionEffect {
public:
    using Ptr = std::shared_ptr<UIInterpolatingMotionEffect>;

    // Sets the key path and axis only; the two relative values keep what they had and are set
    // separately.
    void initWithKeyPath(const std::string& keyPath, UIInterpolatingMotionEffectType type) {
        _keyPath = keyPath;
        _type = type;
    }
    const std::string& keyPath() const { return _keyPath; }
    UIInterpolatingMotionEffectType type() const { return _type; }
    const PlistValue& minimumRelativeValue() const { return _minimum; }
    void setMinimumRelativeValue(PlistValue value) { _minimum = std::move(value); }
    const PlistValue& maximumRelativeValue() const { return _maximum; }
    void setMaximumRelativeValue(PlistValue value) { _maximum = std::move(value); }

private:
    std::string _keyPath;
    UIInterpolatingMotionEffectType _type = UIInterpolatingMotionEffectTypeTiltAlongHorizontalAxis;
    // Both limits are generic property-list values, as their kind depends on the property the key
    // path names.
    PlistValue _minimum;
    PlistValue _maximum;
};

class UIMotionEffectGroup : public UIMotionEffect {
public:
    using Ptr = std::shared_ptr<UIMotionEffectGroup>;

    const std::vector<UIMotionEffect::Ptr>& motionEffects() const { return _motionEffects; }
    // Replaces the whole list and shares ownership of the effects in it.
    void setMotionEffects(std::vector<UIMotionEffect::Ptr> effects) { _motionEffects = std::move(effects); }

private:
    std::vector<UIMotionEffect::Ptr> _motionEffects;
};
