#pragma once
// What the tests of the Wi-Fi change page share: the page opened over a root page on the test camera's row,
// its first replies handled, and a tear-down that leaves no pop-up or watch behind.

#include "SettingsPagesTestSupport.h"
#include "common/tools/SATimerTools.h"
#include "settings/wifi/SAWIFIConfigViewC.h"
#include "settings/wifi/SAWIFIConnectAlertVC.h"

namespace SettingsTest {

class WifiPageTest : public SettingsPageTest {
protected:
    void TearDown() override {
        SATimerTools::sharedInstance()->cancelTimerWithName(SAWIFIConnectAlertVC::kTimerName);
        if (navigation && navigation->presentedViewController()) navigation->dismissViewControllerAnimated(false);
        page.reset();
        SettingsPageTest::TearDown();
    }
    void open() {
        page = NSNew<SAWIFIConfigViewC>();
        page->setSetModel(cameraRow());
        push(page);
        ASSERT_TRUE(idle());
        settle();
    }

    SAWIFIConfigViewC::Ptr page;
};

}  // namespace SettingsTest
