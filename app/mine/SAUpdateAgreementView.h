#pragma once
// The prompt over the whole window when the user agreement or the privacy policy changed since the account
// accepted them: the consent card with the update's title and message. Link taps give 1 (agreement) or 2
// (privacy); "agree" removes the prompt, then gives 3, and stores nothing; "reject" fades the application's
// window out over 0.5 s and then ends the application with status 0, the held-back user defaults saved first.

#include <memory>

#include "account/SAAgreementView.h"

class SAUpdateAgreementView : public SAAgreementView {
public:
    using Ptr = std::shared_ptr<SAUpdateAgreementView>;
    static constexpr NSTimeInterval fadeDuration = 0.5;

    void initWithFrame(CGRect frame) override;
    void setClickCallBack(ClickCallBack block);
    void cancelButtonClick(const UIButton::Ptr& sender) override;
    void sureButtonClick(const UIButton::Ptr& sender);
    // Saves what the user defaults hold back, then ends the application through exitHandler().
    static void exitApplication();

    const UILabel::Ptr& titleText() const { return titleLabel(); }
    // The message above the link sentence.
    UITextView::Ptr messageTextView() const;

private:
    void creatUI();

    ClickCallBack _callBack;
    bool _leaving = false;
};
