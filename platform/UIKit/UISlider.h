#pragma once
// A slider: a thumb on a track between minimumValue and maximumValue.
//
// Geometry (the virtuals below, overridable as on the platform): the track is 2 points high across the
// bounds with 2 points left at each end, centred vertically (a track image's height when one is set);
// the 28 x 28 thumb (a thumb image's size) runs from 2 points before the track's start to 2 points past
// its end, centred on the track vertically.
//
// Touches: a touch on the thumb (or within 10 points of it) drags it; the value follows the finger.
// While dragging a continuous slider sends ValueChanged on every change, a non-continuous one once at
// the end when the value changed. A touch elsewhere does nothing. setValue from code sends nothing.
// Main thread only.

#include <map>

#include "UIKit/UIControl.h"
#include "UIKit/UIImage.h"

#include "UIKit/Forward.h"

class UISlider : public UIControl {
public:
    using Ptr = std::shared_ptr<UISlider>;

    void initWithFrame(CGRect frame) override;
    static Ptr sliderWithFrame(CGRect frame);
    ~UISlider() override;

    float value() const { return _value; }
    // Clamped to the range.
    void setValue(float value) { setValue(value, false); }
    void setValue(float value, bool animated);
    float minimumValue() const { return _minimumValue; }
    void setMinimumValue(float value);
    float maximumValue() const { return _maximumValue; }
    void setMaximumValue(float value);
    bool isContinuous() const { return _continuous; }
    void setContinuous(bool continuous) { _continuous = continuous; }

    // nil: the tint colour, light grey, white.
    UIColor::Ptr minimumTrackTintColor() const { return _minimumTrackTintColor; }
    void setMinimumTrackTintColor(UIColor::Ptr color);
    UIColor::Ptr maximumTrackTintColor() const { return _maximumTrackTintColor; }
    void setMaximumTrackTintColor(UIColor::Ptr color);
    UIColor::Ptr thumbTintColor() const { return _thumbTintColor; }
    void setThumbTintColor(UIColor::Ptr color);

    // Per state, falling back to the normal state's.
    void setThumbImage(UIImage::Ptr image, UIControlState state);
    UIImage::Ptr thumbImageForState(UIControlState state) const;
    void setMinimumTrackImage(UIImage::Ptr image, UIControlState state);
    UIImage::Ptr minimumTrackImageForState(UIControlState state) const;
    void setMaximumTrackImage(UIImage::Ptr image, UIControlState state);
    UIImage::Ptr maximumTrackImageForState(UIControlState state) const;
    UIImage::Ptr currentThumbImage() const { return thumbImageForState(state()); }

    virtual CGRect trackRectForBounds(CGRect bounds) const;
    virtual CGRect thumbRectForBounds(CGRect bounds, CGRect trackRect, float value) const;

    void layoutSubviews() override;
    CGSize sizeThatFits(CGSize size) const override;
    CGSize intrinsicContentSize() const override;
    void tintColorDidChange() override { updateLooks(); }

    bool beginTrackingWithTouch(UITouch& touch, UIEvent* event) override;
    bool continueTrackingWithTouch(UITouch& touch, UIEvent* event) override;
    void endTrackingWithTouch(UITouch* touch, UIEvent* event) override;
    void cancelTrackingWithEvent(UIEvent* event) override;

protected:
    void stateDidChange() override { updateLooks(); }

private:
    struct StateImages {
        UIImage::Ptr thumb, minimumTrack, maximumTrack;
    };
    UIImage::Ptr lookUp(UIControlState state, UIImage::Ptr StateImages::*member) const;
    CGSize thumbSize() const;
    float valueForThumbCentre(CGFloat x) const;
    void updateLooks();

    float _value = 0;
    float _minimumValue = 0;
    float _maximumValue = 1;
    bool _continuous = true;
    UIColor::Ptr _minimumTrackTintColor;
    UIColor::Ptr _maximumTrackTintColor;
    UIColor::Ptr _thumbTintColor;
    std::map<UIControlState, StateImages> _images;
    std::shared_ptr<UIImageView> _minimumTrack;
    std::shared_ptr<UIImageView> _maximumTrack;
    std::shared_ptr<UIImageView> _thumb;
    CGFloat _grabOffset = 0;  // finger x minus thumb centre at the touch-down
    float _valueAtStart = 0;
};
