#pragma once
// The one-time guide of the time-axis playback pages: a picture and a short text pointing at the time-axis
// area, placed from the pages' portrait layout (navigation bar, video of 1980 : 1080, the control rows and the
// bottom area). The guide-mask library presents and removes it; the showing page supplies the dimming.

#include <functional>
#include <memory>

#include "GuideMask/GuideMaskViewController.h"
#include "UIKit/UIImageView.h"
#include "UIKit/UILabel.h"

class SAGuidSecondBackViewController : public GuideMaskViewController {
public:
    using Ptr = std::shared_ptr<SAGuidSecondBackViewController>;
    // The user default that says the guide has been shown on this installation.
    static constexpr const char* kShownKey = "second_back_video_show";

    // What both pages do: nothing once shown; else the key is written to disk first, setGuiding(true), and
    // the guide shows on a black mask at 80 %; its dismissal calls setGuiding(false). Answers whether it showed.
    static bool showOnce(const std::function<void(bool guiding)>& setGuiding);

    void setupUserView() override;

    const UIView::Ptr& view1() const { return _view1; }
    const UIImageView::Ptr& addImageView();
    const UILabel::Ptr& titleLab();
    // The image's top edge below view1's top (T).
    static double imageTop();

private:
    UIView::Ptr _view1;
    UIImageView::Ptr _addImageView;
    UILabel::Ptr _titleLab;
};
