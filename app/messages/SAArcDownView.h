#pragma once
// The progress ring that stands in for a download button while a clip downloads: a blue arc for the part done
// over a pale one for the rest, a download mark at its centre and a small cross at one o'clock. A touch runs the
// owner's block (which opens the full-window progress card).

#include <functional>
#include <memory>

#include "UIKit/UIImageView.h"
#include "UIKit/UIView.h"

class SAArcDownView : public UIView {
public:
    using Ptr = std::shared_ptr<SAArcDownView>;

    static Ptr viewWithFrame(CGRect frame, float progress);
    void initWithFrame(CGRect frame, float progress);

    float progress() const { return _progress; }
    // 0..1, held to it; redraws.
    void setProgress(float progress);
    void setCallBackBlock(std::function<void()> block) { _callBackBlock = std::move(block); }

    void drawRect(CGRect rect) override;
    void touchesBegan(const UITouchSet& touches, UIEvent* event) override;

    const UIImageView::Ptr& centerImageView() const { return _centerImageView; }
    const UIImageView::Ptr& deleteImageView() const { return _deleteImageView; }

private:
    using UIView::initWithFrame;

    float _progress = 0;
    std::function<void()> _callBackBlock;
    UIImageView::Ptr _centerImageView;
    UIImageView::Ptr _deleteImageView;
};
