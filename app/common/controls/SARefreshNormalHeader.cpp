/*
 * Turns the standard pull-to-refresh header into the application's own by setting it up after the
 * base class: the time label is hidden and the three state titles are replaced with localised
 * ones.
 */
#include "common/controls/SARefreshNormalHeader.h"

#include "Foundation/NSBundle.h"

SARefreshNormalHeader::Ptr SARefreshNormalHeader::headerWithRefreshingBlock(RefreshingBlock block) {
    auto header = NSNew<SARefreshNormalHeader>();
    header->setRefreshingBlock(std::move(block));
    return header;
}

void SARefreshNormalHeader::initWithFrame(CGRect frame) {
    MJRefreshNormalHeader::initWithFrame(frame);
    lastUpdatedTimeLabel()->setHidden(true);
    setTitle(NSLocalizedString("refresh_state_idle", ""), MJRefreshStateIdle);
    setTitle(NSLocalizedString("refresh_state_pull", ""), MJRefreshStatePulling);
    setTitle(NSLocalizedString("refresh_state_refresh", ""), MJRefreshStateRefreshing);
}
