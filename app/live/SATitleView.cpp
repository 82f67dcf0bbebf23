/*
 * Splits its bounds into two centred labels of equal height, created once by initWithFrame and
 * filled later through the setters.
 */
#include "live/SATitleView.h"

#include "UIKit/UIFont.h"

void SATitleView::initWithFrame(CGRect frame) {
    UIView::initWithFrame(frame);
    creatLabels();
}

void SATitleView::creatLabels() {
    // The frames are taken from the bounds at this moment: a 200 by 44 view gives each label 200
    // by 22.
    const CGSize size = bounds().size;
    _titleLabel = NSAlloc<UILabel>();
    _titleLabel->initWithFrame(CGRectMake(0, 0, size.width, size.height / 2));
    // The design's face is not on Linux: the system font of the same size stands in.
    auto font = UIFont::fontWithName("PingFangSC", 18);
    _titleLabel->setFont(font ? font : UIFont::systemFontOfSize(18));
    _titleLabel->setTextAlignment(NSTextAlignmentCenter);
    addSubview(_titleLabel);
    _pageLabel = NSAlloc<UILabel>();
    _pageLabel->initWithFrame(CGRectMake(0, size.height / 2, size.width, size.height / 2));
    _pageLabel->setFont(UIFont::systemFontOfSize(12));
    _pageLabel->setTextAlignment(NSTextAlignmentCenter);
    addSubview(_pageLabel);
}

// Needs initWithFrame first, since the label is created there.
void SATitleView::setTitleLabelString(const std::string& text) { _titleLabel->setText(text); }

void SATitleView::setPageLabelString(const std::string& text) { _pageLabel->setText(text); }
