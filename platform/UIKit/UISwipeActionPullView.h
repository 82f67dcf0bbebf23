#pragma once
// The views a swiped row shows its actions in. They are real views, so the application can find and
// restyle them by class name as it did on the platform:
//   the table's direct subview UITableViewCellSwipeContainerView (the platform's
//   _UITableViewCellSwipeContainerView; a leading underscore is not a name C++ leaves to programs)
//     └ UISwipeActionPullView, at the row's trailing edge, clipping its buttons
//         └ UISwipeActionStandardButton (a custom-type UIButton), one per action, the first at the
//           trailing edge: white title of 15 points on the action's colour
// A tap on a button (touch up inside) runs its action. Opening and closing the row move the buttons
// sideways (x and width); their y and height, first the row's, stay as the application sets them.
// Main thread only.

#include <functional>
#include <memory>
#include <string>

#include "UIKit/UIButton.h"

class UISwipeActionStandardButton : public UIButton {
public:
    using Ptr = std::shared_ptr<UISwipeActionStandardButton>;
    static constexpr CGFloat minimumWidth = 74, padding = 15;

    void initWithFrame(CGRect frame) override;
    // The title's width plus padding on each side, at least the minimum.
    CGFloat preferredWidth();
    // What a tap runs.
    void setAction(std::function<void()> action) { _action = std::move(action); }
    void sendAction();

private:
    std::function<void()> _action;
};

class UISwipeActionPullView : public UIView {
public:
    using Ptr = std::shared_ptr<UISwipeActionPullView>;
};

class UITableViewCellSwipeContainerView : public UIView {
public:
    using Ptr = std::shared_ptr<UITableViewCellSwipeContainerView>;
};
