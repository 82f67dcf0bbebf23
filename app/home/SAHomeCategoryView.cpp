#include "home/SAHomeCategoryView.h"

#include <algorithm>
#include <cmath>

#include "PLXUIKit/UIColor+LVColor.h"
#include "UIKit/NSStringDrawing.h"
#include "UIKit/UIFont.h"
#include "UIKit/UILabel.h"
#include "UIKit/UIScreen.h"
#include "common/categories/UIView+Extension.h"

namespace {

CGFloat fontScale() {
    CGSize screen = UIScreen::mainScreen()->bounds().size;
    return std::min(screen.width, screen.height) / 375;
}

constexpr CGFloat kTitlePadding = 12;

}  // namespace

void SAHomeCategoryView::initWithFrame(CGRect frame) {
    UIScrollView::initWithFrame(frame);
    setBackgroundColor(UIColor::whiteColor());
    setBounces(false);
    setShowsHorizontalScrollIndicator(false);
    const CGFloat width = std::ceil(20 * UIScreen::mainScreen()->bounds().size.width / 375);
    _indicator = UIView::viewWithFrame(CGRectMake(0, frame.size.height - 6, width, 3));
    _indicator->layer()->setCornerRadius(0);
    UIViewExtension::setGradientBackgroundWithColors(
        _indicator, {LVColor::lv_colorWithHexString("#46B2FF"), LVColor::lv_colorWithHexString("#0095FF")}, {0.3, 0.5},
        CGPointMake(0, 0), CGPointMake(width, 3));
    addSubview(_indicator);
}

void SAHomeCategoryView::reloadData() {
    for (const auto& item : _items) item->removeFromSuperview();
    _items.clear();
    const CGFloat height = bounds().size.height;
    auto selectedFont = UIFont::systemFontOfSize(19 * fontScale(), UIFontWeightMedium);
    CGFloat x = 0;
    auto weak = NSWeak<SAHomeCategoryView>(this);
    for (size_t i = 0; i < _titles.size(); ++i) {
        // Wide enough for the selected font, so a title never moves when it is selected.
        CGFloat width = std::ceil(NSStringDrawing::sizeWithAttributes(_titles[i], {{NSFontAttributeName, selectedFont}}).width) +
                        2 * kTitlePadding;
        auto item = UIButton::buttonWithType(UIButtonTypeCustom);
        item->setFrame(CGRectMake(x, 0, width, height));
        item->setTag(NSInteger(i));
        item->setTitle(_titles[i], UIControlStateNormal);
        item->addTarget(nullptr, [weak, i](const std::shared_ptr<UIControl>&, UIEvent*) {
            if (auto strip = weak.lock()) strip->selectItemAtIndex(NSInteger(i), true);
        }, UIControlEventTouchUpInside);
        addSubview(item);
        _items.push_back(item);
        x += width;
    }
    setContentSize(CGSizeMake(x, height));
    bringSubviewToFront(_indicator);
    if (_selectedIndex >= NSInteger(_items.size())) _selectedIndex = std::max<NSInteger>(0, NSInteger(_items.size()) - 1);
    drawSelection();
}

void SAHomeCategoryView::selectItemAtIndex(NSInteger index, bool byUser) {
    if (index < 0 || index >= NSInteger(_titles.size())) return;
    _selectedIndex = index;
    drawSelection();
    if (auto target = delegate()) target->categoryViewDidSelectItemAtIndex(index, byUser);
}

void SAHomeCategoryView::drawSelection() {
    auto normalFont = UIFont::systemFontOfSize(16 * fontScale());
    auto selectedFont = UIFont::systemFontOfSize(19 * fontScale(), UIFontWeightMedium);
    for (const auto& item : _items) {
        const bool selected = item->tag() == _selectedIndex;
        item->titleLabel()->setFont(selected ? selectedFont : normalFont);
        item->setTitleColor(selected ? UIColor::colorWithRed(0.2, 0.2, 0.2, 1) : LVColor::lv_colorWithHexString("#333333"),
                            UIControlStateNormal);
    }
    _indicator->setHidden(_items.empty());
    if (_items.empty()) return;
    CGRect frame = _items[size_t(_selectedIndex)]->frame();
    CGRect line = _indicator->frame();
    _indicator->setFrame(CGRectMake(CGRectGetMidX(frame) - line.size.width / 2, bounds().size.height - 6,
                                    line.size.width, line.size.height));
}
