/*
 * Checks that parameters written into a return URL read back unchanged, and that a null URL or one
 * with no query gives none.
 */
#include <gtest/gtest.h>

#include "Foundation/NSURL.h"
#include "SDKRecorder/SDKReturnURL.h"

TEST(SDKReturnURL, ParametersComeBackAsWrittenWhateverTheyHold) {
    // The code holds & and =, which would split the query if they went in unescaped.
    SDKReturnURL::Parameters written{{"code", "0a1B&c=d"}, {"state", "ECRL JI/GGGJVIIA"}, {"memo", "用户取消"}};
    auto URL = SDKReturnURL::make("wx1234567890abcdef", "oauth", "", written);
    ASSERT_TRUE(URL);
    EXPECT_EQ(URL->scheme(), "wx1234567890abcdef");
    EXPECT_EQ(URL->host(), "oauth");
    EXPECT_EQ(SDKReturnURL::parameters(URL), written);
}

TEST(SDKReturnURL, URLsWithoutAQueryOrWithoutAURLGiveNoParameters) {
    EXPECT_TRUE(SDKReturnURL::parameters(nullptr).empty());
    EXPECT_TRUE(SDKReturnURL::parameters(NSURL::URLWithString("tencent101::/qzapp")).empty());
    EXPECT_TRUE(SDKReturnURL::parameters(NSURL::URLWithString("scheme://safepay/")).empty());
    // The first value of a repeated name wins, and the bare flag is still listed.
    auto twice = SDKReturnURL::parameters(NSURL::URLWithString("scheme://safepay/?a=1&a=2&flag"));
    EXPECT_EQ(twice, (SDKReturnURL::Parameters{{"a", "1"}, {"flag", ""}}));
}
