#pragma once
// The design units of the feedback form and its picture strip: (w) scales by the screen's width / 375, (h) by
// its height / 667, where a screen whose width / height prints as "0.46" counts as 667 / 375 times its width
// high. Rows are as wide as the screen's shorter side.

#include "CoreGraphics/CGGeometry.h"

namespace SAFeedbackLayout {
CGFloat scaledWidth(CGFloat value);
CGFloat scaledHeight(CGFloat value);
// The shorter screen side by the design height in (h).
CGSize rowSize(CGFloat designHeight);
}  // namespace SAFeedbackLayout
