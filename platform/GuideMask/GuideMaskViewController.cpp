/*
 * Runs a paged guide that advances by taps. viewDidLoad lets the subclass and then the hook fill
 * the user view, collects the pages once and shows the first; touchesEnded walks through them and
 * finally calls hide, and viewDidDisappear reports the end once. _finished links the last two, so
 * it must be set before the dismissal starts.
 */
#include "GuideMask/GuideMaskViewController.h"

#include <algorithm>

#include "UIKit/UIApplication.h"
#include "UIKit/UIScreen.h"
#include "UIKit/UIWindow.h"

const UIView::Ptr& GuideMaskViewController::userView() {
    if (!_userView) _userView = UIView::viewWithFrame(UIScreen::mainScreen()->bounds());
    return _userView;
}

void GuideMaskViewController::viewDidLoad() {
    UIViewController::viewDidLoad();
    setupUserView();
    if (_userViewDidLoad) _userViewDidLoad(*this);
    view()->setBackgroundColor(_maskBackgroundColor);
    auto& holder = userView();
    holder->setFrame(view()->bounds());
    // Touches pass the pages by, so they reach this controller's touchesEnded.
    holder->setUserInteractionEnabled(false);
    view()->addSubview(holder);
    // Pages by their tags: -1, -2, ...
    for (const auto& sub : holder->subviews())
        if (sub->tag() < 0) _pages.push_back(sub);
    // Descending order: tags -3, -1, -2 are sorted to -1, -2, -3 and become pages 0, 1, 2.
    std::sort(_pages.begin(), _pages.end(), [](const UIView::Ptr& a, const UIView::Ptr& b) { return a->tag() > b->tag(); });
    showPage(0);
}

void GuideMaskViewController::showPage(NSInteger index) {
    _current = index;
    for (size_t i = 0; i < _pages.size(); ++i) _pages[i]->setHidden(NSInteger(i) != index);
    // With no pages, index 0 fails the bound and no hook runs; the first tap then finishes the
    // guide.
    if (index < NSInteger(_pages.size()) && _pageDidLoad) _pageDidLoad(*this, index);
}

void GuideMaskViewController::touchesEnded(const UITouchSet&, UIEvent*) {
    if (_finished) return;
    if (_current + 1 < NSInteger(_pages.size())) {
        showPage(_current + 1);
        return;
    }
    _finished = true;
    _current = NSInteger(_pages.size());
    hide(true);
}

void GuideMaskViewController::show() {
    auto window = UIApplication::sharedApplication()->keyWindow();
    auto root = window ? window->rootViewController() : nullptr;
    if (!root) return;
    setModalPresentationStyle(UIModalPresentationOverFullScreen);
    setModalTransitionStyle(UIModalTransitionStyleCrossDissolve);
    root->presentViewController(std::static_pointer_cast<UIViewController>(shared_from_this()), true);
}

void GuideMaskViewController::hide(bool animated) {
    _finished = true;
    if (presentingViewController()) dismissViewControllerAnimated(animated);
}

void GuideMaskViewController::viewDidDisappear(bool animated) {
    UIViewController::viewDidDisappear(animated);
    // A disappearance before the guide is finished, such as being covered by another controller,
    // is not its end.
    if (_toldGone || !_finished) return;
    _toldGone = true;
    if (_didDisappear) _didDisappear(*this);
}
