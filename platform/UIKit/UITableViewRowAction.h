#pragma once
// The older swipe actions (editActionsForRowAtIndexPath): a title, a style's colour and a handler
// that gets the row's index path. The row closes after the handler.

#include <functional>
#include <memory>
#include <string>

#include "Foundation/NSIndexPath.h"
#include "Foundation/NSObjCRuntime.h"
#include "Foundation/NSObject.h"
#include "UIKit/UIColor.h"

enum UITableViewRowActionStyle : NSInteger {
    UITableViewRowActionStyleDefault,      // red, as destructive
    UITableViewRowActionStyleDestructive = UITableViewRowActionStyleDefault,
    UITableViewRowActionStyleNormal,       // grey
};

class UITableViewRowAction : public NSObject {
public:
    using Ptr = std::shared_ptr<UITableViewRowAction>;
    using Handler = std::function<void(UITableViewRowAction& action, const NSIndexPath& indexPath)>;

    static Ptr rowActionWithStyle(UITableViewRowActionStyle style, const std::string& title, Handler handler);

    UITableViewRowActionStyle style() const { return _style; }
    const std::string& title() const { return _title; }
    void setTitle(const std::string& title) { _title = title; }
    UIColor::Ptr backgroundColor() const;  // the style's colour unless set
    void setBackgroundColor(UIColor::Ptr color) { _backgroundColor = std::move(color); }
    const Handler& handler() const { return _handler; }

private:
    UITableViewRowActionStyle _style = UITableViewRowActionStyleDefault;
    std::string _title;
    UIColor::Ptr _backgroundColor;
    Handler _handler;
};
