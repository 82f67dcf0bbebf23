/*
 * Grows the measured text rectangle by the insets and shrinks the drawing rectangle by the same
 * amounts, so the text keeps its plain size.
 */
#include "common/controls/SAInsetLabel.h"

CGRect SAInsetLabel::textRectForBounds(CGRect bounds, NSInteger numberOfLines) const {
    const CGRect rect = UILabel::textRectForBounds(bounds, numberOfLines);
    const UIEdgeInsets i = _textInsets;
    // With insets of 4 top and bottom and 8 left and right, 100 by 20 at the origin becomes 116 by
    // 28 at (-8, -4).
    return CGRectMake(rect.origin.x - i.left, rect.origin.y - i.top, rect.size.width + i.left + i.right,
                      rect.size.height + i.top + i.bottom);
}

void SAInsetLabel::drawTextInRect(CGRect rect) {
    const UIEdgeInsets i = _textInsets;
    UILabel::drawTextInRect(CGRectMake(rect.origin.x + i.left, rect.origin.y + i.top, rect.size.width - i.left - i.right,
                                       rect.size.height - i.top - i.bottom));
}
