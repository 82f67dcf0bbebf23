// The "open-url" step: a link the person opens outside the program reaches the application as the system hands
// it over (a universal link as a browsing activity, another scheme as an open-URL call); a link the application
// does not take fails the step on its line, and a line without a URL does not parse.
#include <gtest/gtest.h>

#include "Foundation/NSRunLoop.h"
#include "Foundation/NSURL.h"
#include "Foundation/NSUserActivity.h"
#include "UIKit/UIApplication.h"
#include "UIKitHost/HostScript.h"
#include "support/KeyWindowTest.h"

namespace {

struct LinkTaker : UIApplicationDelegate {
    std::vector<std::string> activities, opened;
    bool takes = true;
    bool continueUserActivity(UIApplication&, const std::shared_ptr<NSUserActivity>& activity,
                              std::function<void(const std::vector<std::shared_ptr<NSObject>>&)>) override {
        activities.push_back(activity && activity->webpageURL() ? activity->webpageURL()->absoluteString() : "");
        return takes;
    }
    bool openURL(UIApplication&, const std::shared_ptr<NSURL>& url, const NSDictionary&) override {
        opened.push_back(url ? url->absoluteString() : "");
        return takes;
    }
};

class HostScriptOpenURLTest : public NimbravaTest::KeyWindowTest<> {
protected:
    void SetUp() override {
        KeyWindowTest::SetUp();
        previous = UIApplication::sharedApplication()->delegate();
        UIApplication::sharedApplication()->setDelegate(taker);
    }
    void TearDown() override {
        UIApplication::sharedApplication()->setDelegate(previous);
        KeyWindowTest::TearDown();
    }
    std::string run(const std::string& text) {
        std::vector<HostScript::Step> steps;
        std::string error;
        EXPECT_TRUE(HostScript::parse(text, steps, error)) << error;
        HostScript script(std::move(steps));
        script.start();
        for (int i = 0; i < 100 && !script.finished(); ++i) NSRunLoop::mainRunLoop()->advance(0.01);
        return script.error();
    }
    std::shared_ptr<LinkTaker> taker = std::make_shared<LinkTaker>();
    std::shared_ptr<UIApplicationDelegate> previous;
};

TEST_F(HostScriptOpenURLTest, TheLinkGoesToTheApplicationAsTheSystemHandsItOver) {
    EXPECT_EQ(run("open-url https://localhost/cloudH5/\nopen-url nimbrava://pay?result=1\n"), "");
    EXPECT_EQ(taker->activities, (std::vector<std::string>{"https://localhost/cloudH5/"}));
    EXPECT_EQ(taker->opened, (std::vector<std::string>{"nimbrava://pay?result=1"}));
    taker->takes = false;
    EXPECT_EQ(run("wait 0\nopen-url https://localhost/other\n"), "line 2: the application did not take the URL");
}

TEST(HostScriptOpenURLParse, ALineWithoutOneURLDoesNotParse) {
    for (const char* text : {"open-url\n", "open-url https://localhost/a b\n"}) {
        std::vector<HostScript::Step> steps;
        std::string error;
        EXPECT_FALSE(HostScript::parse(text, steps, error)) << text;
        EXPECT_NE(error.find("open-url needs a URL"), std::string::npos) << error;
    }
}

}  // namespace
