#pragma once
// The prompt over the whole window when the user agreement or the privacy policy changed since the account
// accepted them: the consent card with the update's title. Link taps give 1 (agreement) or 2 (privacy),
// "agree" gives 3 after the card has gone; "reject" fades the application's window out over 0.5 s and
// ends the application.

#include <memory>

#include "account/SAAgreementView.h"

class SAUpdateAgreementView : public SAAgreementView {
public:
    using Ptr = std::shared_ptr<SAUpdateAgreementView>;
    static constexpr NSTimeInterval fadeDuration = 0.5;

    void initWithFrame(CGRect frame) override;
    void cancelButtonClick(const UIButton::Ptr& sender) override;
};
