/*
 * Builds alerts and action sheets out of lists of actions and text fields. Changes to the contents
 * go through changed(), which marks them dirty, and the next layout pass builds the whole box anew
 * rather than patching it. A tap on a button goes to selectAction, which dismisses the controller
 * first and runs the action's handler once that is done. The label appearance and the rotation
 * hooks are static, so all alerts share them.
 */
#include "UIKit/UIAlertController.h"

#include <algorithm>

#include "UIKit/NSStringDrawing.h"
#include "UIKit/UIBarButtonItemView.h"
#include "UIKit/UIBarLabel.h"
#include "UIKit/UIFont.h"
#include "UIKit/UIScreen.h"

namespace {
constexpr CGFloat alertWidth = 270;
constexpr CGFloat buttonHeight = 44;
constexpr CGFloat fieldHeight = 30;
}  // namespace

// Actions.

UIAlertAction::Ptr UIAlertAction::actionWithTitle(const std::string& title, UIAlertActionStyle style, Handler handler) {
    auto action = NSNew<UIAlertAction>();
    action->_title = title;
    action->_style = style;
    action->_handler = std::move(handler);
    return action;
}

bool UIAlertAction::setValueForKey(const std::shared_ptr<NSObject>& value, const std::string& key) {
    if (key != "titleTextColor") return false;
    // A null value or one that is not a UIColor clears the colour, and the button falls back to
    // the colour of its style; the key still counts as handled.
    _titleTextColor = std::dynamic_pointer_cast<UIColor>(value);
    return true;
}

void UIAlertAction::runHandler() {
    if (!_handler) return;
    // The action and a copy of its handler are held for the length of the call, so a handler that
    // lets go of the last other reference does not destroy itself while it runs.
    auto keep = self<UIAlertAction>();
    auto handler = _handler;
    handler(*this);
}

// The controller.

UIAlertController::LabelAppearance& UIAlertController::labelAppearance() {
    // Read while the box is built, so a change shows on an alert already laid out only after its
    // next rebuild.
    static LabelAppearance appearance;
    return appearance;
}

UIAlertController::Ptr UIAlertController::alertControllerWithTitle(const std::string& title, const std::string& message,
                                                                   UIAlertControllerStyle style) {
    auto alert = NSNew<UIAlertController>();
    alert->_style = style;
    // The qualified call skips this class's setTitle and its changed(), which a new alert does not
    // need: with no box yet, the first layout builds one.
    alert->UIViewController::setTitle(title);
    alert->_message = message;
    return alert;
}

namespace {
UIAlertController::RotationHooks& installedAlertRotationHooks() {
    static UIAlertController::RotationHooks hooks;
    return hooks;
}
}  // namespace

void UIAlertController::setRotationHooks(RotationHooks hooks) { installedAlertRotationHooks() = std::move(hooks); }
const UIAlertController::RotationHooks& UIAlertController::rotationHooks() { return installedAlertRotationHooks(); }

bool UIAlertController::shouldAutorotate() const {
    // The hooks are looked up at each query, so hooks installed later also govern alerts that
    // already exist. An empty hook means the default answer.
    auto& hook = installedAlertRotationHooks().shouldAutorotate;
    return hook ? hook(*this) : true;
}

UIInterfaceOrientationMask UIAlertController::supportedInterfaceOrientations() const {
    auto& hook = installedAlertRotationHooks().supportedInterfaceOrientations;
    return hook ? hook(*this) : UIInterfaceOrientationMaskAllButUpsideDown;
}

UIInterfaceOrientation UIAlertController::preferredInterfaceOrientationForPresentation() const {
    auto& hook = installedAlertRotationHooks().preferredInterfaceOrientationForPresentation;
    return hook ? hook(*this) : UIViewController::preferredInterfaceOrientationForPresentation();
}

void UIAlertController::init() {
    UIViewController::init();
    // This style leaves the presenter's views in place, so they show through the dimmed background
    // that loadView makes.
    setModalPresentationStyle(UIModalPresentationOverFullScreen);
    setModalTransitionStyle(UIModalTransitionStyleCrossDissolve);
}

void UIAlertController::setMessage(const std::string& message) {
    _message = message;
    changed();
}

void UIAlertController::setTitle(const std::string& title) {
    UIViewController::setTitle(title);
    changed();
}

void UIAlertController::addAction(const UIAlertAction::Ptr& action) {
    if (!action) return;
    _actions.push_back(action);
    changed();
}

