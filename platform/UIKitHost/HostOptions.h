#pragma once
// The program's command-line options, parsed in one place, and their effect on the platform.
//
//   --screenshot FILE          no window: render the first screen to a PNG and exit (SDL is not started)
//   --screenshot-after SECONDS how long the clock runs before the picture is taken (default 1)
//   --size WxH                 the screen's portrait size in points (e.g. 375x667)
//   --scale N                  pixels a point (1 to 4)
//   --dark                     dark system appearance
//   --landscape                the device held and the interface turned landscape
//   --system-version X.Y       the phone system version the application's rules see
//   --open-url URL             hands the URL to the program already running for this home, else opens with it
//   --steps FILE               a script of a person's taps and typing, run after launch (HostScript.h); with
//                              --screenshot the picture is taken --screenshot-after seconds after its last step
//   --wifi-name NAME           the Wi-Fi network the phone is joined to (interface en0), e.g. a camera's hotspot
//   --help                     the usage text
//
// Both "--option value" and "--option=value" are accepted.

#include <optional>
#include <string>
#include <vector>

#include "CoreGraphics/CGGeometry.h"

struct HostOptions {
    std::string screenshotPath;  // empty: open the window
    double screenshotAfter = 1.0;
    std::optional<CGSize> size;
    std::optional<CGFloat> scale;
    bool dark = false;
    bool landscape = false;
    std::string systemVersion;  // empty: the default
    std::string openURL;        // empty: none
    std::string stepsPath;      // empty: none
    std::string wifiName;       // empty: on no Wi-Fi
    std::string cameraPicture;  // the PNG before the back camera; empty: nothing in view
    static constexpr size_t kMaxWifiNameLength = 32;  // an SSID's bytes
    static constexpr size_t kMaxOpenURLLength = 4096;
    bool help = false;

    // Parses the arguments after the program's name. False with a one-line error on a bad option; the
    // options are then unspecified.
    static bool parse(const std::vector<std::string>& arguments, HostOptions& options, std::string& error);
    static std::string usage(const std::string& programName);

    // Sets the main screen, the device, the process's system version and the Wi-Fi network. Main thread,
    // before launch.
    void apply() const;
};
