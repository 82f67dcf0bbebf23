/*
 * Gives the rest of the application one place from which to open its pop-up pages. Most operations
 * follow one path: makePage creates the page with its overlay style, the setters hand over the
 * inputs and the caller's block, and present shows it from the key window's root page. The inputs
 * are set before presenting, so the page has them when its view appears. The update prompt takes
 * its own path and is attached to the application delegate's window by hand, while two operations
 * just pass their arguments on to another alert class.
 */
#include "common/alerts/SAAlertManager.h"

#include <type_traits>

#include "Foundation/NSDispatch.h"
#include "UIKit/UIApplication.h"
#include "UIKit/UIWindow.h"
#include "adddevice/SAAddDeviceTipsAlert.h"
#include "adddevice/SAScaneHelpAlertVC.h"
#include "alarm/settings/SADeviceSetSensitivityVC.h"
#include "home/SAHomeDeviceSetVC.h"
#include "mine/SAAppUController.h"
#include "mine/SANotDisturbVC.h"
#include "settings/general/SADeviceDeleteAlertVC.h"
#include "settings/general/SADeviceDeleteVC.h"
#include "settings/general/SADeviceEditNameVC.h"
#include "settings/general/SADeviceTransAlertVC.h"
#include "settings/general/SADeviceUpgradeStatusVC.h"

// The header only forward-declares the pages, so it has to repeat their block types. std::function
// converts silently between compatible signatures, for instance from a float argument to an
// integer one; these checks turn such a drift into a build error.
static_assert(std::is_same_v<SAAlertManager::HomeSetBlock, SAHomeDeviceSetVC::Block>);
static_assert(std::is_same_v<SAAlertManager::SensitivityBlock, SADeviceSetSensitivityVC::Block>);
static_assert(std::is_same_v<SAAlertManager::UpdateCallBack, SAAppUController::CallBack>);
static_assert(std::is_same_v<SAAlertManager::TextBlock, SADeviceDeleteVC::Block> &&
              std::is_same_v<SAAlertManager::TextBlock, SADeviceDeleteAlertVC::Block> &&
              std::is_same_v<SAAlertManager::TextBlock, SADeviceTransAlertVC::Block> &&
              std::is_same_v<SAAlertManager::TextBlock, SAScaneHelpAlertVC::Block> &&
              std::is_same_v<SAAlertManager::TextBlock, SADeviceEditNameVC::Block> &&
              std::is_same_v<SAAlertManager::TextBlock, SANotDisturbVC::Block> &&
              std::is_same_v<SAAlertManager::TextBlock, SAAddDeviceTipsAlert::Block>);

void SAAlertManager::wakeupMainThread() {}

bool SAAlertManager::present(const std::shared_ptr<UIViewController>& page) {
    // Queued work makes the main run loop turn, so a presentation asked for while the application
    // is idle does not wait for the next event.
    dispatch_async(dispatch_get_main_queue(), [] { wakeupMainThread(); });
    auto window = UIApplication::sharedApplication()->keyWindow();
    auto root = window ? window->rootViewController() : nullptr;
    // The show operations ignore this result: without a root page the request is dropped and the
    // caller's block is not called.
    if (!root) return false;
    root->presentViewController(page, true);
    return true;
}

namespace {
// Page must offer the plain initializer that NSNew uses and derive from UIViewController. Over
// full screen keeps the presenting page's view in place, so it stays visible behind a translucent
// pop-up.
template <class Page> std::shared_ptr<Page> makePage() {
    auto page = NSNew<Page>();
    page->setModalPresentationStyle(UIModalPresentationOverFullScreen);
    page->setModalTransitionStyle(UIModalTransitionStyleCrossDissolve);
    return page;
}
}  // namespace

void SAAlertManager::showHomeSetAlertWithContent(const std::vector<NSDictionary>& content,
                                                 const std::shared_ptr<SADeviceBaseModel>& model, HomeSetBlock block) {
    auto page = makePage<SAHomeDeviceSetVC>();
    page->setSets(content);
    page->setModel(model);
    page->setBlock(std::move(block));
    present(page);
}

