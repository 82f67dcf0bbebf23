/*
 * Checks conversions of binary data: push tokens to hex, Base64 in both directions, AES and triple
 * DES, and JPEG encoding under a size limit. Helpers that can fail return an optional, and the
 * tests treat an empty one as the error result. The ciphers are compared with fixed ciphertext and
 * also decrypted again, so an error made equally in both directions still shows. Inputs are fixed
 * or generated from a constant seed.
 */
#include <gtest/gtest.h>

#include <cstdint>

#include "CoreGraphics/CGContext.h"
#include "PLXFoundation/NSData+LVData.h"
#include "UIKit/UIGraphicsImageRenderer.h"
#include "UIKit/UIImage.h"

using namespace LVData;

namespace {

NSData bytes(std::initializer_list<uint8_t> values) { return NSData(std::vector<uint8_t>(values)); }

// Two digits make one byte, so "1230" becomes 0x12, 0x30. Writing the condition as i + 1 < size
// avoids subtracting from an unsigned zero on empty text, and it drops an odd last digit. A pair
// that does not start with a hex digit makes stoi throw.
NSData fromHex(const std::string& hex) {
    std::vector<uint8_t> out;
    for (size_t i = 0; i + 1 < hex.size(); i += 2) out.push_back(static_cast<uint8_t>(std::stoi(hex.substr(i, 2), nullptr, 16)));
    return NSData(std::move(out));
}

// A picture of coloured noise, which JPEG cannot make small at high quality.
std::shared_ptr<UIImage> noiseImage(CGFloat side) {
    auto renderer = UIGraphicsImageRenderer::rendererWithSize(CGSizeMake(side, side));
    return renderer->imageWithActions([side](UIGraphicsImageRendererContext& context) {
        // The constant seed makes the sequence repeatable. The 32-bit state wraps on overflow,
        // which is well defined for unsigned values.
        uint32_t state = 12345;
        auto next = [&state] {
            state = state * 1103515245 + 12345;
            // The value is taken from bits 16 to 23 because the low bits of such a generator
            // repeat after very few steps.
            return static_cast<CGFloat>((state >> 16) & 0xFF) / 255;
        };
        for (CGFloat y = 0; y < side; y += 2)
            for (CGFloat x = 0; x < side; x += 2) {
                CGContextSetRGBFillColor(context.CGContext(), next(), next(), next(), 1);
                CGContextFillRect(context.CGContext(), CGRectMake(x, y, 2, 2));
            }
    });
}

TEST(LVData, APNsTokenAsHexDigits) {
    // Every byte must give two digits, leading zeros included: 0x0a becomes "0a" and 0x00 becomes
    // "00", so five bytes make ten digits.
    EXPECT_EQ(lv_replacingAPNsTokenWithData(bytes({0x0a, 0x1b, 0xff, 0x00, 0x12})), "0a1bff0012");
    EXPECT_EQ(lv_replacingAPNsTokenWithData(NSData()), "");
}

TEST(LVData, Base64ToData) {
    // The "(null)" case needs its own rule. With the brackets skipped, "null" is a complete group
    // of four alphabet characters and would decode to three bytes, yet none is expected.
    struct Case {
        const char* text;
        std::optional<std::string> expected;
    } cases[] = {
        {"aGVsbG8=", "hello"},
        {"aGVs\r\nbG8=", "hello"},  // characters outside the alphabet are skipped
        {"aGVs bG8=*", "hello"},
        {"", std::nullopt},
        {"(null)", std::nullopt},
        {"!!!!", std::nullopt},  // nothing left: an empty result is none
        {"aGVsbG8", std::nullopt},  // an incomplete group
    };
    for (const auto& c : cases) {
        auto data = lv_transformDataWithBase64EncodedString(c.text);
        EXPECT_EQ(data ? std::optional<std::string>(data->string()) : std::nullopt, c.expected) << c.text;
    }
}

TEST(LVData, Base64WithLineWidths) {
    EXPECT_EQ(lv_transformBase64EncodedStringWithData(NSData(), 64), std::nullopt);

    const NSData thirty = NSData::dataWithString(std::string(30, 'x'));  // 40 characters of Base64
    const std::string plain = thirty.base64EncodedStringWithOptions();
    ASSERT_EQ(plain.size(), 40u);
    // The width is rounded down to a multiple of four, so that a group is not split: 10 gives
    // lines of 8 and 17 gives lines of 16, while 1 and 3 round to 0 and leave one line. At 40 or
    // more the text fits, and no break follows it.
    struct Case {
        NSUInteger width;
        std::string expected;
    } cases[] = {
        {0, plain},
        {1, plain},  // chunks of no characters: one line
        {3, plain},
        {40, plain},
        {99, plain},
        {10, plain.substr(0, 8) + "\r\n" + plain.substr(8, 8) + "\r\n" + plain.substr(16, 8) + "\r\n" + plain.substr(24, 8) +
                 "\r\n" + plain.substr(32, 8)},
        {17, plain.substr(0, 16) + "\r\n" + plain.substr(16, 16) + "\r\n" + plain.substr(32)},
    };
    for (const auto& c : cases) EXPECT_EQ(lv_transformBase64EncodedStringWithData(thirty, c.width), c.expected) << c.width;

    const NSData sixty = NSData::dataWithString(std::string(60, 'y'));  // 80 characters
    const std::string long64 = *lv_transformBase64EncodedStringWithData(sixty, 64);
    // 64 and 76 are already multiples of four, so the break sits exactly there. At 64 the 80
    // characters gain one two-character break, hence 82.
    EXPECT_EQ(long64.substr(64, 2), "\r\n");
    EXPECT_EQ(long64.size(), 82u);
    EXPECT_EQ(lv_transformBase64EncodedStringWithData(sixty, 76)->substr(76, 2), "\r\n");
}

TEST(LVData, AESAgreesWithAKnownVectorAndRoundTrips) {
    const NSData plain = NSData::dataWithString("hello world");
    const NSData iv = NSData::dataWithString("fedcba9876543210");
    // A 16-byte key selects AES-128, and the vector has the length of one block. The 11 bytes of
    // text are padded to 16, so the expected ciphertext is a single block.
    auto encrypted = lv_encryptedDataWithAESKey(plain, "0123456789abcdef", iv);
    ASSERT_TRUE(encrypted);
    EXPECT_EQ(*encrypted, fromHex("1230aa04e547a446d75c38ce7b6d10d6"));
    EXPECT_EQ(lv_decryptedDataWithAESKey(*encrypted, "0123456789abcdef", iv), plain);

    const std::string key256(32, 'k');
    // In UTF-8 the tail takes 3 + 3 + 4 = 10 bytes, so 1010 bytes are padded up to 1024, which is
    // 64 blocks. The 32-byte key selects AES-256.
    const NSData big = NSData::dataWithString(std::string(1000, 'z') + "中文😀");
    auto sealed = lv_encryptedDataWithAESKey(big, key256, iv);
    ASSERT_TRUE(sealed);
    EXPECT_EQ(sealed->length(), 1024u);  // padded to whole blocks, cut to what was produced
    EXPECT_EQ(lv_decryptedDataWithAESKey(*sealed, key256, iv), big);
    // Padding is added even when there is nothing to pad, so empty input gives one whole block.
    EXPECT_EQ(lv_encryptedDataWithAESKey(NSData(), key256, iv)->length(), 16u);
}

TEST(LVData, AESErrorsGiveNone) {
    const NSData iv(std::vector<uint8_t>(16, 0));
    const NSData plain = NSData::dataWithString("hello world");
    // A key of nine bytes matches none of the AES key sizes of 16, 24 and 32, and neither does an
    // empty one.
    EXPECT_FALSE(lv_encryptedDataWithAESKey(plain, "short key", iv));
    EXPECT_FALSE(lv_encryptedDataWithAESKey(plain, "", iv));
    auto encrypted = lv_encryptedDataWithAESKey(plain, "0123456789abcdef", iv);
    ASSERT_TRUE(encrypted);
    EXPECT_FALSE(lv_decryptedDataWithAESKey(*encrypted, "fedcba9876543210", iv));  // wrong key: bad padding
    // Ten bytes are not a whole block, so decryption must fail even with the right key.
    EXPECT_FALSE(lv_decryptedDataWithAESKey(encrypted->subdataWithRange(0, 10), "0123456789abcdef", iv));
}

TEST(LVData, AShortVectorIsFilledWithZerosNotReadPast) {
    const NSData plain = NSData::dataWithString("vector");
    const NSData zeros(std::vector<uint8_t>(16, 0));
    const NSData shortIV = NSData::dataWithString("abc");
    NSData padded = shortIV;
    // Three bytes plus thirteen zeros make a full 16-byte vector, which must encrypt exactly like
    // the short one.
    padded.appendData(NSData(std::vector<uint8_t>(13, 0)));
    EXPECT_EQ(lv_encryptedDataWithAESKey(plain, "0123456789abcdef", shortIV),
              lv_encryptedDataWithAESKey(plain, "0123456789abcdef", padded));
    EXPECT_EQ(lv_encryptedDataWithAESKey(plain, "0123456789abcdef", NSData()),
              lv_encryptedDataWithAESKey(plain, "0123456789abcdef", zeros));
    // This vector has 23 bytes; those after the first 16 must have no effect.
    NSData longIV = padded;
    longIV.appendData(NSData::dataWithString("ignored"));
    EXPECT_EQ(lv_encryptedDataWithAESKey(plain, "0123456789abcdef", longIV),
              lv_encryptedDataWithAESKey(plain, "0123456789abcdef", padded));
}

TEST(LVData, TripleDES) {
    const NSData plain = NSData::dataWithString("hello world");
    const NSData iv = NSData::dataWithString("12345678");
    // Triple DES takes a 24-byte key, 10 digits and 14 letters here, and an 8-byte vector. The 11
    // bytes of text fill two 8-byte blocks, hence 16 bytes of output.
    const std::string key = "0123456789abcdefghijklmn";
    auto encrypted = lv_encryptedDataWith3DESKey(plain, key, iv);
    ASSERT_TRUE(encrypted);
    EXPECT_EQ(*encrypted, fromHex("7e9194cc827a325db9c765859716cc97"));
    EXPECT_EQ(lv_decryptedDataWith3DEKey(*encrypted, key, iv), plain);
    EXPECT_FALSE(lv_encryptedDataWith3DESKey(plain, "too short", iv));
    EXPECT_FALSE(lv_decryptedDataWith3DEKey(encrypted->subdataWithRange(0, 5), key, iv));
}

TEST(LVData, CompressionStepsTheQualityDownToTheSize) {
    EXPECT_FALSE(lv_compressOriginalImage(nullptr, 0.5));

    auto image = noiseImage(120);
    ASSERT_TRUE(image);
    // A limit the first encoding meets: that encoding, at the given quality.
    auto roomy = lv_compressOriginalImage(image, 1000);
    ASSERT_TRUE(roomy);
    EXPECT_EQ(*roomy, *UIImageJPEGRepresentation(image, 1000));

    const NSData best = *UIImageJPEGRepresentation(image, 0.9);
    // A kilobyte counts as 1000 bytes, so the encoding at 0.9 must exceed 20000 bytes or the 20 kB
    // limit below would not force the quality down.
    ASSERT_GT(best.length(), 20000u) << "the picture must need smaller qualities";
    auto small = lv_compressOriginalImage(image, 20);  // 20 kB
    ASSERT_TRUE(small);
    ASSERT_GE(small->length(), 2u);
    // 0xFF 0xD8 is the marker that begins every JPEG stream.
    EXPECT_EQ(small->bytes()[0], 0xFF);
    EXPECT_EQ(small->bytes()[1], 0xD8);
    EXPECT_LT(small->length(), best.length());
    EXPECT_LE(static_cast<double>(small->length()) / 1000, 20.0);

    // A limit nothing meets ends at the lowest quality without looping on.
    auto tiny = lv_compressOriginalImage(image, 0.001);
    ASSERT_TRUE(tiny);
    EXPECT_LE(tiny->length(), small->length());
}

}  // namespace
