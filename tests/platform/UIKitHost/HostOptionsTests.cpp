/*
 * Checks how command line arguments become HostOptions and how these then change the simulated
 * phone. parse only fills the options or gives an error text, and apply afterwards sets the
 * screen, the device, the system version and the Wi-Fi network. Parsing is tested with tables of
 * good and bad argument lists. The tests of apply change state shared by the whole process, so
 * they put it back at their end.
 */
#include <gtest/gtest.h>

#include "Foundation/NSProcessInfo.h"
#include "Foundation/NSRunLoop.h"
#include "SystemConfiguration/CaptiveNetwork.h"
#include "UIKit/UIDevice.h"
#include "UIKit/UIScreen.h"
#include "UIKitHost/HostOptions.h"

namespace {

// A row of the table: arguments without the program's name, and a check that looks only at the
// fields this row is about.
struct Good {
    std::vector<std::string> arguments;
    std::function<bool(const HostOptions&)> check;
};

TEST(HostOptions, ParsesGoodArguments) {
    // The rows cover both spellings, "--name value" and "--name=value", a value with a space, and
    // the size with a small or a capital X. A network name of 32 bytes is the longest that passes,
    // and it may hold bytes outside ASCII. The empty list shows the defaults, such as a screenshot
    // after 1 second.
    const std::vector<Good> cases = {
        {{}, [](const HostOptions& o) { return o.screenshotPath.empty() && o.screenshotAfter == 1 && !o.size && !o.scale; }},
        {{"--help"}, [](const HostOptions& o) { return o.help; }},
        {{"-h"}, [](const HostOptions& o) { return o.help; }},
        {{"--screenshot", "out.png"}, [](const HostOptions& o) { return o.screenshotPath == "out.png"; }},
        {{"--screenshot=a b.png", "--screenshot-after", "2.5"},
         [](const HostOptions& o) { return o.screenshotPath == "a b.png" && o.screenshotAfter == 2.5; }},
        {{"--screenshot-after=0"}, [](const HostOptions& o) { return o.screenshotAfter == 0; }},
        {{"--size", "375x667"}, [](const HostOptions& o) { return o.size && o.size->width == 375 && o.size->height == 667; }},
        {{"--size=414X896"}, [](const HostOptions& o) { return o.size && o.size->width == 414 && o.size->height == 896; }},
        {{"--scale", "3"}, [](const HostOptions& o) { return o.scale && *o.scale == 3; }},
        {{"--scale=1.5"}, [](const HostOptions& o) { return o.scale && *o.scale == 1.5; }},
        {{"--dark", "--landscape"}, [](const HostOptions& o) { return o.dark && o.landscape; }},
        {{"--system-version", "15.4"}, [](const HostOptions& o) { return o.systemVersion == "15.4"; }},
        {{"--system-version=17.2.1"}, [](const HostOptions& o) { return o.systemVersion == "17.2.1"; }},
        {{"--steps", "live.steps"}, [](const HostOptions& o) { return o.stepsPath == "live.steps"; }},
        {{}, [](const HostOptions& o) { return o.wifiName.empty(); }},
        {{"--wifi-name", "ZUD-A-NBV100000001"}, [](const HostOptions& o) { return o.wifiName == "ZUD-A-NBV100000001"; }},
        {{"--wifi-name=Caf\xc3\xa9 Wi-Fi"}, [](const HostOptions& o) { return o.wifiName == "Caf\xc3\xa9 Wi-Fi"; }},
        {{"--wifi-name", std::string(32, 'w')}, [](const HostOptions& o) { return o.wifiName.size() == 32; }},
        {{"--camera-picture", "label.png"}, [](const HostOptions& o) { return o.cameraPicture == "label.png"; }},
        // The last one counts.
        {{"--scale", "2", "--scale", "3"}, [](const HostOptions& o) { return *o.scale == 3; }},
    };
    for (const auto& c : cases) {
        std::string joined;
        for (auto& a : c.arguments) joined += a + " ";
        // Fresh options for every row, so a value from one row cannot satisfy the check of the
        // next.
        HostOptions options;
        std::string error;
        // Stops at the first list that fails to parse, because the check would otherwise read
        // options that were never filled.
        ASSERT_TRUE(HostOptions::parse(c.arguments, options, error)) << joined << ": " << error;
        EXPECT_TRUE(c.check(options)) << joined;
    }
}

TEST(HostOptions, RejectsBadArgumentsWithAClearError) {
    // Several rows sit just outside a limit: a network name of 33 bytes, a scale of 0, a size with
    // no width. Others begin well and end badly, such as "2x" or "375x667x2", so a value must be
    // used up to its last character. "nan" and "-1" can be read as numbers and still are no time
    // to wait.
    const std::vector<std::pair<std::vector<std::string>, std::string>> cases = {
        {{"--frobnicate"}, "unknown option '--frobnicate'"},
        {{"out.png"}, "unknown option 'out.png'"},
        {{"--screenshot"}, "--screenshot needs a value"},
        {{"--screenshot="}, "--screenshot needs a file name"},
        {{"--screenshot-after", "soon"}, "--screenshot-after: 'soon' is not a number"},
        {{"--screenshot-after", "-1"}, "--screenshot-after: '-1'"},
        {{"--screenshot-after", "nan"}, "--screenshot-after: 'nan'"},
        {{"--size", "375"}, "--size: '375' is not WIDTHxHEIGHT"},
        {{"--size", "375x"}, "--size: '375x'"},
        {{"--size", "0x667"}, "--size: '0x667'"},
        {{"--size", "375x667x2"}, "--size: '375x667x2'"},
        {{"--size"}, "--size needs a value"},
        {{"--scale", "0"}, "--scale: '0' is not a scale from 1 to 4"},
        {{"--scale", "9"}, "--scale: '9'"},
        {{"--scale", "2x"}, "--scale: '2x'"},
        {{"--dark=yes"}, "--dark takes no value"},
        {{"--system-version", "sixteen"}, "--system-version: 'sixteen' is not a version"},
        {{"--system-version", "16..1"}, "--system-version: '16..1'"},
        {{"--system-version", "16."}, "--system-version: '16.'"},
        {{"--steps="}, "--steps needs a file name"},
        {{"--steps"}, "--steps needs a value"},
        {{"--wifi-name"}, "--wifi-name needs a value"},
        {{"--camera-picture="}, "--camera-picture needs a PNG file"},
        {{"--wifi-name="}, "--wifi-name needs a network name of 1 to 32 bytes"},
        {{"--wifi-name", std::string(33, 'w')}, "--wifi-name needs a network name"},
        {{"--wifi-name", "two\nlines"}, "--wifi-name needs a network name"},
    };
    for (const auto& [arguments, expected] : cases) {
        HostOptions options;
        std::string error;
        EXPECT_FALSE(HostOptions::parse(arguments, options, error)) << arguments.front();
        // Searching backwards from position 0 can match only at the start, so this tests for a
        // prefix. A row may therefore give just the beginning of a message, such as "--scale:
        // '9'".
        EXPECT_EQ(error.rfind(expected, 0), 0u) << "got: " << error;
    }
}

TEST(HostOptions, UsageNamesEveryOption) {
    std::string usage = HostOptions::usage("NimbravaPro");
    // The space after "--screenshot " matters: without it the search would also be satisfied by
    // "--screenshot-after".
    for (const char* option : {"--screenshot ", "--screenshot-after", "--size", "--scale", "--dark", "--landscape",
                               "--system-version", "--steps", "--wifi-name", "--help"})
        EXPECT_NE(usage.find(option), std::string::npos) << option;
}

TEST(HostOptions, ApplySetsTheScreenTheDeviceAndTheSystemVersion) {
    HostOptions options;
    std::string error;
    ASSERT_TRUE(HostOptions::parse({"--size", "414x896", "--scale", "3", "--dark", "--landscape", "--system-version",
                                    "15.3"},
                                   options, error));
    // The version belongs to the whole process, so it is kept before apply changes it and set
    // again below.
    auto previousVersion = NSProcessInfo::processInfo()->systemVersion();
    options.apply();
    auto screen = UIScreen::mainScreen();
    EXPECT_EQ(screen->scale(), 3);
    EXPECT_EQ(screen->bounds().size.width, 896);  // landscape swaps the bounds
    EXPECT_EQ(screen->bounds().size.height, 414);
    EXPECT_EQ(screen->userInterfaceStyle(), UIUserInterfaceStyleDark);
    // Landscape has to reach both the screen and the device, which hold their orientations
    // separately.
    EXPECT_TRUE(UIInterfaceOrientationIsLandscape(screen->interfaceOrientation()));
    EXPECT_TRUE(UIDeviceOrientationIsLandscape(UIDevice::currentDevice()->orientation()));
    // The device reports the version that is put back through NSProcessInfo below.
    EXPECT_EQ(UIDevice::currentDevice()->systemVersion(), "15.3");

    screen->resetToDefaults();
    UIDevice::currentDevice()->resetForTesting();
    NSProcessInfo::processInfo()->setSystemVersion(previousVersion);
    NSRunLoop::mainRunLoop()->advance(5);  // the turn's animation ends
}

// The named network is what the application's Wi-Fi name query reads; without the option the phone stays on none.
TEST(HostOptions, ApplyJoinsTheNamedWifiNetwork) {
    // Starts from no network, so the check without the option does not depend on what ran before.
    CNResetForTesting();
    HostOptions options;
    std::string error;
    ASSERT_TRUE(HostOptions::parse({}, options, error));
    options.apply();
    // No name was given, so apply joined nothing and the query has no interface list to return.
    EXPECT_FALSE(CNCopySupportedInterfaces());
    ASSERT_TRUE(HostOptions::parse({"--wifi-name", "ZUD-A-NBV100000001"}, options, error));
    options.apply();
    const auto interfaces = CNCopySupportedInterfaces();
    ASSERT_TRUE(interfaces && interfaces->size() == 1);
    // The query goes the way an application does it: first the list of interfaces, then the
    // network of the one named there, whose SSID must be the option's text unchanged.
    const auto info = CNCopyCurrentNetworkInfo((*interfaces)[0].stringValue());
    ASSERT_TRUE(info);
    EXPECT_EQ(PlistValue(*info)[kCNNetworkInfoKeySSID].stringValue(), "ZUD-A-NBV100000001");
    CNResetForTesting();
}

}  // namespace
