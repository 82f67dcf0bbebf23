#pragma once
// The guide-mask library: a controller presented over the whole screen on a coloured mask, whose user view
// holds the pages as subviews with negative tags (-1 first, -2 next ...). Only the current page shows; a tap
// anywhere moves to the next one and, after the last, dismisses the guide. Hooks: when the user view is
// ready (the subclass's pages exist), when a page shows, and once the guide has gone.

#include <functional>
#include <memory>
#include <vector>

#include "UIKit/UIColor.h"
#include "UIKit/UIView.h"
#include "UIKit/UIViewController.h"

class GuideMaskViewController : public UIViewController {
public:
    using Ptr = std::shared_ptr<GuideMaskViewController>;
    using Hook = std::function<void(GuideMaskViewController& guide)>;
    using PageHook = std::function<void(GuideMaskViewController& guide, NSInteger page)>;

    // The view the subclass fills with its pages (made on first use, as large as the screen).
    const UIView::Ptr& userView();
    // The mask's colour (default black at 50 %).
    const UIColor::Ptr& maskBackgroundColor() const { return _maskBackgroundColor; }
    void setMaskBackgroundColor(UIColor::Ptr colour) { _maskBackgroundColor = std::move(colour); }

    void setUserViewDidLoad(Hook hook) { _userViewDidLoad = std::move(hook); }
    void setPageDidLoad(PageHook hook) { _pageDidLoad = std::move(hook); }
    void setDidDisappear(Hook hook) { _didDisappear = std::move(hook); }

    // Presents the guide over the key window's root (over full screen, cross-dissolve).
    void show();
    // Dismisses it at once (the disappearance hook still runs).
    void hide(bool animated);

    // The subclass builds its pages here.
    virtual void setupUserView() {}

    void viewDidLoad() override;
    void viewDidDisappear(bool animated) override;
    void touchesEnded(const UITouchSet& touches, UIEvent* event) override;

    // 0 for the first page; the number of pages once done.
    NSInteger currentPage() const { return _current; }
    NSInteger pageCount() const { return NSInteger(_pages.size()); }
    bool isFinished() const { return _finished; }

private:
    void showPage(NSInteger index);

    UIView::Ptr _userView;
    UIColor::Ptr _maskBackgroundColor = UIColor::colorWithWhite(0, 0.5);
    Hook _userViewDidLoad, _didDisappear;
    PageHook _pageDidLoad;
    std::vector<UIView::Ptr> _pages;
    NSInteger _current = 0;
    bool _finished = false;
    bool _toldGone = false;
};
