#pragma once
// Taking a view full screen in landscape: it is lifted into the key window and turned a quarter turn,
// and put back into its old place (parent, index, frame) in portrait. The old parent is held weakly.
//
// States (viewStatus): 0 portrait, in its own parent; 1 landscape, full screen; 2 moving. A request in
// the wrong state is ignored. The status is set and the status-bar orientation changed right after the
// animation starts, not when it ends. Animations take 0.35 s on the run loop's clock; completions run
// when they end. Values are kept on the view (associated values). Main thread only.

#include <functional>
#include <memory>

#include "UIKit/UIDevice.h"
#include "UIKit/UIOrientation.h"
#include "UIKit/UIView.h"
#include "common/categories/BLSubstituteObject.h"

namespace BLLandscape {

using Animations = std::function<void()>;
using Completion = std::function<void()>;

// Full screen in landscape (only from state 0): remembers parent, frame and index, moves the view into
// the key window at the same place on screen, then runs landscapeExecute and the extra animations
// (animated or at once); status 1 and the status bar landscape right.
void bl_landscapeAnimated(const UIView::Ptr& view, bool animated, Animations animations, Completion complete);
// Back to portrait (only from state 1): portraitExecute and the extra animations (animated or at once),
// then portraitFinishedComplete; status 0 and the status bar portrait.
void bl_protraitAnimated(const UIView::Ptr& view, bool animated, Animations animations, Completion complete);

// A quarter-turn transform, bounds (0, 0, parent height, parent width), centred on the parent's centre.
void landscapeExecute(const UIView::Ptr& view);
// Identity transform; frame = the remembered frame in window coordinates (of the old parent, when it
// still exists).
void portraitExecute(const UIView::Ptr& view);
void landscpeFinishedComplete(const UIView::Ptr& view, const Completion& complete);
// Out of the window, back to the remembered frame, into the old parent at the remembered index when the
// parent still exists; then the completion.
void portraitFinishedComplete(const UIView::Ptr& view, const Completion& complete);
void refreshStatusBarOrientation(const UIView::Ptr& view, UIInterfaceOrientation interfaceOrientation);

NSInteger viewStatus(const UIView::Ptr& view);
void setViewStatus(const UIView::Ptr& view, NSInteger status);
CGRect frame_beforeFullScreen(const UIView::Ptr& view);
void setFrame_beforeFullScreen(const UIView::Ptr& view, CGRect frame);
NSInteger indexBeforeAnimation(const UIView::Ptr& view);
void setIndexBeforeAnimation(const UIView::Ptr& view, NSInteger index);
// Made on first use.
BLSubstituteObject::Ptr parentViewBeforeFullScreenSubstitute(const UIView::Ptr& view);

}  // namespace BLLandscape

namespace UIDeviceBLLandscape {

// Sets the current device's orientation first to unknown, then to the orientation, so that the
// interface turns to it where allowed.
void deviceMandatoryLandscapeWithNewOrientation(UIDeviceOrientation orientation);

}  // namespace UIDeviceBLLandscape
