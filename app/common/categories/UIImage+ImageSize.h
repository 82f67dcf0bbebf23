#pragma once
// The pixel size of the first image behind a file URL or path, without decoding it.

#include <string>

#include "CoreGraphics/CGGeometry.h"

namespace ImageSize {

// (0, 0) when the source or its properties cannot be read.
CGSize getImageSizeWithURL(const std::string& url);

}  // namespace ImageSize
