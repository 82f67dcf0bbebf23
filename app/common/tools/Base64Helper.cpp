#include "common/tools/Base64Helper.h"

#include <algorithm>

#include "CommonCrypto/CommonDigest.h"
#include "common/tools/CommonFunc.h"

std::string Base64Helper::base64EncodedStringFrom(const NSData& data) { return CommonFunc::base64EncodedStringFrom(data); }

std::string Base64Helper::base64StringFromText(const std::string& text) { return CommonFunc::base64StringFromText(text); }

std::string Base64Helper::md5HexDigest(const std::string& text) {
    unsigned char digest[CC_MD5_DIGEST_LENGTH];
    CC_MD5(text.data(), static_cast<CC_LONG>(text.size()), digest);
    static constexpr char hex[] = "0123456789abcdef";
    std::string out;
    for (unsigned char byte : digest) {
        out += hex[byte >> 4];
        out += hex[byte & 15];
    }
    return out;
}

std::string Base64Helper::Base64Deconding(const std::string& text) const {
    std::string standard = text;
    std::replace(standard.begin(), standard.end(), '_', '/');
    std::replace(standard.begin(), standard.end(), '-', '+');
    standard += "====";
    // The padding appended so that unpadded texts read must not make every text fail, so the reader
    // is the one that skips "=" wherever it stands.
    auto data = CommonFunc::dataWithBase64EncodedString(standard);
    if (!data) return {};
    std::string decoded = data->string();
    std::erase(decoded, ' ');
    return decoded;
}
