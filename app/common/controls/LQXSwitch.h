#pragma once
// A capsule on/off control that can carry a short text on its on and off faces, with its own colours
// and knob size. Changes (by code or by the user) are sent as value-changed control events; setting the
// current state again sends nothing. A tap toggles; a completed drag toggles once, whichever way it
// ran; a cancelled drag leaves the state. Sizes are clamped: width at least 40, height 20 to 80.
// Main thread only.

#include <cstdint>
#include <memory>
#include <string>

#include "UIKit/UIControl.h"
#include "UIKit/UIFont.h"
#include "UIKit/UILabel.h"

#include "UIKit/Forward.h"

class LQXSwitch : public UIControl {
public:
    using Ptr = std::shared_ptr<LQXSwitch>;
    static constexpr NSTimeInterval stretchDuration = 0.25;
    static constexpr CGFloat stretch = 6;

    void initWithFrame(CGRect frame) override;
    void initWithFrame(CGRect frame, UIColor::Ptr onColor, UIColor::Ptr offColor, UIFont::Ptr font, int64_t ballSize);

    const UIView::Ptr& containerView() const { return _containerView; }
    const UIView::Ptr& onContentView() const { return _onContentView; }
    const UIView::Ptr& offContentView() const { return _offContentView; }
    const UIView::Ptr& knobView() const { return _knobView; }
    const UILabel::Ptr& onLabel() const { return _onLabel; }
    const UILabel::Ptr& offLabel() const { return _offLabel; }

    bool isOn() const { return _on; }
    void setOn(bool on) { setOn(on, false); }
    // The parts jump to their places whatever the flag says.
    void setOn(bool on, bool animated);

    // The on face's background.
    UIColor::Ptr onTintColor() const { return _onTintColor; }
    void setOnTintColor(UIColor::Ptr color);
    // The off face's background (in place of the view's tint colour).
    UIColor::Ptr tintColor() const { return _tintColor; }
    void setTintColor(UIColor::Ptr color);
    UIColor::Ptr thumbTintColor() const { return _thumbTintColor; }
    void setThumbTintColor(UIColor::Ptr color);
    const std::string& onText() const { return _onText; }
    void setOnText(const std::string& text);
    const std::string& offText() const { return _offText; }
    void setOffText(const std::string& text);

    // Stored only: set after creation they do not reach the parts.
    UIColor::Ptr onColor() const { return _onColor; }
    void setOnColor(UIColor::Ptr color) { _onColor = std::move(color); }
    UIColor::Ptr offColor() const { return _offColor; }
    void setOffColor(UIColor::Ptr color) { _offColor = std::move(color); }
    int64_t ballSize() const { return _ballSize; }
    void setBallSize(int64_t size) { _ballSize = size; }
    UIFont::Ptr font() const { return _font; }
    void setFont(UIFont::Ptr font) { _font = std::move(font); }
    int64_t switchKnobSize() const { return _switchKnobSize; }
    void setSwitchKnobSize(int64_t size) { _switchKnobSize = size; }
    UIColor::Ptr textColor() const { return _textColor; }
    void setTextColor(UIColor::Ptr color) { _textColor = std::move(color); }
    UIFont::Ptr textFont() const { return _textFont; }
    void setTextFont(UIFont::Ptr font) { _textFont = std::move(font); }

    // The size clamped first; a new layout is asked for.
    void setFrame(CGRect frame) override;
    void setBounds(CGRect bounds) override;
    void layoutSubviews() override;

    static CGRect clampedFrame(CGRect frame);

private:
    void setUpParts();
    // Faces and knob at their places for the state.
    void placeParts(bool on);
    CGRect knobFrame(bool on) const;
    CGFloat knobMargin() const;
    void handleTap(UITapGestureRecognizer& tap);
    void handlePan(UIPanGestureRecognizer& pan);

    UIView::Ptr _containerView;
    UIView::Ptr _onContentView;
    UIView::Ptr _offContentView;
    UIColor::Ptr _onColor;
    int64_t _ballSize = 0;
    UIFont::Ptr _font;
    UIColor::Ptr _offColor;
    UIView::Ptr _knobView;
    UILabel::Ptr _onLabel;
    UILabel::Ptr _offLabel;
    bool _on = false;
    UIColor::Ptr _onTintColor;
    UIColor::Ptr _tintColor;
    UIColor::Ptr _thumbTintColor;
    int64_t _switchKnobSize = 0;
    UIColor::Ptr _textColor;
    UIFont::Ptr _textFont;
    std::string _onText;
    std::string _offText;
};
