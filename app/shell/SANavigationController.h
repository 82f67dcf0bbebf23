#pragma once
// The navigation controller of every tab, the login root and the pushed flows. Every pushed page gets the
// same back button (SANavigationBackButton) and hides the tab bar; the first push onto a root posts
// "pushvc". No state of its own. Main thread only.

#include <memory>

#include "UIKit/UIButton.h"
#include "UIKit/UINavigationController.h"

class SABaseViewController;

class SANavigationController : public UINavigationController {
public:
    using Ptr = std::shared_ptr<SANavigationController>;

    // The look of every navigation bar: white, opaque, no hairline, tint "#333333". Once, before the first
    // page (the program's load hooks run it).
    static void load();

    void pushViewController(const UIViewController::Ptr& controller, bool animated) override;
    // The top page's style when it is not the default one, else the default.
    UIStatusBarStyle preferredStatusBarStyle() const override;
};

// The back button of pushed pages: 44 x 44, the "back" picture, never drawn highlighted. It holds its page
// weakly, so it never keeps a page alive.
class SANavigationBackButton : public UIButton {
public:
    using Ptr = std::shared_ptr<SANavigationBackButton>;

    static Ptr backBtnWithViewController(const UIViewController::Ptr& page);

    UIViewController::Ptr vc() const { return _vc.lock(); }
    void setVc(const UIViewController::Ptr& page) { _vc = page; }
    void setHighlighted(bool) override {}

    // The page's own back when it has one (SABaseViewController), else a dismissal without a navigation
    // controller, else a pop; with the page gone, the visible page is dismissed or popped.
    void backAction();
    // The visible page from the application delegate's window's root.
    static UIViewController::Ptr currentVC();
    static bool isModal(const UIViewController::Ptr& page);

private:
    std::weak_ptr<UIViewController> _vc;
};
