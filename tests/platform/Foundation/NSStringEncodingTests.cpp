/*
 * Checks how text held as UTF-8 is turned into bytes of other encodings and back, and how percent
 * escapes and text files behave. Tables of cases drive most of the tests, and a trace in their
 * loops names the row that failed. Two ways of failing recur: a conversion to bytes reports zero
 * length or empty data, while a decoder returns no value, which differs from an empty text. The
 * file test goes through the same encodings with real files, so its expected sizes and failures
 * follow from the conversions checked before it.
 */
#include <gtest/gtest.h>

#include "Foundation/NSError.h"
#include "Foundation/NSPathUtilities.h"
#include "Foundation/NSString.h"
#include "support/TestSupport.h"

namespace {

struct ByteCountCase {
    std::string text;
    NSUInteger utf8, gb18030;
};

// A device name may take at most 31 GB18030 bytes: an ideograph counts 2, ASCII 1, emoji 4.
TEST(NSStringEncoding, CountsBytesInUTF8AndGB18030) {
    // The mixed row shows the sum: two ideographs and three letters take 2*3+3 = 9 bytes in UTF-8
    // but 2*2+3 = 7 in GB18030. Fifteen ideographs give 30 bytes and still fit the limit of 31,
    // while sixteen give 32 and do not.
    const ByteCountCase cases[] = {
        {"", 0, 0},
        {"camera1", 7, 7},
        {"客厅", 6, 4},
        {"客厅cam", 9, 7},
        {"\U0001F600", 4, 4},
        {"é", 2, 2},
        {"一二三四五六七八九十一二三四五", 45, 30},
        {"一二三四五六七八九十一二三四五六", 48, 32},
        {"，。", 6, 4},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(NSString::lengthOfBytesUsingEncoding(c.text, NSUTF8StringEncoding), c.utf8);
        EXPECT_EQ(NSString::lengthOfBytesUsingEncoding(c.text, NSGB18030StringEncoding), c.gb18030);
        // The count and the real conversion must agree, or a name could pass a length check and
        // still be too long once encoded.
        EXPECT_EQ(NSString::dataUsingEncoding(c.text, NSGB18030StringEncoding).length(), c.gb18030);
    }
}

TEST(NSStringEncoding, RoundTripsThroughEachEncoding) {
    const NSStringEncoding encodings[] = {NSUTF8StringEncoding, NSUnicodeStringEncoding, NSUTF16BigEndianStringEncoding,
                                          NSUTF16LittleEndianStringEncoding, NSGB18030StringEncoding};
    // Mixes ASCII, ideographs and an emoji beyond U+FFFF, so that UTF-16 needs a surrogate pair
    // and GB18030 a four-byte form.
    const std::string text = "门铃 Doorbell \U0001F514";
    for (NSStringEncoding encoding : encodings) {
        SCOPED_TRACE(encoding);
        EXPECT_TRUE(NSString::canBeConvertedToEncoding(text, encoding));
        NSData data = NSString::dataUsingEncoding(text, encoding);
        // For NSUnicodeStringEncoding the data starts with a byte order mark. Reading has to
        // consume it, or the text would come back with an extra character in front.
        EXPECT_EQ(NSString::initWithData(data, encoding), text);
    }
    EXPECT_EQ(NSString::dataUsingEncoding("中", NSGB18030StringEncoding).vector(), (std::vector<uint8_t>{0xD6, 0xD0}));
    // The mark FF FE announces little-endian units, so A follows as 41 00. Without the mark these
    // bytes would be read in the other order, as the next check shows.
    EXPECT_EQ(NSString::dataUsingEncoding("A", NSUnicodeStringEncoding).vector(), (std::vector<uint8_t>{0xFF, 0xFE, 0x41, 0}));
    EXPECT_EQ(NSString::initWithBytes("\0A", 2, NSUnicodeStringEncoding), "A");  // no mark: big-endian
    EXPECT_EQ(NSString::initWithBytes("caf\xE9", 4, NSISOLatin1StringEncoding), "café");
}

TEST(NSStringEncoding, RefusesWhatTheEncodingCannotHold) {
    EXPECT_FALSE(NSString::canBeConvertedToEncoding("café", NSASCIIStringEncoding));
    // Zero stands for failure here but is also the right count for an empty text, so only
    // canBeConvertedToEncoding tells the two apart.
    EXPECT_EQ(NSString::lengthOfBytesUsingEncoding("café", NSASCIIStringEncoding), 0u);
    EXPECT_TRUE(NSString::dataUsingEncoding("café", NSASCIIStringEncoding).isEmpty());
    // With the last argument true the conversion is lossy: é becomes a question mark instead of
    // making the whole call fail.
    EXPECT_EQ(NSString::dataUsingEncoding("café", NSASCIIStringEncoding, true).string(), "caf?");
    EXPECT_FALSE(NSString::canBeConvertedToEncoding("\xFF", NSUTF8StringEncoding));
    EXPECT_FALSE(NSString::canBeConvertedToEncoding("x", 0xDEAD));

    const std::pair<std::string, NSStringEncoding> invalid[] = {
        {"\xC3\x28", NSUTF8StringEncoding},        // broken sequence
        {"\xED\xA0\x80", NSUTF8StringEncoding},    // encoded surrogate
        {"\xC0\xAF", NSUTF8StringEncoding},        // overlong
        {"\x80", NSASCIIStringEncoding},
        {"\xD8\x3D", NSUTF16BigEndianStringEncoding},  // lone high surrogate
        {"\x41", NSUTF16LittleEndianStringEncoding},   // odd length
        {"\x81", NSGB18030StringEncoding},             // truncated double byte
    };
    for (const auto& [bytes, encoding] : invalid) {
        SCOPED_TRACE(encoding);
        EXPECT_FALSE(NSString::initWithBytes(bytes.data(), bytes.size(), encoding));
    }
    // Empty data is valid input and yields a present, empty text, unlike the rows above, which
    // yield no value.
    EXPECT_EQ(NSString::initWithData(NSData(), NSUTF8StringEncoding), "");
}

struct PercentCase {
    std::string text, encoded;
};

TEST(NSStringEncoding, PercentEncodesUTF8BytesOutsideTheSet) {
    auto query = NSCharacterSet::URLQueryAllowedCharacterSet();
    const PercentCase cases[] = {
        {"a b", "a%20b"},
        {"你好", "%E4%BD%A0%E5%A5%BD"},
        {"k=v&x=1+2/?", "k=v&x=1+2/?"},  // legal in a query, kept
        {"100%", "100%25"},
        {"#tag", "%23tag"},
        {"\U0001F600", "%F0%9F%98%80"},
        {"http://a.b/c d.png", "http://a.b/c%20d.png"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        std::string encoded = NSString::stringByAddingPercentEncodingWithAllowedCharacters(c.text, query);
        EXPECT_EQ(encoded, c.encoded);
        // Decoding restores the input only because the percent sign itself is escaped: 100%
        // becomes 100%25, and a bare sign at the end would be refused.
        EXPECT_EQ(NSString::stringByRemovingPercentEncoding(encoded), c.text);
    }
    // A set with fewer members escapes more.
    auto strict = NSCharacterSet::URLQueryAllowedCharacterSet();
    // Taking these characters out of the set forces their escape, as a value inside a query needs:
    // otherwise & and = in it would read as separators.
    strict.removeCharactersInString("!*'();:@&=+$,/?%#[]");
    EXPECT_EQ(NSString::stringByAddingPercentEncodingWithAllowedCharacters("a+b=c&d", strict), "a%2Bb%3Dc%26d");

    EXPECT_EQ(NSString::stringByRemovingPercentEncoding("%e4%bd%a0"), "你");
    // A plus sign stays a plus sign; it is not turned into a space as form decoding would do.
    EXPECT_EQ(NSString::stringByRemovingPercentEncoding("a+b"), "a+b");
    // One malformed escape makes the whole call return no value; the text is not passed through
    // half decoded.
    EXPECT_FALSE(NSString::stringByRemovingPercentEncoding("%"));
    EXPECT_FALSE(NSString::stringByRemovingPercentEncoding("%2"));
    EXPECT_FALSE(NSString::stringByRemovingPercentEncoding("%zz"));
    EXPECT_FALSE(NSString::stringByRemovingPercentEncoding("%FF"));  // not UTF-8
}

TEST(NSStringEncoding, ReadsAndWritesFiles) {
    NimbravaTest::ScopedTemporaryHome home;
    std::string path = NSString::stringByAppendingPathComponent(home.path(), "list.txt");
    NSError error;
    EXPECT_TRUE(NSString::writeToFile("QMV001|QMV002|", path, true, NSUTF8StringEncoding, &error));
    EXPECT_EQ(NSString::stringWithContentsOfFile(path, NSUTF8StringEncoding), "QMV001|QMV002|");
    EXPECT_TRUE(NSString::writeToFile("名称", path, false, NSGB18030StringEncoding));
    // Two ideographs at two bytes each; UTF-8 would have taken six, so the size proves which
    // encoding reached the disk.
    EXPECT_EQ(NimbravaTest::readFile(path).size(), 4u);
    EXPECT_EQ(NSString::stringWithContentsOfFile(path, NSGB18030StringEncoding), "名称");
    // The file exists, but its GB18030 bytes are not well-formed UTF-8, which gives a different
    // code from the missing file below.
    EXPECT_FALSE(NSString::stringWithContentsOfFile(path, NSUTF8StringEncoding, &error));
    EXPECT_EQ(error.code, 261);
    EXPECT_FALSE(NSString::stringWithContentsOfFile(path + ".missing", NSUTF8StringEncoding, &error));
    EXPECT_EQ(error.code, 260);
    EXPECT_FALSE(NSString::writeToFile("é", path, true, NSASCIIStringEncoding, &error));
}

}  // namespace
