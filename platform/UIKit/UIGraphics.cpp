#include "UIKit/UIGraphics.h"

#include <vector>

namespace {
thread_local std::vector<CGContextRef> contextStack;
}

CGContextRef UIGraphicsGetCurrentContext() { return contextStack.empty() ? nullptr : contextStack.back(); }
void UIGraphicsPushContext(CGContextRef context) { contextStack.push_back(context); }
void UIGraphicsPopContext() {
    if (!contextStack.empty()) contextStack.pop_back();
}
