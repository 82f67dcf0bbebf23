/*
 * Holds the value behaviour of paragraph styles: one shared default, copying, comparison and a
 * text form. A mutable copy starts as a fresh object and takes its values through
 * setParagraphStyle(). Copying and isEqual() go through the same fields by hand, so a new field
 * must be added to both, or copies lose it and differing styles compare equal.
 */
#include "UIKit/NSParagraphStyle.h"

#include <cstdio>

NSParagraphStyle::Ptr NSParagraphStyle::defaultParagraphStyle() {
    // Built on the first call and kept for the whole run; later calls hand out the same object.
    static const Ptr shared = NSAlloc<NSParagraphStyle>();
    return shared;
}

NSMutableParagraphStyle::Ptr NSParagraphStyle::mutableCopy() const {
    auto copy = NSAlloc<NSMutableParagraphStyle>();
    copy->setParagraphStyle(*this);
    return copy;
}

void NSMutableParagraphStyle::setParagraphStyle(const NSParagraphStyle& style) {
    _alignment = style.alignment();
    _lineBreakMode = style.lineBreakMode();
    _lineSpacing = style.lineSpacing();
    _paragraphSpacing = style.paragraphSpacing();
    _paragraphSpacingBefore = style.paragraphSpacingBefore();
    _firstLineHeadIndent = style.firstLineHeadIndent();
    _headIndent = style.headIndent();
    _tailIndent = style.tailIndent();
    _minimumLineHeight = style.minimumLineHeight();
    _maximumLineHeight = style.maximumLineHeight();
    _lineHeightMultiple = style.lineHeightMultiple();
    _baseWritingDirection = style.baseWritingDirection();
}

bool NSParagraphStyle::isEqual(const std::shared_ptr<const NSObject>& other) const {
    auto o = std::dynamic_pointer_cast<const NSParagraphStyle>(other);
    // The cast gives null for a null argument as well as for an object of another class, so both
    // compare unequal.
    if (!o) return false;
    // Numbers are compared exactly, with no tolerance.
    return o->_alignment == _alignment && o->_lineBreakMode == _lineBreakMode && o->_lineSpacing == _lineSpacing &&
           o->_paragraphSpacing == _paragraphSpacing && o->_paragraphSpacingBefore == _paragraphSpacingBefore &&
           o->_firstLineHeadIndent == _firstLineHeadIndent && o->_headIndent == _headIndent &&
           o->_tailIndent == _tailIndent && o->_minimumLineHeight == _minimumLineHeight &&
           o->_maximumLineHeight == _maximumLineHeight && o->_lineHeightMultiple == _lineHeightMultiple &&
           o->_baseWritingDirection == _baseWritingDirection;
}

std::string NSParagraphStyle::description() const {
    char text[320];
    // The size bound cuts longer text short and still ends it with a null. %g keeps six
    // significant digits, so 12.3456789 prints as 12.3457 and unequal styles can read alike.
    std::snprintf(text, sizeof text,
                  "Alignment %ld, LineSpacing %g, ParagraphSpacing %g, ParagraphSpacingBefore %g, HeadIndent %g, "
                  "TailIndent %g, FirstLineHeadIndent %g, LineHeight %g/%g, LineHeightMultiple %g, LineBreakMode %ld",
                  long(_alignment), _lineSpacing, _paragraphSpacing, _paragraphSpacingBefore, _headIndent, _tailIndent,
                  _firstLineHeadIndent, _minimumLineHeight, _maximumLineHeight, _lineHeightMultiple, long(_lineBreakMode));
    return text;
}
