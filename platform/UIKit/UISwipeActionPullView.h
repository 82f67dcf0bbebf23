#pragma once
// The views a swiped row shows its actions in. They are real views, so the application can find and
// restyle them by class name as it did on the platform:
//   the table's direct subview UITableViewCellSwipeContainerView (the platform's
//   _UITableViewCellSwipeContainerView; a leading underscore is not a name C++ leaves to programs)
//     └ UISwipeActionPullView, at the row's trailing edge, clipping its buttons
//         └ UISwipeActionStandardButton, one per action, the first at the trailing edge
// A tap on a button runs its action. Main thread only.

#include <functional>
#include <memory>
#include <string>

#include "UIKit/UIFont.h"
#include "UIKit/UIView.h"

class UISwipeActionStandardButton : public UIView {
public:
    using Ptr = std::shared_ptr<UISwipeActionStandardButton>;
    static constexpr CGFloat minimumWidth = 74, padding = 15;

    void initWithFrame(CGRect frame) override;

    const std::string& title() const { return _title; }
    void setTitle(const std::string& title);
    UIFont::Ptr titleFont() const { return _font; }
    void setTitleFont(UIFont::Ptr font);
    UIColor::Ptr titleColor() const { return _titleColor; }
    void setTitleColor(UIColor::Ptr color);
    // The title's width plus padding on each side, at least the minimum.
    CGFloat preferredWidth() const;
    // What a tap runs.
    void setAction(std::function<void()> action) { _action = std::move(action); }
    void sendAction();

    void drawRect(CGRect rect) override;
    std::string textForFinding() const override { return _title; }

private:
    std::string _title;
    UIFont::Ptr _font;
    UIColor::Ptr _titleColor;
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
