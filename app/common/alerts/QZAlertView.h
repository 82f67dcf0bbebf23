#pragma once
// The application's older alert: a dimmed overlay on the application window holding a white rounded
// panel with an optional head image, a title, a message or a caller's view, and a bar of one or two
// buttons (QZAlertButton). Taps go to the delegate and, for the cancel button, to the block.
//
// Content styles: 0 title and message, 1 message and one input row, 3 error (extra top padding), 4
// custom view with the button bar, 5 message and two input rows, 6 custom view without a button bar;
// other values as 0. Head types: -1 no image (its height stays), 0 "title_popup_01", 2, 3 and 6 no image
// and no head height, 7 no image with a black title, any other value "title_popup_02".
//
// Closing: the buttons; a touch outside them for head types other than 1, 3, 5, 6 and -1; the
// notifications "QZAlertViewHideNotification" (hide) and "removeAlertView" (as a touch, for every head
// type, unless isNotAutoHideWhenEnterBackground). An alert that has no button able to close it (style 6,
// no titles, or only an inactive "watchVideo" button) also closes on a touch outside them, whatever its
// head type, so that it never stays on screen for good. Hiding fades the alert out in 0.3 s, recentres
// the panel (0.2 s) and then takes the alert off the window. Main thread only.

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "UIKit/UILabel.h"
#include "UIKit/UIImageView.h"
#include "UIKit/UITextField.h"
#include "UIKit/UIView.h"
#include "UIKit/UIViewController.h"
#include "UIKit/UIWindow.h"
#include "common/alerts/QZAlertButton.h"

class QZAlertView;

class QZAlertViewDelegate {
public:
    virtual ~QZAlertViewDelegate() = default;
    // alertView:clickedButtonAtIndex: (0 cancel, 1 other).
    virtual void alertView(QZAlertView& /*alertView*/, NSInteger /*buttonIndex*/) {}
    virtual void dissMiss() {}
    // Declared by the protocol; the alert never sends them.
    virtual void show() {}
    virtual void showMessage(const std::shared_ptr<UIViewController>& /*controller*/) {}
};

class QZAlertView : public UIView, public UITextFieldDelegate {
public:
    using Ptr = std::shared_ptr<QZAlertView>;
    using Title = std::optional<std::string>;  // nullopt: nil
    using ClickBlock = std::function<void(NSInteger index)>;

    // What initWithData takes (the design's dictionary; an empty title counts as absent).
    struct Data {
        NSInteger customStyle = 0;
        int headType = 0;
        std::string title;
        UIView::Ptr custom;
        std::string cancelTitle;
        std::string otherTitle;
        std::shared_ptr<UIViewController> viewController;
    };

    // The platform initialisation over the screen bounds, the observers, the defaults.
    void init();
    // The designated initializer (runs init first); the others pass on what they have.
    void initWithStyle(NSInteger style, int headType, const UIView::Ptr& custom, const Title& title,
                       const Title& message, const Title& placeHolder, const Title& userPlaceHolder,
                       const Title& pwdPlaceHolder, std::weak_ptr<QZAlertViewDelegate> delegate,
                       const Title& cancelTitle, const Title& otherTitle);
    void initWithTitle(const Title& title, int headType, const Title& message,
                       std::weak_ptr<QZAlertViewDelegate> delegate, const Title& cancelTitle,
                       const Title& otherTitle);
    void initWithErrorTitle(const Title& title, int headType, const Title& message,
                            std::weak_ptr<QZAlertViewDelegate> delegate, const Title& cancelTitle,
                            const Title& otherTitle);
    void initWithEdit(const Title& title, int headType, const Title& placeHolder,
                      std::weak_ptr<QZAlertViewDelegate> delegate, const Title& cancelTitle, const Title& otherTitle);
    void initWithCustomStyle(NSInteger style, int headType, const Title& title, const UIView::Ptr& custom,
                             std::weak_ptr<QZAlertViewDelegate> delegate, const Title& cancelTitle,
                             const Title& otherTitle);
    void initWithLoginAndPassword(const Title& title, int headType, const Title& message,
                                  const Title& userPlaceHolder, const Title& pwdPlaceHolder,
                                  std::weak_ptr<QZAlertViewDelegate> delegate, const Title& cancelTitle,
                                  const Title& otherTitle);
    // The custom style without a delegate, shown at once.
    void initWithData(const Data& data);
    ~QZAlertView() override;

    // Properties.
    NSInteger style() const { return _style; }
    int headType() const { return _headType; }
    std::weak_ptr<QZAlertViewDelegate> delegate() const { return _delegate; }
    void setDelegate(std::weak_ptr<QZAlertViewDelegate> delegate) { _delegate = std::move(delegate); }
    const ClickBlock& clickedButtonAtIndex() const { return _clickedButtonAtIndex; }
    void setClickedButtonAtIndex(ClickBlock block) { _clickedButtonAtIndex = std::move(block); }
    void initWithBlock(ClickBlock block) { setClickedButtonAtIndex(std::move(block)); }
    const Title& title() const { return _title; }
    void setTitle(const Title& title);
    const Title& message() const { return _message; }
    void setMessage(const Title& message);
    UIColor::Ptr msgColor() const { return _msgColor; }
    void setMsgColor(UIColor::Ptr color) { _msgColor = std::move(color); }
    NSInteger cancelButtonIndex() const { return _cancelButtonIndex; }
    bool isOnShowing() const { return _isOnShowing; }
    bool keyboardIsVisible() const { return _keyboardIsVisible; }
    bool hasAddObservers() const { return _hasAddObservers; }
    bool clickHidden() const { return _clickHidden; }
    void setClickHidden(bool value) { _clickHidden = value; }
    bool isNotAutoHideWhenEnterBackground() const { return _isNotAutoHideWhenEnterBackground; }
    void setIsNotAutoHideWhenEnterBackground(bool value) { _isNotAutoHideWhenEnterBackground = value; }
    bool userEditEnable() const { return _userEditEnable; }
    void setUserEditEnable(bool enable);

