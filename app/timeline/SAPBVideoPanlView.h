#pragma once
// The portrait control bar over the lower edge of the playback picture: sound at the left, full screen at
// the right, the play box in the middle, on a dark gradient. Taps go to the delegate by type: 0 sound,
// 1 full screen, 2 play, 3 step back, 4 speed.

#include <memory>

#include "UIKit/UIButton.h"
#include "UIKit/UIView.h"
#include "timeline/SAPBVideoPlayBoxView.h"

class PBVideoPanlViewDelegate {
public:
    virtual ~PBVideoPanlViewDelegate() = default;
    virtual void clickPBPanlItemWithType(NSInteger /*type*/, bool /*select*/) {}
};

class SAPBVideoPanlView : public UIView {
public:
    using Ptr = std::shared_ptr<SAPBVideoPanlView>;
    void init();

    std::weak_ptr<PBVideoPanlViewDelegate> delegate;
    void setDelegate(std::weak_ptr<PBVideoPanlViewDelegate> value) { delegate = std::move(value); }

    const UIButton::Ptr& soundBtn();
    const UIButton::Ptr& fullBtn();
    const SAPBVideoPlayBoxView::Ptr& controlView() const { return _controlView; }

    void layoutSubviews() override;

private:
    void report(NSInteger type, bool select);
    UIView::Ptr _backgroundView;
    UIButton::Ptr _soundBtn, _fullBtn;
    SAPBVideoPlayBoxView::Ptr _controlView;
};
