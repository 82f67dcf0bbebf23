/*
 * Gives text, placeholder and editing the same inset rectangle, so the text does not shift when
 * editing starts.
 */
#include "common/controls/SAInsetTextField.h"

namespace {
constexpr CGFloat kInset = 12;
// Bounds 200 wide give x = 12 and width 176; the height is kept whole.
CGRect insetRect(CGRect bounds) { return CGRectMake(kInset, 0, bounds.size.width - 2 * kInset, bounds.size.height); }
}  // namespace

CGRect SAInsetTextField::textRectForBounds(CGRect bounds) const { return insetRect(bounds); }
CGRect SAInsetTextField::placeholderRectForBounds(CGRect bounds) const { return insetRect(bounds); }
CGRect SAInsetTextField::editingRectForBounds(CGRect bounds) const { return insetRect(bounds); }
CGRect SAInsetTextField::leftViewRectForBounds(CGRect bounds) const {
    return CGRectMake(kInset, 0, bounds.size.height, bounds.size.height);
}
