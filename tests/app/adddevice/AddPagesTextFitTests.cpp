// Every page of the add roads on the narrow, the common and the wide phone: each text a person reads there whole
// (nothing cut, run together or off the screen), the navigation bar's items and the fields' placeholders included.
#include <gtest/gtest.h>

#include <functional>

#include "AddDeviceServiceTest.h"
#include "UIKit/UIScreen.h"
#include "adddevice/SAAddFailedVC.h"
#include "adddevice/SAAddSuccessVC.h"
#include "adddevice/SAConectWifiTipVC.h"
#include "adddevice/SADeviceAddHelper.h"
#include "adddevice/SADeviceAddProgressVC.h"
#include "adddevice/SADeviceReadyConfigVC.h"
#include "adddevice/SADeviceWifiInfoVC.h"
#include "adddevice/SAInputDeviceInfoVC.h"
#include "adddevice/SALanAddActivateController.h"
#include "adddevice/SALanAddDeviceBeginController.h"
#include "adddevice/SAQMVDeviceDetailVCViewController.h"
#include "adddevice/SAQRScanCodeVC.h"
#include "adddevice/SAReadyConfigVC.h"
#include "adddevice/SASetWifiViewController.h"
#include "adddevice/SAWifiCodeVC.h"
#include "support/TextFit.h"

namespace NimbravaTest {
namespace {

struct AddPage {
    const char* name;
    // A maker and not a finished page, because the list is built once and serves every size: the
    // page has to be created after the test has set the screen and signed the service in.
    std::function<UIViewController::Ptr()> make;
};

// Built at the first call and kept, so the makers are shared by all the sizes. They hold no page
// themselves; each call of make gives a new one.
const std::vector<AddPage>& addPages() {
    static const std::vector<AddPage> pages{
        {"scanner", [] { return NSNew<SAQRScanCodeVC>(); }},
        {"manual entry", [] { return NSNew<SAInputDeviceInfoVC>(); }},
        {"credentials of a first-generation recorder", [] {
             // The page is handed nothing directly. The recorder is described in the shared
             // helper, which has to be filled before the page is created, and the values stay
             // there after the page is gone.
             auto helper = SADeviceAddHelper::shareHelper();
             helper->deviceSn = "ADDNVR00001";
             helper->accessProtocol = "REDERIRE1";
             helper->deviceType = "NVR";
             return NSNew<SAQMVDeviceDetailVCViewController>();
         }},
        {"success", [] {
             auto page = NSNew<SAAddSuccessVC>();
             page->deviceSn = "ADDCAM00001";
             return page;
         }},
        {"code preparation", [] {
             auto page = NSNew<SADeviceReadyConfigVC>();
             page->deviceSn = "NBVB0000000B";
             page->ctInfoString = "6";
             return page;
         }},
        {"hotspot preparation", [] {
             auto page = NSNew<SAReadyConfigVC>();
             page->deviceSn = "NBVB0000000B";
             page->ctInfoString = "0";
             return page;
         }},
        {"Wi-Fi details", [] {
             auto page = NSNew<SADeviceWifiInfoVC>();
             page->deviceSn = "NBVB0000000B";
             page->ctInfoString = "6";
             return page;
         }},
        {"Wi-Fi code", [] {
             auto page = NSNew<SAWifiCodeVC>();
             page->SSID = "Garden-Home";
             page->pwd = "garden-home-24";
             page->deviceSn = "NBVB0000000B";
             page->ctString = "6";
             return page;
         }},
        {"hotspot tip", [] {
             auto page = NSNew<SAConectWifiTipVC>();
             page->deviceSn = "NBVB0000000B";
             return page;
         }},
        {"hotspot Wi-Fi", [] {
             auto page = NSNew<SASetWifiViewController>();
             page->setDeviceSn("NBVB0000000B");
             page->setUserName("admin");
             page->setPassword("Setup-pass-1");
             return page;
         }},
        {"progress", [] {
             auto page = NSNew<SADeviceAddProgressVC>();
             page->deviceSn = "NBVB0000000B";
             return page;
         }},
        {"failure", [] { return NSNew<SAAddFailedVC>(); }},
        {"failure reasons", [] { return NSNew<SAAddFailedReasonVC>(); }},
        {"LAN start", [] { return NSNew<SALanAddDeviceBeginController>(); }},
        {"LAN activation", [] {
             auto page = NSNew<SALanAddActivateController>();
             // The device comes as a dictionary through modelWithRecord and is set before the
             // push, so the page already has its model when its views are loaded.
             page->setModel(SALanAddDeviceModel::modelWithRecord(NSDictionary{
                 {"sn", "LANFRESH01"}, {"ip", "192.168.5.10"}, {"port", "46609"}, {"active_status", 2},
                 {"protocol", "ROROZEDA2"}}));
             return page;
         }},
    };
    return pages;
}

// The parameter is the portrait size of the phone. It is applied around the base fixture, so
// everything the base sets up already sees the right screen.
class AddPagesTextFitTest : public AddDeviceServiceTest, public testing::WithParamInterface<CGSize> {
protected:
    void SetUp() override {
        // Has to come before the base SetUp: whatever that lays out would otherwise take the size
        // of the screen before it.
        UIScreen::mainScreen()->setPortraitSize(GetParam());
        AddDeviceServiceTest::SetUp();
    }
    void TearDown() override {
        AddDeviceServiceTest::TearDown();
        // The main screen is shared by the whole test process, so the size goes back to 375 by
        // 667, or later tests would measure on this test's phone.
        UIScreen::mainScreen()->setPortraitSize(CGSizeMake(375, 667));
    }
};

// Walks through all the pages in one test for each size. The check only expects and does not
// assert, so a page with a fault is reported and the pages after it are still looked at.
TEST_P(AddPagesTextFitTest, EveryTextOfEveryPageIsWhole) {
    for (const auto& each : addPages()) {
        SCOPED_TRACE(each.name);
        // A plain page goes in first, so that the page under test is pushed over another one and
        // not shown as the root.
        show(NSNew<SABaseViewController>());
        navigation->pushViewController(each.make(), false);
        settle(1);
        auto faults = textFaults(window);
        // Placeholders are gathered by a search of their own; their faults join the list so that
        // one message shows all that is wrong with the page.
        for (auto& fault : placeholderFaults(window)) faults.push_back(std::move(fault));
        EXPECT_TRUE(faults.empty()) << each.name << " at " << GetParam().width << " points:\n" << describe(faults);
        // Emptying the stack takes the page out of the window before the next round, so its texts
        // cannot be counted against the next page.
        navigation->setViewControllers({}, false);
        settle();
    }
}

INSTANTIATE_TEST_SUITE_P(Widths, AddPagesTextFitTest, phoneSizes(), phoneSizeName);

}  // namespace
}  // namespace NimbravaTest
