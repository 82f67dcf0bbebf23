#pragma once
// The pad of the PTZ page's preset and trail tabs: the shared pad without close and patrol buttons and with
// its slider hidden (reports still carry the channel's stored speed). The host embeds it.

#include "ptz/SADirectionPadView.h"

class SAPTZDirectionView : public SADirectionPadView {
public:
    using Ptr = std::shared_ptr<SAPTZDirectionView>;
    using PTZSetClickBlock = std::function<void()>;

    // A pad of the screen's width and the height left under the page's video (not added to any view).
    static Ptr showVideoDirectionViewBlock(DirectionBlock block, CancelBlock cancel,
                                           const std::string& withDeviceSNChannel, bool withPZTSet);

    void setPTZSetClickBlock(PTZSetClickBlock block) { _PTZSetClickBlock = std::move(block); }
    void setButtonAction();

protected:
    void createOwnButtons() override;
    CGFloat padTopGap() const override;
    bool hidesSlider() const override { return true; }
    std::string focusLabelKey() const override { return ""; }

private:
    PTZSetClickBlock _PTZSetClickBlock;
};
