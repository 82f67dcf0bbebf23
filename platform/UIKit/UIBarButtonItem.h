#pragma once
// A button of a navigation bar or toolbar: a title, an image, a system item or a custom view, with a
// target and an action. The action runs when the bar's view of the item is tapped (or on
// performAction); with a target, only while the target lives.
//
// Fixed spaces take their width (negative widths pull the neighbours closer, as the platform did on
// older systems); flexible spaces share what is left on a toolbar.

#include <functional>
#include <memory>
#include <string>

#include "UIKit/UIBarItem.h"
#include "UIKit/UIColor.h"

enum UIBarButtonItemStyle : NSInteger {
    UIBarButtonItemStylePlain,
    UIBarButtonItemStyleBordered,
    UIBarButtonItemStyleDone,
};

enum UIBarButtonSystemItem : NSInteger {
    UIBarButtonSystemItemDone,
    UIBarButtonSystemItemCancel,
    UIBarButtonSystemItemEdit,
    UIBarButtonSystemItemSave,
    UIBarButtonSystemItemAdd,
    UIBarButtonSystemItemFlexibleSpace,
    UIBarButtonSystemItemFixedSpace,
    UIBarButtonSystemItemCompose,
    UIBarButtonSystemItemReply,
    UIBarButtonSystemItemAction,
    UIBarButtonSystemItemOrganize,
    UIBarButtonSystemItemBookmarks,
    UIBarButtonSystemItemSearch,
    UIBarButtonSystemItemRefresh,
    UIBarButtonSystemItemStop,
    UIBarButtonSystemItemCamera,
    UIBarButtonSystemItemTrash,
    UIBarButtonSystemItemPlay,
    UIBarButtonSystemItemPause,
    UIBarButtonSystemItemRewind,
    UIBarButtonSystemItemFastForward,
    UIBarButtonSystemItemUndo,
    UIBarButtonSystemItemRedo,
    UIBarButtonSystemItemCustom = -1,
};

class UIBarButtonItem : public UIBarItem {
public:
    using Ptr = std::shared_ptr<UIBarButtonItem>;
    using Action = std::function<void(UIBarButtonItem& sender)>;

    void init() {}
    void initWithTitle(const std::string& title, UIBarButtonItemStyle style, const std::shared_ptr<NSObject>& target,
                       Action action);
    void initWithImage(std::shared_ptr<UIImage> image, UIBarButtonItemStyle style,
                       const std::shared_ptr<NSObject>& target, Action action);
    void initWithCustomView(std::shared_ptr<UIView> view);
    // Titles of the text system items are the platform's English ones ("Done", "Cancel" ...).
    void initWithBarButtonSystemItem(UIBarButtonSystemItem item, const std::shared_ptr<NSObject>& target, Action action);
    static Ptr fixedSpaceWithWidth(CGFloat width);
    static Ptr flexibleSpace();

    UIBarButtonItemStyle style() const { return _style; }
    void setStyle(UIBarButtonItemStyle style) { _style = style; }
    UIBarButtonSystemItem systemItem() const { return _systemItem; }
    bool isSpace() const;
    // 0: the item's natural width.
    CGFloat width() const { return _width; }
    void setWidth(CGFloat width);
    std::shared_ptr<UIView> customView() const { return _customView; }
    void setCustomView(std::shared_ptr<UIView> view);
    UIColor::Ptr tintColor() const { return _tintColor; }
    void setTintColor(UIColor::Ptr color);
    void setTarget(const std::shared_ptr<NSObject>& target) { _target = target; _hasTarget = target != nullptr; }
    void setAction(Action action) { _action = std::move(action); }
    bool hasAction() const { return _action != nullptr; }

    // Runs the action (what a tap on the item's view does); false when there is none or it is disabled.
    bool performAction();

private:
    UIBarButtonItemStyle _style = UIBarButtonItemStylePlain;
    UIBarButtonSystemItem _systemItem = UIBarButtonSystemItemCustom;
    CGFloat _width = 0;
    std::shared_ptr<UIView> _customView;
    UIColor::Ptr _tintColor;
    std::weak_ptr<NSObject> _target;
    bool _hasTarget = false;
    Action _action;
};
