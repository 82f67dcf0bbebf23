/*
 * Holds the process-wide spacing settings and derives the platform's edge margin from the main
 * screen's size.
 */
#include "common/categories/UINavigationConfig.h"

#include <algorithm>
#include <mutex>

#include "UIKit/UIScreen.h"

UINavigationConfig::Ptr UINavigationConfig::shared() {
    static std::once_flag once;
    static Ptr instance;
    std::call_once(once, [] { instance = NSNew<UINavigationConfig>(); });
    return instance;
}

void UINavigationConfig::init() {
    _sx_defaultFixSpace = 0;
    _sx_disableFixSpace = false;
}

CGFloat UINavigationConfig::sx_systemSpace() const {
    CGSize size = UIScreen::mainScreen()->bounds().size;
    // Taking the shorter side makes the result independent of orientation: 375 x 812 and 812 x 375
    // both give 16, while 414 x 896 gives 20.
    return std::min(size.width, size.height) > 375 ? 20 : 16;
}
