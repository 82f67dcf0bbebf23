#pragma once
// What the image downloader's parts share: its error domain and codes, and the scale a key's name gives.

#include <string>

#include "CoreGraphics/CGGeometry.h"
#include "Foundation/NSError.h"

inline constexpr const char* SDWebImageErrorDomain = "SDWebImageErrorDomain";
enum SDWebImageError : long {
    SDWebImageErrorInvalidURL = 1000,                  // no URL, nothing could be read at it, or not one it may fetch
    SDWebImageErrorBadImageData = 1001,                // the bytes are no picture, or a picture too large to decode
    SDWebImageErrorInvalidDownloadStatusCode = 2001,   // the server answered with a status outside 200 to 299
};

// An error of the domain with the code and its description.
NSError SDWebImageMakeError(long code, const std::string& description);

// "name@2x.png" holds a picture of two pixels a point (likewise @3x); any other key one.
CGFloat SDImageScaleFactorForKey(const std::string& key);
