#include "mine/feedback/SAFeedbackLayout.h"

#include "settings/wifi/SAWIFICells.h"

// The Wi-Fi page keeps the one copy of the 0.46 rule.
namespace SAFeedbackLayout {

CGFloat scaledWidth(CGFloat value) { return SAWIFILayout::scaledWidth(value); }

CGFloat scaledHeight(CGFloat value) { return SAWIFILayout::scaledHeight(value); }

CGSize rowSize(CGFloat designHeight) { return SAWIFILayout::cellSize(designHeight); }

}  // namespace SAFeedbackLayout
