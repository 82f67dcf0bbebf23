#pragma once
// What the tests of the pages a settings row opens share: a cloud camera of the test's account, a row of
// its facts, a page pushed over a root page, the toast on the key window and a picture of the window.

#include <gtest/gtest.h>

#include <string>

#include "MBProgressHUD/MBProgressHUD.h"
#include "UIKit/UIApplication.h"
#include "app/home/ScenePagesTestSupport.h"
#include "settings/general/SADeviceSetModel.h"
#include "shell/SABaseViewController.h"
#include "support/Pixels.h"

namespace SettingsTest {

using namespace SceneTest;

class SettingsPageTest : public ScenePageTest {
protected:
    void SetUp() override {
        ScenePageTest::SetUp();
        static int count = 0;
        cloudCamera = "STPCAM" + std::to_string(++count) + "P" + std::to_string(getpid() % 100000);
        cloud().addDevice({cloudCamera, "campass1", "Garden", "IPC", "PUBLICCLOUD", "admin", 1, true, account, ""});
        cloud().reset();
    }
    // A settings row holding the camera's facts, as the settings page gives it.
    SADeviceSetModel::Ptr cameraRow() const {
        auto row = NSNew<SADeviceSetModel>();
        row->setDict({{"deviceSn", PlistValue(cloudCamera)},
                      {"channelId", "0"},
                      {"deviceName", "Garden"},
                      {"deviceType", "IPC"},
                      {"onlineState", PlistValue(true)},
                      {"ability", PlistValue::array({"motiondetect", "ptz", "talk"})},
                      {"channelAbility", PlistValue::array({"motiondetect", "coveralarm", "alarmsound"})}});
        return row;
    }
    // The page pushed over a root page and laid out.
    template <class Page> std::shared_ptr<Page> push(std::shared_ptr<Page> page) {
        show(NSNew<SABaseViewController>());
        navigation->pushViewController(page, false);
        window->layoutIfNeeded();
        settle();
        return page;
    }
    // The text of the newest toast on the key window, else empty.
    std::string toastText() const {
        auto hud = MBProgressHUD::HUDForView(UIApplication::sharedApplication()->keyWindow());
        return hud ? hud->detailsLabel()->text() : std::string();
    }
    void picture(const std::string& name) {
        window->layoutIfNeeded();
        window->render();
        NimbravaTest::savePNG(window->snapshotBitmap().get(), name);
    }
    bool idle() { return waitFor([&] { return NimbravaTest::serviceClientsIdle(); }, 20); }

    std::string cloudCamera;
};

}  // namespace SettingsTest
