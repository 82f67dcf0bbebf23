#pragma once
// The standard header: an arrow left of the texts that turns upwards while pulling, and a spinner in
// its place while refreshing.

#include "MJRefresh/MJRefreshStateHeader.h"
#include "UIKit/UIActivityIndicatorView.h"
#include "UIKit/UIImageView.h"

class MJRefreshNormalHeader : public MJRefreshStateHeader {
public:
    using Ptr = std::shared_ptr<MJRefreshNormalHeader>;

    static Ptr headerWithRefreshingBlock(RefreshingBlock block);
    void initWithFrame(CGRect frame) override;

    const UIImageView::Ptr& arrowView() const { return _arrowView; }
    const UIActivityIndicatorView::Ptr& loadingView() const { return _loadingView; }

    void setState(MJRefreshState state) override;
    void layoutSubviews() override;

    // The arrow's picture (drawn once): a grey downward arrow, 15 x 40 points.
    static UIImage::Ptr arrowImage();

private:
    UIImageView::Ptr _arrowView;
    UIActivityIndicatorView::Ptr _loadingView;
};
