/*
 * Checks the Base64, DES and MD5 helpers against fixed texts and by round trips. Both Base64
 * encoders run over one table, because they must write identical text. The readers differ: the
 * CommonFunc one refuses characters outside the standard alphabet, while the Base64Helper one
 * takes the URL-safe form and drops spaces.
 */
#include <gtest/gtest.h>

#include "common/tools/Base64Helper.h"
#include "common/tools/CommonFunc.h"

namespace {

NSData bytes(std::initializer_list<uint8_t> list) { return NSData(std::vector<uint8_t>(list)); }

TEST(Base64, BothEncodersWriteTheStandardPaddedText) {
    // One, two and three bytes leave two, one and no padding characters. For 0x4d the bits 010011
    // 01 are filled up with zeros to 19 and 16, which are "T" and "Q", and two "=" complete the
    // group of four.
    struct Case {
        NSData data;
        const char* text;
    } cases[] = {
        {bytes({}), ""},
        {bytes({0x4d}), "TQ=="},
        {bytes({0x4d, 0x61}), "TWE="},
        {bytes({0x4d, 0x61, 0x6e}), "TWFu"},
        {bytes({0xff, 0xfe, 0xfd, 0x00}), "//79AA=="},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(CommonFunc::base64EncodedStringFrom(c.data), c.text);
        EXPECT_EQ(Base64Helper::base64EncodedStringFrom(c.data), c.text);
    }
    EXPECT_EQ(CommonFunc::base64StringFromText("摄像机"), "5pGE5YOP5py6");
    EXPECT_EQ(Base64Helper::base64StringFromText(""), "");
}

TEST(Base64, TheReaderSkipsSpacesAndPaddingAnywhereAndRefusesTheRest) {
    // The optional keeps a refused text apart from an empty one, which decodes to zero bytes.
    // "TWE" carries 18 bits, enough for two bytes, but a single character left over holds only six
    // bits and cannot make a byte.
    struct Case {
        const char* text;
        std::optional<std::string> decoded;
    } cases[] = {
        {"TWFu", "Man"},
        {"TW\nFu\r\n TQ==", "ManM"},
        {"T=W=F=u", "Man"},
        {"TWE", "Ma"},
        {"", ""},
        {"TWFuT", std::nullopt},    // five characters: one dangles
        {"TW-u", std::nullopt},     // outside the alphabet
        {"TWFu\xc3\xa9", std::nullopt},  // not ASCII
    };
    for (const auto& c : cases) {
        auto data = CommonFunc::dataWithBase64EncodedString(c.text);
        // Stops on a mismatch, so that the expected value is known to exist when it is
        // dereferenced below.
        ASSERT_EQ(data.has_value(), c.decoded.has_value()) << c.text;
        if (data) {
            EXPECT_EQ(data->string(), *c.decoded) << c.text;
        }
    }
    EXPECT_EQ(CommonFunc::textFromBase64String("5pGE5YOP5py6"), "摄像机");
    // This function returns a plain string, so a refused text comes back looking the same as an
    // empty one.
    EXPECT_EQ(CommonFunc::textFromBase64String("@@@"), "");
}

TEST(Base64, UrlSafeTextsReadWithoutSpaces) {
    Base64Helper helper;
    // The space is part of the encoded text here, and it is removed from the decoded result.
    EXPECT_EQ(helper.Base64Deconding(CommonFunc::base64StringFromText("a b?c>")), "ab?c>");
    EXPECT_EQ(helper.Base64Deconding("P z8-"), "?\?>");  // "-" is "+"
    EXPECT_EQ(helper.Base64Deconding("YWJj"), "abc");
}

TEST(CommonFunc, DESRoundTripsWithShortAndLongKeys) {
    NSData plain = NSData::dataWithString("alarm.wav bytes");
    for (const char* key : {"", "k", "12345678", "a key longer than eight bytes"}) {
        auto cipher = CommonFunc::DESEncrypt(plain, key);
        ASSERT_TRUE(cipher) << key;
        // The text has 15 bytes, which fill up to two blocks of eight, so the length is 16 for
        // each key.
        EXPECT_EQ(cipher->length(), 16u);
        auto back = CommonFunc::DESDecrypt(*cipher, key);
        ASSERT_TRUE(back);
        EXPECT_EQ(back->string(), "alarm.wav bytes");
    }
    // Only the first eight bytes of the key count; a wrong key does not give the text back.
    EXPECT_EQ(CommonFunc::DESEncrypt(plain, "12345678")->vector(), CommonFunc::DESEncrypt(plain, "12345678xyz")->vector());
    // A wrong key may give no result or give other bytes, so both outcomes pass.
    auto wrong = CommonFunc::DESDecrypt(*CommonFunc::DESEncrypt(plain, "right"), "wrong");
    EXPECT_TRUE(!wrong || wrong->string() != "alarm.wav bytes");
    EXPECT_FALSE(CommonFunc::DESDecrypt(bytes({1, 2, 3}), "key"));  // not whole blocks
}

TEST(Base64Helper, MD5HexDigest) {
    // Empty input still gives a full digest of 32 lowercase hex digits.
    EXPECT_EQ(Base64Helper::md5HexDigest(""), "d41d8cd98f00b204e9800998ecf8427e");
    EXPECT_EQ(Base64Helper::md5HexDigest("The quick brown fox jumps over the lazy dog"), "9e107d9d372bb6826bd81d3542a419d6");
}

}  // namespace
