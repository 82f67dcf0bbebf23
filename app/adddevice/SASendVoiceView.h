#pragma once
// The volume bar of the Wi-Fi code page: 21 bars between a quiet and a loud speaker and a hint under them. The
// bars light by the volume reported (changeVolume); a tap or drag sets the system volume and the bar follows
// only the report that change brings.

#include <memory>
#include <vector>

#include "UIKit/UIImageView.h"
#include "UIKit/UILabel.h"
#include "UIKit/UIView.h"

class SASendVoiceView : public UIView {
public:
    using Ptr = std::shared_ptr<SASendVoiceView>;
    static constexpr int kBars = 21;

    void initWithFrame(CGRect frame) override;

    // Lit bars: 21 above 0.99, else the whole part of 21 x volume.
    static int litBars(double volume);
    void changeVolume(double volume);
    // The volume a touch at x asks for: 0 left of L, 1 right of R, else (x - L) / (R - L - 7).
    double volumeAt(CGFloat x) const;
    void hasTap(CGFloat x);

    void touchesBegan(const UITouchSet& touches, UIEvent* event) override;
    void touchesMoved(const UITouchSet& touches, UIEvent* event) override;

    const std::vector<UIView::Ptr>& voiceViewArr() const { return _voiceViewArr; }
    const UIImageView::Ptr& leftImgView() const { return _leftImgView; }
    const UIImageView::Ptr& rightImgView() const { return _rightImgView; }
    const UILabel::Ptr& tipLabel() const { return _tipLabel; }
    int lit() const { return _lit; }

private:
    std::vector<UIView::Ptr> _voiceViewArr;
    UIImageView::Ptr _leftImgView, _rightImgView;
    UILabel::Ptr _tipLabel;
    double _currentX = 0, _oVolume = 0;
    int _lit = kBars;
};
