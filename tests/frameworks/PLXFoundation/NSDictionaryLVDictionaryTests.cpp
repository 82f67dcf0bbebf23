#include <gtest/gtest.h>

#include "PLXFoundation/NSDictionary+LVDictionary.h"

using namespace LVDictionary;

namespace {

TEST(LVDictionary, QueryParameters) {
    struct Case {
        const char* text;
        NSDictionary expected;
    } cases[] = {
        {"a?b=1&c=%E4%BD%A0", {{"b", "1"}, {"c", "你"}}},
        {"https://x.example/p?q=1?r=2&s=3", {{"r", "2"}, {"s", "3"}}},  // after the last "?"
        {"b=1&c=2", {{"b", "1"}, {"c", "2"}}},                          // no "?": the whole text
        {"?a=1+2", {{"a", "1+2"}}},                                     // "+" stays
        {"?flag&a=1", {{"flag", "flag"}, {"a", "1"}}},                  // no "=": itself under itself
        {"?a=1&a=2", {{"a", "2"}}},                                     // the later one wins
        {"?a=x=y", {{"a", "y"}}},                                       // the first and the last part
        {"?a=", {{"a", ""}}},
        {"?a=%ZZ&b=%E4&c=ok", {{"c", "ok"}}},                           // undecodable values skipped
        {"?a=1&&b=2&", {{"a", "1"}, {"b", "2"}}},                       // empty pairs skipped
        {"?=1&b=2", {{"b", "2"}}},                                      // an empty key is skipped
        {"?%41=1", {{"%41", "1"}}},                                     // keys are not decoded
        {"", {}},
        {"?", {}},
    };
    for (const auto& c : cases) EXPECT_EQ(lv_dictionaryWithURLString(c.text), c.expected) << c.text;
}

}  // namespace
