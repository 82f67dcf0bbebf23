#pragma once
// What the device settings tables share: their sections read from a bundle table (an array of sections,
// each an array of rows named like the row model's fields) and their grey section headers.

#include <string>
#include <vector>

#include "UIKit/UIView.h"
#include "settings/general/SADeviceSetModel.h"

namespace SADeviceSetTable {

using Sections = std::vector<std::vector<SADeviceSetModel::Ptr>>;

// The sections of the bundle's "<name>.json"; none when it is missing or does not read.
Sections readTable(const std::string& name);
// Every row of the sections takes this dictionary (shared, so what a row's page writes reaches them all).
void shareDict(Sections& sections, const SADeviceSetModel::Dictionary& dict);
// A grey strip of the screen's width and the height; with a header text (shown as given, or localised
// when asked) at (15, 5, 200, 20) in "#999999".
UIView::Ptr headerStrip(CGFloat height, const std::string& headerName, bool localise);
// The first row of a section, null when none.
SADeviceSetModel::Ptr firstRow(const Sections& sections, NSInteger section);
// The row at a position, null outside the sections.
SADeviceSetModel::Ptr rowAt(const Sections& sections, NSInteger section, NSInteger row);

}  // namespace SADeviceSetTable
