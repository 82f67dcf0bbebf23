/*
 * Reads the screen and key window afresh on each call and stores nothing, so answers follow the
 * current window.
 */
#include "live/SALiveScreen.h"

#include <algorithm>

#include "Foundation/NSString.h"
#include "UIKit/UIApplication.h"
#include "UIKit/UIDevice.h"
#include "UIKit/UIScreen.h"
#include "UIKit/UIWindow.h"

namespace SALiveScreen {

CGFloat shortSide() {
    const CGSize size = UIScreen::mainScreen()->bounds().size;
    return std::min(size.width, size.height);
}

CGFloat longSide() {
    const CGSize size = UIScreen::mainScreen()->bounds().size;
    return std::max(size.width, size.height);
}

bool hasBottomInset() {
    // The version is tested first because safeAreaInsets exists only from system 11; "10.3" reads
    // as 10 and returns false.
    if (NSString::intValue(UIDevice::currentDevice()->systemVersion()) < 11) return false;
    auto window = UIApplication::sharedApplication()->keyWindow();
    return window && window->safeAreaInsets().bottom > 0;
}

}  // namespace SALiveScreen
