#pragma once
// Bytes. A value; copies are cheap to take and independent.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "Foundation/NSObjCRuntime.h"

#include "Foundation/Forward.h"

// Base64 options, the platform's values. With a line length and no line end chosen, lines end in CR LF;
// the last line has no line end.
using NSDataBase64EncodingOptions = NSUInteger;
inline constexpr NSDataBase64EncodingOptions NSDataBase64Encoding64CharacterLineLength = 1UL << 0;
inline constexpr NSDataBase64EncodingOptions NSDataBase64Encoding76CharacterLineLength = 1UL << 1;
inline constexpr NSDataBase64EncodingOptions NSDataBase64EncodingEndLineWithCarriageReturn = 1UL << 4;
inline constexpr NSDataBase64EncodingOptions NSDataBase64EncodingEndLineWithLineFeed = 1UL << 5;

using NSDataBase64DecodingOptions = NSUInteger;
inline constexpr NSDataBase64DecodingOptions NSDataBase64DecodingIgnoreUnknownCharacters = 1UL << 0;

// Inflating stops (and fails) past this many bytes unless the caller gives another bound.
inline constexpr NSUInteger NSDataDefaultInflateLimit = 256UL * 1024 * 1024;

class NSData {
public:
    NSData() = default;
    explicit NSData(std::vector<uint8_t> bytes) : _bytes(std::move(bytes)) {}
    static NSData dataWithBytes(const void* bytes, NSUInteger length);
    // The UTF-8 bytes of a text.
    static NSData dataWithString(std::string_view text);

    // Base64 (RFC 4648 alphabet, "=" padding). By default decoding is strict: any character outside the
    // alphabet (line ends included), a length that is not a multiple of four or misplaced padding gives
    // nothing. With NSDataBase64DecodingIgnoreUnknownCharacters everything outside the alphabet and "="
    // is skipped; the remaining characters must still be complete, padded groups.
    static std::optional<NSData> initWithBase64EncodedString(std::string_view text, NSDataBase64DecodingOptions options = 0);
    static std::optional<NSData> initWithBase64EncodedData(const NSData& base64, NSDataBase64DecodingOptions options = 0);

    // The contents of a file; nothing (and *error: NSCocoaErrorDomain 260 missing, 257 no permission,
    // 256 other) when it cannot be read.
    static std::optional<NSData> dataWithContentsOfFile(const std::string& path, NSError* error = nullptr);

    const uint8_t* bytes() const { return _bytes.data(); }
    NSUInteger length() const { return _bytes.size(); }
    bool isEmpty() const { return _bytes.empty(); }
    const std::vector<uint8_t>& vector() const { return _bytes; }
    std::vector<uint8_t>& mutableVector() { return _bytes; }
    // The bytes as a text (no check that they are UTF-8).
    std::string string() const { return std::string(_bytes.begin(), _bytes.end()); }

    void appendData(const NSData& other) { _bytes.insert(_bytes.end(), other._bytes.begin(), other._bytes.end()); }
    void appendBytes(const void* bytes, NSUInteger length);
    NSData subdataWithRange(NSUInteger location, NSUInteger length) const;

    bool isEqualToData(const NSData& other) const { return _bytes == other._bytes; }
    bool operator==(const NSData&) const = default;

    // Two lowercase hexadecimal digits per byte, no separators.
    std::string hexString() const;
    // As the platform describes data: "<0a1bff00 12>", groups of four bytes; "<>" when empty.
    std::string description() const;

    std::string base64EncodedStringWithOptions(NSDataBase64EncodingOptions options = 0) const;
    NSData base64EncodedDataWithOptions(NSDataBase64EncodingOptions options = 0) const;

    // zlib compression. Levels are zlib's: -1 the default, 0 (stored) to 9 (smallest). Empty data comes back
    // empty and unchanged; an invalid level gives nothing.
    std::optional<NSData> gzipDeflate(int level = -1) const;  // gzip wrapper
    std::optional<NSData> zlibDeflate(int level = -1) const;  // zlib wrapper
    // Nothing for corrupt, truncated or foreign input, or when the output would pass maximumLength.
    // gzipInflate also takes a zlib wrapper (the header is detected); zlibInflate takes only zlib.
    std::optional<NSData> gzipInflate(NSUInteger maximumLength = NSDataDefaultInflateLimit) const;
    std::optional<NSData> zlibInflate(NSUInteger maximumLength = NSDataDefaultInflateLimit) const;
    // Starts with the gzip magic bytes 1f 8b.
    bool isGzippedData() const;
    // CRC-32 as zlib and gzip compute it.
    uint32_t crc32() const;

    // Writes the bytes to a file in an existing folder. Atomically: through a temporary file that is flushed
    // and renamed over the target, so a reader sees old or new, never a mix. In the home the file is 0600;
    // elsewhere a new one gets 0666 less the umask and a replaced one keeps its mode. False and *error (NSCocoaErrorDomain 4 missing folder, 513 no permission, 640 no space, 512
    // other) on failure.
    bool writeToFile(const std::string& path, bool atomically, NSError* error = nullptr) const;

private:
    std::vector<uint8_t> _bytes;
};
