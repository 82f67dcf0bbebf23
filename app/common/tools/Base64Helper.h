#pragma once
// The second Base64 helper of the sound uploads (the same text as CommonFunc), MD5 texts and the
// URL-safe Base64 reader.

#include <string>

#include "Foundation/NSData.h"
#include "Foundation/NSObject.h"

class Base64Helper : public NSObject {
public:
    static std::string base64EncodedStringFrom(const NSData& data);
    static std::string base64StringFromText(const std::string& text);
    // 32 lowercase hexadecimal digits of the MD5 of the UTF-8 bytes.
    static std::string md5HexDigest(const std::string& text);
    // "_" and "-" read as "/" and "+"; the decoded UTF-8 text without spaces; empty when it does not decode.
    std::string Base64Deconding(const std::string& text) const;
};
