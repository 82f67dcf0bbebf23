#pragma once
// The play box of the playback bars: play/pause, step back ("10s") and speed (the host's text, "1x" at
// first). Every tap goes to the block with its type (0 play, 1 step back, 2 speed) and the button's
// selected state; the host sets the states and captions.

#include <functional>
#include <memory>

#include "UIKit/UIButton.h"
#include "UIKit/UILabel.h"
#include "UIKit/UIView.h"

class SAPBVideoPlayBoxView : public UIView {
public:
    using Ptr = std::shared_ptr<SAPBVideoPlayBoxView>;
    using Block = std::function<void(NSInteger type, bool selected)>;
    void init();

    Block pbVideoPlayBoxBlock;
    void setPbVideoPlayBoxBlock(Block block) { pbVideoPlayBoxBlock = std::move(block); }

    const UIButton::Ptr& playBtn();
    const UIButton::Ptr& pre15Btn();
    const UIButton::Ptr& next15Btn();
    const UILabel::Ptr& seconsLab();
    const UILabel::Ptr& rateLab();

    void layoutSubviews() override;

private:
    void tapped(NSInteger type, const UIButton::Ptr& button);
    UIButton::Ptr _playBtn, _pre15Btn, _next15Btn;
    UILabel::Ptr _seconsLab, _rateLab;
};
