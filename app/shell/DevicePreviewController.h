#pragma once
// The first screen while the sign-in and device pages are still to come: one video window playing one
// channel of a device, driven by the player SDK's video events the way the live pages drive theirs.
// The program shows it when the environment names a device (scripts/run names a simulated one).
// Main thread only; the SDK's callbacks are re-posted to the main queue.

#include <memory>
#include <optional>
#include <string>

#include "QZSPlayerSDK/QZSPlayerSDK.h"
#include "UIKit/UIViewController.h"
#include "network/devicelink/SAVideoView.h"

class DevicePreviewController : public UIViewController, public ConnectDelegate {
public:
    using Ptr = std::shared_ptr<DevicePreviewController>;

    struct Device {
        std::string serial;
        std::string password;
        std::string user = "admin";
        std::string accessProtocol = "REDERIRE1";
        int channel = 1;
        int stream = 1;  // 0 main, 1 sub
    };
    // The device NIMBRAVA_PREVIEW_DEVICE names ("serial" or "serial:channel", password in
    // NIMBRAVA_PREVIEW_PASSWORD); nothing when unset.
    static std::optional<Device> deviceFromEnvironment();
    // The connect info for that device at the settings' device endpoint.
    static std::string connectInfoFor(const Device& device);

    void setDevice(Device device) { _device = std::move(device); }
    const SAVideoView::Ptr& videoView() const { return _videoView; }

    void viewDidLoad() override;
    void viewDidAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;

    // Starts (or starts again) the window's connection.
    void connect();
    // One video event, on the main thread.
    void handleVideoEvent(int state, const NSDictionary& msg);

    void VideoEventCallBackChannel(int channel, int withEventState, const NSDictionary& withMsg) override;

private:
    void showFailure(const std::string& text);

    Device _device;
    SAVideoView::Ptr _videoView;
    bool _connected = false;
};
