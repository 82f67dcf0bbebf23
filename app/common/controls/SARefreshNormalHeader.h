#pragma once
// The pull-to-refresh header of the application's lists: the standard header without the time line,
// its idle, pulling and refreshing titles the localised "refresh_state_idle", "refresh_state_pull" and
// "refresh_state_refresh" (read when the header is made, so a new header speaks the current language).

#include <memory>

#include "MJRefresh/MJRefreshNormalHeader.h"

class SARefreshNormalHeader : public MJRefreshNormalHeader {
public:
    using Ptr = std::shared_ptr<SARefreshNormalHeader>;

    // A header that runs the block when the user pulls far enough or beginRefreshing is sent.
    static Ptr headerWithRefreshingBlock(RefreshingBlock block);
    void initWithFrame(CGRect frame) override;
};
