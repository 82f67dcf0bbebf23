/*
 * Picks one of two routes by the major system version and only requests the turn; it neither waits
 * for it nor reports the outcome.
 */
#include "common/tools/SAOrientationTools.h"

#include "Foundation/NSString.h"
#include "UIKit/UIDevice.h"
#include "UIKit/UINavigationController.h"

namespace SAOrientationTools {

void turnPage(UIViewController& page, bool landscape) {
    // The leading whole number counts, so "16.4.1" gives 16 and "15.7" gives 15.
    if (NSString::intValue(UIDevice::currentDevice()->systemVersion()) >= 16) {
        if (auto navigation = page.navigationController()) navigation->setNeedsUpdateOfSupportedInterfaceOrientations();
        const auto scenes = UIWindowScene::connectedScenes();
        if (scenes.empty() || !scenes.front()) return;
        auto preferences = NSAlloc<UIWindowSceneGeometryPreferencesIOS>();
        preferences->setInterfaceOrientations(landscape ? UIInterfaceOrientationMaskLandscapeRight
                                                        : UIInterfaceOrientationMaskPortrait);
        // The error handler is empty, so a refused request passes silently.
        scenes.front()->requestGeometryUpdateWithPreferences(preferences, [](const NSError&) {});
        return;
    }
    UIDevice::currentDevice()->setOrientation(landscape ? UIDeviceOrientationLandscapeLeft : UIDeviceOrientationPortrait);
}

}  // namespace SAOrientationTools
