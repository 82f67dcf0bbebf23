#pragma once
// The custom buttons of the playback bars: one picture per control state, an optional hit area grown on
// every side, and an action on touch-up-inside that gets the button.

#include <functional>
#include <initializer_list>
#include <utility>

#include "UIKit/UIButton.h"

namespace SAPlaybackButton {

using Action = std::function<void(const UIButton::Ptr&)>;
UIButton::Ptr make(std::initializer_list<std::pair<UIControlState, const char*>> images, CGFloat margin, Action action);

}  // namespace SAPlaybackButton
