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
//   --camera-picture FILE      what the phone's camera sees: a PNG or JPEG (a device's QR code, say)
//   --photo-library DIR        the PNG, JPEG and GIF files of DIR put into the photo library at start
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
    static constexpr size_t kMaxWifiNameLength = 32;  // an SSID's bytes
    std::string cameraPicture;  // empty: the camera sees nothing
    std::string photoLibrary;   // empty: the library as the home has it
    static constexpr size_t kMaxOpenURLLength = 4096;
    bool help = false;

    // Parses the arguments after the program's name. False with a one-line error on a bad option; the
    // options are then unspecified.
    static bool parse(const std::vector<std::string>& arguments, HostOptions& options, std::string& error);
    static std::string usage(const std::string& programName);

    // Sets the main screen, the device, the process's system version and the Wi-Fi network. Main thread,
    // before launch.
    void apply() const;
    // Shows the camera its picture; false with why when the file is not a picture (HostCamera.h).
    bool applyCameraPicture(std::string& error) const;
    // Puts the folder's pictures into the photo library; false with why when it cannot (HostPhotoLibrary.h).
    bool applyPhotoLibrary(std::string& error) const;
};
