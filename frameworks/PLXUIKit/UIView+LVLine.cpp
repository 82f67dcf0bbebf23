/*
 * Draws the four edge lines through one helper. For each edge the shorter forms fill in what the
 * caller left out, zero spaces or the default colour, and end in the full form. That form turns
 * edge, spaces and thickness into two visual-format strings with their metrics, and addLine builds
 * the subview and applies both. The line's name has to be the same in the views map and in both
 * formats.
 */
#include "PLXUIKit/UIView+LVLine.h"

#include <map>
#include <string>

#include "UIKit/NSLayoutConstraint.h"

namespace {

// The formats read the thickness under the metric name kLineDefault, so a change here reaches all
// four edges.
constexpr double kLineDefault = 0.5;

// Components run from 0 to 1, hence the division; 255.0 keeps it in floating point, as 237 / 255
// in integers would give 0 and a black line.
UIColor::Ptr defaultLineColor() { return UIColor::colorWithRed(237 / 255.0, 237 / 255.0, 238 / 255.0, 1); }

// Adds the line and its two constraint sets (vertical first) to the view. The bottom and right lines are
// tied to their own edge only: a second tie to the opposite edge at the standard spacing would, with the
// fixed thickness, over-constrain every view not exactly 20.5 points across and pull the line off its edge.
UIView::Ptr addLine(const UIView::Ptr& view, const UIColor::Ptr& color, const std::string& name,
                    const std::map<std::string, double>& metrics, const std::string& vertical,
                    const std::string& horizontal) {
    if (!view) return nullptr;
    auto line = NSNew<UIView>();
    line->setBackgroundColor(color);
    // The bar in the formats stands for the superview, so the line has to be a subview before they
    // are read.
    view->addSubview(line);
    // Left on, the line's starting frame would be turned into constraints of its own that clash
    // with those below.
    line->setTranslatesAutoresizingMaskIntoConstraints(false);
    std::map<std::string, NSLayoutConstraint::Item> views{{name, line}};
    auto verticalConstraints = NSLayoutConstraint::constraintsWithVisualFormat(vertical, 0, metrics, views);
    auto horizontalConstraints = NSLayoutConstraint::constraintsWithVisualFormat(horizontal, 0, metrics, views);
    view->addConstraints(verticalConstraints);
    view->addConstraints(horizontalConstraints);
    return line;
}

}  // namespace

namespace LVLine {

UIView::Ptr addTopLine(const UIView::Ptr& view) { return addTopLine(view, 0, 0); }

// A null colour goes through as it is; the default is used only by the forms without a colour.
UIView::Ptr addTopLineWithcolor(const UIView::Ptr& view, const UIColor::Ptr& color) {
    return addTopLine(view, 0, 0, color);
}

UIView::Ptr addTopLine(const UIView::Ptr& view, CGFloat leftSpace, CGFloat rightSpace) {
    return addTopLine(view, leftSpace, rightSpace, defaultLineColor());
}

// In a view 100 points wide, spaces of 10 and 20 give a line from x = 10 to x = 80, 70 points wide
// and 0.5 high.
UIView::Ptr addTopLine(const UIView::Ptr& view, CGFloat leftSpace, CGFloat rightSpace, const UIColor::Ptr& color) {
    return addLine(view, color, "_topLine",
                   {{"kLineDefault", kLineDefault}, {"leftSpace", leftSpace}, {"rightSpace", rightSpace}},
                   "V:|-0-[_topLine(kLineDefault)]", "H:|-leftSpace-[_topLine]-rightSpace-|");
}

UIView::Ptr addLeftLine(const UIView::Ptr& view) { return addLeftLine(view, 0, 0); }

UIView::Ptr addLeftLineWithcolor(const UIView::Ptr& view, const UIColor::Ptr& color) {
    return addLeftLine(view, 0, 0, color);
}

UIView::Ptr addLeftLine(const UIView::Ptr& view, CGFloat topSpace, CGFloat bottomSpace) {
    return addLeftLine(view, topSpace, bottomSpace, defaultLineColor());
}

UIView::Ptr addLeftLine(const UIView::Ptr& view, CGFloat topSpace, CGFloat bottomSpace, const UIColor::Ptr& color) {
    return addLine(view, color, "_leftLine",
                   {{"kLineDefault", kLineDefault}, {"topSpace", topSpace}, {"bottomSpace", bottomSpace}},
                   "V:|-topSpace-[_leftLine]-bottomSpace-|", "H:|-0-[_leftLine(kLineDefault)]");
}

UIView::Ptr addBottomLine(const UIView::Ptr& view) { return addBottomLine(view, 0, 0); }

UIView::Ptr addBottomLineWithcolor(const UIView::Ptr& view, const UIColor::Ptr& color) {
    return addBottomLine(view, 0, 0, color);
}

UIView::Ptr addBottomLine(const UIView::Ptr& view, CGFloat leftSpace, CGFloat rightSpace) {
    return addBottomLine(view, leftSpace, rightSpace, defaultLineColor());
}

// Thickness and the tie to the bottom edge fix the top: in a view 44 points high the line runs
// from y = 43.5 to 44.
UIView::Ptr addBottomLine(const UIView::Ptr& view, CGFloat leftSpace, CGFloat rightSpace, const UIColor::Ptr& color) {
    return addLine(view, color, "_bottomLine",
                   {{"kLineDefault", kLineDefault}, {"leftSpace", leftSpace}, {"rightSpace", rightSpace}},
                   "V:[_bottomLine(kLineDefault)]-0-|", "H:|-leftSpace-[_bottomLine]-rightSpace-|");
}

UIView::Ptr addRightLine(const UIView::Ptr& view) { return addRightLine(view, 0, 0); }

UIView::Ptr addRightLineWithcolor(const UIView::Ptr& view, const UIColor::Ptr& color) {
    return addRightLine(view, 0, 0, color);
}

UIView::Ptr addRightLine(const UIView::Ptr& view, CGFloat topSpace, CGFloat bottomSpace) {
    return addRightLine(view, topSpace, bottomSpace, defaultLineColor());
}

// The left end follows from the width: at 320 points across, the line fills x = 319.5 to 320.
UIView::Ptr addRightLine(const UIView::Ptr& view, CGFloat topSpace, CGFloat bottomSpace, const UIColor::Ptr& color) {
    return addLine(view, color, "_rightLine",
                   {{"kLineDefault", kLineDefault}, {"topSpace", topSpace}, {"bottomSpace", bottomSpace}},
                   "V:|-topSpace-[_rightLine]-bottomSpace-|", "H:[_rightLine(kLineDefault)]-0-|");
}

}  // namespace LVLine
