#pragma once
// Alerts and action sheets: a controller presented over the presenter (over full screen, cross
// dissolve) that shows a title, a message, text fields and one button per action. A tap on an action's
// button (found by its title: UIViewFinder::viewWithText) dismisses the alert and then runs the action's
// handler, as on the platform. Alerts lay their actions in one row when there are two, else in a
// column; action sheets put the cancel action apart at the bottom.
//
// The platform's private key-value settings the application uses: "titleTextColor" on an action (a
// UIColor), "attributedTitle" and "attributedMessage" on the controller (an NSAttributedString).

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "UIKit/NSAttributedString.h"
#include "UIKit/UITextField.h"
#include "UIKit/UIViewController.h"

#include "UIKit/Forward.h"

enum UIAlertActionStyle : NSInteger {
    UIAlertActionStyleDefault,
    UIAlertActionStyleCancel,
    UIAlertActionStyleDestructive,
};

enum UIAlertControllerStyle : NSInteger {
    UIAlertControllerStyleActionSheet,
    UIAlertControllerStyleAlert,
};

class UIAlertAction : public NSObject {
public:
    using Ptr = std::shared_ptr<UIAlertAction>;
    using Handler = std::function<void(UIAlertAction&)>;

    static Ptr actionWithTitle(const std::string& title, UIAlertActionStyle style, Handler handler);
    const std::string& title() const { return _title; }
    UIAlertActionStyle style() const { return _style; }
    bool isEnabled() const { return _enabled; }
    void setEnabled(bool enabled) { _enabled = enabled; }
    // nil: the alert's tint (red for destructive actions).
    UIColor::Ptr titleTextColor() const { return _titleTextColor; }
    // The key-value setter: "titleTextColor" takes a UIColor; other keys are ignored (false).
    bool setValueForKey(const std::shared_ptr<NSObject>& value, const std::string& key);
    // Runs the handler (once the alert is gone).
    void runHandler();

private:
    std::string _title;
    UIAlertActionStyle _style = UIAlertActionStyleDefault;
    Handler _handler;
    bool _enabled = true;
    UIColor::Ptr _titleTextColor;
};

class UIAlertController : public UIViewController {
public:
    using Ptr = std::shared_ptr<UIAlertController>;
    // The look of labels inside alerts, for the whole process (the platform's label appearance proxy
    // when contained in alert controllers): the colour goes to titles and messages, the font to those
    // and the actions' titles; nil keeps the alert's own. Read when an alert lays out.
    struct LabelAppearance {
        UIColor::Ptr textColor;
        std::shared_ptr<UIFont> font;
    };
    static LabelAppearance& labelAppearance();

    static Ptr alertControllerWithTitle(const std::string& title, const std::string& message,
                                        UIAlertControllerStyle style);

    // The rotation answers of every alert controller of the process (an application installs its rules
    // once at start-up); an empty hook leaves the answer of the base controller.
    struct RotationHooks {
        std::function<bool(const UIAlertController&)> shouldAutorotate;
        std::function<UIInterfaceOrientationMask(const UIAlertController&)> supportedInterfaceOrientations;
        std::function<UIInterfaceOrientation(const UIAlertController&)> preferredInterfaceOrientationForPresentation;
    };
    static void setRotationHooks(RotationHooks hooks);
    static const RotationHooks& rotationHooks();
    bool shouldAutorotate() const override;
    UIInterfaceOrientationMask supportedInterfaceOrientations() const override;
    UIInterfaceOrientation preferredInterfaceOrientationForPresentation() const override;
    void init() override;

    UIAlertControllerStyle preferredStyle() const { return _style; }
    const std::string& message() const { return _message; }
    void setMessage(const std::string& message);
    void setTitle(const std::string& title) override;
    void addAction(const UIAlertAction::Ptr& action);
    const std::vector<UIAlertAction::Ptr>& actions() const { return _actions; }
    UIAlertAction::Ptr preferredAction() const { return _preferredAction; }
    void setPreferredAction(const UIAlertAction::Ptr& action) { _preferredAction = action; }
    // Only alerts take text fields (as on the platform); the handler configures the new field.
    void addTextFieldWithConfigurationHandler(const std::function<void(UITextField&)>& handler);
    const std::vector<std::shared_ptr<UITextField>>& textFields() const { return _textFields; }
    // "attributedTitle" / "attributedMessage" take an NSAttributedString; false for other keys.
    bool setValueForKey(const NSAttributedString& value, const std::string& key);
    const std::optional<NSAttributedString>& attributedTitle() const { return _attributedTitle; }
    const std::optional<NSAttributedString>& attributedMessage() const { return _attributedMessage; }

    // What a tap on the action's button does: dismisses, then runs the handler. False for an action
    // that is not the alert's or is disabled.
    bool selectAction(const UIAlertAction::Ptr& action);

    void loadView() override;
    void viewWillLayoutSubviews() override;

private:
    void rebuild();
    void changed();
    UIAlertControllerStyle _style = UIAlertControllerStyleAlert;
    std::string _message;
    std::vector<UIAlertAction::Ptr> _actions;
    UIAlertAction::Ptr _preferredAction;
    std::vector<std::shared_ptr<UITextField>> _textFields;
    std::optional<NSAttributedString> _attributedTitle, _attributedMessage;
    UIView::Ptr _box;
    UIView::Ptr _cancelBox;  // an action sheet's cancel action, apart below the box
    bool _selecting = false;
    bool _dirty = true;
    CGSize _builtSize{};
};
