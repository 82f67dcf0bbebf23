#pragma once
// Opens the application's alert-style pop-up pages: each is made with its plain initializer, set to cover
// the screen over the presenting page (over full screen) with a cross-dissolve, given its inputs and the
// caller's block, and presented, animated, from the key window's root page. No state. Main thread.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "adddevice/SAAddDeviceTipsAlert.h"
#include "adddevice/SAScaneHelpAlertVC.h"
#include "alarm/settings/SADeviceSetSensitivityVC.h"
#include "common/SASheetAlert.h"

class SAAlertManager {
public:
    // The slider page of the alarm settings; the block gets the value and 1 on confirm.
    static void showDeviceSensitivitySetAlertWithTitle(
        const std::string& title, int64_t defaultValue, int64_t maxValue, int64_t minValue,
        SADeviceSetSensitivityVC::Block sureBlock);
    // The Wi-Fi code help; the block gets "" and 1.
    static void showScaneHelpTipsWithSureBlock(SAScaneHelpAlertVC::Block sureBlock);
    // Forwards to SASheetAlert::showSheetWithTitles.
    static void homeAddSheetWithTitles(const std::vector<std::string>& titles, SASheetAlert::Block block);
    // Forwards to SAAddDeviceTipsAlert::showAlertWithContent.
    static void showScannerAlertWithContent(const std::string& content, SAAddDeviceTipsAlert::Block block);

    // Posted to the main queue before each presentation; does nothing when it runs.
    static void wakeupMainThread();

private:
    // Presents the page from the key window's root page; false when there is none.
    static bool present(const std::shared_ptr<UIViewController>& page);
};
