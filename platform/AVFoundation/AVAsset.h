#pragma once
// A media file as an asset: what the container says of it, read through libavformat (video and sound
// files alike). The file is read once, on the first question, on the calling thread; a file that is
// missing or no media file has a duration of zero.

#include <memory>
#include <optional>
#include <string>

#include "AVFoundation/CMTime.h"
#include "Foundation/NSObject.h"
#include "Foundation/PlistValue.h"

class NSURL;

class AVAsset : public NSObject {
public:
    // The whole length, in microseconds (timescale 1,000,000); kCMTimeZero when the file cannot be read
    // or gives no length.
    CMTime duration() const;

protected:
    std::string _path;  // a file URL's path; empty for other URLs

private:
    mutable std::optional<CMTime> _duration;
};

class AVURLAsset : public AVAsset {
public:
    // Nil for a nil URL. Only file URLs are read; the options are accepted and not used.
    static std::shared_ptr<AVURLAsset> URLAssetWithURL(const std::shared_ptr<NSURL>& URL, const NSDictionary& options = {});
    void initWithURL(const std::shared_ptr<NSURL>& URL, const NSDictionary& options = {});
    const std::shared_ptr<NSURL>& URL() const { return _URL; }

private:
    std::shared_ptr<NSURL> _URL;
};
