#pragma once
// Media files for the tests that play, list or cover videos: MP4s written with FFmpeg's libraries whose
// every frame shows its second (two large seven-segment digits) and its frame number (a strip of sixteen
// black and white cells along the bottom), so a test reads back which frame a player or a cover shows.
// Also a file cut short, a file that is no video, an MP4 whose pictures do not decode, and snapshots as
// the player SDK writes them (PNG bytes under any name). Link NimbravaTestVideo to use it.
//
// Writing is fast at the default small size (160 x 90, 10 frames a second: 30 s in well under a second);
// the 1280 x 720 recording of the benchmarks takes a few seconds.

#include <cairo.h>

#include <string>

#include "CoreGraphics/CGGeometry.h"
#include "CoreGraphics/CGImage.h"

namespace NimbravaTest {

struct TestVideo {
    double seconds = 30;
    int width = 160, height = 90;  // even
    int framesPerSecond = 10;
    int keyFrameInterval = 10;  // frames from one key frame to the next
    // H.264 (libx264, as the devices send) else MPEG-4 Visual when this libavcodec has no H.264 encoder.
    bool h264 = true;
    // As the recorder writes recordings: a fragment from each key frame (else one whole file, its index first).
    bool fragmented = false;
    // A 440 Hz tone as AAC, 8000 samples a second mono, beside the pictures.
    bool sound = false;
};

// A recording as the album holds them: 30 s at 1280 x 720, 25 frames a second, a key frame a second, fragmented.
TestVideo recordingSizedVideo();

// Writes the video; false with *error when it cannot be written.
bool writeCountingVideo(const std::string& path, const TestVideo& video = {}, std::string* error = nullptr);
// The same pictures as H.264 units handed to the player SDK's recorder (QZSRecorder), as the live page records:
// a fragmented MP4 of the recorder's own making, without sound.
bool writeRecordedVideo(const std::string& path, const TestVideo& video = {}, std::string* error = nullptr);
// The same, cut after keptFraction of its bytes (as a recording the process's end cut): a fragmented file
// still plays its whole fragments.
bool writeCutShortVideo(const std::string& path, const TestVideo& video, double keptFraction = 0.5,
                        std::string* error = nullptr);
// Bytes that are no media file at all (text), under whatever name the test gives.
bool writeNotAVideo(const std::string& path);
// A whole MP4 whose index is sound and whose pictures are noise: it opens, and no frame decodes.
bool writeUndecodableVideo(const std::string& path, const TestVideo& video = {}, std::string* error = nullptr);
// One frame of the counting video (the picture at the frame number) as an 8-bit RGB PNG.
bool writeCountingSnapshot(const std::string& path, int frameNumber, int width = 160, int height = 90,
                           int framesPerSecond = 10);

// What a picture of the counting video shows, read inside the rectangle (pixels of the image; empty: the whole
// image) where the video was drawn: -1 when it is not readable.
int burnedInSecond(const CGImage& image, CGRect videoPixels = CGRectZero);
int burnedInFrame(const CGImage& image, CGRect videoPixels = CGRectZero);
// The same of a picture drawn (a renderer's target, ARGB32 or RGB24).
int burnedInSecond(cairo_surface_t* picture, CGRect videoPixels = CGRectZero);
int burnedInFrame(cairo_surface_t* picture, CGRect videoPixels = CGRectZero);

}  // namespace NimbravaTest
