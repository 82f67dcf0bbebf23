#include "Foundation/NSData.h"

#include <algorithm>

NSData NSData::dataWithBytes(const void* bytes, NSUInteger length) {
    auto* begin = static_cast<const uint8_t*>(bytes);
    return NSData(begin ? std::vector<uint8_t>(begin, begin + length) : std::vector<uint8_t>());
}

NSData NSData::dataWithString(std::string_view text) { return dataWithBytes(text.data(), text.size()); }

void NSData::appendBytes(const void* bytes, NSUInteger length) {
    if (!bytes) return;
    auto* begin = static_cast<const uint8_t*>(bytes);
    _bytes.insert(_bytes.end(), begin, begin + length);
}

NSData NSData::subdataWithRange(NSUInteger location, NSUInteger length) const {
    if (location >= _bytes.size()) return {};
    length = std::min<NSUInteger>(length, _bytes.size() - location);
    return NSData(std::vector<uint8_t>(_bytes.begin() + location, _bytes.begin() + location + length));
}
