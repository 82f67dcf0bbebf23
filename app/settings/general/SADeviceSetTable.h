#pragma once
// What the device settings tables share: their sections read from a bundle table (an array of sections,
// each an array of rows named like the row model's fields), their grey section headers taken from a
// section's first row, row heights from `cellH`, and the pages a row's `vc` opens.

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "Foundation/NSIndexPath.h"
#include "UIKit/UIBarButtonItem.h"
#include "UIKit/UIButton.h"
#include "UIKit/UITableView.h"
#include "UIKit/UIView.h"
#include "settings/general/SADeviceSetBaseVC.h"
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
// A settings page's table: the page's view starts under the opaque bars, so the table fills it from its top to
// the screen's bottom (the view's height once laid out; the view is bigger while it loads, so the table does not
// follow its height); plain, without separators, on the pages' grey, with `bottomInset` free below its rows.
UITableView::Ptr pageTable(CGFloat bottomInset);
// The table's footer: a strip of the pages' grey, 54 high, holding a white full-width button at y 10, 44 high,
// titled in "#46B2FF" (the scaled 17-point system font); the action runs on every tap (hold the page weakly).
UIButton::Ptr addFooterButton(UITableView& table, const std::string& title, std::function<void()> action,
                              const std::string& selector);
// The navigation bar's "save" text button (40 x 25, 15-point system font in rgb 51, 51, 51); the action runs on every
// tap (hold the page weakly).
UIBarButtonItem::Ptr saveBarItem(std::function<void()> action, const std::string& selector);
// The first row of a section, null when none.
SADeviceSetModel::Ptr firstRow(const Sections& sections, NSInteger section);
// The row at a position, null outside the sections.
SADeviceSetModel::Ptr rowAt(const Sections& sections, NSInteger section, NSInteger row);
// The rows of a section, none outside the sections.
NSInteger rowCount(const Sections& sections, NSInteger section);
// A section header is as high as its first row says (at least 0.01, which the table reads as none).
CGFloat headerHeight(const Sections& sections, NSInteger section);
// The header strip of a section: its first row's height and header text.
UIView::Ptr sectionHeader(const Sections& sections, NSInteger section, bool localise);
// A row is as high as its `cellH`; 48 outside the sections.
CGFloat rowHeight(const Sections& sections, const NSIndexPath& indexPath);
// The row's cell by its `cell` (the detail cell when that names no registered settings cell), without a
// selection style, showing the row.
UITableViewCell::Ptr rowCell(UITableView& tableView, const Sections& sections, const NSIndexPath& indexPath);

// The pages a row's `vc` may name, each made new on a tap: a fixed table, so a table's text never picks
// what class is created.
using PageMaker = std::function<std::shared_ptr<SADeviceSetBaseVC>()>;
using PageMakers = std::map<std::string, PageMaker>;
template <class Page> PageMaker pageMaker() {
    return [] { return std::static_pointer_cast<SADeviceSetBaseVC>(NSNew<Page>()); };
}
// The page the name stands for, null when the table has none of it.
std::shared_ptr<SADeviceSetBaseVC> makePage(const PageMakers& makers, const std::string& name);

}  // namespace SADeviceSetTable
