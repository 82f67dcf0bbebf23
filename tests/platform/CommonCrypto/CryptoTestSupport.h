/*
 * Turns bytes into lower-case digits and back for the crypto tests.
 */
#pragma once
// Hexadecimal helpers for known-answer tables.

#include <cstdint>
#include <string>
#include <string_view>

namespace CryptoTest {

inline std::string hex(const void* bytes, size_t length) {
    static const char digits[] = "0123456789abcdef";
    std::string text;
    for (size_t i = 0; i < length; ++i) {
        // Unsigned, so bytes from 0x80 up cannot give a negative table index.
        uint8_t byte = static_cast<const uint8_t*>(bytes)[i];
        text += digits[byte >> 4];
        text += digits[byte & 15];
    }
    return text;
}
inline std::string hex(const std::string& bytes) { return hex(bytes.data(), bytes.size()); }

// The bytes that a text of hexadecimal digits spells.
inline std::string unhex(std::string_view text) {
    // Setting bit 0x20 folds capitals: 'B' becomes 'b', worth 11. Other characters are not checked
    // for.
    auto value = [](char c) { return c <= '9' ? c - '0' : (c | 0x20) - 'a' + 10; };
    std::string bytes;
    // Takes digits in pairs, "2b" giving 2 * 16 + 11 = 43; an odd last digit is dropped.
    for (size_t i = 0; i + 1 < text.size(); i += 2)
        bytes += static_cast<char>(value(text[i]) << 4 | value(text[i + 1]));
    return bytes;
}

}  // namespace CryptoTest
