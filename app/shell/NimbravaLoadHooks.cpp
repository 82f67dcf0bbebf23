#include "shell/NimbravaLoadHooks.h"

#include <mutex>

#include "PLXFoundation/NSString+LVString.h"
#include "PLXUIKit/UIButton+LVButton.h"
#include "PLXUIKit/UIControl+FixMultiClick.h"
#include "common/categories/NSDateFormatter+SADateFormatter.h"
#include "common/categories/NSString+Replace.h"
#include "common/alerts/QZCNimbravaAlertView.h"
#include "common/hud/STProgressHUD.h"
#include "common/tools/SALanguageTools.h"
#include "common/categories/UIAlertController+Alert.h"
#include "common/categories/UIApplication+Keywindow.h"
#include "common/categories/UIButton+HBExtension.h"
#include "common/categories/UINavigationItem+SXFixSpace.h"
#include "common/categories/UIScrollView+Gesture.h"
#include "common/categories/UITableView+HeaderPadding.h"
#include "common/categories/UITextField+CustomField.h"
#include "common/categories/UITextView+HBExtension.h"
#include "common/categories/UIView+Extension.h"
#include "shell/SANavigationController.h"
#include "shell/SAViewControllerInterceptor.h"
#include "shell/UIViewController+Landscape.h"

void NimbravaRunLoadHooks() {
    static std::once_flag once;
    std::call_once(once, [] {
        // The libraries' hooks first: the application's own rules of the same operations replace them.
        LVFixMultiClick::load();
        LVButton::load();
        UIButtonHBExtension::install();
        UIViewExtension::install();
        UIScrollViewGesture::install();
        UITableViewHeaderPadding::install();
        SXFixSpace::install();
        SADateFormatter::install();
        // The caret colour of text fields, the placeholder font of text views.
        CustomField::install();
        UITextViewHBExtension::install();
        Alert::install();
        // The application's emptiness rule answers for the library's operation of the same name.
        LVString::setIsEmptyHook([](std::string_view text) { return Replace::isEmpty(std::string(text)); });
        // Refused input in the multi-style alerts is told in the application's text HUD.
        QZCNimbravaAlertView::setErrorPresenter(
            [](const std::string& text) { STProgressHUD::saas_otherShowErrorWithStatus(text); });
        Keywindow::install();
        // The rotation answers of plain controllers, the look of every navigation bar, the page hooks.
        Landscape::install();
        SANavigationController::load();
        SAViewControllerInterceptor::sharedInstance();
        SALanguageTools::getPhoneLanguage();
    });
}
