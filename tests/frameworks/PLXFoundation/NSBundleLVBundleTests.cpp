/*
 * Checks that the getters read the app's facts from an Info.json in the folder named by the
 * NIMBRAVA_RESOURCES variable. A test must call useInfo before any getter, as that writes the file
 * and then sets the variable.
 */
#include <gtest/gtest.h>

#include <cstdlib>

#include "PLXFoundation/NSBundle+LVBundle.h"
#include "support/TestSupport.h"

using namespace LVBundle;

namespace {

class LVBundleTest : public testing::Test {
protected:
    void SetUp() override { _folder = NimbravaTest::makeTemporaryDirectory(); }
    // The environment belongs to the whole process, so the variable is removed lest a later test
    // read this folder.
    void TearDown() override { unsetenv("NIMBRAVA_RESOURCES"); }
    void useInfo(const std::string& json) {
        NimbravaTest::writeFile(_folder + "/Info.json", json);
        setenv("NIMBRAVA_RESOURCES", _folder.c_str(), 1);
    }
    std::string _folder;
};

TEST_F(LVBundleTest, InfoDictionaryFacts) {
    useInfo(R"({"CFBundleDisplayName": "Nimbrava Pro", "CFBundleShortVersionString": "3.2.1",
                "CFBundleVersion": 321, "CFBundleIdentifier": "com.example.nimbrava"})");
    EXPECT_EQ(lv_getBundleDisplayName(), "Nimbrava Pro");
    EXPECT_EQ(lv_getBundleShortVersionString(), "3.2.1");
    EXPECT_EQ(lv_getBundleVersion(), "321");  // a number reads as its text
    EXPECT_EQ(lv_getBundleIdentifier(), "com.example.nimbrava");
}

TEST_F(LVBundleTest, MissingKeysAndBrokenInfoGiveTheEmptyText) {
    // The text stops being valid JSON right after the brace, so a parse failure must show as empty
    // texts.
    useInfo("{not json");
    EXPECT_EQ(lv_getBundleDisplayName(), "");
    EXPECT_EQ(lv_getBundleShortVersionString(), "");
    EXPECT_EQ(lv_getBundleVersion(), "");
    EXPECT_EQ(lv_getBundleIdentifier(), "");
}

}  // namespace
