#pragma once
// What the files of QZCNimbravaAlertView share to lay out its box: its colours, the screen's sides, the update
// style's paragraph and small frame helpers. Only those files include it.

#include <string>

#include "UIKit/NSAttributedString.h"
#include "UIKit/NSParagraphStyle.h"
#include "UIKit/UIColor.h"
#include "UIKit/UIView.h"

namespace QZCNimbravaAlertLayout {

UIColor::Ptr nimbravaAlertRgb(int r, int g, int b, CGFloat alpha = 1);
UIColor::Ptr nimbravaAlertHex(unsigned value, CGFloat alpha = 1);
// A picture's size, zero when it is missing.
CGSize nimbravaAlertImageSize(const std::string& name);
CGRect nimbravaAlertScreenBounds();
CGFloat nimbravaAlertScreenWidth();
CGFloat screenHeight();
CGFloat smallerSide();
bool languageIsEnglish();
// The paragraph of the update style: left aligned, line spacing 7 (0 in English).
NSAttributedString updateText(const std::string& text, NSLineBreakMode mode, const UIColor::Ptr& color);
void centreHorizontally(const UIView::Ptr& view, CGFloat width);
void setTop(const UIView::Ptr& view, CGFloat top);
CGFloat bottomOf(const UIView::Ptr& view);
// A 0.5-point divider in the alert's line colour.
UIView::Ptr hairline(CGRect frame);

}  // namespace QZCNimbravaAlertLayout
