#pragma once
// Still images of an asset's video: the frame on screen at a time, as an opaque RGB image of the
// video's size (or fitted within maximumSize). The frame shown at a time is the last one whose
// presentation time is not after it (the first frame for earlier times, the last for later ones), so
// the tolerances are not needed to get an exact frame; they are kept for callers. Any thread.

#include <memory>

#include "AVFoundation/AVAsset.h"
#include "CoreGraphics/CGGeometry.h"
#include "CoreGraphics/CGImage.h"
#include "Foundation/NSError.h"

class AVAssetImageGenerator : public NSObject {
public:
    using Ptr = std::shared_ptr<AVAssetImageGenerator>;

    static Ptr assetImageGeneratorWithAsset(const AVAsset::Ptr& asset);
    void initWithAsset(const AVAsset::Ptr& asset);

    const AVAsset::Ptr& asset() const { return _asset; }
    // Recorded rotations are not read; the flag is kept for callers.
    bool appliesPreferredTrackTransform() const { return _appliesTransform; }
    void setAppliesPreferredTrackTransform(bool applies) { _appliesTransform = applies; }
    // Zero: the video's own size; else the image fits within it, keeping the aspect.
    CGSize maximumSize() const { return _maximumSize; }
    void setMaximumSize(CGSize size) { _maximumSize = size; }
    CMTime requestedTimeToleranceBefore() const { return _toleranceBefore; }
    void setRequestedTimeToleranceBefore(CMTime tolerance) { _toleranceBefore = tolerance; }
    CMTime requestedTimeToleranceAfter() const { return _toleranceAfter; }
    void setRequestedTimeToleranceAfter(CMTime tolerance) { _toleranceAfter = tolerance; }

    // The frame shown at the time; *actualTime the frame's own time. nullptr with *error
    // (AVFoundationErrorDomain) when the file cannot be read, has no video or no frame decodes.
    CGImageRef copyCGImageAtTime(CMTime requestedTime, CMTime* actualTime = nullptr, NSError* error = nullptr) const;

private:
    AVAsset::Ptr _asset;
    bool _appliesTransform = false;
    CGSize _maximumSize{0, 0};
    CMTime _toleranceBefore{0, 1, kCMTimeFlags_Valid | kCMTimeFlags_PositiveInfinity, 0};
    CMTime _toleranceAfter{0, 1, kCMTimeFlags_Valid | kCMTimeFlags_PositiveInfinity, 0};
};
