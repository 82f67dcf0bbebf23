/*
 * Builds the table, tip header and rounded button of a remote-operation list page and digs the
 * device array out of a reply. barButton returns its button without a frame. layout then places
 * bar, button and table from the page's bounds, with the bar's height taken from bottomBarHeight.
 */
#include "contractor/SARemoteOperationPageParts.h"

#include <algorithm>

#include "MJExtension/MJExtension.h"
#include "PLXMacros/LVCGCommon.h"
#include "PLXMacros/LVSystemCommon.h"
#include "PLXUIKit/UIColor+LVColor.h"
#include "UIKit/UIColor.h"
#include "UIKit/UIFont.h"
#include "UIKit/UILabel.h"

namespace SARemoteOperationPageParts {

PlistValue deviceListOf(const PlistValue& data) {
    const PlistValue object = MJExtensionDetail::keyValuesFromJSON(data);
    if (!object.isDictionary()) return PlistValue();
    PlistValue list = MJExtensionDetail::keyValuesFromJSON(object["deviceList"]);
    return list.isArray() ? list : PlistValue();
}

UITableView::Ptr makeTable(CGRect frame, CGFloat rowHeight) {
    auto table = UITableView::tableViewWithFrame(frame, UITableViewStylePlain);
    table->setBackgroundColor(UIColor::whiteColor());
    table->setSeparatorStyle(UITableViewCellSeparatorStyleNone);
    table->setRowHeight(rowHeight);
    // Zero turns UIKit's height estimates off, so the content size comes from real heights from
    // the start.
    table->setEstimatedRowHeight(0);
    table->setEstimatedSectionHeaderHeight(0);
    table->setEstimatedSectionFooterHeight(0);
    return table;
}

UIView::Ptr tipsHeader(const std::string& text) {
    const CGFloat width = lvScreenWidth();
    auto header = NSNew<UIView>();
    header->setBackgroundColor(UIColor::whiteColor());
    auto strip = NSNew<UIView>();
    strip->setBackgroundColor(LVColor::lv_colorWithHexString("#F7F7F8"));
    strip->setFrame(CGRectMake(0, 0, width, 10));
    header->addSubview(strip);
    auto tips = NSNew<UILabel>();
    tips->setFrame(CGRectMake(16, 10, width - 32, lvAdaptedWidth(48)));
    tips->setNumberOfLines(0);
    tips->setTextAlignment(NSTextAlignmentLeft);
    tips->setText(text);
    auto font = UIFont::fontWithName("PingFangSC-Regular", 13);
    tips->setFont(font ? font : UIFont::systemFontOfSize(13));
    tips->setTextColor(UIColor::colorWithRed(74 / 255.0, 75 / 255.0, 92 / 255.0, 1));
    header->addSubview(tips);
    // Set last, as the height is the label's bottom edge: 10 for the strip plus scaled 48,
    // whatever the text's length.
    header->setFrame(CGRectMake(0, 0, width, tips->frame().origin.y + tips->frame().size.height));
    return header;
}

UIButton::Ptr barButton(const std::string& title) {
    auto button = UIButton::buttonWithType(UIButtonTypeCustom);
    // Half of the 44 pt height that layout gives, so the ends are half circles; clipping cuts the
    // background picture to them.
    button->layer()->setCornerRadius(22);
    button->setClipsToBounds(true);
    button->setBackgroundImage(lvImageNamed("btn_press_normal"), UIControlStateNormal);
    button->setTitle(title, UIControlStateNormal);
    button->setTitleColor(UIColor::whiteColor(), UIControlStateNormal);
    button->titleLabel()->setFont(lvSystemFont(16));
    return button;
}

// A 20 pt status bar gives 64, not above 64, so 44 is added; a 44 pt one gives 88, so 78.
CGFloat bottomBarHeight() { return lvAdaptedWidth(30) + (lvStatusBarHeight() + 44 > 64 ? 78 : 44); }

void layout(CGRect bounds, UITableView& table, UIView& bar, UIButton& button) {
    // With a 74 pt bar in bounds 667 high, the bar starts at 593 and the table ends at 583. Bounds
    // too small give the table and button zero sizes, not negative ones.
    const CGFloat barHeight = bottomBarHeight();
    bar.setFrame(CGRectMake(0, bounds.size.height - barHeight, bounds.size.width, barHeight));
    const CGFloat inset = lvAdaptedWidth(35);
    button.setFrame(CGRectMake(inset, 0, std::max<CGFloat>(0, bounds.size.width - 2 * inset), 44));
    table.setFrame(CGRectMake(0, 0, bounds.size.width, std::max<CGFloat>(0, bounds.size.height - barHeight - 10)));
}

}  // namespace SARemoteOperationPageParts
