#pragma once
// An item of a collection view. Its content goes in contentView (filling the cell); backgroundView and
// selectedBackgroundView sit behind it, the latter shown while the cell is selected or highlighted.
// Main thread only.

#include <memory>

#include "UIKit/UICollectionReusableView.h"

class UICollectionViewCell : public UICollectionReusableView {
public:
    using Ptr = std::shared_ptr<UICollectionViewCell>;

    void initWithFrame(CGRect frame) override;

    const UIView::Ptr& contentView() const { return _contentView; }
    UIView::Ptr backgroundView() const { return _backgroundView; }
    void setBackgroundView(UIView::Ptr view);
    UIView::Ptr selectedBackgroundView() const { return _selectedBackgroundView; }
    void setSelectedBackgroundView(UIView::Ptr view);

    bool isSelected() const { return _selected; }
    virtual void setSelected(bool selected);
    bool isHighlighted() const { return _highlighted; }
    virtual void setHighlighted(bool highlighted);

    // Clears selection and highlight.
    void prepareForReuse() override;
    void layoutSubviews() override;

private:
    void updateBackgrounds();

    UIView::Ptr _contentView, _backgroundView, _selectedBackgroundView;
    bool _selected = false, _highlighted = false;
};