    // Layout numbers (points).
    CGFloat contentWidth() const { return _contentWidth; }
    CGFloat contentHeight() const { return _contentHeight; }
    CGFloat customHeight() const { return _customHeight; }
    CGFloat titleImgHeight() const { return _titleImgHeight; }
    CGFloat paddingTop() const { return _paddingTop; }
    CGFloat messageHeight() const { return _messageHeight; }
    CGFloat editHeight() const { return _editHeight; }
    CGFloat titleHeight() const { return _titleHeight; }

    // The parts.
    const UIView::Ptr& backgroundView() const { return _backgroundView; }
    const UIView::Ptr& contentView() const { return _contentView; }
    const UIView::Ptr& contentBg() const { return _contentBg; }
    const UIImageView::Ptr& titleImgNormal() const { return _titleImgNormal; }
    const UIImageView::Ptr& titleImgLong() const { return _titleImgLong; }
    const UILabel::Ptr& titleLable() const { return _titleLable; }
    const UILabel::Ptr& messageLable() const { return _messageLable; }
    const UIView::Ptr& customView() const { return _customView; }
    const UIView::Ptr& bottomView() const { return _bottomView; }
    const QZAlertButton::Ptr& buttonCancel() const { return _buttonCancel; }
    const QZAlertButton::Ptr& buttonOther() const { return _buttonOther; }
    // The input rows: the alert makes none; a caller assigns them before they are used.
    const UITextField::Ptr& editTextField() const { return _editTextField; }
    void setEditTextField(UITextField::Ptr field);
    const UITextField::Ptr& userTextField() const { return _userTextField; }
    void setUserTextField(UITextField::Ptr field);
    const UITextField::Ptr& pwdTextField() const { return _pwdTextField; }
    void setPwdTextField(UITextField::Ptr field);
    std::shared_ptr<UIWindow> alertWindow() const { return _alertWindow.lock(); }

    // Showing and hiding.
    void show(const std::shared_ptr<UIViewController>& controller);
    void showMessage(const std::shared_ptr<UIViewController>& controller);
    void hide();
    void slideInToCenter();
    void removeAlertView();

    // The cancel button's title for cancelButtonIndex, else the other button's; empty when absent.
    std::string buttonTitleAtIndex(NSInteger index) const;
    // The input rows' texts (empty without the field); the setters do nothing without it.
    std::string editText() const;
    void setEditText(const std::string& text);
    std::string userName() const;
    void setUserName(const std::string& text);
    std::string password() const;
    void setPassword(const std::string& text);

    // UITextFieldDelegate.
    bool textFieldShouldReturn(UITextField& textField) override;
    void touchesBegan(const UITouchSet& touches, UIEvent* event) override;

private:
    void resetDemon(const Title& title, const Title& message, const UIView::Ptr& custom, int headType);
    void createAlertView(int headType);
    void setUpView(const Title& title, const Title& message, const UIView::Ptr& custom, const Title& cancelTitle,
                   const Title& otherTitle, int headType);
    void alertButtonClick(const std::shared_ptr<UIControl>& sender);
    void addObservers();
    void removeObservers();
    void fadeOut();
    void removeContainer();
    void dismissByTouch();
    bool canCloseWithButtons() const;
    void keyboardWillShow();
    void keyboardWillHide();
    std::shared_ptr<UIWindow> applicationWindow() const;
    void colourVeil();

    NSInteger _style = 0;
    int _headType = 0;
    std::weak_ptr<QZAlertViewDelegate> _delegate;
    ClickBlock _clickedButtonAtIndex;
    Title _title, _message;
    UIColor::Ptr _msgColor;
    NSInteger _cancelButtonIndex = -1;
    bool _isOnShowing = false;
    bool _keyboardIsVisible = false;
    bool _hasAddObservers = false;
    bool _clickHidden = false;
    bool _isNotAutoHideWhenEnterBackground = false;
    bool _userEditEnable = true;
    bool _otherButtonActive = false;
    bool _hiding = false;

    CGFloat _contentWidth = 0, _contentHeight = 0, _customHeight = 0, _titleImgHeight = 0, _paddingTop = 0,
            _messageHeight = 0, _editHeight = 0, _titleHeight = 0;

    UIView::Ptr _backgroundView, _contentView, _contentBg, _customView, _bottomView;
    UIImageView::Ptr _titleImgNormal, _titleImgLong;
    UILabel::Ptr _titleLable, _messageLable;
    QZAlertButton::Ptr _buttonCancel, _buttonOther;
    UITextField::Ptr _editTextField, _userTextField, _pwdTextField;
    std::weak_ptr<UIWindow> _alertWindow;
    std::weak_ptr<UIView> _container;  // the clear view of showMessage
};
