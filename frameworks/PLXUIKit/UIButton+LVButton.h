#pragma once
// Buttons: a hit area grown by insets, a one-colour background per state, the image placed beside or
// above the title, a spinner in place of the title, and an action block.
//
// Hit test: load() makes the touch-area rule below every button's hit test (the process-wide
// point-inside hook). An application that installs its own rule afterwards replaces it; the insets
// are then only stored. Main thread only.

#include <functional>
#include <memory>

#include "UIKit/UIButton.h"

namespace LVButton {

// Installs the touch-area rule as the hit test of every button, once (later calls do nothing).
void load();

// Positive insets grow the hit area; zero until set.
UIEdgeInsets lv_touchAreaInsets(const UIButton::Ptr& button);
void setLv_touchAreaInsets(const UIButton::Ptr& button, UIEdgeInsets touchAreaInsets);
// The rule: the point (bounds coordinates) lies in the bounds grown by the insets. Nothing else is
// asked (hidden, alpha and enabled state are the hit test's business).
bool pointInside(UIButton& button, CGPoint point, UIEvent* event);

// A 1 x 1 point image filled with the colour; nil for a nil colour.
UIImage::Ptr lv_b_imageWithColor(const UIColor::Ptr& color);
// That image as the background image of the state.
void lv_setBackgroundColor(const UIButton::Ptr& button, const UIColor::Ptr& color, UIControlState state);

// Places the image (0) left of, (1) right of, (2) above or (3) below the title with the spacing between
// them, through the image and title edge insets, from the sizes of the image and of the title in its
// label's font; other positions change nothing. The button's frame stays: callers size it.
void lv_setImagePosition(const UIButton::Ptr& button, NSInteger position, CGFloat spacing);

// A white spinner in place of the title while the button is disabled; hide restores the title and
// enables the button. Show while the spinner shows, or hide while none shows, changes nothing of
// the title.
void lv_showIndicator(const UIButton::Ptr& button);
void lv_hideIndicator(const UIButton::Ptr& button);

// The block runs with the button's tag on every touch-up-inside (one block: a new one replaces it).
using ActionHandler = std::function<void(NSInteger tag)>;
void lv_addActionHandler(const UIButton::Ptr& button, ActionHandler handler);
// The button's own action: calls the stored block, when there is one, with the sender's tag.
void lv_blockActionTouched(const UIButton::Ptr& sender);

}  // namespace LVButton
