#pragma once
// What the tests of both light alarm pages share: the ticked strengths, and the switch and a strength row
// tapped as a finger does (through the switch cell's own action, the table's row selection).

#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "alarm/settings/GYLightAlarmVC.h"
#include "common/cells/GYListCell.h"

namespace LightAlarmTest {

// The ticked strength rows' values.
inline std::vector<std::string> ticks(GYLightAlarmForm& page) {
    std::vector<std::string> found;
    for (const auto& item : *page.itemArr()[1]->itemArr)
        if (item->isSelect) found.push_back(item->ext);
    return found;
}

inline void tapSwitch(GYLightAlarmForm& page) {
    auto table = page.tableView();
    table->layoutIfNeeded();
    auto cell = std::dynamic_pointer_cast<GYListCell>(table->cellForRowAtIndexPath(NSIndexPath::indexPathForRow(0, 0)));
    ASSERT_TRUE(cell);
    cell->GYSwitchChange(cell->mSwitch());
}

inline void tapStrength(GYLightAlarmForm& page, NSInteger row) {
    page.didSelectRowAtIndexPath(*page.tableView(), NSIndexPath::indexPathForRow(row, 1));
}

}  // namespace LightAlarmTest
