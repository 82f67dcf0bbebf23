// The live page's first-use guide: shown once per installation, the flag written before it shows so that
// leaving the app meanwhile does not bring it back.
#include "Foundation/NSUserDefaults.h"
#include "live/SAGuideVideoLiveViewController.h"
#include "live/SARTVideoPreviewViewController.h"

void SARTVideoPreviewViewController::showVideoControlGuide() {
    auto defaults = NSUserDefaults::standardUserDefaults();
    if (defaults->boolForKey("SA_HasShowVideoConttolView")) return;
    defaults->setBool(true, "SA_HasShowVideoConttolView");
    defaults->synchronize();
    isGuide = true;
    auto guide = NSNew<SAGuideVideoLiveViewController>();
    guide->setUserViewDidLoad([](GuideMaskViewController& shown) { shown.setMaskBackgroundColor(UIColor::colorWithWhite(0, 0.8)); });
    guide->setPageDidLoad([](GuideMaskViewController&, NSInteger) {});
    std::weak_ptr<SARTVideoPreviewViewController> weak = weakAs<SARTVideoPreviewViewController>();
    guide->setDidDisappear([weak](GuideMaskViewController&) {
        if (auto page = weak.lock()) page->isGuide = false;
    });
    guide->show();
}
