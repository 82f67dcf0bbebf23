#include <gtest/gtest.h>

#include "Foundation/NSLocale.h"
#include "Foundation/NSUserDefaults.h"
#include "common/tools/SALanguageTools.h"
#include "support/TestSupport.h"

namespace {

class SALanguageToolsTest : public testing::Test {
protected:
    void SetUp() override { NSUserDefaults::resetStandardUserDefaults(); }
    void TearDown() override {
        NSLocale::setPreferredLanguages({});
        NSUserDefaults::resetStandardUserDefaults();
    }
    NimbravaTest::ScopedTemporaryHome home;
};

TEST_F(SALanguageToolsTest, FirstPreferredLanguageMapsByPlainSubstring) {
    struct Case {
        std::vector<std::string> preferred;
        std::optional<std::string> stored;
    } cases[] = {
        {{"zh-Hans-CN", "en-US"}, "zh-Hans"},
        {{"zh-Hant-HK"}, "zh-Hant"},
        {{"de-AT"}, "de"},
        {{"en-GB", "zh-Hans-CN"}, "en"},
        {{"fr-FR", "en-US"}, std::nullopt},  // only the first language counts
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.preferred.front());
        NSUserDefaults::standardUserDefaults()->removeObjectForKey("languages");
        NSLocale::setPreferredLanguages(c.preferred);
        SALanguageTools::getPhoneLanguage();
        EXPECT_EQ(SALanguageTools::language(), c.stored);
    }
}

TEST_F(SALanguageToolsTest, UnmatchedLanguageKeepsTheEarlierValueAndSurvivesARestart) {
    NSLocale::setPreferredLanguages({"de-DE"});
    SALanguageTools::getPhoneLanguage();
    NSLocale::setPreferredLanguages({"fr-FR"});
    SALanguageTools::getPhoneLanguage();
    NSUserDefaults::resetStandardUserDefaults();  // read back from the file
    EXPECT_EQ(SALanguageTools::language(), "de");
}

}  // namespace
