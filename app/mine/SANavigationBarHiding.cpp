/*
 * Keeps the navigation bar in step with a page that draws its own header. pageWillAppear makes the
 * given delegate the navigation controller's own, and willShow, called from that delegate, hides
 * the bar for the page itself, or shows it for another controller and then gives the delegate up.
 */
#include "mine/SANavigationBarHiding.h"

namespace SANavigationBarHiding {

UINavigationController::Ptr pageWillAppear(UIViewController& page,
                                           const std::shared_ptr<UINavigationControllerDelegate>& delegate,
                                           bool animated) {
    auto navigation = page.navigationController();
    if (!navigation) return nullptr;
    navigation->setDelegate(std::weak_ptr<UINavigationControllerDelegate>(delegate));
    // A page that lies under another one leaves the bar alone, because the bar then belongs to the
    // page on top.
    if (navigation->topViewController().get() == &page) navigation->setNavigationBarHidden(true, animated);
    return navigation;
}

void willShow(const UIViewController& page, const UINavigationControllerDelegate& delegate,
              UINavigationController& navigationController, const UIViewController::Ptr& shown, bool animated) {
    if (shown.get() == &page) {
        navigationController.setNavigationBarHidden(true, animated);
        return;
    }
    navigationController.setNavigationBarHidden(false, animated);
    // Pushed pages keep their own bar handling; pageWillAppear takes the delegate back.
    if (navigationController.delegate().lock().get() == &delegate) navigationController.setDelegate({});
}

}  // namespace SANavigationBarHiding
