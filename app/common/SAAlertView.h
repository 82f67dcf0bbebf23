#pragma once
// The application's modal alert: a white box over a dimming veil on the application delegate's window
// (view tag 100002), with a title, a message and a row of buttons; the pressed button's index reaches
// buttonClickedBlock after the alert is gone. This is the plain message form (content type 0).

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "UIKit/UIView.h"

class UIButton;

class SAAlertView : public UIView {
public:
    using Ptr = std::shared_ptr<SAAlertView>;
    using ButtonClickedBlock = std::function<void(NSInteger index)>;

    static constexpr NSInteger alertTag = 100002;
    static constexpr NSInteger firstButtonTag = 1000;

    // Builds the alert, lays it over the application delegate's window and pops it in (0.2 s); returns
    // without waiting.
    static Ptr showWithTitle(const std::string& title, const std::string& content,
                             const std::vector<std::string>& buttonTitles, ButtonClickedBlock buttonClickedBlock);
    void initWithContentType(NSUInteger contentType, const std::string& title, const std::string& content,
                             const std::vector<std::string>& buttonTitles, ButtonClickedBlock buttonClickedBlock);

    // The last button when there are two or more, else nil.
    const std::shared_ptr<UIButton>& sureButton() const { return _sureButton; }
    // YES: buttons other than the first leave the alert on screen.
    bool notAutoHidden() const { return _notAutoHidden; }
    void setNotAutoHidden(bool notAutoHidden) { _notAutoHidden = notAutoHidden; }
    NSInteger buttonCount() const { return _buttonCount; }
    // The white box.
    const UIView::Ptr& contentView() const { return _contentView; }
    const ButtonClickedBlock& buttonClickedBlock() const { return _buttonClickedBlock; }
    void setButtonClickedBlock(ButtonClickedBlock block) { _buttonClickedBlock = std::move(block); }

    // The target of the alert's buttons: closes the alert (see notAutoHidden), then reports the index.
    void buttonClicked(const std::shared_ptr<UIButton>& button);

private:
    void addButtons(const std::vector<std::string>& titles, const UIView::Ptr& divider);

    std::shared_ptr<UIButton> _sureButton;
    bool _notAutoHidden = false;
    NSInteger _buttonCount = 0;
    UIView::Ptr _contentView;
    ButtonClickedBlock _buttonClickedBlock;
};
