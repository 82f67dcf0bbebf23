#pragma once
// The actions a row reveals when swiped (iOS 11 form): a title, a colour by style (red for
// destructive, grey for normal, unless backgroundColor is set) and a handler that gets the view that
// showed the action and a completion to call when done (true: the action was performed).

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Foundation/NSObjCRuntime.h"
#include "Foundation/NSObject.h"
#include "UIKit/UIColor.h"

#include "UIKit/Forward.h"

enum UIContextualActionStyle : NSInteger {
    UIContextualActionStyleNormal,
    UIContextualActionStyleDestructive,
};

class UIContextualAction : public NSObject {
public:
    using Ptr = std::shared_ptr<UIContextualAction>;
    using Handler = std::function<void(UIContextualAction& action, const std::shared_ptr<UIView>& sourceView,
                                       std::function<void(bool actionPerformed)> completion)>;

    static Ptr contextualActionWithStyle(UIContextualActionStyle style, const std::string& title, Handler handler);

    UIContextualActionStyle style() const { return _style; }
    const std::string& title() const { return _title; }
    void setTitle(const std::string& title) { _title = title; }
    // The style's colour unless set.
    UIColor::Ptr backgroundColor() const;
    void setBackgroundColor(UIColor::Ptr color) { _backgroundColor = std::move(color); }
    const std::shared_ptr<UIImage>& image() const { return _image; }
    void setImage(std::shared_ptr<UIImage> image) { _image = std::move(image); }
    const Handler& handler() const { return _handler; }

private:
    UIContextualActionStyle _style = UIContextualActionStyleNormal;
    std::string _title;
    UIColor::Ptr _backgroundColor;
    std::shared_ptr<UIImage> _image;
    Handler _handler;
};

// The actions of one side of a row; as on the platform the first action sits at the trailing edge. performsFirstActionWithFullSwipe is kept, not acted on (no full swipe).
class UISwipeActionsConfiguration : public NSObject {
public:
    using Ptr = std::shared_ptr<UISwipeActionsConfiguration>;
    static Ptr configurationWithActions(std::vector<UIContextualAction::Ptr> actions);
    const std::vector<UIContextualAction::Ptr>& actions() const { return _actions; }
    bool performsFirstActionWithFullSwipe() const { return _fullSwipe; }
    void setPerformsFirstActionWithFullSwipe(bool value) { _fullSwipe = value; }

private:
    std::vector<UIContextualAction::Ptr> _actions;
    bool _fullSwipe = true;
};
