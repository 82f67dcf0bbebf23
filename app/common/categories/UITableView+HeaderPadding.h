#pragma once
// Tables made in code lose the extra section-header padding of newer systems.
//
// install() (once, from NimbravaRunLoadHooks) sets the process-wide table initialiser hook: on system
// version 15 and later every table made in code gets a section-header top padding of 0.

#include "UIKit/UITableView.h"

namespace UITableViewHeaderPadding {

void install();
// What runs at the end of every table's initialiser.
void tvm_initWithFrame(UITableView& tableView);

}  // namespace UITableViewHeaderPadding
