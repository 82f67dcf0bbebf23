#pragma once
// Media files as assets: what a file holds (its duration, whether it has video) and the frames of its
// video as images (AVAssetImageGenerator). Read with FFmpeg's libraries; any container and codec they
// decode. An asset reads its file when first asked, so making one is cheap. Any thread.

#include <memory>
#include <string>

#include "AVFoundation/CMTime.h"
#include "Foundation/NSObject.h"

#include "Foundation/Forward.h"

inline constexpr const char* AVFoundationErrorDomain = "AVFoundationErrorDomain";
// The platform's codes for what went wrong reading a file.
inline constexpr long AVErrorUnknown = -11800;
inline constexpr long AVErrorDecodeFailed = -11821;
inline constexpr long AVErrorFileFormatNotRecognized = -11828;

class AVAsset : public NSObject {
public:
    using Ptr = std::shared_ptr<AVAsset>;

    // An asset over a file URL; a URL of another scheme gives an asset that holds nothing.
    static Ptr assetWithURL(const std::shared_ptr<NSURL>& url);
    void initWithURL(const std::shared_ptr<NSURL>& url);

    const std::shared_ptr<NSURL>& URL() const { return _url; }
    // The file's duration in the time base of its video (else of the container); kCMTimeZero for a
    // file that cannot be read.
    CMTime duration() const;
    // Whether the file could be read and holds a video stream.
    bool hasVideo() const;
    bool isReadable() const;

    // The local path of the file ("" for a URL of another scheme).
    const std::string& path() const { return _path; }

private:
    void load() const;
    std::shared_ptr<NSURL> _url;
    std::string _path;
    mutable bool _loaded = false;
    mutable bool _readable = false;
    mutable bool _video = false;
    mutable CMTime _duration = kCMTimeZero;
};

// The platform's URL asset; the same here.
class AVURLAsset : public AVAsset {
public:
    using Ptr = std::shared_ptr<AVURLAsset>;
    static Ptr URLAssetWithURL(const std::shared_ptr<NSURL>& url);
};
