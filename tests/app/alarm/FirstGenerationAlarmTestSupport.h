#pragma once
// What the tests of the first-generation alarm and protection time pages share: the camera "Front door" on a
// linked window (FirstGenerationWindowTestSupport.h), the setting packets the window carried read as header,
// extend type and text, what the camera's channel keeps, and pages pushed over a root page.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "SVProgressHUD/SVProgressHUD.h"
#include "UIKit/UINavigationController.h"
#include "app/settings/FirstGenerationWindowTestSupport.h"

namespace FirstGenerationAlarmTest {

constexpr int kWindow = 3;

struct Packet {
    uint32_t header = 0, extend = 0;
    std::string text;
    bool operator==(const Packet&) const = default;
};

inline uint32_t wordAt(const std::vector<uint8_t>& bytes, size_t at) {
    return uint32_t(bytes[at]) | uint32_t(bytes[at + 1]) << 8 | uint32_t(bytes[at + 2]) << 16 | uint32_t(bytes[at + 3]) << 24;
}

inline bool sameColour(const UIColor::Ptr& colour, int r, int g, int b) {
    return colour && colour->isEqual(UIColor::colorWithRed(r / 255.0, g / 255.0, b / 255.0, 1));
}

inline std::ostream& operator<<(std::ostream& out, const Packet& packet) {
    return out << std::hex << "0x" << packet.header << "/" << packet.extend << std::dec << " \"" << packet.text << "\"";
}

class AlarmPageTest : public FirstGenerationTest::FirstGenerationWindowTest {
protected:
    // The setting packets of the window, oldest first.
    std::vector<Packet> sent(int ch = kWindow) const {
        std::vector<Packet> found;
        for (const auto& bytes : packets(ch)) {
            Packet packet;
            if (bytes.size() >= 4) packet.header = wordAt(bytes, 0);
            if (bytes.size() >= 8) packet.extend = wordAt(bytes, 4);
            if (bytes.size() > 20) packet.text.assign(bytes.begin() + 20, std::find(bytes.begin() + 20, bytes.end(), uint8_t(0)));
            found.push_back(packet);
        }
        return found;
    }
    static Packet basicInfo() { return {0x4005, 1, ""}; }
    static Packet sensitivityRead() { return {0xC6, 3, ""}; }
    static Packet alarmSet(const std::string& text) { return {0xE6, 2, text}; }
    static Packet motionSet(const std::string& text) { return {0xC6, 2, text}; }

    // What the camera's channel keeps; "" when nothing was set.
    std::string kept(const std::string& key) const { return cloud().deviceSetting(firstCamera, 0, key).stringValue(); }
    void keep(const std::string& key, const std::string& value) {
        cloud().setDeviceSetting(firstCamera, 0, key, PlistValue(value));
    }
    bool spinnerShows() const { return SVProgressHUD::isVisible() && hudText().empty(); }
    template <class Page> std::shared_ptr<Page> pushOverRoot(std::shared_ptr<Page> page) {
        show(NSNew<SABaseViewController>());
        navigation->pushViewController(page, false);
        window->layoutIfNeeded();
        return page;
    }
    // Waits until the page has handled that many reports of its window in all.
    template <class Page> bool reported(const std::shared_ptr<Page>& page, size_t count) {
        const bool arrived = waitFor([&] { return page->reportCount() >= count; }, FirstGenerationTest::kDeviceWait);
        loop->runUntilIdle();
        window->layoutIfNeeded();
        return arrived;
    }
};

}  // namespace FirstGenerationAlarmTest
