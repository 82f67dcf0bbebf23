#pragma once
// The landscape pan-tilt pad laid over full-screen video: the shared round pad (SADirectionKnobView),
// translucent, with white arrow marks and no other control, reporting at rate 0.5 always. The host places it and
// sends the moves.

#include <functional>
#include <memory>

#include "ptz/SADirectionKnobView.h"

class SARTVideoLanDirectionControlView : public SADirectionKnobView {
public:
    using Ptr = std::shared_ptr<SARTVideoLanDirectionControlView>;
    using UIView::init;

    // Built for a square of s(180).
    void initWithFrame(CGRect frame) override;

    void setVideoLanDirectionControlBlock(DirectionBlock block) { _VideoLanDirectionControlBlock = std::move(block); }

protected:
    CGFloat knobLimit() const override { return s(40); }
    void report(NSInteger code) override;

private:
    void setUI();
    DirectionBlock _VideoLanDirectionControlBlock;
};
