#pragma once
// Bytes. A value; copies are cheap to take and independent.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "Foundation/NSObjCRuntime.h"

class NSData {
public:
    NSData() = default;
    explicit NSData(std::vector<uint8_t> bytes) : _bytes(std::move(bytes)) {}
    static NSData dataWithBytes(const void* bytes, NSUInteger length);
    // The UTF-8 bytes of a text.
    static NSData dataWithString(std::string_view text);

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

private:
    std::vector<uint8_t> _bytes;
};
