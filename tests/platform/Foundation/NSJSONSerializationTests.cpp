/*
 * Checks how PlistValue trees are written as JSON and read back, against fixed texts. Most tests
 * loop over a table and attach the row's text to a failure. A failed read gives a null value, a
 * failed write gives no result, and both fill in an NSCocoaErrorDomain error. The last test
 * compares the text reader with a second path through nlohmann's own tree, which serves as the
 * reference.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>
#include <string>

#include "Foundation/NSError.h"
#include "Foundation/NSJSONSerialization.h"
#include "Foundation/PlistJSON.h"

namespace {

TEST(NSJSONSerialization, WritesAsThePlatform) {
    // Slashes are escaped in keys as well as values unless an option turns that off. Reals are
    // written short, so 2.0 becomes 2 and 1e20 becomes 1e+20. The byte 0xFF cannot occur in UTF-8
    // and comes out as U+FFFD, the bytes EF BF BD. Text, numbers and null at top level need
    // NSJSONWritingFragmentsAllowed.
    struct Case {
        PlistValue value;
        NSJSONWritingOptions options;
        const char* expected;
    } cases[] = {
        {PlistValue::dictionary({{"url", "http://a/b"}}), 0, R"({"url":"http:\/\/a\/b"})"},
        {PlistValue::dictionary({{"url", "http://a/b"}}), NSJSONWritingWithoutEscapingSlashes, R"({"url":"http://a/b"})"},
        {PlistValue::dictionary({{"a/b", 1}}), 0, R"({"a\/b":1})"},
        {PlistValue::dictionary({{"b", 1}, {"a", 2}}), NSJSONWritingSortedKeys, R"({"a":2,"b":1})"},
        {PlistValue::array({0.1, 1.5, -0.25, 2.0, 1e20, 123456789.125}), 0, "[0.1,1.5,-0.25,2,1e+20,123456789.125]"},
        {PlistValue::array({std::numeric_limits<long long>::max(), std::numeric_limits<long long>::min(), 0}), 0,
         "[9223372036854775807,-9223372036854775808,0]"},
        {PlistValue::array({true, false, nullptr}), 0, "[true,false,null]"},
        {PlistValue::array({"你好 é 😀"}), 0, "[\"你好 é 😀\"]"},
        {PlistValue::array({"q\"b\\n\nt\tc\x01r\r"}), 0, R"(["q\"b\\n\nt\tc\u0001r\r"])"},
        {PlistValue::array({std::string("bad \xff byte")}), 0, "[\"bad \xef\xbf\xbd byte\"]"},
        {PlistValue::array(), 0, "[]"},
        {PlistValue::dictionary(), 0, "{}"},
        {PlistValue("text"), NSJSONWritingFragmentsAllowed, R"("text")"},
        {PlistValue(5), NSJSONWritingFragmentsAllowed, "5"},
        {PlistValue(), NSJSONWritingFragmentsAllowed, "null"},
    };
    for (const auto& c : cases) {
        NSError error;
        auto text = NSJSONSerialization::stringWithJSONObject(c.value, c.options, &error);
        ASSERT_TRUE(text) << c.expected << ": " << error.description();
        EXPECT_EQ(*text, c.expected);
        EXPECT_EQ(NSJSONSerialization::dataWithJSONObject(c.value, c.options)->string(), c.expected);
    }
}

TEST(NSJSONSerialization, PrettyPrintedLayout) {
    // The keys go in as name, channels, empty, none but come out in alphabetical order, although
    // NSJSONWritingSortedKeys is not set.
    auto value = PlistValue::dictionary({
        {"name", "cam/1"},
        {"channels", PlistValue::array({1, PlistValue::dictionary({{"on", true}})})},
        {"empty", PlistValue::array()},
        {"none", PlistValue::dictionary()},
    });
    // An empty container keeps a blank line between its brackets, and slashes are still escaped,
    // since pretty printing does not imply NSJSONWritingWithoutEscapingSlashes.
    const char* expected =
        "{\n"
        "  \"channels\" : [\n"
        "    1,\n"
        "    {\n"
        "      \"on\" : true\n"
        "    }\n"
        "  ],\n"
        "  \"empty\" : [\n"
        "\n"
        "  ],\n"
        "  \"name\" : \"cam\\/1\",\n"
        "  \"none\" : {\n"
        "\n"
        "  }\n"
        "}";
    EXPECT_EQ(NSJSONSerialization::stringWithJSONObject(value, NSJSONWritingPrettyPrinted), expected);
    EXPECT_EQ(NSJSONSerialization::stringWithJSONObject(PlistValue::array(), NSJSONWritingPrettyPrinted), "[\n\n]");
}

TEST(NSJSONSerialization, RefusesWhatJSONCannotHold) {
    // Text and number are refused only for standing at top level without the fragments option.
    // NaN, infinity, dates and data have no JSON form, so they are refused inside containers too.
    const std::pair<const char*, PlistValue> cases[] = {
        {"top-level text", PlistValue("text")},
        {"top-level number", PlistValue(1)},
        {"NaN", PlistValue::array({std::nan("")})},
        {"infinity", PlistValue::dictionary({{"x", std::numeric_limits<double>::infinity()}})},
        {"date", PlistValue::array({NSDate::dateWithTimeIntervalSince1970(5)})},
        {"data", PlistValue::dictionary({{"d", NSData::dataWithString("x")}})},
    };
    for (const auto& [what, value] : cases) {
        NSError error;
        EXPECT_FALSE(NSJSONSerialization::dataWithJSONObject(value, 0, &error)) << what;
        EXPECT_EQ(error.domain, NSCocoaErrorDomain) << what;
        EXPECT_EQ(error.code, NSPropertyListWriteInvalidError) << what;
        EXPECT_FALSE(NSJSONSerialization::isValidJSONObject(value)) << what;
    }
    // A null is fine inside a container; alone at top level it is a fragment, which the next check
    // refuses.
    EXPECT_TRUE(NSJSONSerialization::isValidJSONObject(PlistValue::array({nullptr, 1, "a", PlistValue::dictionary()})));
    EXPECT_FALSE(NSJSONSerialization::isValidJSONObject(PlistValue()));
}

TEST(NSJSONSerialization, Reads) {
    struct Case {
        const char* text;
        NSJSONReadingOptions options;
        PlistValue expected;
    } cases[] = {
        {R"({"a":[1,2.5,"x",true,null],"b":{}})", 0,
         PlistValue::dictionary({{"a", PlistValue::array({1, 2.5, "x", true, nullptr})}, {"b", PlistValue::dictionary()}})},
        {" [ ] ", NSJSONReadingMutableContainers | NSJSONReadingMutableLeaves, PlistValue::array()},
        {"5", NSJSONReadingFragmentsAllowed, 5},
        {R"("x")", NSJSONReadingAllowFragments, "x"},
        {"[9223372036854775807,-9223372036854775808]", 0,
         PlistValue::array({std::numeric_limits<long long>::max(), std::numeric_limits<long long>::min()})},
        {R"(["\u00e9\ud83d\ude00\/", "你好"])", 0, PlistValue::array({"é😀/", "你好"})},
        {"\xef\xbb\xbf{\"bom\":1}", 0, PlistValue::dictionary({{"bom", 1}})},
    };
    for (const auto& c : cases) {
        NSError error;
        EXPECT_EQ(NSJSONSerialization::JSONObjectWithData(c.text, c.options, &error), c.expected) << c.text;
        EXPECT_EQ(error.code, 0) << c.text;
        EXPECT_EQ(NSJSONSerialization::JSONObjectWithData(NSData::dataWithString(c.text), c.options), c.expected) << c.text;
    }
    // Kinds: integers stay integers, a fraction or exponent makes a real, past 64 bits a real too.
    auto numbers = NSJSONSerialization::JSONObjectWithData("[1,1.0,1e2,9223372036854775808,123456789012345678901234]");
    EXPECT_TRUE(numbers[0].isInteger());
    EXPECT_TRUE(numbers[1].isReal());
    EXPECT_TRUE(numbers[2].isReal());
    // 9223372036854775808 is 2^63, one more than a signed 64-bit integer holds, so it turns real
    // instead of wrapping to a negative number.
    EXPECT_TRUE(numbers[3].isReal());
    EXPECT_DOUBLE_EQ(numbers[4].doubleValue(), 1.23456789012345678901234e23);
}

TEST(NSJSONSerialization, MalformedInputIsError3840) {
    // No row sets an option, which is why the well-formed fragments at the end fail as well. 1e400
    // is correct syntax but too large for a double, and counts as corrupt input too.
    const std::pair<const char*, NSJSONReadingOptions> cases[] = {
        {"", 0},
        {"   ", 0},
        {"{", 0},
        {R"({"a":})", 0},
        {"[1,]", 0},
        {"{'a':1}", 0},
        {"[1] x", 0},
        {"[1] [2]", 0},
        {"// comment\n[]", 0},
        {"[NaN]", 0},
        {"[1e400]", 0},
        {"[\"bad \xff\"]", 0},
        {"5", 0},          // a fragment without the option
        {R"("text")", 0},
        {"null", 0},
    };
    for (const auto& [text, options] : cases) {
        NSError error;
        auto value = NSJSONSerialization::JSONObjectWithData(text, options, &error);
        EXPECT_TRUE(value.isNull()) << text;
        EXPECT_EQ(error.domain, NSCocoaErrorDomain) << text;
        EXPECT_EQ(error.code, NSPropertyListReadCorruptError) << text;
        EXPECT_FALSE(error.userInfo["NSDebugDescription"].stringValue().empty()) << text;
    }
    NSError error;
    // The text breaks at oops, right after the token's value. The description must not quote the
    // input, or private values could reach logs through an error.
    NSJSONSerialization::JSONObjectWithData(R"({"token":"s3cr3t-value" oops})", 0, &error);
    EXPECT_EQ(error.userInfo["NSDebugDescription"].stringValue().find("s3cr3t"), std::string::npos);
}

TEST(NSJSONSerialization, OnlyWhiteSpaceMayFollowTheValue) {
    using namespace std::string_view_literals;
    // The sv literals carry their length, so a NUL counts as input: "123\0" has four characters.
    // As a plain C string it would end after 123 and be accepted.
    struct Case {
        std::string_view text;
        bool accepted;
    } cases[] = {
        {"123 \t\r\n"sv, true},
        {"[1]\n"sv, true},
        {"123\0"sv, false},
        {"[1]\0"sv, false},
        {"{}\0\0"sv, false},
        {"[1] \0"sv, false},
        {"123\0[2]"sv, false},
        {"[1]\f"sv, false},
        {"[1]\v"sv, false},
        {"[1]\xc2\xa0"sv, false},  // no-break space is no JSON white space
        {"\0[1]"sv, false},
        {"[\"a\0b\"]"sv, false},  // a raw NUL inside a text
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(std::string(c.text)));
        NSError error;
        auto value = NSJSONSerialization::JSONObjectWithData(c.text, NSJSONReadingFragmentsAllowed, &error);
        // Null can stand for failure here because no accepted row holds the JSON value null.
        EXPECT_EQ(!value.isNull(), c.accepted);
        EXPECT_EQ(error.code, c.accepted ? 0 : NSPropertyListReadCorruptError);
        auto data = NSData::dataWithBytes(c.text.data(), c.text.size());
        EXPECT_EQ(!NSJSONSerialization::JSONObjectWithData(data, NSJSONReadingFragmentsAllowed).isNull(), c.accepted);
    }
}

TEST(NSJSONSerialization, NestingIsBounded) {
    // For depth 3 this gives [[[]]], whose outermost array has one element, hence the count of 1
    // below.
    auto nested = [](int depth) { return std::string(depth, '[') + std::string(depth, ']'); };
    EXPECT_EQ(NSJSONSerialization::JSONObjectWithData(nested(PlistJSONMaximumDepth)).count(), 1u);
    NSError error;
    EXPECT_TRUE(NSJSONSerialization::JSONObjectWithData(nested(PlistJSONMaximumDepth + 1), 0, &error).isNull());
    EXPECT_EQ(error.code, NSPropertyListReadCorruptError);
    error = {};
    // A reader that recursed once per bracket could exhaust the stack here; the input has to end
    // in an ordinary error.
    EXPECT_TRUE(NSJSONSerialization::JSONObjectWithData(std::string(1000000, '['), 0, &error).isNull());
    EXPECT_EQ(error.code, NSPropertyListReadCorruptError);
    // Brackets inside texts are not nesting.
    EXPECT_EQ(NSJSONSerialization::JSONObjectWithData("[\"" + std::string(2000, '[') + "\"]").count(), 1u);

    // The empty array is already one level, so wrapping it PlistJSONMaximumDepth times makes one
    // level too many for a built value.
    PlistValue deep = PlistValue::array();
    for (int i = 0; i < PlistJSONMaximumDepth; ++i) deep = PlistValue::array({deep});
    EXPECT_FALSE(NSJSONSerialization::isValidJSONObject(deep));
}

TEST(NSJSONSerialization, RoundTrips) {
    // One third and the largest double, 1.7976931348623157e308, compare equal after reading only
    // if enough digits were written. An empty key and an empty text must survive too.
    const PlistValue cases[] = {
        PlistValue::dictionary({{"k", PlistValue::array({1, -2, 0.1, 3.25e-7, "s/t", true, nullptr})}}),
        PlistValue::array({PlistValue::dictionary({{"", ""}, {"ключ", "значение"}})}),
        PlistValue::array({1.0 / 3.0, 1e-300, 1.7976931348623157e308}),
    };
    for (const auto& value : cases)
        for (NSJSONWritingOptions options : {NSJSONWritingOptions(0), NSJSONWritingPrettyPrinted | NSJSONWritingWithoutEscapingSlashes}) {
            auto data = NSJSONSerialization::dataWithJSONObject(value, options);
            ASSERT_TRUE(data);
            EXPECT_EQ(NSJSONSerialization::JSONObjectWithData(*data), value) << data->string();
        }
}

TEST(PlistJSON, ConversionToNlohmannNeverHoldsInvalidUTF8) {
    // 0xC0 is one invalid byte and becomes one U+FFFD. ED A0 80 would encode a surrogate, which
    // UTF-8 forbids, so its three bytes are replaced one by one. Keys and data get the same
    // treatment as texts.
    auto json = PlistValueToJSON(PlistValue::dictionary({{std::string("k\xc0"), std::string("v\xed\xa0\x80")},
                                                         {"d", NSData::dataWithString("\xfe")}}));
    // By default dump throws on invalid UTF-8, so a bad byte left in a key or value shows up here.
    EXPECT_NO_THROW(json.dump());
    EXPECT_EQ(json.dump(), "{\"d\":\"\xef\xbf\xbd\",\"k\xef\xbf\xbd\":\"v\xef\xbf\xbd\xef\xbf\xbd\xef\xbf\xbd\"}");
    EXPECT_EQ(PlistJSONValidUTF8("ok é 😀"), "ok é 😀");
}

// The text reader builds values as the library reads, with no tree of the library's in between: the value, or
// the problem, is the one the library's tree gives (a later duplicate key wins, past 64 bits a real).
TEST(PlistJSON, TextReaderGivesWhatTheLibrarysTreeGives) {
    auto throughTree = [](std::string_view text, std::string& problem) -> std::optional<PlistValue> {
        try {
            return PlistValueFromJSON(nlohmann::json::parse(text.begin(), text.end()));
        } catch (const nlohmann::json::parse_error& error) {
            // The library counts bytes from 1 and reports the end of input as one past the last
            // byte. For the four bytes of [1,2 it gives 5, so at is 4, equal to the size, and the
            // end-of-file message is chosen.
            size_t at = error.byte > 0 ? error.byte - 1 : 0;
            // Must come before the end-of-file test, which an empty or blank text would match as
            // well.
            if (text.find_first_not_of(" \t\r\n") == std::string_view::npos)
                problem = "No value.";
            else if (at >= text.size())
                problem = "Unexpected end of file around character " + std::to_string(at) + ".";
            else
                problem = "Invalid value around character " + std::to_string(at) + ".";
        } catch (const nlohmann::json::exception&) {
            // Reached for numbers such as 1e400. The parse_error handler has to stay first,
            // because that type derives from this one.
            problem = "Number out of range.";
        }
        return std::nullopt;
    };
    const char* texts[] = {
        R"({"code":1000,"msg":"ok","data":{"has":true,"list":[1,2.5,"x",null,{"a":[[],{}]}]}})",
        R"({"a":1,"b":2,"a":{"c":3},"c":[1],"c":[2,3]})",
        "[18446744073709551615,18446744073709551616,9223372036854775807,9223372036854775808,-9223372036854775808]",
        "[-0,0.0,1E+2,-1e-300,3.5e10]",
        R"(["\u00e9\ud83d\ude00","\u0000",""])",
        "  7 ", "true", "null", R"("text")",
        "", "  ", "{", "[1,]", R"({"a":})", "[1] x", "[1e400]", "[-1e400]", "[\"bad \xff\"]", "[01]", "{\"a\" 1}",
        "[1,2", R"({"k":"v")", "tru", "[.5]",
        // Around the hand reader's edge: what it takes, and what it leaves to the library.
        " \t\r\n{ \"a\" : [ 1 , -2 , 3.25 , -0.5e-3 , 1E2 ] , \"b\" : { } , \"c\" : [ ] }\n",
        "{\"é\":\"naïve 😀\",\"e\":\"\"}", "\xef\xbb\xbf{\"bom\":1}", R"({"k":"a\"b"})", R"(["a\/b","\n"])",
        "[\"tab\there\"]", "{\"\xff\":1}", "[-]", "[1.]", "[1e]", "[-01]", "[00]", "[1e-400]", "[2.5E+308]",
        "[-9223372036854775809]", "[truex]", "[nul]", "{\"a\":1,}", "{,}", "[,1]", "{\"a\"}", "{1:2}", "[1 2]",
        "[true,false,null]", "-5", "1.5", "[[[[[]]]]]",
    };
    for (const char* text : texts) {
        SCOPED_TRACE(text);
        std::string expectedProblem, problem;
        auto expected = throughTree(text, expectedProblem);
        auto value = PlistValueFromJSONText(text, &problem);
        ASSERT_EQ(value.has_value(), expected.has_value());
        if (value) {
            EXPECT_EQ(*value, *expected);
            // The kind is compared as well as the value: 9223372036854775808 must be real on both
            // paths.
            EXPECT_EQ(value->isInteger(), expected->isInteger());
            EXPECT_EQ(value->isReal(), expected->isReal());
        } else {
            // The problem names a position, so the reader must report the same byte as the
            // library.
            EXPECT_EQ(problem, expectedProblem);
        }
    }
}

}  // namespace
