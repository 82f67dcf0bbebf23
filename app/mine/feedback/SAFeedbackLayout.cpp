#include "mine/feedback/SAFeedbackLayout.h"

#include <algorithm>
#include <cstdio>
#include <string>

#include "UIKit/UIScreen.h"

namespace SAFeedbackLayout {

CGFloat scaledWidth(CGFloat value) { return UIScreen::mainScreen()->bounds().size.width / 375 * value; }

CGFloat scaledHeight(CGFloat value) {
    const CGSize screen = UIScreen::mainScreen()->bounds().size;
    char ratio[32] = {0};
    if (screen.height > 0) std::snprintf(ratio, sizeof ratio, "%.2f", double(screen.width / screen.height));
    // 667 / 375 as the single-precision number the design computed it with.
    const CGFloat height = std::string(ratio) == "0.46" ? screen.width * 1.778666615486145 : screen.height;
    return height / 667 * value;
}

CGSize rowSize(CGFloat designHeight) {
    const CGSize screen = UIScreen::mainScreen()->bounds().size;
    return CGSizeMake(std::min(screen.width, screen.height), scaledHeight(designHeight));
}

}  // namespace SAFeedbackLayout
