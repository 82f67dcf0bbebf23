/*
 * Sets the look of the base title strip and passes its selections on to the home delegate. All the
 * styling is done once in initWithFrame; after that the base class runs the strip and calls
 * reportSelection, which forwards the index while the delegate still exists.
 */
#include "home/SAHomeCategoryView.h"

#include <algorithm>
#include <cmath>

#include "PLXUIKit/UIColor+LVColor.h"
#include "UIKit/UIScreen.h"
#include "common/categories/UIView+Extension.h"

namespace {

// Uses the shorter side, so both orientations give the same fonts: 375 gives 1 and 414 gives
// 1.104.
CGFloat categoryFontScale() {
    CGSize screen = UIScreen::mainScreen()->bounds().size;
    return std::min(screen.width, screen.height) / 375;
}

constexpr CGFloat kTitlePadding = 12;

}  // namespace

void SAHomeCategoryView::initWithFrame(CGRect frame) {
    CategoryTitleView::initWithFrame(frame);
    setBackgroundColor(UIColor::whiteColor());
    setBounces(false);
    setTitleFont(UIFont::systemFontOfSize(16 * categoryFontScale()));
    // Cells are as wide as the selected font needs, so a title never moves when it is selected.
    setTitleSelectedFont(UIFont::systemFontOfSize(19 * categoryFontScale(), UIFontWeightMedium));
    setTitleColor(LVColor::lv_colorWithHexString("#333333"));
    setTitleSelectedColor(UIColor::colorWithRed(0.2, 0.2, 0.2, 1));
    setAverageCellSpacingEnabled(false);
    setCellSpacing(0);
    // With no spacing between cells this padding alone separates the titles: 12 points on each
    // side, 24 between neighbours.
    setCellWidthIncrement(2 * kTitlePadding);
    const CGFloat width = std::ceil(20 * UIScreen::mainScreen()->bounds().size.width / 375);
    auto line = NSAlloc<CategoryIndicatorLineView>();
    // The line takes its place from the frame's height here: a strip 44 high puts it at 38.
    line->initWithFrame(CGRectMake(0, frame.size.height - 6, width, 3));
    line->setIndicatorWidth(width);
    line->setIndicatorHeight(3);
    line->setVerticalMargin(3);
    line->setIndicatorCornerRadius(0);
    UIViewExtension::setGradientBackgroundWithColors(
        line, {LVColor::lv_colorWithHexString("#46B2FF"), LVColor::lv_colorWithHexString("#0095FF")}, {0.3, 0.5},
        CGPointMake(0, 0), CGPointMake(width, 3));
    setIndicators({line});
}

void SAHomeCategoryView::reportSelection(NSInteger index, bool byUser) {
    // The delegate is held weakly, so a selection after it has gone is dropped.
    if (auto target = delegate()) target->categoryViewDidSelectItemAtIndex(index, byUser);
}
