#pragma once
// Property keys of image sources and destinations, the platform's texts. Property dictionaries are
// Foundation dictionaries (PlistValue).

#include <cstdint>

inline constexpr const char* kCGImagePropertyPixelWidth = "PixelWidth";
inline constexpr const char* kCGImagePropertyPixelHeight = "PixelHeight";
inline constexpr const char* kCGImagePropertyDepth = "Depth";                // bits a component
inline constexpr const char* kCGImagePropertyHasAlpha = "HasAlpha";
inline constexpr const char* kCGImagePropertyColorModel = "ColorModel";      // "RGB" or "Gray"
inline constexpr const char* kCGImagePropertyColorModelRGB = "RGB";
inline constexpr const char* kCGImagePropertyColorModelGray = "Gray";
// EXIF orientation 1...8 (CGImagePropertyOrientation); present for JPEG files that carry one.
inline constexpr const char* kCGImagePropertyOrientation = "Orientation";
inline constexpr const char* kCGImagePropertyFileSize = "FileSize";
inline constexpr const char* kCGImagePropertyTIFFDictionary = "{TIFF}";
inline constexpr const char* kCGImagePropertyTIFFOrientation = "Orientation";
inline constexpr const char* kCGImagePropertyPNGDictionary = "{PNG}";
inline constexpr const char* kCGImagePropertyJFIFDictionary = "{JFIF}";

inline constexpr const char* kCGImagePropertyGIFDictionary = "{GIF}";
// Seconds; never below 0.1 (shorter delays read as 0.1).
inline constexpr const char* kCGImagePropertyGIFDelayTime = "DelayTime";
// Seconds as the file gives them, 0 included.
inline constexpr const char* kCGImagePropertyGIFUnclampedDelayTime = "UnclampedDelayTime";
// 0 = forever; absent when the file has no loop extension.
inline constexpr const char* kCGImagePropertyGIFLoopCount = "LoopCount";
inline constexpr const char* kCGImagePropertyGIFHasGlobalColorMap = "HasGlobalColorMap";

// Destination option: 0.0 (smallest) ... 1.0 (best), JPEG only.
inline constexpr const char* kCGImageDestinationLossyCompressionQuality = "kCGImageDestinationLossyCompressionQuality";

// Type identifiers.
inline constexpr const char* kUTTypePNG = "public.png";
inline constexpr const char* kUTTypeJPEG = "public.jpeg";
inline constexpr const char* kUTTypeGIF = "com.compuserve.gif";

enum CGImagePropertyOrientation : uint32_t {
    kCGImagePropertyOrientationUp = 1,
    kCGImagePropertyOrientationUpMirrored,
    kCGImagePropertyOrientationDown,
    kCGImagePropertyOrientationDownMirrored,
    kCGImagePropertyOrientationLeftMirrored,
    kCGImagePropertyOrientationRight,
    kCGImagePropertyOrientationRightMirrored,
    kCGImagePropertyOrientationLeft,
};
