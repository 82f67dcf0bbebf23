#pragma once
// A progress bar: a track with the part done filled from the left. 2 points high (initWithFrame keeps
// the width and takes that height); drawn over whatever bounds it is given.
//
// Colours: progressTintColor (nil: the tint colour) and trackTintColor (nil: light grey for the default
// style, clear for the bar style), or the progress and track images stretched over their parts.
// setProgress(p, animated) slides the bar over 0.25 s. Main thread only.

#include "UIKit/UIImage.h"
#include "UIKit/UIView.h"

#include "UIKit/Forward.h"

enum UIProgressViewStyle : NSInteger {
    UIProgressViewStyleDefault,
    UIProgressViewStyleBar,  // for toolbars: no track colour
};

class UIProgressView : public UIView {
public:
    using Ptr = std::shared_ptr<UIProgressView>;
    static constexpr CGFloat height = 2;

    void initWithFrame(CGRect frame) override;
    void initWithProgressViewStyle(UIProgressViewStyle style);
    static Ptr progressViewWithStyle(UIProgressViewStyle style);
    ~UIProgressView() override;

    UIProgressViewStyle progressViewStyle() const { return _style; }
    void setProgressViewStyle(UIProgressViewStyle style);
    // 0...1, clamped.
    float progress() const { return _progress; }
    void setProgress(float progress) { setProgress(progress, false); }
    void setProgress(float progress, bool animated);
    UIColor::Ptr progressTintColor() const { return _progressTintColor; }
    void setProgressTintColor(UIColor::Ptr color);
    UIColor::Ptr trackTintColor() const { return _trackTintColor; }
    void setTrackTintColor(UIColor::Ptr color);
    UIImage::Ptr progressImage() const { return _progressImage; }
    void setProgressImage(UIImage::Ptr image);
    UIImage::Ptr trackImage() const { return _trackImage; }
    void setTrackImage(UIImage::Ptr image);

    // The frame of the filled part, in the bounds.
    CGRect progressRect() const;

    void layoutSubviews() override;
    CGSize sizeThatFits(CGSize size) const override;
    CGSize intrinsicContentSize() const override { return {UIViewNoIntrinsicMetric, height}; }
    void tintColorDidChange() override { updateLooks(); }

private:
    void updateLooks();

    UIProgressViewStyle _style = UIProgressViewStyleDefault;
    float _progress = 0;
    UIColor::Ptr _progressTintColor;
    UIColor::Ptr _trackTintColor;
    UIImage::Ptr _progressImage;
    UIImage::Ptr _trackImage;
    std::shared_ptr<UIImageView> _track;
    std::shared_ptr<UIImageView> _bar;
};
