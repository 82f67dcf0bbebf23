#pragma once
// The home page's two-button card for three start-up prompts (type 1 multi-binding, 2 weak password, 3 bind
// phone) over the application window, and the reply of the multi-binding check with its daily counter.

#include <functional>
#include <memory>
#include <string>

#include "Foundation/NSObjCRuntime.h"
#include "MJExtension/MJExtension.h"
#include "UIKit/UIButton.h"
#include "UIKit/UILabel.h"
#include "UIKit/UIView.h"

class SAHomeUpdateAlert : public UIView {
public:
    using Ptr = std::shared_ptr<SAHomeUpdateAlert>;
    // The prompt's type and YES for the left button, NO for the right one.
    using Handler = std::function<void(NSInteger type, bool left)>;

    void initWithType(NSInteger type);
    NSInteger type() const { return _type; }
    void setHandler(Handler handler) { _handler = std::move(handler); }
    bool isShow() const { return _isShow; }

    // Into the application delegate's window, once.
    void show();
    void hideView();
    // Takes every prompt card in a window out of it (the home page's "pushvc" clearing), and nothing else of
    // the window; the cards keep isShow, as discarded ones.
    static void removeShownPrompts();
    void layoutSubviews() override;

    // Title, message, left and right button keys by type.
    struct Texts {
        const char* title;
        const char* message;
        const char* left;
        const char* right;
    };
    static Texts textsForType(NSInteger type);

    const UILabel::Ptr& titleLabel() const { return _titleLabel; }
    const UILabel::Ptr& messageLabel() const { return _messageLabel; }
    const UIButton::Ptr& leftButton() const { return _leftButton; }
    const UIButton::Ptr& rightButton() const { return _rightButton; }
    const UIView::Ptr& card() const { return _card; }

private:
    void tapped(bool left);

    NSInteger _type = 0;
    Handler _handler;
    bool _isShow = false;
    UIView::Ptr _card, _image, _line, _divider;
    UILabel::Ptr _titleLabel, _messageLabel;
    UIButton::Ptr _leftButton, _rightButton;
};

class SAMultiBindModel : public NSObject {
public:
    using Ptr = std::shared_ptr<SAMultiBindModel>;
    static constexpr const char* counterKey = "kMultiBinddddd";

    bool isMultiUserBind = false;
    NSInteger frequency = 0;

    static void mj_describe(MJKeyValues<SAMultiBindModel>& map) {
        map.property("isMultiUserBind", &SAMultiBindModel::isMultiUserBind).property("frequency", &SAMultiBindModel::frequency);
    }

    // Whether the prompt may be armed once more today on this phone for this account; counts it when so.
    bool needAlert() const;
    // Writes {"uid", "day", "count"} under the counter key.
    static void updateCount(NSInteger count, const std::string& day);
};
