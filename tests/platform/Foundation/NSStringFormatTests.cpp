/*
 * Checks a type-aware printf-style formatter against the texts it should produce. Since the
 * arguments carry their own types, a conversion that does not fit its argument converts the value,
 * and a missing argument prints a fixed text. The first test covers ordinary conversions, the
 * second objects, plist values and nulls, and the last mismatches and oversized widths. In the
 * tables the formatter runs while the array is being built, and the loop afterwards merely
 * compares the finished texts.
 */
#include <gtest/gtest.h>

#include <climits>

#include "Foundation/NSObject.h"
#include "Foundation/NSString.h"
#include "Foundation/PlistValue.h"

namespace {

// Overrides description so that the test can see %@ ask an object for its own text.
class Camera : public NSObject {
public:
    std::string description() const override { return "<Camera: front door>"; }
};

// The underlying type is fixed to long, which makes %ld the matching conversion for its values.
enum SAChannelState : long { SAChannelOffline = 0, SAChannelOnline = 1 };

// Both fields are plain texts, so a failed comparison prints the produced and the expected result
// side by side.
struct FormatCase {
    std::string result;
    std::string expected;
};

TEST(NSStringFormat, ConvertsAsThePlatformDoes) {
    std::string name = "设备";
    long channel = 12;
    // The largest unsigned 64-bit value; treated as signed anywhere on the way, it would print as
    // -1.
    unsigned long long big = 18446744073709551615ULL;
    size_t count = 3;
    NSInteger negative = -7;
    // Some rows turn on rounding: 2.5 with no decimals gives 2, as a tie goes to the even digit,
    // while 0.05 with one decimal gives 0.1, as its binary value lies slightly above the tie. A
    // star takes its width from the argument before the value, so 4, 1 prints 1 in four columns.
    // Positions such as %2$@ pick arguments by number, and one argument may be used twice.
    const FormatCase cases[] = {
        {NSString::stringWithFormat("%@", name), "设备"},
        {NSString::stringWithFormat("%@-%@", "a", std::string("b")), "a-b"},
        {NSString::stringWithFormat("%d %i", 42, -3), "42 -3"},
        {NSString::stringWithFormat("%ld|%lld|%lu|%llu", channel, -5LL, 7UL, big), "12|-5|7|18446744073709551615"},
        {NSString::stringWithFormat("%u", 4000000000u), "4000000000"},
        {NSString::stringWithFormat("%zd %zu", negative, count), "-7 3"},
        {NSString::stringWithFormat("%qu", 5ULL), "5"},
        {NSString::stringWithFormat("%f", 12.5), "12.500000"},
        {NSString::stringWithFormat("%.2f", 3.14159), "3.14"},
        {NSString::stringWithFormat("%0.2f", 2.0), "2.00"},
        {NSString::stringWithFormat("%.1f", 0.05), "0.1"},
        {NSString::stringWithFormat("%.0f", 2.5), "2"},
        {NSString::stringWithFormat("%lf.mp4", 1700000000.25), "1700000000.250000.mp4"},
        {NSString::stringWithFormat("%g %g", 0.0001, 1e20), "0.0001 1e+20"},
        {NSString::stringWithFormat("%e", 1234.5), "1.234500e+03"},
        {NSString::stringWithFormat("%02d:%02d", 5, 30), "05:30"},
        {NSString::stringWithFormat("%02ld", 7L), "07"},
        {NSString::stringWithFormat("%04d", 42), "0042"},
        {NSString::stringWithFormat("%.2d", 5), "05"},
        {NSString::stringWithFormat("[%5d][%-5d]", 42, 42), "[   42][42   ]"},
        {NSString::stringWithFormat("%x %X %08X", 255, 255, 0xBEEF), "ff FF 0000BEEF"},
        {NSString::stringWithFormat("%02x%02lx", 10, 11L), "0a0b"},
        {NSString::stringWithFormat("%o", 8), "10"},
        {NSString::stringWithFormat("%c%c", 'O', 'K'), "OK"},
        {NSString::stringWithFormat("%C", u'中'), "中"},
        {NSString::stringWithFormat("%s", "plain"), "plain"},
        {NSString::stringWithFormat("%.3s", "abcdef"), "abc"},
        {NSString::stringWithFormat("%.4s", "中文"), "中"},  // never cuts a character
        {NSString::stringWithFormat("100%%"), "100%"},
        {NSString::stringWithFormat("%2$@ %1$@", "world", "hello"), "hello world"},
        {NSString::stringWithFormat("%1$d-%1$d", 9), "9-9"},
        {NSString::stringWithFormat("%*d|%-*d", 4, 1, 3, 2), "   1|2  "},
        {NSString::stringWithFormat("%+d % d", 5, 5), "+5  5"},
        {NSString::stringWithFormat("firstPerson%d://%@", 0, "协议"), "firstPerson0://协议"},
        {NSString::stringWithFormat("%.0f%@", 3.0, "万"), "3万"},
        {NSString::stringWithFormat("%@", true), "1"},
        {NSString::stringWithFormat("%d", true), "1"},
        {NSString::stringWithFormat("%ld", SAChannelOnline), "1"},
        {NSString::stringWithFormat("%@", 3.5), "3.5"},
        {NSString::stringWithFormat("%@", 15), "15"},
    };
    for (const auto& c : cases) EXPECT_EQ(c.result, c.expected);
}

TEST(NSStringFormat, PrintsObjectsAndValues) {
    auto camera = NSNew<Camera>();
    // A typed but empty pointer must be caught before description is called on it.
    std::shared_ptr<Camera> none;
    PlistValue number(8), real(0.1), text("abc"), null;
    PlistValue list = PlistValue::array({1, "a b"});
    EXPECT_EQ(NSString::stringWithFormat("%@", camera), "<Camera: front door>");
    EXPECT_EQ(NSString::stringWithFormat("%@", none), "(null)");
    EXPECT_EQ(NSString::stringWithFormat("%@", nullptr), "(null)");
    EXPECT_EQ(NSString::stringWithFormat("%@|%@|%@|%@", number, real, text, null), "8|0.1|abc|(null)");
    // A plist number works with %d as well as with %@, so callers need not unwrap it first.
    EXPECT_EQ(NSString::stringWithFormat("%d", number), "8");
    // Elements stand on lines of their own, indented by four spaces. The text holding a space is
    // quoted, though a plist text printed alone, like abc above, is not.
    EXPECT_EQ(NSString::stringWithFormat("%@", list), "(\n    1,\n    \"a b\"\n)");
    EXPECT_EQ(NSString::stringWithFormat("%@", std::optional<std::string>()), "(null)");
    EXPECT_EQ(NSString::stringWithFormat("%@", std::optional<std::string>("x")), "x");
    // Kept in a variable so that the argument has the type const char*; a bare nullptr would have
    // another type.
    const char* nullText = nullptr;
    EXPECT_EQ(NSString::stringWithFormat("%s", nullText), "(null)");
    EXPECT_EQ(NSString::stringByAppendingFormat("a", "%d", 1), "a1");
}

// Arguments that are missing or of another kind give a defined text, never undefined behaviour.
TEST(NSStringFormat, WrongAndMissingArgumentsGiveSafeTexts) {
    // Narrowing keeps the low bits: 4294967297 is 2^32+1 and prints 1 with %d, and 300 prints 44
    // with %hhd because 300-256 = 44. A text given to %d is read up to its first non-digit, so
    // 42abc gives 42. Surplus arguments are ignored, and an unfinished conversion at the end is
    // copied as it stands.
    const FormatCase cases[] = {
        {NSString::stringWithFormat("%@ and %@", "one"), "one and (null)"},
        {NSString::stringWithFormat("%d/%s/%f", 1), "1/(null)/0.000000"},
        {NSString::stringWithFormat("%d", "42abc"), "42"},
        {NSString::stringWithFormat("%d", 3.9), "3"},
        {NSString::stringWithFormat("%.1f", 2), "2.0"},
        {NSString::stringWithFormat("%s", 12), "12"},
        {NSString::stringWithFormat("%d", 4294967297L), "1"},  // %d prints the low 32 bits
        {NSString::stringWithFormat("%x", -1), "ffffffff"},
        {NSString::stringWithFormat("%lx", -1L), "ffffffffffffffff"},
        {NSString::stringWithFormat("%hhd", 300), "44"},
        {NSString::stringWithFormat("%5$@", "a"), "(null)"},
        {NSString::stringWithFormat("%y %d", 5), "%y 5"},  // not a conversion: copied, no argument taken
        {NSString::stringWithFormat("tail %"), "tail %"},
        {NSString::stringWithFormat("tail %l"), "tail %l"},
        {NSString::stringWithFormat("no arguments", 1, 2), "no arguments"},
    };
    for (const auto& c : cases) EXPECT_EQ(c.result, c.expected);
    // Widths are capped, so a hostile format cannot ask for gigabytes.
    EXPECT_EQ(NSString::stringWithFormat("%999999999d", 1).size(), 4096u);
    // The precision is capped at 4096 digits as well; the leading 1 and the decimal point bring
    // the size to 4098.
    EXPECT_EQ(NSString::stringWithFormat("%.999999999f", 1.0).size(), 4098u);
}

}  // namespace
