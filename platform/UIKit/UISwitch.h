#pragma once
// An on/off switch: the platform's pill, 51 x 31 points, drawn at the top left of the bounds whatever
// the frame's size (initWithFrame keeps the origin and takes that size).
//
// Looks: on, the track is filled with onTintColor (green by default); off, it is clear inside a border of
// tintColor (light grey by default, not the view's inherited tint). The white thumb (thumbTintColor)
// sits at the on or off end; setOn(on, animated) slides it over 0.25 s.
//
// Touches: a tap toggles the switch; a drag moves the thumb to the side the finger is on and the switch
// takes that state when lifted. A change made by touch sends ValueChanged (once, when the state
// changed); setOn from code sends nothing. Main thread only.

#include "UIKit/UIControl.h"

class UISwitch : public UIControl {
public:
    using Ptr = std::shared_ptr<UISwitch>;
    static constexpr CGFloat width = 51, height = 31;

    void initWithFrame(CGRect frame) override;
    static Ptr switchWithFrame(CGRect frame);
    ~UISwitch() override;

    bool isOn() const { return _on; }
    void setOn(bool on) { setOn(on, false); }
    void setOn(bool on, bool animated);
    // nil: the platform's defaults.
    UIColor::Ptr onTintColor() const { return _onTintColor; }
    void setOnTintColor(UIColor::Ptr color);
    UIColor::Ptr thumbTintColor() const { return _thumbTintColor; }
    void setThumbTintColor(UIColor::Ptr color);
    // The off state's border colour (the platform's tintColor of a switch); nil: light grey.
    UIColor::Ptr offTintColor() const { return _offTintColor; }
    void setOffTintColor(UIColor::Ptr color);

    CGSize sizeThatFits(CGSize) const override { return {width, height}; }
    CGSize intrinsicContentSize() const override { return {width, height}; }
    void layoutSubviews() override;
    void tintColorDidChange() override;

    bool beginTrackingWithTouch(UITouch& touch, UIEvent* event) override;
    bool continueTrackingWithTouch(UITouch& touch, UIEvent* event) override;
    void endTrackingWithTouch(UITouch* touch, UIEvent* event) override;
    void cancelTrackingWithEvent(UIEvent* event) override;

protected:
    bool claimsSingleTaps() const override { return true; }
    void stateDidChange() override;

private:
    void updateLooks(bool thumbOn);
    CGRect thumbFrame(bool on) const;

    bool _on = false;
    UIColor::Ptr _onTintColor;
    UIColor::Ptr _thumbTintColor;
    UIColor::Ptr _offTintColor;
    std::shared_ptr<UIView> _track;
    std::shared_ptr<UIView> _thumb;
    bool _dragged = false;
    bool _dragSide = false;  // the side the finger is on while dragging (true: on)
    CGFloat _startX = 0;
};
