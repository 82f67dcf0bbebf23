#pragma once
// The pieces the code-built setting cells share: the left margin, their labels and the bottom line.

#include <algorithm>
#include <memory>

#include "PLXMacros/LVCGCommon.h"
#include "PLXUIKit/UIColor+LVColor.h"
#include "UIKit/UIFont.h"
#include "UIKit/UILabel.h"

namespace SASetingCellParts {

// The shorter (portrait) screen side x 30 / 750: 15 points on a 375-point screen.
inline CGFloat margin() { return lvAdaptedWidth(15); }

inline UIColor::Ptr rgb(int red, int green, int blue) {
    return UIColor::colorWithRed(red / 255.0, green / 255.0, blue / 255.0, 1);
}

inline std::shared_ptr<UILabel> label(CGFloat fontSize, UIColor::Ptr colour, NSTextAlignment alignment,
                                      const UIView::Ptr& parent) {
    auto label = NSNew<UILabel>();
    label->setFont(UIFont::systemFontOfSize(fontSize));
    label->setTextColor(std::move(colour));
    label->setTextAlignment(alignment);
    parent->addSubview(label);
    return label;
}

// A row's title and its right-aligned content between left and right: the content keeps at most half the room
// (its frame the right half, as before), and the title takes all the content's text leaves it, so a long title
// beside a short or empty content shows whole.
inline void layTitleBesideContent(UILabel& title, CGFloat titleY, CGFloat titleHeight, UILabel& content,
                                  CGFloat contentHeight, CGFloat left, CGFloat right) {
    const CGFloat room = std::max<CGFloat>(0, right - left);
    const CGFloat used = content.text().empty() ? 0
                                                : std::min(room / 2, content.sizeThatFits(CGSizeMake(room, contentHeight)).width);
    title.setFrame(CGRectMake(left, titleY, std::max<CGFloat>(0, room - used - (used > 0 ? 8 : 0)), titleHeight));
    content.setFrame(CGRectMake(right - room / 2, 0, room / 2, contentHeight));
}

inline UIView::Ptr line(const UIView::Ptr& parent) {
    auto line = NSNew<UIView>();
    line->setBackgroundColor(LVColor::lv_colorWithHexString("#F6F7FA"));
    parent->addSubview(line);
    return line;
}

}  // namespace SASetingCellParts
