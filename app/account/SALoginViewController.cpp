#include "account/SALoginViewController.h"

#include "Foundation/NSBundle.h"

void SALoginViewController::viewDidLoad() {
    SABaseViewController::viewDidLoad();
    setTitle(NSLocalizedString("Login_Login", ""));
}
