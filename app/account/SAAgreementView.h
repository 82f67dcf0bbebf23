#pragma once
// The first-run consent card over the whole window: the user agreement and the privacy policy as links,
// "reject" (the application ends at once) and "agree" ("isFirstLogin" YES, then choice 3 and the card
// goes). Link taps hand 1 (agreement) or 2 (privacy) to the callback; the card never opens an address.
// Sizes are design units of min(screen width, height) / 750.

#include <functional>
#include <memory>

#include "Foundation/NSObjCRuntime.h"
#include "UIKit/UIButton.h"
#include "UIKit/UILabel.h"
#include "UIKit/UITextView.h"
#include "UIKit/UIView.h"

class SAAgreementView : public UIView {
public:
    using Ptr = std::shared_ptr<SAAgreementView>;
    using ClickCallBack = std::function<void(NSInteger choice)>;

    void initWithFrame(CGRect frame) override;
    // On the application delegate's window, above everything.
    void showWindow();
    void setClickCallBack(ClickCallBack block) { _clickCallBack = std::move(block); }

    virtual void cancelButtonClick(const UIButton::Ptr& sender);
    void sureButtonClick(const UIButton::Ptr& sender);
    // A link of the second text: "firstPerson" 1, "secondPerson" 2, anything else nothing.
    void linkTapped(const std::string& link);

    const UIView::Ptr& cardView() const { return _cardView; }
    const UIButton::Ptr& cancelButton() const { return _cancelButton; }
    const UIButton::Ptr& sureButton() const { return _sureButton; }
    const UITextView::Ptr& linkTextView() const { return _secondText; }

    // What ends the application on reject; tests replace it. Default: exit status 0 at once.
    static std::function<void()>& exitHandler();

protected:
    const UILabel::Ptr& titleLabel() const { return _titleLabel; }

private:
    ClickCallBack _clickCallBack;
    UIView::Ptr _cardView;
    UILabel::Ptr _titleLabel;
    UITextView::Ptr _firstText, _secondText;
    UIView::Ptr _line, _middleLine;
    UIButton::Ptr _cancelButton, _sureButton;
};
