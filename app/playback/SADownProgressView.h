#pragma once
// The modal card of a recording download: it dims the application's window and shows the downloading text with
// the percentage, a bar, a cancel button and a close button. It knows nothing of downloads: its owner feeds the
// progress and decides what cancel and close mean.

#include <functional>
#include <memory>

#include "UIKit/UIButton.h"
#include "UIKit/UILabel.h"
#include "UIKit/UIView.h"

// Told when the overlay's close button is tapped; owners that keep nothing to delete leave it as it is.
class ClickBackDelegate {
public:
    virtual ~ClickBackDelegate() = default;
    virtual void performDeletFile() {}
};

class SADownProgressView : public UIView {
public:
    using Ptr = std::shared_ptr<SADownProgressView>;

    // Made over the application delegate's whole window, on top of it; nullptr without a window.
    static Ptr showProgressView();

    // 0..1; values outside are held to it.
    double progress() const { return _progress; }
    void setProgress(double progress);
    void setCallBackBlock(std::function<void()> block) { _callBackBlock = std::move(block); }
    void setDelegate(const std::shared_ptr<ClickBackDelegate>& delegate) { _delegate = delegate; }

    void closeButtonHidden();
    void hide();
    void changeViewFrameLand(bool landscape);

    // The buttons' actions.
    void buttonClick();
    void backClick();

    const UIView::Ptr& backView() const { return _backView; }
    const UILabel::Ptr& progressLabel() const { return _progressLabel; }
    const UIView::Ptr& progressView() const { return _progressView; }
    const UIButton::Ptr& cancelButton() const { return _cancelButton; }
    UIButton::Ptr closeButton() const { return _closeButton.lock(); }
    // The unit of the card's sizes: the screen's short side over 750.
    CGFloat scale() const { return _scale; }

private:
    void creatUI();

    double _progress = 0;
    std::function<void()> _callBackBlock;
    std::weak_ptr<ClickBackDelegate> _delegate;
    CGFloat _scale = 0.5;
    UIView::Ptr _backView;
    UILabel::Ptr _progressLabel;
    UIView::Ptr _progressView;
    UIButton::Ptr _cancelButton;
    std::weak_ptr<UIButton> _closeButton;
};