void UIAlertController::addTextFieldWithConfigurationHandler(const std::function<void(UITextField&)>& handler) {
    // Only alerts take text fields. For an action sheet the call does nothing, and the handler is
    // not run.
    if (_style != UIAlertControllerStyleAlert) return;
    auto field = NSAlloc<UITextField>();
    field->initWithFrame(CGRectMake(0, 0, alertWidth - 32, fieldHeight));
    field->setBorderStyle(UITextBorderStyleLine);
    field->setFont(UIFont::systemFontOfSize(13));
    // Runs after the defaults, so the handler can replace the font and border. A frame it sets
    // does not last, because rebuild places the field again.
    if (handler) handler(*field);
    _textFields.push_back(field);
    changed();
}

bool UIAlertController::setValueForKey(const NSAttributedString& value, const std::string& key) {
    if (key == "attributedTitle") _attributedTitle = value;
    else if (key == "attributedMessage") _attributedMessage = value;
    else return false;
    changed();
    return true;
}

void UIAlertController::changed() {
    _dirty = true;
    // A view that is not loaded needs no layout request: its first layout finds no box and builds
    // it from the current contents.
    if (isViewLoaded()) viewIfLoaded()->setNeedsLayout();
}

bool UIAlertController::selectAction(const UIAlertAction::Ptr& action) {
    // Buttons of disabled actions keep their tap handlers, so this is where their taps stop.
    // _selecting turns away a second tap while the dismissal is still under way.
    if (!action || !action->isEnabled() || _selecting) return false;
    if (std::find(_actions.begin(), _actions.end(), action) == _actions.end()) return false;
    _selecting = true;
    auto keep = self<UIAlertController>();
    // The block keeps the controller alive until the dismissal ends. The flag is cleared before
    // the handler runs, so the handler may present this alert again and find it usable.
    dismissViewControllerAnimated(true, [keep, action] {
        keep->_selecting = false;
        action->runHandler();
    });
    return true;
}

void UIAlertController::loadView() {
    auto view = UIView::viewWithFrame(UIScreen::mainScreen()->bounds());
    view->setAutoresizingMask(UIViewAutoresizingFlexibleWidth | UIViewAutoresizingFlexibleHeight);
    view->setBackgroundColor(UIColor::colorWithWhite(0, 0.4));
    setView(view);
}

// The box is made anew only when the contents or the size changed, so a touch stays on its button.
void UIAlertController::viewWillLayoutSubviews() {
    auto view = viewIfLoaded();
    if (!view) return;
    if (!_box || _dirty || !CGSizeEqualToSize(_builtSize, view->bounds().size)) rebuild();
}

