/*
 * Fills a page with the certification status view and answers its buttons as the delegate. The
 * state must be set before the page's view loads, because addStateView reads it once. The main
 * button opens the form with the page's record and photo, the other one opens the mode switch.
 */
#include "contractor/SACertificationStateViewController.h"

#include "contractor/SAAccountSwitchController.h"
#include "contractor/SACompanyCerViewController.h"

void SACertificationStateViewController::viewDidLoad() {
    SABaseViewController::viewDidLoad();
    addStateView();
}

void SACertificationStateViewController::addStateView() {
    statusView = NSNew<SACerStatusView>();
    statusView->delegate = std::weak_ptr<SACerStatusViewDelegate>(self<SACertificationStateViewController>());
    statusView->configWithState(state);
    view()->addSubview(statusView);
}

void SACertificationStateViewController::viewWillLayoutSubviews() {
    SABaseViewController::viewWillLayoutSubviews();
    const CGRect bounds = view()->bounds();
    // A layout pass may come before addStateView has made the view, hence the test.
    if (statusView) statusView->setFrame(CGRectMake(0, 8, bounds.size.width, std::max<CGFloat>(0, bounds.size.height - 8)));
}

void SACertificationStateViewController::back() {
    // After a submission the form is below this page: back skips it.
    if (auto navigation = navigationController()) navigation->popToRootViewControllerAnimated(true);
    else SABaseViewController::back();
}

void SACertificationStateViewController::reStartCerAction() {
    auto form = NSNew<SACompanyCerViewController>();
    // The record and photo are handed over before the push, so the form has them when it comes on
    // screen.
    form->setInfoModel(infoModel);
    form->setUploadImg(uploadPhoto);
    if (auto navigation = navigationController()) navigation->pushViewController(form, true);
}

void SACertificationStateViewController::switchCerTeminalAction() {
    if (auto navigation = navigationController()) navigation->pushViewController(NSNew<SAAccountSwitchController>(), true);
}
