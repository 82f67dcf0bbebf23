#pragma once
// Where the company certification stands (0 certified, 1 under review, 2 failed, 3 frozen): its picture and
// texts, the button back to the form and, once certified, the way to the mode switch. Made with a plain
// initialiser, given its state and record, then pushed. Back returns to the navigation root.

#include <memory>

#include "UIKit/UIImage.h"
#include "contractor/SACerStatusView.h"
#include "contractor/SACertificationInfoModel.h"
#include "shell/SABaseViewController.h"

class SACertificationStateViewController : public SABaseViewController, public SACerStatusViewDelegate {
public:
    using Ptr = std::shared_ptr<SACertificationStateViewController>;

    void viewDidLoad() override;
    void viewWillLayoutSubviews() override;

    void setState(unsigned value) { state = value; }
    void setInfoModel(const SACertificationInfoModel::Ptr& model) { infoModel = model; }
    void setUploadPhoto(const UIImage::Ptr& image) { uploadPhoto = image; }

    void addStateView();
    void back() override;

    // SACerStatusViewDelegate.
    void reStartCerAction() override;
    void switchCerTeminalAction() override;

    unsigned state = 0;
    SACertificationInfoModel::Ptr infoModel;
    UIImage::Ptr uploadPhoto;
    SACerStatusView::Ptr statusView;
};
