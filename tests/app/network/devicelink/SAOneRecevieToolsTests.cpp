// First-generation answers read back: their kind, and the device's item text.
#include <random>
#include <string>

#include <gtest/gtest.h>

#include "network/devicelink/SAOneRecevieTools.h"

namespace {

using ReceivedItems = SAOneRecevieData::Items;

PlistValue replyWith(std::initializer_list<std::pair<const std::string, PlistValue>> members) {
    return PlistValue::dictionary(members);
}

// Type 6 is told apart by packet_count and extend_type together, type 5 by packet_id alone. So 6
// with 3 and 1 gives 2, 6 with 3 and 6 gives 3, and 5 with id 2 gives 1002. A combination outside
// the table, or a missing member, gives 0.
TEST(SAOneRecevieToolsTest, KindsOfAnswer) {
    struct Case {
        const char* name;
        PlistValue dictionary;
        int64_t chatType;
    };
    // Numbers sent as text count only if the whole text is a number: "6" works, "6x" gives 0 and
    // is not cut down to 6. Objects and lists in place of a number also give 0.
    const Case cases[] = {
        {"password accepted", replyWith({{"packet_type", 6}, {"packet_count", 4}, {"extend_type", 6}}), 1},
        {"SD card", replyWith({{"packet_type", 6}, {"packet_count", 3}, {"extend_type", 1}}), 2},
        {"formatted", replyWith({{"packet_type", 6}, {"packet_count", 3}, {"extend_type", 6}}), 3},
        {"sensitivity", replyWith({{"packet_type", 6}, {"packet_count", 6}, {"extend_type", 3}}), 1089},
        {"motion setting", replyWith({{"packet_type", 6}, {"packet_count", 6}, {"extend_type", 2}}), 1016},
        {"basic information", replyWith({{"packet_type", 5}, {"packet_id", 2}}), 1002},
        {"type 5 of another id", replyWith({{"packet_type", 5}, {"packet_id", 3}}), 0},
        {"type 5 without an id", replyWith({{"packet_type", 5}}), 0},
        {"group 8", replyWith({{"packet_type", 6}, {"packet_count", 8}, {"extend_type", 3}}), 0},
        {"group 3, extend type 2", replyWith({{"packet_type", 6}, {"packet_count", 3}, {"extend_type", 2}}), 0},
        {"group 4, extend type 3", replyWith({{"packet_type", 6}, {"packet_count", 4}, {"extend_type", 3}}), 0},
        {"group 6 without an extend type", replyWith({{"packet_type", 6}, {"packet_count", 6}}), 0},
        {"type 3", replyWith({{"packet_type", 3}, {"packet_count", 3}, {"extend_type", 1}}), 0},
        {"numbers as texts", replyWith({{"packet_type", "6"}, {"packet_count", "4"}, {"extend_type", "6"}}), 1},
        {"basic information as texts", replyWith({{"packet_type", "5"}, {"packet_id", "2"}}), 1002},
        {"a text that is not a number", replyWith({{"packet_type", "6x"}, {"packet_count", 4}, {"extend_type", 6}}), 0},
        {"an object for the type", replyWith({{"packet_type", replyWith({{"a", 6}})}, {"packet_id", 2}}), 0},
        {"a list for the count",
         replyWith({{"packet_type", 6}, {"packet_count", PlistValue::array({4})}, {"extend_type", 6}}), 0},
        {"a refusal", replyWith({{"error", "unsupported"}, {"request", replyWith({{"packet_type", 6}})}}), 0},
        {"empty", replyWith({}), 0},
        {"not a dictionary", PlistValue("packet_type"), 0},
        {"nothing", PlistValue(), 0},
    };
    for (const Case& item : cases) {
        SCOPED_TRACE(item.name);
        const auto data = SAOneRecevieTools::nimbravaSendDataCallBackChannel(3, 1, item.dictionary);
        ASSERT_TRUE(data);
        EXPECT_EQ(data->chatType(), item.chatType);
        // The answer is kept unchanged even when its kind is 0, so a caller can still inspect a
        // refusal.
        EXPECT_EQ(data->dataDict(), item.dictionary);
    }
}

// The items come from "msg" and are optional: no value means that no text was read, while an empty
// set means that the text was there but held nothing.
TEST(SAOneRecevieToolsTest, TheTextOfAnAnswer) {
    const auto info = SAOneRecevieTools::nimbravaSendDataCallBackChannel(
        1, 1, replyWith({{"packet_type", 5}, {"packet_id", 2}, {"msg", "timezone=8;timeFormat=1;"}}));
    EXPECT_EQ(info->chatType(), 1002);
    EXPECT_EQ(info->afterDict(), (ReceivedItems{{"timezone", "8"}, {"timeFormat", "1"}}));

    const auto noText = SAOneRecevieTools::nimbravaSendDataCallBackChannel(
        1, 1, replyWith({{"packet_type", 6}, {"packet_count", 4}, {"extend_type", 6}}));
    EXPECT_EQ(noText->chatType(), 1);
    EXPECT_FALSE(noText->afterDict());

    // The kind and the text are judged separately: a number in "msg" is not turned into text, yet
    // the kind is still 1089.
    const auto numberText = SAOneRecevieTools::nimbravaSendDataCallBackChannel(
        1, 1, replyWith({{"packet_type", 6}, {"packet_count", 6}, {"extend_type", 3}, {"msg", 12}}));
    EXPECT_EQ(numberText->chatType(), 1089);
    EXPECT_FALSE(numberText->afterDict());

    // Without "packet_type" a text is not read at all.
    const auto refusal = SAOneRecevieTools::nimbravaSendDataCallBackChannel(
        1, 1, replyWith({{"error", "refused"}, {"msg", "bMDEnable=1;"}}));
    EXPECT_EQ(refusal->chatType(), 0);
    EXPECT_FALSE(refusal->afterDict());

    const auto empty =
        SAOneRecevieTools::nimbravaSendDataCallBackChannel(1, 1, replyWith({{"packet_type", 6}, {"msg", ""}}));
    // An empty "msg" is still a text, so the set exists; the assertion also guards the dereference
    // below.
    ASSERT_TRUE(empty->afterDict());
    EXPECT_TRUE(empty->afterDict()->empty());
}

// An item ends at its semicolon and is split at its first equals sign, so "url=a=b=c;" gives
// "a=b=c". Most faulty items are skipped and reading goes on, but an empty name or a zero byte
// ends the whole text: "a=1;=2;b=3;" gives only a.
TEST(SAOneRecevieToolsTest, SplittingItems) {
    struct Case {
        const char* name;
        std::string text;
        ReceivedItems items;
    };
    // A part of exactly this length is still accepted. The later case adds one more 'k' to the
    // name, which is enough to have that item skipped.
    const std::string longPart(SAOneRecevieTools::kItemPartLimit, 'k');
    // The zero-byte text is built with its length of 9, since a plain literal would stop at the
    // zero and never show the reader what follows. The bytes C0 AF are an overlong form of a
    // slash, which strict UTF-8 does not allow.
    const Case cases[] = {
        {"empty", "", {}},
        {"two items", "a=1;b=2;", {{"a", "1"}, {"b", "2"}}},
        {"the last without its semicolon is dropped", "a=1;b=2", {{"a", "1"}}},
        {"an empty value", "a=;b=2;", {{"a", ""}, {"b", "2"}}},
        {"a later equal name wins", "a=1;a=3;", {{"a", "3"}}},
        {"a value keeps its equals signs", "url=a=b=c;", {{"url", "a=b=c"}}},
        {"blanks and line breaks stay", " a = 1 ;\nb=2;", {{" a ", " 1 "}, {"\nb", "2"}}},
        {"an item without equals is skipped", "junk;a=1;", {{"a", "1"}}},
        {"an empty name ends the text", "a=1;=2;b=3;", {{"a", "1"}}},
        {"a zero byte ends the text", std::string("a=1;\0b=2;", 9), {{"a", "1"}}},
        {"a value that is not UTF-8 is skipped", "a=\xFF;b=2;", {{"b", "2"}}},
        {"a name that is not UTF-8 is skipped", "\xC0\xAF=1;b=2;", {{"b", "2"}}},
        {"UTF-8 names and values", "\xE5\x90\x8D=\xE5\x80\xBC;", {{"\xE5\x90\x8D", "\xE5\x80\xBC"}}},
        {"parts at the limit", longPart + "=" + longPart + ";", {{longPart, longPart}}},
        {"a part past the limit is skipped", longPart + "k=1;b=2;", {{"b", "2"}}},
        {"a semicolon alone", ";", {}},
    };
    for (const Case& item : cases) {
        SCOPED_TRACE(item.name);
        EXPECT_EQ(SAOneRecevieTools::convertpBufferToMDictionary(item.text), item.items);
    }
    EXPECT_TRUE(SAOneRecevieTools::checkBufferIslegal("a"));
    EXPECT_FALSE(SAOneRecevieTools::checkBufferIslegal(""));
    // The length of 2 is given so that the view includes the zero byte; a text that begins with
    // one is refused even though more follows.
    EXPECT_FALSE(SAOneRecevieTools::checkBufferIslegal(std::string_view("\0a", 2)));
}

// Feeds 2000 short texts made mostly of separators and broken UTF-8, and checks what must hold for
// whatever comes out, since the exact items are not known beforehand.
TEST(SAOneRecevieToolsTest, RandomTextsNeverBreakTheReader) {
    // A fixed seed gives the same texts on each run, so a failing round can be repeated.
    std::mt19937 random(20261216);
    // The separators appear twice to make items likely. E5 and 90 are the first two bytes of a
    // three-byte character, so they form incomplete sequences.
    const char alphabet[] = "ab=;=;\0\xFF\xE5\x90 ";
    for (int round = 0; round < 2000; ++round) {
        std::string text(random() % 80, ' ');
        // Subtracting one leaves out the closing zero of the literal; the zero written inside it
        // can still be drawn.
        for (char& c : text) c = alphabet[random() % (sizeof alphabet - 1)];
        const auto found = SAOneRecevieTools::items(text);
        for (const auto& [name, value] : found) {
            // An empty name ends the reading, so it must never be stored. A value may hold an
            // equals sign, which is why only semicolons are ruled out for it.
            EXPECT_FALSE(name.empty());
            EXPECT_EQ(name.find(';'), std::string::npos);
            EXPECT_EQ(value.find(';'), std::string::npos);
            EXPECT_EQ(name.find('\0'), std::string::npos);
        }
    }
}

}  // namespace
