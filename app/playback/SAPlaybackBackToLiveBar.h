#pragma once

#include <functional>
#include <string>

#include "UIKit/UIButton.h"

// The white bar under a device playback page with its "tvm_go_real_video" button, which goes back to live view.
// Returns the bar; `button` receives the button, named `identifier` for the tests and the steps.
UIView::Ptr SAMakeBackToLiveBar(UIButton::Ptr& button, const std::string& identifier, std::function<void()> action);
