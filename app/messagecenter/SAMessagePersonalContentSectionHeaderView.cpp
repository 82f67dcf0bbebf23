/*
 * Builds a grey band with one localised line of text: the initialiser creates and styles the label
 * once, and each layout pass fits it to the current bounds.
 */
#include "messagecenter/SAMessagePersonalContentSectionHeaderView.h"

#include <algorithm>

#include "Foundation/NSBundle.h"
#include "UIKit/UIColor.h"
#include "UIKit/UIFont.h"
#include "messagecenter/SAMessagePersonalContentHeaderViewModel.h"

void SAMessagePersonalContentSectionHeaderView::initWithReuseIdentifier(const std::string& reuseIdentifier) {
    UITableViewHeaderFooterView::initWithReuseIdentifier(reuseIdentifier);
    // The content view covers the band the table gives plain headers.
    contentView()->setBackgroundColor(UIColor::colorWithRed(245 / 255.0, 245 / 255.0, 245 / 255.0, 1));
    setClipsToBounds(true);
    _label = NSNew<UILabel>();
    _label->setFont(SAMessagePersonalContentHeaderViewModel::pingFangFont(16));
    _label->setTextColor(UIColor::colorWithRed(74 / 255.0, 75 / 255.0, 91 / 255.0, 1));
    _label->setText(NSLocalizedString("shared_func", ""));
    contentView()->addSubview(_label);
}

void SAMessagePersonalContentSectionHeaderView::layoutSubviews() {
    UITableViewHeaderFooterView::layoutSubviews();
    const CGSize size = bounds().size;
    // Leaves 15 points on either side: a width of 320 gives a label of 290, while a width below 30
    // gives 0 instead of a negative one.
    _label->setFrame(CGRectMake(15, 0, std::max<CGFloat>(0, size.width - 30), size.height));
}
