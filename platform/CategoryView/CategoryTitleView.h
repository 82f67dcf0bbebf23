#pragma once
// A scrolling strip of titled tabs with an indicator under the selected title. Each title's cell is as
// wide as its text in the wider of the two fonts plus cellWidthIncrement (or cellWidth when that is set and
// wider), cells stand cellSpacing apart between the two content insets; with averageCellSpacingEnabled, cells
// that fit together share what is left of the strip's width as equal gaps.
// A tap asks the delegate whether the tab may be selected; a tap on an allowed tab selects it and is reported
// as a click, a selection by code only as a selection. Main thread only.

#include <memory>
#include <string>
#include <vector>

#include "CategoryView/CategoryIndicatorLineView.h"
#include "UIKit/UIButton.h"
#include "UIKit/UIColor.h"
#include "UIKit/UIFont.h"
#include "UIKit/UIScrollView.h"

class CategoryTitleView;

class CategoryViewDelegate {
public:
    virtual ~CategoryViewDelegate() = default;
    // Asked before a tapped tab is selected; NO leaves the selection as it is and reports nothing.
    virtual bool categoryViewCanClickItemAtIndex(CategoryTitleView&, NSInteger /*index*/) { return true; }
    // A tapped tab was selected (also when it was selected already).
    virtual void categoryViewDidClickSelectedItemAtIndex(CategoryTitleView&, NSInteger /*index*/) {}
    // Every selection, tapped or by code (also of the tab selected already); byUser for a tap.
    virtual void categoryViewDidSelectItemAtIndex(CategoryTitleView&, NSInteger /*index*/, bool /*byUser*/) {}
};

class CategoryTitleView : public UIScrollView {
public:
    using Ptr = std::shared_ptr<CategoryTitleView>;

    void initWithFrame(CGRect frame) override;

    std::shared_ptr<CategoryViewDelegate> delegate() const { return _delegate.lock(); }
    void setDelegate(std::weak_ptr<CategoryViewDelegate> delegate) { _delegate = std::move(delegate); }

    const std::vector<std::string>& titles() const { return _titles; }
    void setTitles(std::vector<std::string> titles) { _titles = std::move(titles); }
    const UIColor::Ptr& titleColor() const { return _titleColor; }
    void setTitleColor(UIColor::Ptr color) { _titleColor = std::move(color); }
    const UIColor::Ptr& titleSelectedColor() const { return _titleSelectedColor; }
    void setTitleSelectedColor(UIColor::Ptr color) { _titleSelectedColor = std::move(color); }
    const UIFont::Ptr& titleFont() const { return _titleFont; }
    void setTitleFont(UIFont::Ptr font) { _titleFont = std::move(font); }
    const UIFont::Ptr& titleSelectedFont() const { return _titleSelectedFont; }
    void setTitleSelectedFont(UIFont::Ptr font) { _titleSelectedFont = std::move(font); }

    bool averageCellSpacingEnabled() const { return _averageCellSpacingEnabled; }
    void setAverageCellSpacingEnabled(bool enabled) { _averageCellSpacingEnabled = enabled; }
    CGFloat cellSpacing() const { return _cellSpacing; }
    void setCellSpacing(CGFloat spacing) { _cellSpacing = spacing; }
    // The least width of a cell; 0: as wide as its title.
    CGFloat cellWidth() const { return _cellWidth; }
    void setCellWidth(CGFloat width) { _cellWidth = width; }
    // Added to every title's own width.
    CGFloat cellWidthIncrement() const { return _cellWidthIncrement; }
    void setCellWidthIncrement(CGFloat increment) { _cellWidthIncrement = increment; }
    CGFloat contentEdgeInsetLeft() const { return _contentEdgeInsetLeft; }
    void setContentEdgeInsetLeft(CGFloat inset) { _contentEdgeInsetLeft = inset; }
    CGFloat contentEdgeInsetRight() const { return _contentEdgeInsetRight; }
    void setContentEdgeInsetRight(CGFloat inset) { _contentEdgeInsetRight = inset; }

    const std::vector<CategoryIndicatorLineView::Ptr>& indicators() const { return _indicators; }
    void setIndicators(std::vector<CategoryIndicatorLineView::Ptr> indicators);

    // The width a title's cell wants: its text in the wider font plus the increment, at least cellWidth.
    CGFloat preferredCellWidthAtIndex(NSInteger index) const;

    // Rebuilds the cells from the settings; the selection is kept when it still exists.
    void reloadData();
    NSInteger selectedIndex() const { return _selectedIndex; }
    // Selection by code: reported to the delegate as not the user's. Out-of-range indexes are ignored.
    void selectItemAtIndex(NSInteger index);
    // What a tap on the tab does.
    void clickItemAtIndex(NSInteger index);
    const std::vector<UIButton::Ptr>& items() const { return _items; }

    void layoutSubviews() override;

protected:
    // The cell frames for the current bounds; contentSize follows them.
    void layoutCells();
    virtual void drawSelection();
    // Where the indicators stand under the selected cell.
    void placeIndicators();
    void selectIndex(NSInteger index, bool byUser);
    // Tells the delegate of a selection; subclasses with a delegate of their own tell theirs.
    virtual void reportSelection(NSInteger index, bool byUser);

private:
    std::weak_ptr<CategoryViewDelegate> _delegate;
    std::vector<std::string> _titles;
    UIColor::Ptr _titleColor, _titleSelectedColor;
    UIFont::Ptr _titleFont, _titleSelectedFont;
    bool _averageCellSpacingEnabled = true;
    CGFloat _cellSpacing = 20;
    CGFloat _cellWidth = 0;
    CGFloat _cellWidthIncrement = 0;
    CGSize _laidOutSize{-1, -1};
    CGFloat _contentEdgeInsetLeft = 0;
    CGFloat _contentEdgeInsetRight = 0;
    std::vector<CategoryIndicatorLineView::Ptr> _indicators;
    std::vector<UIButton::Ptr> _items;
    NSInteger _selectedIndex = 0;
};
