#pragma once
// The landscape live page's left column: the rotation lock (topBtn) and listening (downBtn). The device
// playback pages and the alarm-video page use it with the same two meanings.

#include <memory>

#include "live/SARTVideoLanColumnView.h"

class VideoLanLeftViewDelegate {
public:
    virtual ~VideoLanLeftViewDelegate() = default;
    // index 1 the top button, 2 the lower one; select: its new selected state.
    virtual void clickLeftViewIndex(int /*index*/, bool /*select*/) {}
};

class SARTVideoLanLeftView : public SARTVideoLanColumnView {
public:
    using Ptr = std::shared_ptr<SARTVideoLanLeftView>;

    std::weak_ptr<VideoLanLeftViewDelegate> delegate;

protected:
    Pictures topPictures() const override {
        return {"rt_scr_unlock_lan", "rt_scr_loack_sel_lan", "rt_scr_unlock_lan", nullptr};
    }
    Pictures downPictures() const override {
        return {"video_btn_voicedis_full_n", "rt_voice_open_lan", "video_btn_voicedis_full_n", "land_sound_gray"};
    }
    void report(int index, bool select) override {
        if (auto receiver = delegate.lock()) receiver->clickLeftViewIndex(index, select);
    }
};
