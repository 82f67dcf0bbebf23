#pragma once
// An index path of a list: section and row (tables) or item (collections), ordered by section then row.

#include <compare>
#include <string>

#include "Foundation/NSRange.h"

struct NSIndexPath {
    NSInteger section = 0;
    NSInteger row = 0;

    static NSIndexPath indexPathForRow(NSInteger row, NSInteger section) { return {section, row}; }
    static NSIndexPath indexPathForItem(NSInteger item, NSInteger section) { return {section, item}; }
    NSInteger item() const { return row; }

    auto operator<=>(const NSIndexPath&) const = default;
    std::string description() const;
};
