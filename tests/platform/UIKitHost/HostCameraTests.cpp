// What the phone's camera sees from a picture file: the steps' `camera FILE|none` (a relative name beside the
// script) and --camera-picture, with their refusals of what is no picture.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "AVFoundation/AVCaptureDevice.h"
#include "Foundation/NSRunLoop.h"
#include "UIKit/UIColor.h"
#include "UIKit/UIGraphics.h"
#include "UIKit/UIImage.h"
#include "UIKitHost/HostCamera.h"
#include "UIKitHost/HostOptions.h"
#include "UIKitHost/HostScript.h"
#include "support/TestSupport.h"

namespace {

namespace fs = std::filesystem;

// Gives the tests a folder of their own with a real 40 x 30 PNG, label.png, and a text file that
// only bears a PNG's name. The camera picture is state of the whole process, so it is reset both
// before and after a test.
class HostCameraTest : public testing::Test {
protected:
    void SetUp() override {
        // The process id in the name keeps test processes that run at the same time out of each
        // other's folder.
        folder = fs::temp_directory_path() / ("host-camera-" + std::to_string(::getpid()));
        fs::create_directories(folder);
        // Scale 1 makes a point one pixel, so the PNG is 40 pixels wide, as the width check below
        // expects.
        UIGraphicsBeginImageContextWithOptions(CGSizeMake(40, 30), true, 1);
        UIColor::redColor()->setFill();
        UIRectFill(CGRectMake(0, 0, 40, 30));
        auto image = UIGraphicsGetImageFromCurrentImageContext();
        UIGraphicsEndImageContext();
        const auto png = UIImagePNGRepresentation(image);
        // A fatal failure here ends SetUp, and the test body is then skipped, while TearDown still
        // removes the folder.
        ASSERT_TRUE(png);
        std::ofstream((folder / "label.png").string(), std::ios::binary).write(
            reinterpret_cast<const char*>(png->bytes()), std::streamsize(png->length()));
        std::ofstream((folder / "notes.png").string()) << "not a picture";
        AVCaptureDevice::resetCameraForTesting();
    }
    void TearDown() override {
        AVCaptureDevice::resetCameraForTesting();
        fs::remove_all(folder);
    }
    // Runs a script file of the folder to its end; its error.
    std::string runScript(const std::string& text) {
        const fs::path path = folder / "camera.steps";
        // The unnamed stream is closed at the end of this statement, so load reads the whole text.
        std::ofstream(path.string()) << text;
        std::vector<HostScript::Step> steps;
        std::string error;
        if (!HostScript::load(path.string(), steps, error)) return error;
        HostScript script(std::move(steps));
        script.start();
        // At most 500 turns of 0.01 s, that is 5 s of run loop time. A script that never finishes
        // ends the loop instead of hanging the test.
        for (int turn = 0; turn < 500 && !script.finished(); ++turn) NSRunLoop::mainRunLoop()->advance(0.01);
        return script.error();
    }
    fs::path folder;
};

TEST_F(HostCameraTest, AStepShowsThePictureBesideTheScriptAndNoneTakesItAway) {
    EXPECT_EQ(runScript("camera label.png\n"), "");
    const CGImageRef shown = AVCaptureDevice::cameraPicture();
    ASSERT_TRUE(shown);
    EXPECT_EQ(shown->width(), 40u);
    EXPECT_EQ(runScript("camera none\n"), "");
    EXPECT_FALSE(AVCaptureDevice::cameraPicture());
    // A file that is no picture, or none at all, fails the step and leaves the camera as it was.
    EXPECT_EQ(runScript("camera " + (folder / "label.png").string() + "\n"), "");
    EXPECT_EQ(runScript("wait 0.1\ncamera notes.png\n"), "line 2: " + (folder / "notes.png").string() + " is no PNG or JPEG picture");
    EXPECT_EQ(runScript("camera missing.png\n"), "line 1: cannot read the camera picture " + (folder / "missing.png").string());
    // runScript does not reset the camera, so the picture set by the full path above must still be
    // there after both failed steps.
    EXPECT_TRUE(AVCaptureDevice::cameraPicture());
    std::vector<HostScript::Step> steps;
    std::string error;
    // A missing argument is refused while parsing, before a step runs.
    EXPECT_FALSE(HostScript::parse("camera\n", steps, error));
    EXPECT_EQ(error, "line 1: camera needs a picture file or none");
}

TEST_F(HostCameraTest, TheOptionNamesThePictureAndRefusesWhatIsNone) {
    HostOptions options;
    std::string error;
    ASSERT_TRUE(HostOptions::parse({"--camera-picture", (folder / "label.png").string()}, options, error)) << error;
    EXPECT_EQ(options.cameraPicture, (folder / "label.png").string());
    // Parsing only keeps the name, and this call loads the file. That is why notes.png below
    // parses well and is refused only here.
    EXPECT_TRUE(options.applyCameraPicture(error)) << error;
    EXPECT_TRUE(AVCaptureDevice::cameraPicture());
    EXPECT_FALSE(HostOptions::parse({"--camera-picture="}, options, error));
    EXPECT_EQ(error, "--camera-picture needs a file name");
    ASSERT_TRUE(HostOptions::parse({"--camera-picture", (folder / "notes.png").string()}, options, error));
    EXPECT_FALSE(options.applyCameraPicture(error));
    // Nothing named: nothing to do.
    HostOptions none;
    EXPECT_TRUE(none.applyCameraPicture(error));
    EXPECT_NE(HostOptions::usage("NimbravaPro").find("--camera-picture FILE"), std::string::npos);
}

}  // namespace
