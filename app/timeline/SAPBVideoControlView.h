#pragma once
// The portrait tool bar under the playback picture: snapshot (tag 10086), record (10087) and download
// (10088) across the full width. Taps go to the block as 0, 1, 2 with the button's selected state.

#include <functional>
#include <memory>

#include "UIKit/UIView.h"

class SAPBVideoControlView : public UIView {
public:
    using Ptr = std::shared_ptr<SAPBVideoControlView>;
    using Block = std::function<void(NSInteger type, bool selected)>;
    static constexpr NSInteger kSnapshotTag = 10086, kRecordTag = 10087, kDownloadTag = 10088;
    void init();

    Block pbVideoControlBlock;
    void setPbVideoControlBlock(Block block) { pbVideoControlBlock = std::move(block); }

    void layoutSubviews() override;
};