void UIAlertController::rebuild() {
    auto view = viewIfLoaded();
    if (!view) return;
    if (_box) _box->removeFromSuperview();
    if (_cancelBox) _cancelBox->removeFromSuperview();
    _cancelBox = nullptr;
    _dirty = false;
    _builtSize = view->bounds().size;
    bool sheet = _style == UIAlertControllerStyleActionSheet;
    CGRect b = view->bounds();
    CGFloat width = sheet ? b.size.width - 16 : alertWidth;
    // The height is not known yet. y runs down the box as its contents are placed and ends as the
    // height: with no texts or fields and one action, 16 + 12 + 44 = 72.
    _box = UIView::viewWithFrame(CGRectMake(0, 0, width, 0));
    _box->setBackgroundColor(UIColor::colorWithWhite(0.97, 1));
    _box->layer()->setCornerRadius(13);
    _box->setClipsToBounds(true);
    _box->setAccessibilityIdentifier("UIAlertController.box");
    CGFloat y = 16;
    auto addText = [&](const std::string& text, const std::optional<NSAttributedString>& attributed, UIFont::Ptr font) {
        // An attributed text wins over the plain one even when it is empty, in which case no label
        // is made.
        std::string shown = attributed ? attributed->string() : text;
        if (shown.empty()) return;
        auto label = NSAlloc<UIBarLabel>();
        label->initWithFrame(CGRectZero);
        label->setText(shown);
        auto& look = labelAppearance();
        // Later entries win: the caller's font, then the shared appearance, then the attributes of
        // the attributed text's first character, which apply to the whole label.
        NSAttributes a{{NSFontAttributeName, look.font ? look.font : font}};
        if (look.textColor) a[NSForegroundColorAttributeName] = look.textColor;
        if (attributed && attributed->length() > 0) {
            for (auto& [k, v] : attributed->attributesAtIndex(0, nullptr)) a[k] = v;
        }
        label->setAttributes(a);
        CGFloat h = label->sizeThatFits(CGSizeMake(width, 1000)).height;
        label->setFrame(CGRectMake(8, y, width - 16, h));
        _box->addSubview(label);
        y += h + 4;
    };
    addText(title(), _attributedTitle, UIFont::systemFontOfSize(17, UIFontWeightSemibold));
    addText(_message, _attributedMessage, UIFont::systemFontOfSize(13));
    for (auto& field : _textFields) {
        y += 4;
        field->setFrame(CGRectMake(16, y, width - 32, fieldHeight));
        _box->addSubview(field);
        y += fieldHeight;
    }
    y += 12;
    std::vector<UIAlertAction::Ptr> ordered = _actions;
    UIAlertAction::Ptr cancel;
    // A sheet sets its cancel action apart. If several have that style the last one is taken, and
    // the others stay in the main box in their order. In an alert the cancel action stays where it
    // was added.
    if (sheet)
        for (auto& a : _actions)
            if (a->style() == UIAlertActionStyleCancel) cancel = a;
    if (cancel) ordered.erase(std::remove(ordered.begin(), ordered.end(), cancel), ordered.end());
    // The controller owns the view, the view its buttons and the buttons their tap handlers, so a
    // strong reference here would keep the controller alive for good.
    auto weak = NSWeak(this);
    auto button = [&](const UIAlertAction::Ptr& action, CGRect frame, UIView::Ptr into) {
        auto v = NSAlloc<UIBarButtonItemView>();
        v->initWithFrame(frame);
        v->setTitle(action->title());
        // The action's own colour comes first, then red for a destructive action, then the view's
        // tint. A disabled action is light grey whatever these give.
        UIColor::Ptr color = action->titleTextColor();
        if (!color && action->style() == UIAlertActionStyleDestructive) color = UIColor::redColor();
        if (!color) color = view->tintColor();
        // A preferred action takes the bold weight away from the cancel action. A shared
        // appearance font replaces both weights.
        bool bold = action == _preferredAction || (!_preferredAction && action->style() == UIAlertActionStyleCancel);
        NSAttributes a{{NSForegroundColorAttributeName, action->isEnabled() ? color : UIColor::lightGrayColor()},
                       {NSFontAttributeName, labelAppearance().font ? labelAppearance().font
                                                                    : UIFont::systemFontOfSize(17, bold ? UIFontWeightSemibold : UIFontWeightRegular)}};
        auto paragraph = NSParagraphStyle::defaultParagraphStyle()->mutableCopy();
        paragraph->setAlignment(NSTextAlignmentCenter);
        a[NSParagraphStyleAttributeName] = paragraph;
        v->setTitleAttributes(a);
        v->setAccessibilityIdentifier("UIAlertAction." + action->title());
        v->setTapHandler([weak, action] {
            if (auto me = weak.lock()) me->selectAction(action);
        });
        auto line = UIView::viewWithFrame(CGRectMake(frame.origin.x, frame.origin.y, frame.size.width, 0.5));
        line->setBackgroundColor(UIColor::colorWithWhite(0, 0.2));
        into->addSubview(v);
        into->addSubview(line);
    };
    // Exactly two actions of an alert share a row, each 270 / 2 = 135 wide. Any other number, and
    // a sheet's actions, are stacked.
    if (!sheet && ordered.size() == 2) {
        button(ordered[0], CGRectMake(0, y, width / 2, buttonHeight), _box);
        button(ordered[1], CGRectMake(width / 2, y, width / 2, buttonHeight), _box);
        y += buttonHeight;
    } else {
        for (auto& action : ordered) {
            button(action, CGRectMake(0, y, width, buttonHeight), _box);
            y += buttonHeight;
        }
    }
    CGFloat height = y;
    UIView::Ptr cancelBox;
    if (sheet) {
        // A sheet is placed from the bottom up. In a view 800 high with a bottom inset of 34,
        // bottom is 758 and the cancel box spans 710 to 758; bottom then becomes 702, which leaves
        // a gap of 8 under the main box.
        CGFloat bottom = b.size.height - 8 - UIScreen::mainScreen()->safeAreaInsets().bottom;
        if (cancel) {
            // Apart below the main box, in the controller's view, so that touches reach it.
            cancelBox = UIView::viewWithFrame(CGRectMake(8, bottom - buttonHeight - 4, width, buttonHeight + 4));
            cancelBox->setBackgroundColor(UIColor::whiteColor());
            cancelBox->layer()->setCornerRadius(13);
            button(cancel, CGRectMake(0, 2, width, buttonHeight), cancelBox);
            bottom -= buttonHeight + 12;
        }
        _box->setFrame(CGRectMake(8, bottom - height, width, height));
    } else {
        _box->setFrame(CGRectMake((b.size.width - width) / 2, (b.size.height - height) / 2, width, height));
    }
    view->addSubview(_box);
    if (cancelBox) view->addSubview(cancelBox);
    // Kept so that the next rebuild can remove it: it is a sibling of the main box and does not go
    // away with it.
    _cancelBox = cancelBox;
}
