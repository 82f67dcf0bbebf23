#include <gtest/gtest.h>

#include <set>

#include "Foundation/NSUUID.h"

namespace {

bool isUpperHex(char c) { return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F'); }

TEST(NSUUID, NewUUIDsAreRandomVersion4InUpperCase) {
    std::set<std::string> seen;
    for (int i = 0; i < 200; ++i) {
        std::string text = NSUUID::UUID().UUIDString();
        ASSERT_EQ(text.size(), 36u);
        for (size_t j = 0; j < text.size(); ++j) {
            if (j == 8 || j == 13 || j == 18 || j == 23)
                ASSERT_EQ(text[j], '-') << text;
            else
                ASSERT_TRUE(isUpperHex(text[j])) << text;
        }
        EXPECT_EQ(text[14], '4') << text;
        EXPECT_NE(std::string("89AB").find(text[19]), std::string::npos) << text;
        seen.insert(text);
    }
    EXPECT_EQ(seen.size(), 200u);
}

TEST(NSUUID, TextsRoundTripAndCompare) {
    auto parsed = NSUUID::initWithUUIDString("e621e1f8-c36c-495a-93fc-0c247a3e6e5f");
    ASSERT_TRUE(parsed);
    EXPECT_EQ(parsed->UUIDString(), "E621E1F8-C36C-495A-93FC-0C247A3E6E5F");
    EXPECT_EQ(parsed->getUUIDBytes()[0], 0xE6);
    EXPECT_EQ(parsed->getUUIDBytes()[15], 0x5F);
    EXPECT_EQ(*parsed, *NSUUID::initWithUUIDString("E621E1F8-C36C-495A-93FC-0C247A3E6E5F"));
    EXPECT_TRUE(parsed->isEqual(NSUUID::initWithUUIDBytes(parsed->getUUIDBytes())));

    auto fresh = NSUUID::UUID();
    EXPECT_EQ(NSUUID::initWithUUIDString(fresh.UUIDString()), fresh);
    EXPECT_NE(fresh, NSUUID::UUID());
    EXPECT_EQ(NSUUID().UUIDString(), "00000000-0000-0000-0000-000000000000");
}

TEST(NSUUID, RejectsAnyOtherText) {
    const char* texts[] = {
        "",
        "E621E1F8-C36C-495A-93FC-0C247A3E6E5",
        "E621E1F8-C36C-495A-93FC-0C247A3E6E5FF",
        "{E621E1F8-C36C-495A-93FC-0C247A3E6E5F}",
        "E621E1F8C36C495A93FC0C247A3E6E5F",
        "E621E1F8-C36C-495A-93FC-0C247A3E6E5G",
        "E621E1F-8C36C-495A-93FC-0C247A3E6E5F",
        "E621E1F8-C36C-495A-93FC+0C247A3E6E5F",
        " E621E1F8-C36C-495A-93FC-0C247A3E6E5",
    };
    for (const char* text : texts) {
        SCOPED_TRACE(text);
        EXPECT_FALSE(NSUUID::initWithUUIDString(text));
    }
}

}  // namespace
