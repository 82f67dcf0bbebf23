#pragma once
// What the adding tests against the local cloud share: the home suite's service (a recorder, a second-generation
// and a cloud camera of the demo account) with devices of the simulated world that no account holds yet, and a
// reader of the replies through the application's own request table.

#include <functional>
#include <string>

#include "Foundation/NSBundle.h"
#include "SVProgressHUD/SVProgressHUD.h"
#include "UIKit/UINavigationController.h"
#include "app/home/HomeServiceTest.h"
#include "common/hud/STProgressHUD.h"

namespace NimbravaTest {

inline std::string localized(const std::string& key) { return NSLocalizedString(key, ""); }

// World devices of these tests: their labels' codes and own passwords are the tests' own.
inline const std::string kWorldCloud = "ADDCLOUD0001", kWorldCloudCode = "QWERTY";
inline const std::string kWorldOffline = "ADDCLOUD0002";
inline const std::string kWorldUnregistered = "ADDCLOUD0003";
inline const std::string kWorldRecorder = "ADDNVR00001", kWorldRecorderPassword = "recorder-own-1";
inline const std::string kWorldCamera = "ADDCAM00001", kWorldCameraPassword = "camera-own-01";
inline const std::string kOthersCamera = "ADDOTHER0001";
inline const std::string kOwnCamera = "ADDMINE00001";  // the demo account's, a serial manual entry takes

class AddDeviceServiceTest : public HomeServiceTest {
protected:
    static void SetUpTestSuite() {
        HomeServiceTest::SetUpTestSuite();
        placeWorld();
        cloud->addDevice({kOwnCamera, "minepass1", "Mine", "IPC", "ROROZEDA2"});
        cloud->setAccount("other-adder@example.test", "Other-Pass-1");
        cloud->addDevice({kOthersCamera, "otherpass1", "Theirs", "IPC", "ROROZEDA2", "admin", 1, true,
                          "other-adder@example.test"});
    }
    // Puts the world devices back as they were (an add binds one; a test may delete it again).
    static void placeWorld() {
        cloud->addWorldDevice({kWorldCloud, "PUBLICCLOUD", "IPC", 1, "ONLINE", kWorldCloudCode, "cloud-own-01"});
        cloud->addWorldDevice({kWorldOffline, "PUBLICCLOUD", "IPC", 1, "OFFLINE", "ZXCVBN", "cloud-own-02"});
        cloud->addWorldDevice({kWorldUnregistered, "PUBLICCLOUD", "IPC", 1, "UNREGISTERED", "ASDFGH", "cloud-own-03"});
        cloud->addWorldDevice({kWorldRecorder, "REDERIRE1", "NVR", 4, "ONLINE", "", kWorldRecorderPassword});
        cloud->addWorldDevice({kWorldCamera, "ROROZEDA2", "IPC", 1, "ONLINE", "", kWorldCameraPassword});
    }

    void TearDown() override {
        if (navigation) navigation->setViewControllers({}, false);
        navigation.reset();
        window->setRootViewController(nullptr);
        STProgressHUD::dismiss();
        loop->advance(5);
        HomeServiceTest::TearDown();
    }
    // The page at the root of a navigation controller that is the window's root, loaded and laid out.
    template <class Page> std::shared_ptr<Page> show(std::shared_ptr<Page> page) {
        navigation = NSAlloc<UINavigationController>();
        navigation->initWithRootViewController(page);
        window->setRootViewController(navigation);
        window->layoutIfNeeded();
        loop->runUntilIdle();
        return page;
    }
    void settle(NSTimeInterval seconds = 0.5) {
        loop->advance(seconds);
        window->layoutIfNeeded();
    }
    static std::string hudText() {
        return SVProgressHUD::isVisible() ? SVProgressHUD::sharedView()->statusLabel()->text() : std::string();
    }
    void clearHud() {
        STProgressHUD::dismiss();
        loop->advance(5);
    }
    // The window as a picture under artifacts/.
    void saveArtifact(const std::string& name) {
        window->layoutIfNeeded();
        EXPECT_TRUE(window->renderToPNG(artifactPath(name + ".png")));
    }
    UINavigationController::Ptr navigation;

    // One request through the operation the application calls; the reply (null after a transport failure).
    PlistValue ask(const std::function<void(const NSDictionary&, SARequestSuccess, SARequestFail)>& operation,
                          const NSDictionary& body) {
        Answers answers;
        operation(body, answers.success(), answers.fail());
        EXPECT_TRUE(waitFor([&] { return answers.answered() == 1; }, 20));
        return answers.successes ? answers.reply : PlistValue();
    }
};

}  // namespace NimbravaTest
