#pragma once
// A system action sheet of styled rows and a cancel row, presented from the key window's root page.

#include <functional>
#include <string>
#include <vector>

#include "Foundation/NSObjCRuntime.h"

class SASheetAlert {
public:
    using Block = std::function<void(const std::string& title, NSInteger index)>;
    // One row per title and a cancel row; the block gets the chosen title and its index. Sets the label
    // look of every later alert controller (text RGB 51,51,51, the system font of 17 on the 375 canvas).
    static void showSheetWithTitles(const std::vector<std::string>& titles, Block block);
};
