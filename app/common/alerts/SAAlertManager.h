#pragma once
// Opens the application's alert-style pop-up pages: each is made with its plain initializer, set to cover
// the screen over the presenting page (over full screen) with a cross-dissolve, given its inputs and the
// caller's block, and presented, animated, from the key window's root page. No state. Main thread.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Foundation/NSObjCRuntime.h"
#include "Foundation/PlistValue.h"
#include "common/alerts/SASheetAlert.h"

// The pages belong to later subsystems; only the .cpp includes them.
class SAAppUpdateModel;
class SADeviceBaseModel;
class SADeviceUpgradeStatusVC;
class UIViewController;

class SAAlertManager {
public:
    // The pages' own block types, spelled out (the .cpp checks they stay the same).
    using TextBlock = std::function<void(const std::string& text, NSInteger type)>;
    using HomeSetBlock = std::function<void(const std::shared_ptr<SADeviceBaseModel>& model, const NSDictionary& item)>;
    using SensitivityBlock = std::function<void(float value, NSInteger type)>;
    using UpdateCallBack = std::function<void(NSInteger choice)>;

    // The device's quick settings; the block gets the record and the tapped item.
    static void showHomeSetAlertWithContent(const std::vector<NSDictionary>& content,
                                            const std::shared_ptr<SADeviceBaseModel>& model, HomeSetBlock block);
    // The text confirmation; the block gets "" and 1 on confirm.
    static void showDeviceTipsAlertWithText(const std::string& text, TextBlock sureBlock);
    // The delete confirmation with its tick; the block gets "" and 1 on confirm.
    static void showDeviceDeleteWithType(NSInteger type, TextBlock sureBlock);
    // The transfer confirmation; the block gets "" and 1 with the tick selected, else 2.
    static void showDeviceTransWithType(NSInteger type, bool isShowAgree, TextBlock sureBlock);
    // The upgrade progress page, which the caller updates and dismisses.
    static std::shared_ptr<SADeviceUpgradeStatusVC> showUpgradeProgress(double progress);
    // The slider page of the alarm settings; the block gets the value and 1 on confirm.
    static void showDeviceSensitivitySetAlertWithTitle(
        const std::string& title, int64_t defaultValue, int64_t maxValue, int64_t minValue,
        SensitivityBlock sureBlock);
    // The Wi-Fi code help; the block gets "" and 1.
    static void showScaneHelpTipsWithSureBlock(TextBlock sureBlock);
    // The rename page; the block gets the entered name and 1 on confirm.
    static void showEditNameAlertWithTitle(const std::string& title, const std::string& text,
                                           const std::string& placeHolder, TextBlock sureBlock);
    // The offer to stop alarm pushes; the block gets "1" or "0" for its tick and the tapped button's tag.
    static void showNotDistroAlertWithBlock(TextBlock block);
    // Forwards to SASheetAlert::showSheetWithTitles.
    static void homeAddSheetWithTitles(const std::vector<std::string>& titles, SASheetAlert::Block block);
    // Forwards to SAAddDeviceTipsAlert::showAlertWithContent.
    static void showScannerAlertWithContent(const std::string& content, TextBlock block);

    // The update prompt, not presented: a child of the application window's root page with its view on
    // that window. A nil model calls the block with 0 at once. The model's version gets a leading "V" and
    // a set size without "MB" gets "MB" (the caller's model changes).
    static void showAppUpdateAlert(const std::shared_ptr<SAAppUpdateModel>& model, UpdateCallBack callBack);

    // Posted to the main queue before each presentation; does nothing when it runs.
    static void wakeupMainThread();

private:
    // Presents the page from the key window's root page; false when there is none.
    static bool present(const std::shared_ptr<UIViewController>& page);
};
