/*
 * Registers an init hook once that sets the section header top padding of table views to 0.
 */
#include "common/categories/UITableView+HeaderPadding.h"

#include <mutex>

#include "Foundation/NSProcessInfo.h"

namespace UITableViewHeaderPadding {

void tvm_initWithFrame(UITableView& tableView) {
    // The property exists only from system version 15, so older systems must not reach the setter.
    if (NSProcessInfo::processInfo()->isOperatingSystemAtLeastVersion({15, 0, 0})) tableView.setSectionHeaderTopPadding(0);
}

void install() {
    static std::once_flag once;
    std::call_once(once, [] { UITableView::setInitHook(tvm_initWithFrame); });
}

}  // namespace UITableViewHeaderPadding
