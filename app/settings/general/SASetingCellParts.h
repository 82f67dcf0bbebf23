#pragma once
// The pieces the code-built setting cells share: the left margin, their labels and the bottom line.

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

inline UIView::Ptr line(const UIView::Ptr& parent) {
    auto line = NSNew<UIView>();
    line->setBackgroundColor(LVColor::lv_colorWithHexString("#F6F7FA"));
    parent->addSubview(line);
    return line;
}

}  // namespace SASetingCellParts
