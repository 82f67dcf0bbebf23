/*
 * Builds one button per title, sets them in a row and keeps the indicators under the selected one.
 * The title, font and spacing setters only store values, so reloadData has to run afterwards: it
 * rebuilds the buttons, clamps the selection, lays out and then draws. Taps pass through
 * clickItemAtIndex, which asks the delegate first; taps and selections by code then meet in
 * selectIndex, which redraws, scrolls and reports.
 */
#include "CategoryView/CategoryTitleView.h"

#include <algorithm>
#include <cmath>

#include "UIKit/NSStringDrawing.h"
#include "UIKit/UILabel.h"

void CategoryTitleView::initWithFrame(CGRect frame) {
    UIScrollView::initWithFrame(frame);
    setShowsHorizontalScrollIndicator(false);
    setShowsVerticalScrollIndicator(false);
    _titleColor = UIColor::blackColor();
    _titleSelectedColor = UIColor::redColor();
    _titleFont = UIFont::systemFontOfSize(15);
}

void CategoryTitleView::setIndicators(std::vector<CategoryIndicatorLineView::Ptr> indicators) {
    // The old lines leave the view while the vector still holds them; after the move they could no
    // longer be found here.
    for (const auto& line : _indicators) line->removeFromSuperview();
    _indicators = std::move(indicators);
    for (const auto& line : _indicators) addSubview(line);
    placeIndicators();
}

CGFloat CategoryTitleView::preferredCellWidthAtIndex(NSInteger index) const {
    if (index < 0 || size_t(index) >= _titles.size()) return 0;
    CGFloat text = 0;
    // Both fonts are measured so that a cell needs no new width when its title becomes selected;
    // an unset selected font is skipped.
    for (const auto& font : {_titleFont, _titleSelectedFont})
        if (font)
            text = std::max(text, NSStringDrawing::sizeWithAttributes(_titles[size_t(index)], {{NSFontAttributeName, font}}).width);
    // A text 40.2 wide with an increment of 10 gives 41 + 10 = 51; a cellWidth of 60 would raise
    // that to 60.
    return std::max(std::ceil(text) + _cellWidthIncrement, _cellWidth);
}

void CategoryTitleView::reloadData() {
    for (const auto& item : _items) item->removeFromSuperview();
    _items.clear();
    // The strip owns the buttons and they own their actions, so a strong capture would keep the
    // strip alive forever.
    auto weak = NSWeak<CategoryTitleView>(this);
    for (size_t i = 0; i < _titles.size(); ++i) {
        auto item = UIButton::buttonWithType(UIButtonTypeCustom);
        item->setTag(NSInteger(i));
        item->setTitle(_titles[i], UIControlStateNormal);
        item->addTarget(nullptr, [weak, i](const std::shared_ptr<UIControl>&, UIEvent*) {
            if (auto strip = weak.lock()) strip->clickItemAtIndex(NSInteger(i));
        }, UIControlEventTouchUpInside);
        addSubview(item);
        _items.push_back(item);
    }
    // The buttons were just added above the lines, so the lines are raised again.
    for (const auto& line : _indicators) bringSubviewToFront(line);
    // Index 5 with three titles left becomes 2; with no titles it becomes 0.
    if (_selectedIndex >= NSInteger(_items.size())) _selectedIndex = std::max<NSInteger>(0, NSInteger(_items.size()) - 1);
    layoutCells();
    drawSelection();
}

void CategoryTitleView::layoutCells() {
    const CGSize size = bounds().size;
    _laidOutSize = size;
    std::vector<CGFloat> widths;
    CGFloat total = 0;
    for (size_t i = 0; i < _items.size(); ++i) {
        widths.push_back(preferredCellWidthAtIndex(NSInteger(i)));
        total += widths.back();
    }
    CGFloat spacing = _cellSpacing;
    // Width 320, insets of 10 and three cells totalling 200 leave room 100. With spacing 20 the
    // gaps need only 40, so each of the two grows to 50. When the room is smaller, the spacing
    // stays and the content may outgrow the strip and scroll.
    const CGFloat room = size.width - _contentEdgeInsetLeft - _contentEdgeInsetRight - total;
    if (_averageCellSpacingEnabled && _items.size() > 1 && room > spacing * CGFloat(_items.size() - 1))
        spacing = room / CGFloat(_items.size() - 1);
    CGFloat x = _contentEdgeInsetLeft;
    for (size_t i = 0; i < _items.size(); ++i) {
        _items[i]->setFrame(CGRectMake(x, 0, widths[i], size.height));
        x += widths[i] + (i + 1 < _items.size() ? spacing : 0);
    }
    setContentSize(CGSizeMake(x + _contentEdgeInsetRight, size.height));
    placeIndicators();
}

void CategoryTitleView::layoutSubviews() {
    UIScrollView::layoutSubviews();
    // Only the size is compared, so a bounds change that merely moves the origin, as scrolling
    // does, costs no new layout.
    if (!CGSizeEqualToSize(bounds().size, _laidOutSize)) layoutCells();
}

void CategoryTitleView::drawSelection() {
    for (const auto& item : _items) {
        // reloadData set each tag to the button's position, so it compares directly with the
        // selected index.
        const bool selected = item->tag() == _selectedIndex;
        const auto& font = selected && _titleSelectedFont ? _titleSelectedFont : _titleFont;
        item->titleLabel()->setFont(font);
        item->setTitleColor(selected ? _titleSelectedColor : _titleColor, UIControlStateNormal);
        item->setSelected(selected);
    }
    placeIndicators();
}

void CategoryTitleView::placeIndicators() {
    for (const auto& line : _indicators) {
        line->setHidden(_items.empty());
        if (!_items.empty()) line->setFrame(line->frameUnderCell(_items[size_t(_selectedIndex)]->frame(), bounds().size.height));
    }
}

void CategoryTitleView::selectItemAtIndex(NSInteger index) { selectIndex(index, false); }

void CategoryTitleView::clickItemAtIndex(NSInteger index) {
    if (index < 0 || index >= NSInteger(_items.size())) return;
    // The delegate may drop the strip during its calls; this reference keeps it alive until the
    // method returns.
    auto strong = self<CategoryTitleView>();
    auto target = delegate();
    if (target && !target->categoryViewCanClickItemAtIndex(*this, index)) return;
    selectIndex(index, true);
    if (target) target->categoryViewDidClickSelectedItemAtIndex(*this, index);
}

void CategoryTitleView::selectIndex(NSInteger index, bool byUser) {
    if (index < 0 || index >= NSInteger(_titles.size())) return;
    _selectedIndex = index;
    drawSelection();
    if (index < NSInteger(_items.size())) {
        // The chosen cell comes into view, centred where the content allows.
        const CGRect cell = _items[size_t(index)]->frame();
        // Never below 0, since std::clamp needs its lower bound not above its upper one. With
        // content 600 and bounds 320 the limit is 280: a cell centred at 500 asks for 340 and gets
        // 280, one centred at 100 asks for -60 and gets 0.
        const CGFloat most = std::max<CGFloat>(0, contentSize().width - bounds().size.width);
        setContentOffset(CGPointMake(std::clamp<CGFloat>(CGRectGetMidX(cell) - bounds().size.width / 2, 0, most), 0));
    }
    // Reported last, so a delegate reading the strip finds the new index and offset.
    reportSelection(index, byUser);
}

void CategoryTitleView::reportSelection(NSInteger index, bool byUser) {
    if (auto target = delegate()) target->categoryViewDidSelectItemAtIndex(*this, index, byUser);
}
