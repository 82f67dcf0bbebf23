#pragma once
// A circular progress ring with its percentage in the middle: an arc clockwise from the top in
// progressColor over a circle outline (lineView) in lineColor. The view is square.

#include <memory>

#include "common/hud/SYProgressView.h"

class SYRingProgressView : public SYProgressView {
public:
    using Ptr = std::shared_ptr<SYRingProgressView>;

    // The frame keeps its origin and becomes a square of its smaller side; clear background.
    void initWithFrame(CGRect frame) override;

    // The background circle, made on first use over the view's bounds.
    const UIView::Ptr& lineView();
    void setLineView(UIView::Ptr view) { _lineView = std::move(view); }
    CGFloat progress() const { return _progress; }
    // Clamped to 0...1; the label shows the whole percentage ("43%").
    void setProgress(CGFloat progress);

    // Label to the front, the circle outline to the back, progress 0.
    void initializeProgress() override;
    void drawRect(CGRect rect) override;

private:
    UIView::Ptr _lineView;
    CGFloat _progress = 0;
};
