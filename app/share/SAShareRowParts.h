#pragma once
// What the sharing rows share: their labels and separator line, and the share-count text and its place, which the
// my-shares rows and the NVR channel rows show alike.

#include <cstdint>
#include <string>

#include "UIKit/UILabel.h"
#include "UIKit/UIView.h"

namespace SAShareRowParts {

// A system-font label of the size in the "#RRGGBB" colour.
UILabel::Ptr label(CGFloat size, const char* colour, NSTextAlignment alignment = NSTextAlignmentLeft);
// The #EDEDEE separator.
UIView::Ptr line();
// "tvm_shared_number" filled with the count.
std::string shareCountText(int32_t count);
// The count label 274 u from the right edge of a row of `size`, and the line from 32 u along its bottom.
void layoutCountAndLine(const UILabel::Ptr& count, const UIView::Ptr& line, CGSize size);

}  // namespace SAShareRowParts
