#pragma once
// Base64 text of data (the "file_data" of sound uploads), a lenient Base64 reader and DES with a key
// the caller gives. Missing input gives the empty text; a failure gives nothing.

#include <optional>
#include <string>

#include "Foundation/NSData.h"

class CommonFunc {
public:
    // Standard alphabet, "=" padding, no line breaks; empty data gives the empty text.
    static std::string base64EncodedStringFrom(const NSData& data);
    static std::string base64StringFromText(const std::string& text);
    // White space and "=" are skipped wherever they stand; any other character outside the alphabet,
    // a text that is not ASCII or a dangling single character at the end gives nothing.
    static std::optional<NSData> dataWithBase64EncodedString(const std::string& text);
    static std::string textFromBase64String(const std::string& text);
    // Single DES, ECB, PKCS#7; the key is the first 8 bytes of the key text, zero-padded.
    static std::optional<NSData> DESEncrypt(const NSData& data, const std::string& WithKey);
    static std::optional<NSData> DESDecrypt(const NSData& data, const std::string& WithKey);
};
