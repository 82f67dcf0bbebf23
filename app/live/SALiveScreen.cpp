#include "live/SALiveScreen.h"

#include "Foundation/NSString.h"
#include "UIKit/UIApplication.h"
#include "UIKit/UIDevice.h"
#include "UIKit/UIWindow.h"

namespace SALiveScreen {

bool hasBottomInset() {
    if (NSString::intValue(UIDevice::currentDevice()->systemVersion()) < 11) return false;
    auto window = UIApplication::sharedApplication()->keyWindow();
    return window && window->safeAreaInsets().bottom > 0;
}

}  // namespace SALiveScreen
