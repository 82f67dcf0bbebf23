/*
 * Checks how third-party identifiers are read from the settings file and how the advertising
 * sources are ordered. One table pairs each reader function with its member name and expected
 * form, and several tests walk it, so a new setting is covered by adding a row. A test publishes
 * settings through the shared instance and then calls the readers, which answer from whatever is
 * shared at that moment; the fixture puts the earlier settings back. The ordering tests need no
 * shared state: they pass the default list and a parsed configuration straight in.
 */
#include <gtest/gtest.h>

#include <regex>

#include "Foundation/NSJSONSerialization.h"
#include "Foundation/NSPathUtilities.h"
#include "network/SAAppSettings.h"
#include "shell/SAADSort.h"
#include "shell/SAThridSdkConfig.h"
#include "support/TestSupport.h"

namespace {

struct Slot {
    // Must equal the member's name under "outsideSDK", because one test generates its settings
    // file from these names and the others print them on failure.
    const char* name;
    // A plain function pointer rather than a stored value, so the setting is looked up when a test
    // calls it, after that test has shared its own settings.
    std::string (*read)();
    const char* form;  // what the SDK or service expects of the value
};

// The forms are matched against the whole value, so "[0-9]{7}" refuses both six and eight digits,
// and an empty form accepts nothing but the empty text.
const Slot slots[] = {
    {"csjAppId", SAThridSdkConfig::csjAppId, "[0-9]{7}"},
    {"csjStartId", SAThridSdkConfig::csjStartId, "[0-9]{9}"},
    {"csjBannerId", SAThridSdkConfig::csjBannerId, "[0-9]{9}"},
    {"baiduAppId", SAThridSdkConfig::baiduAppId, "[0-9a-f]{8}"},
    {"baiduStartId", SAThridSdkConfig::baiduStartId, "[0-9]{7}"},
    {"baiduBannerId", SAThridSdkConfig::baiduBannerId, ""},
    {"gdtAppId", SAThridSdkConfig::gdtAppId, "[0-9]{10}"},
    {"gdtStartId", SAThridSdkConfig::gdtStartId, "[0-9]{16}"},
    {"gdtBannerId", SAThridSdkConfig::gdtBannerId, "[0-9]{16}"},
    {"meiShuAppId", SAThridSdkConfig::meiShuAppId, "[0-9]{6}"},
    {"meiShuStartId", SAThridSdkConfig::meiShuStartId, "[0-9]{7}"},
    {"meiShuBannerId", SAThridSdkConfig::meiShuBannerId, ""},
    {"analyticsKey", SAThridSdkConfig::analyticsKey, "[0-9a-f]{24}"},
    {"crashReportKey", SAThridSdkConfig::crashReportKey, "[0-9a-f]{10}"},
    {"baiduMapKey", SAThridSdkConfig::baiduMapKey, "[A-Za-z0-9]{32}"},
    {"wxAppId", SAThridSdkConfig::wxAppId, "wx[0-9a-f]{16}"},
    {"wxAppSecret", SAThridSdkConfig::wxAppSecret, "[0-9a-f]{32}"},
    {"universalLink", SAThridSdkConfig::UNIVERSAL_LINK, "https://[^/]+/"},
    {"qqAppId", SAThridSdkConfig::qqAppId, "[0-9]{9}"},
    {"qqAppSecret", SAThridSdkConfig::qqAppSecret, "[0-9a-f]{32}"},
    {"shopAppID", SAThridSdkConfig::shopAppID, "[0-9a-f]{18}"},
    {"shopUserAgent", SAThridSdkConfig::shopUserAgent, "[0-9a-f]{31}"},
    {"shopAppSecret", SAThridSdkConfig::shopAppSecret, "[0-9a-f]{32}"},
};

class SAThridSdkConfigTest : public testing::Test {
protected:
    void TearDown() override { SAAppSettings::setShared(_saved); }
    // Taken at construction, before a test body shares other settings, and put back by TearDown
    // even when an assertion ends the test early.
    SAAppSettings _saved = SAAppSettings::shared();
};

// The shipped configuration for the local service has a value of the expected form in every slot.
TEST_F(SAThridSdkConfigTest, TheBundledSettingsHaveEveryValueInItsForm) {
    NSError error;
    auto settings = SAAppSettings::loadFromFile(NimbravaResourcesDirectory() + "/Settings.json", &error);
    // Stops here on a failed load, since the next line dereferences the result.
    ASSERT_TRUE(settings) << error.description();
    SAAppSettings::setShared(*settings);
    for (const auto& slot : slots) {
        std::string value = slot.read();
        EXPECT_TRUE(std::regex_match(value, std::regex(slot.form))) << slot.name;
        EXPECT_EQ(slot.read(), value) << slot.name << " answers the same on every call";
    }
}

// Each operation reads its own member: a file giving every member a distinct text gets each back.
TEST_F(SAThridSdkConfigTest, EveryOperationAnswersItsOwnSetting) {
    NimbravaTest::ScopedTemporaryHome home;
    std::string members;
    // Joins the members with commas, none before the first: "csjAppId": "v-csjAppId","csjStartId":
    // "v-csjStartId" and so on. As the texts all differ, a reader that returns its neighbour's
    // member is caught.
    for (const auto& slot : slots) members += std::string(members.empty() ? "" : ",") + "\"" + slot.name + "\": \"v-" + slot.name + "\"";
    std::string path = home.path() + "/settings-test.json";
    NimbravaTest::writeFile(path, "{\"outsideSDK\": {" + members + "}}");
    NSError error;
    auto settings = SAAppSettings::loadFromFile(path, &error);
    ASSERT_TRUE(settings) << error.description();
    SAAppSettings::setShared(*settings);
    for (const auto& slot : slots) EXPECT_EQ(slot.read(), std::string("v-") + slot.name);
}

// The slots nobody reads answer the empty text when the file leaves them out.
TEST_F(SAThridSdkConfigTest, MissingSlotsAnswerTheEmptyText) {
    // Default-constructed settings stand for a file that names none of the members.
    SAAppSettings::setShared(SAAppSettings{});
    EXPECT_EQ(SAThridSdkConfig::baiduBannerId(), "");
    EXPECT_EQ(SAThridSdkConfig::meiShuBannerId(), "");
}

// A secret of the wrong type refuses the file; the error names the member and never shows a value.
TEST_F(SAThridSdkConfigTest, AWrongTypeNamesTheMemberAndNotTheValues) {
    NimbravaTest::ScopedTemporaryHome home;
    std::string path = home.path() + "/settings-test.json";
    // The first member is a number where text is expected; the second is well formed. Neither
    // value may turn up in the message, so both are searched for below.
    NimbravaTest::writeFile(path, R"({"outsideSDK": {"wxAppSecret": 123456, "qqAppSecret": "abcdef0123"}})");
    NSError error;
    EXPECT_FALSE(SAAppSettings::loadFromFile(path, &error));
    std::string text = error.localizedDescription();
    EXPECT_NE(text.find("outsideSDK.wxAppSecret"), std::string::npos) << text;
    EXPECT_EQ(text.find("123456"), std::string::npos);
    EXPECT_EQ(text.find("abcdef0123"), std::string::npos);
    // An array in place of the "outsideSDK" object must refuse the file too, not count as an
    // object without members.
    NimbravaTest::writeFile(path, R"({"outsideSDK": ["x"]})");
    EXPECT_FALSE(SAAppSettings::loadFromFile(path, &error));
}

struct SortCase {
    const char* configuration;  // JSON
    std::vector<std::string> order;
};

TEST(SAADSortTest, TheOrderFollowsTheConfiguredNumbersOfKnownNames) {
    const std::vector<std::string> defaults = {"baidu", "meishu", "chuanshanjia", "guangdiantong", "ownAd"};
    // A configuration that is not an object, or has no members, yields the defaults; one with
    // members yields just the known names in it, so unknown names alone give an empty list.
    // Numbers may come as text and are still compared as numbers: "2" goes before "10", where a
    // text comparison would reverse them.
    const SortCase cases[] = {
        {"null", defaults},
        {"{}", defaults},
        {"[1, 2]", defaults},
        {R"({"guangdiantong": 1, "chuanshanjia": 2})", {"guangdiantong", "chuanshanjia"}},
        {R"({"ownAd": 0, "baidu": 3})", {"ownAd", "baidu"}},
        {R"({"tencent": 1, "other": 2})", {}},
        {R"({"meishu": "2", "baidu": "10"})", {"meishu", "baidu"}},
        // Equal numbers keep the default order.
        {R"({"guangdiantong": 1, "baidu": 1, "meishu": 0})", {"meishu", "baidu", "guangdiantong"}},
    };
    for (const auto& c : cases) {
        // Parsing real JSON gives the same kinds of value a configuration can hold, including null
        // and numbers written as text.
        PlistValue configuration = NSJSONSerialization::JSONObjectWithData(std::string_view(c.configuration));
        EXPECT_EQ(SAADSort::order(defaults, configuration), c.order) << c.configuration;
    }
}

}  // namespace
