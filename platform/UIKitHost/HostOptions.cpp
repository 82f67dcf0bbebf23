/*
 * Turns the command line into a HostOptions value and then applies that value to the simulated
 * phone. parse resets the options, walks the arguments once and stops at the first bad one,
 * touching nothing on the platform. The apply methods come afterwards and are separate calls
 * because they differ in outcome: apply sets the screen, system version, network and orientation
 * and reports no failure, while the camera picture and the photo library can fail with a reason.
 * An option that was left out leaves its platform setting as it is.
 */
#include "UIKitHost/HostOptions.h"

#include <algorithm>
#include <charconv>
#include <cmath>

#include "Foundation/NSProcessInfo.h"
#include "SystemConfiguration/CaptiveNetwork.h"
#include "UIKitHost/HostCamera.h"
#include "UIKitHost/HostPhotoLibrary.h"
#include "UIKit/UIApplication.h"
#include "UIKit/UIDevice.h"
#include "UIKit/UIScreen.h"

namespace {

// The whole text must be one finite number. from_chars stops at the first character it cannot use,
// so "2x" leaves ptr short of end and fails, as do a leading "+" or space. It also reads "inf" and
// "nan", which isfinite turns away, so the callers' range checks compare real numbers.
bool parseNumber(const std::string& text, double& value) {
    if (text.empty()) return false;
    const char* end = text.data() + text.size();
    auto [ptr, ec] = std::from_chars(text.data(), end, value);
    return ec == std::errc() && ptr == end && std::isfinite(value);
}

// Splits at the first x: "375x667" gives 375 and 667, while "375x667x2" fails because "667x2" is
// not a number. The size is written only when every check has passed.
bool parseSize(const std::string& text, CGSize& size) {
    auto x = text.find_first_of("xX");
    if (x == std::string::npos) return false;
    double w = 0, h = 0;
    if (!parseNumber(text.substr(0, x), w) || !parseNumber(text.substr(x + 1), h)) return false;
    // A phone screen in points; larger than any desktop would be a typing slip.
    if (w < 100 || h < 100 || w > 4096 || h > 4096) return false;
    size = CGSize{w, h};
    return true;
}

// Accepts groups of digits parted by single dots: "16" and "16.0.1" pass, "16..1", ".5" and "16."
// do not.
bool isVersion(const std::string& text) {
    if (text.empty() || text.front() == '.' || text.back() == '.') return false;
    for (size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        // Looking one character ahead stays inside the text, because the last character is already
        // known not to be a dot.
        if (c == '.' ? text[i + 1] == '.' : (c < '0' || c > '9')) return false;
    }
    return true;
}

}  // namespace

bool HostOptions::parse(const std::vector<std::string>& arguments, HostOptions& options, std::string& error) {
    options = HostOptions();
    for (size_t i = 0; i < arguments.size(); ++i) {
        std::string name = arguments[i];
        std::optional<std::string> inlineValue;
        // Only a name that starts with "--" is split, and at its first "=": "--steps=a=b.txt"
        // keeps "a=b.txt" as the value, and "-h=1" stays whole and ends as an unknown option.
        if (auto eq = name.find('='); name.rfind("--", 0) == 0 && eq != std::string::npos) {
            inlineValue = name.substr(eq + 1);
            name.resize(eq);
        }
        // For options without a value. Even "--dark=" is refused, since an empty inline value is
        // still a value.
        auto flag = [&]() {
            if (inlineValue) error = name + " takes no value";
            return !inlineValue;
        };
        // Prefers the inline value, else takes the next argument and moves i past it, so the loop
        // does not read it as an option. The next argument is taken whatever it looks like:
        // "--screenshot --dark" names the file "--dark". An empty value counts as given here, so
        // each option checks for that itself.
        auto value = [&](std::string& out) {
            if (inlineValue) {
                out = *inlineValue;
                return true;
            }
            if (i + 1 >= arguments.size()) {
                error = name + " needs a value";
                return false;
            }
            out = arguments[++i];
            return true;
        };
        std::string text;
        if (name == "--help" || name == "-h") {
            if (!flag()) return false;
            // Parsing goes on, so a bad option after --help still makes parse fail.
            options.help = true;
        } else if (name == "--dark") {
            if (!flag()) return false;
            options.dark = true;
        } else if (name == "--landscape") {
            if (!flag()) return false;
            options.landscape = true;
        } else if (name == "--screenshot") {
            if (!value(text)) return false;
            if (text.empty()) {
                error = "--screenshot needs a file name";
                return false;
            }
            options.screenshotPath = text;
        } else if (name == "--screenshot-after") {
            double seconds = 0;
            if (!value(text)) return false;
            if (!parseNumber(text, seconds) || seconds < 0 || seconds > 3600) {
                error = "--screenshot-after: '" + text + "' is not a number of seconds (0 to 3600)";
                return false;
            }
            options.screenshotAfter = seconds;
        } else if (name == "--size") {
            CGSize size{};
            if (!value(text)) return false;
            if (!parseSize(text, size)) {
                error = "--size: '" + text + "' is not WIDTHxHEIGHT in points (100 to 4096 each), e.g. 375x667";
                return false;
            }
            options.size = size;
        } else if (name == "--scale") {
            double scale = 0;
            if (!value(text)) return false;
            // Both bounds are allowed and so are fractions: 1, 2.5 and 4 pass.
            if (!parseNumber(text, scale) || scale < 1 || scale > 4) {
                error = "--scale: '" + text + "' is not a scale from 1 to 4";
                return false;
            }
            options.scale = scale;
        } else if (name == "--open-url") {
            if (!value(text)) return false;
            // One line on the local channel: no line breaks, and a bound on the length.
            if (text.empty() || text.size() > kMaxOpenURLLength || text.find_first_of("\r\n") != std::string::npos) {
                error = "--open-url needs a URL of one line (at most " + std::to_string(kMaxOpenURLLength) + " bytes)";
                return false;
            }
            options.openURL = text;
        } else if (name == "--steps") {
            if (!value(text)) return false;
            if (text.empty()) {
                error = "--steps needs a file name";
                return false;
            }
            options.stepsPath = text;
        } else if (name == "--wifi-name") {
            if (!value(text)) return false;
            // An SSID: 1 to 32 bytes, printable (no control characters).
            const bool printable = std::none_of(text.begin(), text.end(), [](char c) {
                // Without the cast, the bytes of a UTF-8 name from 0x80 up would be negative where
                // char is signed, and would count as control characters.
                return static_cast<unsigned char>(c) < 0x20 || c == 0x7f;
            });
            // The length is in bytes, not characters: eleven characters of three bytes each make
            // 33 and are refused.
            if (text.empty() || text.size() > kMaxWifiNameLength || !printable) {
                error = "--wifi-name needs a network name of 1 to " + std::to_string(kMaxWifiNameLength) +
                        " bytes without control characters";
                return false;
            }
            options.wifiName = text;
        } else if (name == "--camera-picture") {
            if (!value(text)) return false;
            if (text.empty()) {
                error = "--camera-picture needs a file name";
                return false;
            }
            options.cameraPicture = text;
        } else if (name == "--photo-library") {
            if (!value(text)) return false;
            if (text.empty()) {
                error = "--photo-library needs a folder";
                return false;
            }
            options.photoLibrary = text;
        } else if (name == "--system-version") {
            if (!value(text)) return false;
            if (!isVersion(text)) {
                error = "--system-version: '" + text + "' is not a version such as 16.0";
                return false;
            }
            options.systemVersion = text;
        } else {
            // Quotes the argument rather than name, so the message shows the option as typed, with
            // any "=value". i still points at it, because no value was taken on this path.
            error = "unknown option '" + arguments[i] + "'";
            return false;
        }
    }
    return true;
}

