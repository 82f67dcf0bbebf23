/*
 * Builds the labels and separator line the sharing rows use, and places them in design units, so
 * their positions scale with the screen.
 */
#include "share/SAShareRowParts.h"

#include "Foundation/NSBundle.h"
#include "Foundation/NSString.h"
#include "PLXUIKit/UIColor+LVColor.h"
#include "UIKit/UIFont.h"
#include "share/SAShareUnits.h"

namespace SAShareRowParts {

UILabel::Ptr label(CGFloat size, const char* colour, NSTextAlignment alignment) {
    auto made = NSNew<UILabel>();
    made->setFont(UIFont::systemFontOfSize(size));
    made->setTextColor(LVColor::lv_colorWithHexString(colour));
    made->setTextAlignment(alignment);
    return made;
}

UIView::Ptr line() {
    auto made = NSNew<UIView>();
    made->setBackgroundColor(LVColor::lv_colorWithHexString("#EDEDEE"));
    return made;
}

std::string shareCountText(int32_t count) {
    return NSString::stringWithFormat(NSLocalizedString("tvm_shared_number", ""), count);
}

void layoutCountAndLine(const UILabel::Ptr& count, const UIView::Ptr& separator, CGSize size) {
    // In a row 750 units wide the label runs from 476 to 690, leaving 60 units free on its right.
    count->setFrame(CGRectMake(size.width - shareUnit(274), shareUnit(28), shareUnit(214), shareUnit(40)));
    // The width drops the 32-unit inset, so the line reaches the right edge.
    separator->setFrame(CGRectMake(shareUnit(32), size.height - shareUnit(1), size.width - shareUnit(32), shareUnit(1)));
}

}  // namespace SAShareRowParts
