/*
 * Gives a page its white background and a title localized from the key its subclass passed.
 */
#include "settings/image/QZCSecondImagePages.h"

#include "Foundation/NSBundle.h"
#include "UIKit/UIColor.h"

void QZCSecondChannelPage::viewDidLoad() {
    SABaseViewController::viewDidLoad();
    setTitle(NSLocalizedString(_titleKey, ""));
    view()->setBackgroundColor(UIColor::whiteColor());
}
