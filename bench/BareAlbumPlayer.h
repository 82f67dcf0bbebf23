#pragma once
// The album player benchmark's bare side, apart from the benchmark itself: FFmpeg's headers and the platform's
// AVFoundation stand-in both name a type AVMediaType, so no file includes the two.

#include <memory>
#include <string>

namespace BareAlbumPlayer {

void quietLogs();

struct Played {
    int shown = 0;
    double cpuSecondsPerFrame = 0;  // the process's CPU time (every thread) per frame shown
};

// Decodes the file with libavcodec on a thread of its own, a few frames ahead, and at each frame's time on the
// main run loop fits it with libswscale into viewWidth x viewHeight pixels and paints it with Cairo at the top of
// a window surface viewWidth x windowHeight.
Played playToEnd(const std::string& path, int viewWidth, int viewHeight, int windowHeight);

// One file open for exact seeks: back to the key frame before the second, the decoder flushed, decoded
// forward to the second's frame.
class Seeker {
public:
    explicit Seeker(const std::string& path);
    ~Seeker();
    bool ok() const;
    // The time of the frame landed on; -1 when none was decoded.
    double seekTo(int second);

    // The open file; playToEnd reads one too.
    struct File;

private:
    std::unique_ptr<File> _file;
};

}  // namespace BareAlbumPlayer
