#pragma once
// The current drawing context of the calling thread, as UIKit keeps it: a stack that drawRect:,
// image contexts and renderers push and pop.

#include "CoreGraphics/CGContext.h"

CGContextRef UIGraphicsGetCurrentContext();  // null when nothing is pushed
void UIGraphicsPushContext(CGContextRef context);
void UIGraphicsPopContext();
