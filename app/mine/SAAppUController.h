#pragma once
// The application-update prompt: a card with the new version, its size and release notes, and the
// buttons to update later (not for a forced update) and now. Later writes today's date under "ackey1",
// takes the prompt away and reports 0; now opens the download link (an http(s) address longer than two
// characters) and reports 1, leaving the prompt where it is.

#include <functional>
#include <memory>

#include "UIKit/UIButton.h"
#include "UIKit/UILabel.h"
#include "UIKit/UIScrollView.h"
#include "UIKit/UIViewController.h"
#include "mine/SAAppUpdateModel.h"

class SAAppUController : public UIViewController {
public:
    using Ptr = std::shared_ptr<SAAppUController>;
    using CallBack = std::function<void(NSInteger choice)>;

    const SAAppUpdateModel::Ptr& model() const { return _model; }
    void setModel(SAAppUpdateModel::Ptr model) { _model = std::move(model); }
    const CallBack& callBack() const { return _callBack; }
    void setCallBack(CallBack callBack) { _callBack = std::move(callBack); }

    // nil for a forced update.
    const UIButton::Ptr& laterButton() const { return _laterButton; }
    const UIButton::Ptr& updateButton() const { return _updateButton; }
    const UIView::Ptr& card() const { return _card; }
    const UILabel::Ptr& versionLabel() const { return _versionLabel; }
    const UILabel::Ptr& sizeLabel() const { return _sizeLabel; }
    const UIScrollView::Ptr& notesScrollView() const { return _notesScrollView; }

    void viewDidLoad() override;
    void cancelButtonDidClicked();
    void updateButtonDidCliked();

private:
    void setUI();

    SAAppUpdateModel::Ptr _model;
    CallBack _callBack;
    UIView::Ptr _card;
    UILabel::Ptr _versionLabel, _sizeLabel;
    UIScrollView::Ptr _notesScrollView;
    UIButton::Ptr _laterButton, _updateButton;
};
