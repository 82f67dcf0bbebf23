#pragma once
// The codes in a picture, read with zxing-cpp: what the QR detector (CIDetector) and the camera's metadata
// output (AVCaptureMetadataOutput) both find. Not a platform class: the stand-ins' shared reader.

#include <string>
#include <vector>

#include "CoreGraphics/CGGeometry.h"
#include "CoreGraphics/CGImage.h"

namespace CICodeReader {

enum Format : unsigned {
    QRCode = 1u << 0,
    EAN13 = 1u << 1,
    EAN8 = 1u << 2,
    Code128 = 1u << 3,
};

struct Code {
    Format format = QRCode;
    std::string text;
    CGRect bounds = CGRectZero;  // in the picture's pixels, top row first
};

// The codes of the formats asked for, in the order zxing finds them; none for a nil or empty picture.
// Pictures above 8192 pixels a side are refused (an outside file or camera frame), so memory stays bounded.
std::vector<Code> read(const CGImageRef& picture, unsigned formats);

}  // namespace CICodeReader