// The defaults and ranges in this text are written by hand, so a changed limit in parse or a
// changed default in HostOptions has to be changed here as well.
std::string HostOptions::usage(const std::string& programName) {
    return "Usage: " + programName +
           " [options]\n"
           "  --screenshot FILE          render the first screen to a PNG file and exit (no window)\n"
           "  --screenshot-after SECONDS run the clock this long before the picture (default 1)\n"
           "  --size WxH                 screen size in points, portrait (default 375x667)\n"
           "  --scale N                  pixels a point, 1 to 4 (default 2)\n"
           "  --dark                     dark appearance\n"
           "  --landscape                start in landscape\n"
           "  --system-version X.Y       the phone system version the application sees (default 16.0)\n"
           "  --open-url URL             hand a URL or universal link to the running program (or open with it)\n"
           "  --steps FILE               after launch, tap and type through the pages as the file's steps say\n"
           "                             (tap TEXT|#ID|X,Y, swipe left|right|up|down, type TEXT, type-env NAME,\n"
           "                             delete N, wait SECONDS, wait-for TEXT|#ID, turn, dump, timeout SECONDS);\n"
           "                             with --screenshot the picture follows the last step\n"
           "  --wifi-name NAME           the Wi-Fi network the phone is on, e.g. ZUD-A-<serial> for a camera's\n"
           "                             hotspot (default: none)\n"
           "  --camera-picture FILE      what the phone's camera sees, a PNG or JPEG (default: nothing)\n"
           "  --photo-library DIR        put the PNG, JPEG and GIF files of DIR into the photo library at start\n"
           "  --help                     this text\n"
           "In the window: the mouse touches, the wheel scrolls, the keyboard types into a text field,\n"
           "F5 or Ctrl+R turns the phone, Escape quits.\n";
}

void HostOptions::apply() const {
    auto screen = UIScreen::mainScreen();
    // size and scale are optionals, so "not given" leaves the screen's own value instead of
    // writing a zero.
    if (size) screen->setPortraitSize(*size);
    if (scale) screen->setScale(*scale);
    if (dark) screen->setUserInterfaceStyle(UIUserInterfaceStyleDark);
    if (!systemVersion.empty()) NSProcessInfo::processInfo()->setSystemVersion(systemVersion);
    if (!wifiName.empty()) {
        // The phone's wireless interface, joined to the named network.
        CNSetSupportedInterfaces(NSArray{"en0"});
        // The network is entered under the interface name registered just before, so an
        // application that lists the interfaces and asks about each one finds it.
        CNSetCurrentNetworkInfo("en0", NSDictionary{{kCNNetworkInfoKeySSID, wifiName}});
    }
    if (landscape) {
        // Held with the home button on the right, the interface's top on the left.
        UIDevice::currentDevice()->setOrientation(UIDeviceOrientationLandscapeLeft);
        // UIKit names the two orientations from opposite sides, so a device in LandscapeLeft goes
        // with an interface in LandscapeRight. Both are set so that they agree from the start.
        screen->setInterfaceOrientation(UIInterfaceOrientationLandscapeRight);
    }
}

// With no picture named, the test stops at its first half: the result is true, and neither the
// camera nor error is touched.
bool HostOptions::applyCameraPicture(std::string& error) const {
    return cameraPicture.empty() || HostCamera::showPicture(cameraPicture, error);
}

// No folder named is a success too. The number of pictures added is not asked for, so a folder
// whose pictures are all in the library already also gives true.
bool HostOptions::applyPhotoLibrary(std::string& error) const {
    return photoLibrary.empty() || HostPhotoLibrary::seedFromFolder(photoLibrary, error);
}
