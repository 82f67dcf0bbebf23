#pragma once
// The ring over the clip page's download button while its clip downloads: a blue arc from twelve o'clock for
// the part done, centre (50 u, 50 u), radius 47.5 u, 5 u wide (u the shorter screen side / 750).

#include <memory>

#include "UIKit/UIView.h"

class QZCSecondArcDownView : public UIView {
public:
    using Ptr = std::shared_ptr<QZCSecondArcDownView>;
    using UIView::init;

    // 0..1, held to it; redraws.
    float progress() const { return _progress; }
    void setProgress(float progress);
    void drawRect(CGRect rect) override;

private:
    float _progress = 0;
};
