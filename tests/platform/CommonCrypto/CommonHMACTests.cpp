/*
 * Checks CCHmac against published vectors for four hash algorithms, then its behaviour for an
 * unknown one. Each row carries its own key, data and digest size, and the result is compared as
 * hexadecimal text.
 */
#include <gtest/gtest.h>

#include "CommonCrypto/CommonDigest.h"
#include "CommonCrypto/CommonHMAC.h"
#include "CryptoTestSupport.h"

using CryptoTest::hex;

namespace {

// Keys and data are strings, so their sizes are taken from them at the call; `length` is the
// digest size in bytes and only limits the comparison.
struct HmacCase {
    const char* name;
    CCHmacAlgorithm algorithm;
    int length;
    std::string key;
    std::string data;
    const char* expected;
};

// RFC 2202 (SHA-1, MD5) and RFC 4231 (SHA-256, SHA-512) vectors.
TEST(CommonHMAC, KnownAnswers) {
    // The 131 byte key is longer than SHA-256's 64 byte block, so HMAC hashes it first and goes on
    // with the digest as the key.
    const std::string key20(20, '\x0b'), longKey(131, '\xaa');
    const std::string jefeData = "what do ya want for nothing?";
    const std::string longKeyData = "Test Using Larger Than Block-Size Key - Hash Key First";
    const HmacCase cases[] = {
        {"SHA1 case 1", kCCHmacAlgSHA1, CC_SHA1_DIGEST_LENGTH, key20, "Hi There",
         "b617318655057264e28bc0b6fb378c8ef146be00"},
        {"SHA1 case 2", kCCHmacAlgSHA1, CC_SHA1_DIGEST_LENGTH, "Jefe", jefeData,
         "effcdf6ae5eb2fa2d27416d5f184df9c259a7c79"},
        {"MD5 case 2", kCCHmacAlgMD5, CC_MD5_DIGEST_LENGTH, "Jefe", jefeData, "750c783e6ab0b503eaa86e310a5db738"},
        {"SHA256 case 1", kCCHmacAlgSHA256, CC_SHA256_DIGEST_LENGTH, key20, "Hi There",
         "b0344c61d8db38535ca8afceaf0bf12b881dc200c9833da726e9376c2e32cff7"},
        {"SHA256 case 2", kCCHmacAlgSHA256, CC_SHA256_DIGEST_LENGTH, "Jefe", jefeData,
         "5bdcc146bf60754e6a042426089575c75a003f089d2739839dec58b964ec3843"},
        {"SHA256 key longer than a block", kCCHmacAlgSHA256, CC_SHA256_DIGEST_LENGTH, longKey, longKeyData,
         "60e431591ee0b67f0d8a26aacbf5b77f8e0bc6213728c5140546040f0ee37f54"},
        {"SHA512 case 1", kCCHmacAlgSHA512, CC_SHA512_DIGEST_LENGTH, key20, "Hi There",
         "87aa7cdea5ef619d4ff0b4241a1d6cb02379f4e2ce4ec2787ad0b30545e17cdedaa833b7d6b8a702038b274eaea3f4e4be9d914eeb61f"
         "1702e696c203a126854"},
    };
    for (const auto& item : cases) {
        SCOPED_TRACE(item.name);
        // CCHmac is not told the size of the output, so the buffer must hold the longest digest
        // used, SHA-512's 64 bytes.
        unsigned char mac[CC_SHA512_DIGEST_LENGTH] = {};
        CCHmac(item.algorithm, item.key.data(), item.key.size(), item.data.data(), item.data.size(), mac);
        EXPECT_EQ(hex(mac, item.length), item.expected);
    }
}

TEST(CommonHMAC, UnknownAlgorithmLeavesTheOutputAlone) {
    // Four different known bytes, so a write to any of them would change the expected text
    // 01020304.
    unsigned char mac[4] = {1, 2, 3, 4};
    CCHmac(99, "k", 1, "d", 1, mac);
    EXPECT_EQ(hex(mac, sizeof mac), "01020304");
}

}  // namespace
