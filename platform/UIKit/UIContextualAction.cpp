/*
 * Builds swipe actions and the configurations that group them, and supplies a colour by style for
 * actions without their own.
 */
#include "UIKit/UIContextualAction.h"


namespace {
UIColor::Ptr destructiveRed() { return UIColor::colorWithRed(1, 0.23, 0.19, 1); }
UIColor::Ptr normalGrey() { return UIColor::colorWithRed(0.78, 0.78, 0.8, 1); }
}  // namespace

UIContextualAction::Ptr UIContextualAction::contextualActionWithStyle(UIContextualActionStyle style,
                                                                      const std::string& title, Handler handler) {
    // Style and handler have no setters, so they are fixed from here on.
    auto action = NSNew<UIContextualAction>();
    action->_style = style;
    action->_title = title;
    action->_handler = std::move(handler);
    return action;
}

UIColor::Ptr UIContextualAction::backgroundColor() const {
    // The fallback is chosen on each call and not stored, so setting the background to nullptr
    // brings the style's colour back.
    if (_backgroundColor) return _backgroundColor;
    return _style == UIContextualActionStyleDestructive ? destructiveRed() : normalGrey();
}

UISwipeActionsConfiguration::Ptr UISwipeActionsConfiguration::configurationWithActions(
    std::vector<UIContextualAction::Ptr> actions) {
    auto configuration = NSNew<UISwipeActionsConfiguration>();
    configuration->_actions = std::move(actions);
    return configuration;
}
