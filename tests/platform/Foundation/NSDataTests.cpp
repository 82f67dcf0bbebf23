/*
 * Checks a byte buffer's text forms, Base64, compression, CRC-32 and file access. Most tests
 * encode known bytes, compare the output with a fixed value and decode it again. Failures come
 * back as empty optionals or false, with an NSError filled in for the file calls that pass one, so
 * bad input is tested as closely as good input. File tests work under a temporary folder, and the
 * last one installs an interruption hook that it must remove before it ends.
 */
#include <gtest/gtest.h>

#include <limits>
#include <sys/stat.h>

#include "Foundation/NSData.h"
#include "Foundation/NSError.h"
#include "Foundation/NSPathUtilities.h"
#include "support/TestSupport.h"

namespace {

NSData bytesOf(std::initializer_list<uint8_t> bytes) { return NSData(std::vector<uint8_t>(bytes)); }

// Fills the buffer with 3, 10, 17 and so on, modulo 256. Because 7 is odd, 256 bytes in a row are
// all different, so lost or swapped bytes show up in comparisons.
NSData countingBytes(size_t length) {
    std::vector<uint8_t> bytes(length);
    for (size_t i = 0; i < length; ++i) bytes[i] = static_cast<uint8_t>(i * 7 + 3);
    return NSData(std::move(bytes));
}

TEST(NSData, HexAndDescription) {
    // Hex is lowercase with two digits a byte. The description puts a space after each four bytes,
    // and the last group may be shorter.
    struct Case {
        NSData data;
        const char* hex;
        const char* description;
    } cases[] = {
        {NSData(), "", "<>"},
        {bytesOf({0x0a}), "0a", "<0a>"},
        {bytesOf({0x0a, 0x1b, 0xff, 0x00}), "0a1bff00", "<0a1bff00>"},
        {bytesOf({0x0a, 0x1b, 0xff, 0x00, 0x12}), "0a1bff0012", "<0a1bff00 12>"},
        {bytesOf({1, 2, 3, 4, 5, 6, 7, 8, 0xab}), "0102030405060708ab", "<01020304 05060708 ab>"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.data.hexString(), c.hex);
        EXPECT_EQ(c.data.description(), c.description);
    }
}

TEST(NSData, Base64KnownValues) {
    // RFC 4648 section 10: one and two bytes left over end in "==" and "=".
    const std::pair<const char*, const char*> cases[] = {
        {"", ""},         {"f", "Zg=="},         {"fo", "Zm8="},         {"foo", "Zm9v"},
        {"foob", "Zm9vYg=="}, {"fooba", "Zm9vYmE="}, {"foobar", "Zm9vYmFy"}, {"\xff\xfe", "//4="},
    };
    // The pair with bytes ff fe gives "//4=", which shows that the standard alphabet with / is
    // used, not the URL variant.
    for (const auto& [plain, encoded] : cases) {
        EXPECT_EQ(NSData::dataWithString(plain).base64EncodedStringWithOptions(), encoded);
        auto decoded = NSData::initWithBase64EncodedString(encoded);
        // Empty text decodes to empty data, which is a success and differs from an empty optional.
        ASSERT_TRUE(decoded) << encoded;
        EXPECT_EQ(decoded->string(), plain);
    }
}

TEST(NSData, Base64LineOptions) {
    // Each three bytes become four characters, so 60, 48 and 96 bytes give 80, 64 and 128
    // characters without padding.
    const std::string plain80 = countingBytes(60).base64EncodedStringWithOptions();  // 80 characters
    const std::string plain64 = countingBytes(48).base64EncodedStringWithOptions();
    const std::string plain128 = countingBytes(96).base64EncodedStringWithOptions();
    ASSERT_EQ(plain80.size(), 80u);
    // A line length alone ends lines with \r\n. Naming one line end uses just that one, and naming
    // both gives \r\n again.
    struct Case {
        size_t length;
        NSDataBase64EncodingOptions options;
        std::string expected;
    } cases[] = {
        {60, 0, plain80},
        {60, NSDataBase64Encoding64CharacterLineLength, plain80.substr(0, 64) + "\r\n" + plain80.substr(64)},
        {60, NSDataBase64Encoding76CharacterLineLength, plain80.substr(0, 76) + "\r\n" + plain80.substr(76)},
        {60, NSDataBase64Encoding64CharacterLineLength | NSDataBase64EncodingEndLineWithCarriageReturn,
         plain80.substr(0, 64) + "\r" + plain80.substr(64)},
        {60, NSDataBase64Encoding64CharacterLineLength | NSDataBase64EncodingEndLineWithLineFeed,
         plain80.substr(0, 64) + "\n" + plain80.substr(64)},
        {60,
         NSDataBase64Encoding76CharacterLineLength | NSDataBase64EncodingEndLineWithCarriageReturn |
             NSDataBase64EncodingEndLineWithLineFeed,
         plain80.substr(0, 76) + "\r\n" + plain80.substr(76)},
        // A line end without a line length wraps nothing.
        {60, NSDataBase64EncodingEndLineWithLineFeed, plain80},
        // Exactly one or two full lines: no line end after the last one.
        {48, NSDataBase64Encoding64CharacterLineLength, plain64},
        {96, NSDataBase64Encoding64CharacterLineLength, plain128.substr(0, 64) + "\r\n" + plain128.substr(64)},
    };
    for (const auto& c : cases) {
        auto data = countingBytes(c.length);
        auto encoded = data.base64EncodedStringWithOptions(c.options);
        EXPECT_EQ(encoded, c.expected) << "options " << c.options;
        // Strict decoding refuses the line ends; ignoring unknown characters gets the bytes back.
        EXPECT_EQ(NSData::initWithBase64EncodedString(encoded).has_value(), encoded.find_first_of("\r\n") == std::string::npos);
        // The result is compared as an optional, so a failed decode shows as a mismatch and is not
        // dereferenced.
        EXPECT_EQ(NSData::initWithBase64EncodedString(encoded, NSDataBase64DecodingIgnoreUnknownCharacters), data);
        EXPECT_EQ(NSData::initWithBase64EncodedData(data.base64EncodedDataWithOptions(c.options),
                                                    NSDataBase64DecodingIgnoreUnknownCharacters),
                  data);
    }
}

TEST(NSData, Base64Decoding) {
    // Ignoring unknown characters drops line ends, spaces, * and non-ASCII bytes, even between two
    // padding signs, but it does not relax the padding rules: "Zm9vYg" is refused in both modes.
    struct Case {
        const char* text;
        std::optional<std::string> strict;
        std::optional<std::string> ignoringUnknown;
    } cases[] = {
        {"", "", ""},
        {"Zm9vYmFy", "foobar", "foobar"},
        {"Zm9v\r\nYmFy", std::nullopt, "foobar"},
        {"Zm9v YmFy\n", std::nullopt, "foobar"},
        {"Zm9v*YmFy", std::nullopt, "foobar"},
        {"Zm9v\xc3\xa9YmFy", std::nullopt, "foobar"},
        {"Zm9vYg", std::nullopt, std::nullopt},      // padding missing
        {"Zm9vY===", std::nullopt, std::nullopt},    // too much padding
        {"Zg==Zg==", std::nullopt, std::nullopt},    // data after padding
        {"Zm9vYg=\n=", std::nullopt, "foob"},
        {"Z", std::nullopt, std::nullopt},
        {"Zm9vY", std::nullopt, std::nullopt},
        {"====", std::nullopt, std::nullopt},
        {"Zm9vYmFy====", std::nullopt, std::nullopt},
    };
    for (const auto& c : cases) {
        auto strict = NSData::initWithBase64EncodedString(c.text);
        auto lenient = NSData::initWithBase64EncodedString(c.text, NSDataBase64DecodingIgnoreUnknownCharacters);
        EXPECT_EQ(strict.has_value(), c.strict.has_value()) << c.text;
        EXPECT_EQ(lenient.has_value(), c.ignoringUnknown.has_value()) << c.text;
        // Contents are compared when both sides have a value; a disagreement about success has
        // been reported just above.
        if (strict && c.strict) {
            EXPECT_EQ(strict->string(), *c.strict) << c.text;
        }
        if (lenient && c.ignoringUnknown) {
            EXPECT_EQ(lenient->string(), *c.ignoringUnknown) << c.text;
        }
    }
}

TEST(NSData, Base64RoundTripsEveryByte) {
    std::vector<uint8_t> all(256);
    for (int i = 0; i < 256; ++i) all[i] = static_cast<uint8_t>(i);
    // The lengths cover remainders of 0, 1 and 2 after division by three, which decide the
    // padding, along with the empty buffer.
    for (size_t length : {0u, 1u, 2u, 3u, 255u, 256u}) {
        NSData data(std::vector<uint8_t>(all.begin(), all.begin() + length));
        EXPECT_EQ(NSData::initWithBase64EncodedString(data.base64EncodedStringWithOptions()), data);
    }
}

TEST(NSData, CompressionRoundTrips) {
    std::string text;
    // Only 37 different lines repeat, so the text shrinks well below the quarter demanded later.
    for (int i = 0; i < 2000; ++i) text += "line " + std::to_string(i % 37) + " of a compressible text\n";
    const NSData original = NSData::dataWithString(text);
    // In zlib, -1 selects the default level, 0 stores without compressing and 9 compresses
    // hardest.
    for (int level : {-1, 0, 1, 9}) {
        auto gzip = original.gzipDeflate(level);
        auto zlib = original.zlibDeflate(level);
        ASSERT_TRUE(gzip && zlib) << level;
        EXPECT_TRUE(gzip->isGzippedData());
        EXPECT_FALSE(zlib->isGzippedData());
        // Level 0 adds a header and a trailer without shrinking anything, so the size check would
        // fail there.
        if (level != 0) {
            EXPECT_LT(gzip->length(), original.length() / 4);
        }
        EXPECT_EQ(gzip->gzipInflate(), original);
        EXPECT_EQ(zlib->zlibInflate(), original);
        EXPECT_EQ(zlib->gzipInflate(), original);  // the header is detected
        EXPECT_FALSE(gzip->zlibInflate());         // a zlib reader does not take gzip
    }
    // Levels above 9 do not exist in zlib, so the call must fail.
    EXPECT_FALSE(original.gzipDeflate(10));
    // Empty data stays empty in both directions; no bare gzip header and trailer are produced.
    EXPECT_EQ(NSData().gzipDeflate(), NSData());
    EXPECT_EQ(NSData().gzipInflate(), NSData());
}

TEST(NSData, InflateRefusesBadInput) {
    // The long run compresses to very little but expands to 100004 bytes, which the output bounds
    // below rely on.
    const NSData original = NSData::dataWithString(std::string(100000, 'a') + "tail");
    const NSData gzip = *original.gzipDeflate();
    const NSData zlib = *original.zlibDeflate();
    NSData flipped = gzip;
    flipped.mutableVector()[gzip.length() / 2] ^= 0x55;
    NSData badChecksum = gzip;
    // A gzip stream ends with four bytes of CRC-32 and four of length, so length - 6 falls inside
    // the checksum. The content still inflates correctly, and comparing the checksum is what
    // exposes the change.
    badChecksum.mutableVector()[gzip.length() - 6] ^= 0x01;  // the CRC-32 of the trailer

    // Cutting 10 bytes removes the 8-byte trailer and the last two bytes of compressed data. The
    // first 10 bytes alone are a gzip header with nothing after it.
    const std::pair<const char*, NSData> gzipCases[] = {
        {"not compressed", NSData::dataWithString("plain text, not compressed at all")},
        {"truncated", gzip.subdataWithRange(0, gzip.length() - 10)},
        {"header only", gzip.subdataWithRange(0, 10)},
        {"corrupted", flipped},
        {"bad checksum", badChecksum},
    };
    for (const auto& [what, data] : gzipCases) EXPECT_FALSE(data.gzipInflate()) << what;
    // Without its last byte the zlib checksum is incomplete, so the call must fail even if the
    // content itself was recovered.
    EXPECT_FALSE(zlib.subdataWithRange(0, zlib.length() - 1).zlibInflate());
    EXPECT_FALSE(NSData::dataWithString("xyz").zlibInflate());

    // Output past the bound fails instead of growing without end.
    EXPECT_FALSE(gzip.gzipInflate(50000));
    // The bound is inclusive: output of exactly that size is accepted.
    EXPECT_EQ(gzip.gzipInflate(original.length()), original);
    // The largest possible bound must not overflow when buffer sizes are worked out from it.
    EXPECT_EQ(gzip.gzipInflate(std::numeric_limits<NSUInteger>::max()), original);
}

TEST(NSData, IsGzippedAndCRC) {
    EXPECT_FALSE(NSData().isGzippedData());
    EXPECT_FALSE(bytesOf({0x1f}).isGzippedData());
    // Just the two leading bytes are examined, so this passes without being a complete gzip
    // stream.
    EXPECT_TRUE(bytesOf({0x1f, 0x8b}).isGzippedData());
    EXPECT_EQ(NSData::dataWithString("123456789").crc32(), 0xCBF43926u);  // the standard check value
    EXPECT_EQ(NSData().crc32(), 0u);
}

TEST(NSData, FileRoundTripAndErrors) {
    NimbravaTest::ScopedTemporaryHome home;
    const std::string path = home.path() + "/file.bin";
    const NSData data = countingBytes(100000);
    // The second pass writes over the file left by the first, so the atomic path is also tested as
    // a replacement.
    for (bool atomically : {false, true}) {
        NSError error;
        ASSERT_TRUE(data.writeToFile(path, atomically, &error)) << error.description();
        EXPECT_EQ(NSData::dataWithContentsOfFile(path), data);
    }

    NSError error;
    EXPECT_FALSE(NSData::dataWithContentsOfFile(home.path() + "/missing", &error));
    EXPECT_EQ(error.domain, NSCocoaErrorDomain);
    EXPECT_EQ(error.code, 260);
    // A folder exists but cannot be read as data, so its code differs from the one for a missing
    // path.
    EXPECT_FALSE(NSData::dataWithContentsOfFile(home.path(), &error));  // a folder
    EXPECT_EQ(error.code, 256);

    for (bool atomically : {false, true}) {
        // Clearing the error first proves that the code comes from this call and not from an
        // earlier failure.
        error = {};
        // Missing parent folders are not created, and both ways of writing report the same code.
        EXPECT_FALSE(data.writeToFile(home.path() + "/no/such/folder/file", atomically, &error));
        EXPECT_EQ(error.code, 4);
    }
}

TEST(NSData, AtomicWriteKeepsModeAndSurvivesAnInterruption) {
    NimbravaTest::ScopedTemporaryHome home;
    const std::string path = home.path() + "/private.bin";
    ASSERT_TRUE(NSData::dataWithString("old").writeToFile(path, true));
    ::chmod(path.c_str(), 0600);
    // The file already exists with mode 0600. A replacement written as a new file would get
    // default permissions, so the old mode has to be carried over.
    ASSERT_TRUE(NSData::dataWithString("new").writeToFile(path, true));
    struct stat info {};
    ASSERT_EQ(::stat(path.c_str(), &info), 0);
    // The mask keeps the permission bits and drops the file type that st_mode also holds.
    EXPECT_EQ(info.st_mode & 0777, 0600u);

    // Returning false from the hook makes the atomic write give up. The call must then report
    // failure and leave the target as it was.
    NimbravaSetAtomicWriteInterruption([](const std::string&) { return false; });
    EXPECT_FALSE(NSData::dataWithString("lost").writeToFile(path, true));
    // The hook stays installed until it is cleared, so leaving it would make later atomic writes
    // fail too.
    NimbravaSetAtomicWriteInterruption(nullptr);
    EXPECT_EQ(NSData::dataWithContentsOfFile(path)->string(), "new");
}

}  // namespace