void SAAlertManager::showEditNameAlertWithTitle(const std::string& title, const std::string& text,
                                                const std::string& placeHolder, TextBlock sureBlock) {
    auto page = makePage<SADeviceEditNameVC>();
    page->setBlock(std::move(sureBlock));
    page->setTitles(title);
    page->setDefaultText(text);
    page->setPlacesHolder(placeHolder);
    present(page);
}

void SAAlertManager::showNotDistroAlertWithBlock(TextBlock block) {
    auto page = makePage<SANotDisturbVC>();
    page->setBlock(std::move(block));
    present(page);
}

void SAAlertManager::showDeviceSensitivitySetAlertWithTitle(
    const std::string& title, int64_t defaultValue, int64_t maxValue, int64_t minValue,
    SensitivityBlock sureBlock) {
    auto page = makePage<SADeviceSetSensitivityVC>();
    page->setBlock(std::move(sureBlock));
    page->setTitles(title);
    page->setDefaultValue(defaultValue);
    page->setMaxValue(maxValue);
    page->setMinValue(minValue);
    present(page);
}

void SAAlertManager::showScaneHelpTipsWithSureBlock(TextBlock sureBlock) {
    auto page = makePage<SAScaneHelpAlertVC>();
    page->setBlock(std::move(sureBlock));
    present(page);
}

void SAAlertManager::homeAddSheetWithTitles(const std::vector<std::string>& titles, SASheetAlert::Block block) {
    SASheetAlert::showSheetWithTitles(titles, std::move(block));
}

void SAAlertManager::showScannerAlertWithContent(const std::string& content, TextBlock block) {
    SAAddDeviceTipsAlert::showAlertWithContent(content, std::move(block));
}

void SAAlertManager::showDeviceTipsAlertWithText(const std::string& text, TextBlock sureBlock) {
    auto page = makePage<SADeviceDeleteVC>();
    page->setBlock(std::move(sureBlock));
    page->setText(text);
    present(page);
}

void SAAlertManager::showDeviceDeleteWithType(NSInteger type, TextBlock sureBlock) {
    auto page = makePage<SADeviceDeleteAlertVC>();
    page->setType(type);
    page->setBlock(std::move(sureBlock));
    present(page);
}

void SAAlertManager::showDeviceTransWithType(NSInteger type, bool isShowAgree, TextBlock sureBlock) {
    auto page = makePage<SADeviceTransAlertVC>();
    page->setType(type);
    page->setIsShow(isShowAgree);
    page->setBlock(std::move(sureBlock));
    present(page);
}

std::shared_ptr<SADeviceUpgradeStatusVC> SAAlertManager::showUpgradeProgress(double progress) {
    auto page = makePage<SADeviceUpgradeStatusVC>();
    page->setProgress(progress);
    present(page);
    // The page is returned even when nothing could present it, so a caller can update its progress
    // without a null check.
    return page;
}

void SAAlertManager::showAppUpdateAlert(const std::shared_ptr<SAAppUpdateModel>& model, UpdateCallBack callBack) {
    if (!model) {
        if (callBack) callBack(0);
        return;
    }
    // Only the first character is tested, which makes repeated calls harmless: "2.1" becomes
    // "V2.1", and "V2.1" stays as it is.
    if (model->aa.rfind("V", 0) != 0) model->aa = "V" + model->aa;
    // "35" becomes "35MB", while "35 MB" and an empty string are left alone.
    if (!model->ee.empty() && model->ee.find("MB") == std::string::npos) model->ee += "MB";
    auto page = NSNew<SAAppUController>();
    page->setModel(model);
    // The wrapper gives the page a block it can call even when the caller passed an empty one.
    page->setCallBack([callBack](NSInteger choice) {
        if (callBack) callBack(choice);
    });
    auto delegate = UIApplication::sharedApplication()->delegate();
    auto window = delegate ? delegate->window() : nullptr;
    auto root = window ? window->rootViewController() : nullptr;
    if (!root) return;
    // The root page takes ownership of the controller, while the window holds its view. Without
    // the parent link the controller would be freed when this method returns, leaving its view on
    // screen alone.
    root->addChildViewController(page);
    page->view()->setFrame(window->bounds());
    window->addSubview(page->view());
}
