#pragma once
// The panel over the bottom of the alarm video: sound (action 1) and full screen (4) in a top bar, the play
// box in its middle (play 0, back ten seconds 7, speed 8), and under it the elapsed and total time around a
// progress slider that takes no touches. In landscape the gradient grows to 128 and the two buttons hide.

#include <memory>

#include "QuartzCore/CAGradientLayer.h"
#include "UIKit/UIButton.h"
#include "UIKit/UILabel.h"
#include "UIKit/UIView.h"
#include "media/SAVideoSlider.h"
#include "timeline/SAPBVideoPlayBoxView.h"

class SAVideoPreviewPanelDeleagte {
public:
    virtual ~SAVideoPreviewPanelDeleagte() = default;
    virtual void saClickVideoPanlWithAction(NSInteger /*action*/, bool /*select*/) {}
};

class SAMessagePanelView : public UIView {
public:
    using Ptr = std::shared_ptr<SAMessagePanelView>;
    void init();

    std::weak_ptr<SAVideoPreviewPanelDeleagte> delegate;
    void setDelegate(std::weak_ptr<SAVideoPreviewPanelDeleagte> value) { delegate = std::move(value); }

    const UIView::Ptr& blurView() const { return _blurView; }
    const std::shared_ptr<CAGradientLayer>& blurLayer() const { return _blurLayer; }
    const UIButton::Ptr& soundBtn();
    const UIButton::Ptr& fullBtn();
    const SAPBVideoPlayBoxView::Ptr& controlView() const { return _controlView; }
    const UILabel::Ptr& curtimeLab();
    const UILabel::Ptr& toltimeLab();
    const SAVideoSlider::Ptr& slider() const { return _slider; }
    bool isLandscape() const { return _landscape; }

    void btnAction(const UIButton::Ptr& button);
    void remakeVideoPreviewHandleViewConstraintsWithLan(bool landscape);
    void layoutSubviews() override;

private:
    void report(NSInteger action, bool select) {
        if (auto receiver = delegate.lock()) receiver->saClickVideoPanlWithAction(action, select);
    }
    UIButton::Ptr lazyButton(UIButton::Ptr& slot, const char* normal, const char* selected, const char* identifier);
    UILabel::Ptr lazyLabel(UILabel::Ptr& slot);

    bool _landscape = false;
    UIView::Ptr _blurView, _topView, _bottomView;
    std::shared_ptr<CAGradientLayer> _blurLayer;
    UIButton::Ptr _soundBtn, _fullBtn;
    SAPBVideoPlayBoxView::Ptr _controlView;
    UILabel::Ptr _curtimeLab, _toltimeLab;
    SAVideoSlider::Ptr _slider;
};
