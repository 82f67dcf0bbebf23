#pragma once
// A text field whose text, placeholder and editing area keep 12 points from either side, with a square
// left view at the left inset.

#include <memory>

#include "UIKit/UITextField.h"

class SAInsetTextField : public UITextField {
public:
    using Ptr = std::shared_ptr<SAInsetTextField>;

    CGRect textRectForBounds(CGRect bounds) const override;
    CGRect placeholderRectForBounds(CGRect bounds) const override;
    CGRect editingRectForBounds(CGRect bounds) const override;
    CGRect leftViewRectForBounds(CGRect bounds) const override;
};
