#pragma once
// Scales a decoded picture into a window's size as BGRA by area averaging, the aspect kept (black bars on the
// long sides), the picture's width even for libswscale's vector code.
// The scaling context and the bitmap are kept while frames and target keep their sizes. One per window,
// used on its decoder thread.

#include <cstdint>
#include <memory>

#include "CoreGraphics/CGGeometry.h"
#include "CoreGraphics/CGImage.h"

struct AVFrame;
struct SwsContext;
typedef struct _cairo_surface cairo_surface_t;

class QZSFrameScaler {
public:
    // The largest side in pixels of a picture drawn or written; larger targets are refused.
    static constexpr int kLargestSide = 8192;

    QZSFrameScaler() = default;
    ~QZSFrameScaler();
    QZSFrameScaler(const QZSFrameScaler&) = delete;
    QZSFrameScaler& operator=(const QZSFrameScaler&) = delete;

    // An opaque image of the target size in pixels; nullptr for an empty frame or target, or a format
    // libswscale cannot read.
    CGImageRef scale(const AVFrame& frame, int targetWidth, int targetHeight);

    // Where a source of that size lands in the target: centred, as large as fits, the aspect kept.
    static CGRect fittedRect(int sourceWidth, int sourceHeight, int targetWidth, int targetHeight);

    // How many scaling contexts and bitmaps were made: one each while the sizes stay the same.
    int contextsMade() const { return _contextsMade; }
    int bitmapsMade() const { return _bitmapsMade; }

private:
    SwsContext* _context = nullptr;
    int _sourceWidth = 0, _sourceHeight = 0, _sourceFormat = -1;
    int _targetWidth = 0, _targetHeight = 0;
    cairo_surface_t* _bitmap = nullptr;
    CGRect _picture{};
    int _contextsMade = 0, _bitmapsMade = 0;
};
