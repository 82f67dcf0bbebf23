#pragma once
// The portrait pan-tilt panel of the live pages: the shared pad with a close button, an automatic-patrol
// button and, where allowed, a PTZ-settings button. It places itself on the key window under the video area
// and pops in; hosts turn its codes into moves (SAVideoPTZTool) and drop repeated codes.

#include "ptz/SADirectionPadView.h"

class SARTVideoDirectionControlView : public SADirectionPadView {
public:
    using Ptr = std::shared_ptr<SARTVideoDirectionControlView>;
    // Kind 1 the settings button, 2 the automatic-patrol button; the panel's speed.
    using PTZSetClickBlock = std::function<void(NSInteger type, float rate)>;

    // A new panel on the key window, below the navigation bar, the 16:9 video and s(20) + s(56) (the camera's
    // hotspot layout: s(30)); the key loads its speed.
    static Ptr showVideoDirectionViewfromAp(bool fromAp, DirectionBlock block, CancelBlock cancel,
                                            const std::string& withDeviceSNChannel, bool withPZTSet);
    static Ptr showVideoDirectionViewBlock(DirectionBlock block, CancelBlock cancel,
                                           const std::string& withDeviceSNChannel, bool withPZTSet);

    const UIButton::Ptr& closeBtn() const { return _closeBtn; }
    const UIButton::Ptr& autoBtn() const { return _autoBtn; }
    void setPTZSetClickBlock(PTZSetClickBlock block) { _PTZSetClickBlock = std::move(block); }

    // Removes this panel and every other one of its class from the key window, without the cancel block.
    void hideAlertview();

    void setButtonAction(const UIButton::Ptr& sender);
    void closeButtonAction();

protected:
    void createOwnButtons() override;
    CGFloat padTopGap() const override;

private:
    UIButton::Ptr _closeBtn;
    UIButton::Ptr _autoBtn;
    PTZSetClickBlock _PTZSetClickBlock;
};
