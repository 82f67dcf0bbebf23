/*
 * Builds swipe actions and picks their colour.
 */
#include "UIKit/UITableViewRowAction.h"

UITableViewRowAction::Ptr UITableViewRowAction::rowActionWithStyle(UITableViewRowActionStyle style,
                                                                   const std::string& title, Handler handler) {
    auto action = NSNew<UITableViewRowAction>();
    action->_style = style;
    action->_title = title;
    action->_handler = std::move(handler);
    return action;
}

UIColor::Ptr UITableViewRowAction::backgroundColor() const {
    // The style's colour is worked out at the call and not stored, so setting a null colour later
    // brings it back.
    if (_backgroundColor) return _backgroundColor;
    return _style == UITableViewRowActionStyleNormal ? UIColor::colorWithRed(0.78, 0.78, 0.8, 1)
                                                     : UIColor::colorWithRed(1, 0.23, 0.19, 1);
}
