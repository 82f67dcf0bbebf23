/*
 * Builds three tool buttons that share one action and lays them out in equal columns. Tags tie the
 * parts together: init sets them, the action turns them into the block's codes, and layoutSubviews
 * finds the buttons by them, so no button pointers are kept.
 */
#include "timeline/SAPBVideoControlView.h"

#include "PLXMacros/LVCGCommon.h"
#include "timeline/SAPlaybackButton.h"

void SAPBVideoControlView::init() {
    UIView::init();
    setBackgroundColor(UIColor::whiteColor());
    std::weak_ptr<SAPBVideoControlView> weak = self<SAPBVideoControlView>();
    auto action = [weak](const UIButton::Ptr& button) {
        auto bar = weak.lock();
        // The block is looked up at tap time, so it can be set or replaced after init; a tap
        // without one is dropped.
        if (!bar || !bar->pbVideoControlBlock) return;
        // Whatever is not one of the first two tags counts as 2, so a further button on this
        // action would be reported as a download.
        const NSInteger type = button->tag() == kSnapshotTag ? 0 : button->tag() == kRecordTag ? 1 : 2;
        bar->pbVideoControlBlock(type, button->isSelected());
    };
    auto snapshot = SAPlaybackButton::make({{UIControlStateNormal, "take_photo_iconN"},
                                            {UIControlStateSelected | UIControlStateHighlighted, "take_photo_icon"},
                                            {UIControlStateDisabled, "take_photo_gray"}},
                                           0, action);
    auto record = SAPlaybackButton::make({{UIControlStateNormal, "record_video_icon_N"},
                                          {UIControlStateSelected, "record_video_icon"},
                                          {UIControlStateDisabled, "record_video_gray"}},
                                         0, action);
    auto download = SAPlaybackButton::make({{UIControlStateNormal, "pb_video_download"},
                                            {UIControlStateSelected, "down_finish_icon"},
                                            {UIControlStateDisabled, "down_back_gray"}},
                                           0, action);
    snapshot->setTag(kSnapshotTag);
    record->setTag(kRecordTag);
    download->setTag(kDownloadTag);
    for (const auto& button : {snapshot, record, download}) addSubview(button);
}

void SAPBVideoControlView::layoutSubviews() {
    UIView::layoutSubviews();
    const CGSize size = bounds().size;
    const CGFloat width = size.width / 3;
    NSInteger slot = 0;
    // The slot advances only when a button is found, so a missing one leaves no gap. At a width of
    // 375 the columns are 125 wide and start at 0, 125 and 250.
    for (NSInteger tag : {kSnapshotTag, kRecordTag, kDownloadTag})
        if (auto button = viewWithTag(tag)) button->setFrame(CGRectMake(width * CGFloat(slot++), (size.height - lvAdaptedWidth(56)) / 2, width, lvAdaptedWidth(56)));
}
