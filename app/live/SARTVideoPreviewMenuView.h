#pragma once
// The live page's service menu: a horizontal row of cards, cloud storage (tag 1000, index 0) and device sharing
// (tag 1001, index 1). A tap on a card hands its index to the menu block.

#include <functional>
#include <memory>
#include <string>

#include "UIKit/UIScrollView.h"
#include "UIKit/UIView.h"
#include "live/SARTVideoPreviewMenuItemView.h"

class SARTVideoPreviewMenuView : public UIView {
public:
    using Ptr = std::shared_ptr<SARTVideoPreviewMenuView>;
    using MenuBlock = std::function<void(NSInteger index)>;
    static constexpr NSInteger kFirstTag = 1000;
    using UIView::initWithFrame;
    void initWithFrame(CGRect frame) override;

    const MenuBlock& videoPreviewMenuBlock() const { return _videoPreviewMenuBlock; }
    void setVideoPreviewMenuBlock(MenuBlock block) { _videoPreviewMenuBlock = std::move(block); }

    // The badges of both cards shown or hidden together.
    void setShowCloudState(bool show);
    // Index 0: the cloud-storage card's badge text; other indexes change nothing.
    void setState(const std::string& text, int index);
    // YES: the cloud card hidden and the sharing card across the row; NO: both side by side.
    void changeDeviceShareHiddenCloud(bool hidden);

    SARTVideoPreviewMenuItemView::Ptr card(NSInteger index) const;
    const UIScrollView::Ptr& scrollView() const { return _scrollView; }

private:
    MenuBlock _videoPreviewMenuBlock;
    UIScrollView::Ptr _scrollView;
};
