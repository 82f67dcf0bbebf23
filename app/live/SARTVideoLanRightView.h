#pragma once
// The landscape live page's right column: snapshot (topBtn) and recording (downBtn).

#include <memory>

#include "live/SARTVideoLanColumnView.h"

class VideoLanRightViewDelegate {
public:
    virtual ~VideoLanRightViewDelegate() = default;
    // index 1 the top button, 2 the lower one; select: its new selected state.
    virtual void clickRightViewIndex(int /*index*/, bool /*select*/) {}
};

class SARTVideoLanRightView : public SARTVideoLanColumnView {
public:
    using Ptr = std::shared_ptr<SARTVideoLanRightView>;

    std::weak_ptr<VideoLanRightViewDelegate> delegate;

protected:
    Pictures topPictures() const override { return {"take_photo_iconN_sel", nullptr, nullptr, "take_photo_land_gray"}; }
    Pictures downPictures() const override {
        return {"rt_video_record_lan", "rt_video_record_sel_lan", "rt_video_record_lan", "rt_video_record_lan_gray"};
    }
    void report(int index, bool select) override {
        if (auto receiver = delegate.lock()) receiver->clickRightViewIndex(index, select);
    }
};
