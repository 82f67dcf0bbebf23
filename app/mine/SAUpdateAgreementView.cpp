#include "mine/SAUpdateAgreementView.h"

#include "Foundation/NSBundle.h"
#include "UIKit/UIApplication.h"
#include "UIKit/UIWindow.h"

void SAUpdateAgreementView::initWithFrame(CGRect frame) {
    SAAgreementView::initWithFrame(frame);
    titleLabel()->setText(NSLocalizedString("home_agreement_update_title", ""));
}

void SAUpdateAgreementView::cancelButtonClick(const UIButton::Ptr&) {
    auto delegate = UIApplication::sharedApplication()->delegate();
    auto window = delegate ? delegate->window() : nullptr;
    if (!window) {
        if (auto& handler = exitHandler()) handler();
        return;
    }
    UIView::animateWithDuration(
        fadeDuration, [window] { window->setAlpha(0); },
        [](bool) {
            if (auto& handler = exitHandler()) handler();
        });
}
