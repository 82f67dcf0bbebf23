#pragma once
// What the tests of the permission page and the acceptance page share: the share paths, a public-cloud camera
// of the test's account with chosen abilities, the page pushed over a root page (or a middle page), its cells
// laid out, the nickname typed into the alert, the pre-connection of a device and pictures of the window.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Foundation/PlistJSON.h"
#include "UIKit/UIButton.h"
#include "app/share/mine/MySharePagesTestSupport.h"
#include "network/devicelink/SAPreConnect.h"
#include "share/SAShareAllowTableCell.h"
#include "share/SAShareAllowViewController.h"
#include "share/SAShareUnits.h"

namespace ShareAllowTest {

using namespace MyShareTest;

inline constexpr const char* kDetailsPath = "/v1/udms/device/details";
inline constexpr const char* kPermissionPath = "/v1/udms/device/share/updatePermission";
inline constexpr const char* kNicknamePath = "/v1/udms/device/share/updateSharedNickName";
inline constexpr const char* kReceivePath = "/v1/udms/device/share/receive_qrcode";
inline constexpr const char* kCreateQrPath = "/v1/udms/device/share/create_qrcode";

inline std::string text(const std::string& key) { return NSLocalizedString(key, ""); }
inline NSDictionary dict(const json& object) { return PlistValueFromJSON(object).dictionaryValue(); }

class AllowPageTest : public SharePageTest {
protected:
    void SetUp() override {
        SharePageTest::SetUp();
        static int count = 0;
        cloudCamera = "SPPUB" + std::to_string(++count) + "X" + std::to_string(getpid() % 100000);
        cloud().addDevice({cloudCamera, "cloudpass1", "Yard Cam", "IPC", "PUBLICCLOUD", "admin", 1, true, account, ""});
    }
    // The public-cloud camera's ability words as the details reply lists them.
    void setAbilities(const std::vector<std::string>& words) {
        PlistValue list = PlistValue::array();
        for (const auto& word : words) list.append(word);
        cloud().setDeviceSetting(cloudCamera, -1, "abilities", list);
    }
    // The page pushed without animation over a root page (and a middle page when asked), its loading done.
    template <class Page> std::shared_ptr<Page> open(std::shared_ptr<Page> page, bool withMiddle = false) {
        root = show(NSNew<SABaseViewController>());
        if (withMiddle) {
            middle = NSNew<SABaseViewController>();
            navigation->pushViewController(middle, false);
        }
        navigation->pushViewController(page, false);
        window->layoutIfNeeded();
        EXPECT_TRUE(idle());
        settle();
        return page;
    }
    // A page of the mode for the camera not on the public cloud, as the share list opens it.
    SAShareAllowViewController::Ptr editPage(const NSDictionary& permission, bool cloudDevice = true) {
        auto page = NSNew<SAShareAllowViewController>();
        page->isCloudDevice = cloudDevice;
        page->devideSn = cloudDevice ? camera : cloudCamera;
        page->permission = permission;
        page->shareNumber = "SN-4711";
        page->isModify = true;
        page->nickname = "Mei";
        page->account = "13912345678";
        page->deviceName = cloudDevice ? "Door Cam" : "Yard Cam";
        return page;
    }
    SAShareAllowViewController::Ptr newSharePage(NSInteger addType, bool cloudDevice) {
        auto page = NSNew<SAShareAllowViewController>();
        page->addType = addType;
        page->isCloudDevice = cloudDevice;
        page->isSet = true;
        page->devideSn = cloudDevice ? camera : cloudCamera;
        page->nickname = cloudDevice ? "Door Cam" : "Yard Cam";
        page->permission = SharePermissionSet::defaults();
        return page;
    }
    SAShareAllowViewController::Ptr readOnlyPage(const NSDictionary& record, bool popToRoot = false) {
        auto page = NSNew<SAShareAllowViewController>();
        page->isCloudDevice = false;
        page->devideSn = "SHR1";
        page->isOnlyShow = true;
        page->deviceName = "Garden";
        page->shareInfoDic = record;
        page->isPopToRoot = popToRoot;
        return page;
    }
    static std::vector<std::string> listedKeys(const SAShareAllowViewController::Ptr& page) {
        std::vector<std::string> keys;
        for (const auto& row : page->dataSource()) keys.push_back(row->key);
        return keys;
    }
    // The page's cell for the row, laid out at the row's height.
    SAShareAllowTableCell::Ptr cell(const SAShareAllowViewController::Ptr& page, NSInteger row) {
        auto& table = *page->myTableView();
        const NSIndexPath path = NSIndexPath::indexPathForRow(row, 0);
        auto made = std::dynamic_pointer_cast<SAShareAllowTableCell>(page->cellForRowAtIndexPath(table, path));
        if (!made) return made;
        made->setFrame(CGRectMake(0, 0, table.bounds().size.width, page->heightForRowAtIndexPath(table, path)));
        made->layoutIfNeeded();
        return made;
    }
    void tapRow(const SAShareAllowViewController::Ptr& page, NSInteger row) {
        page->didSelectRowAtIndexPath(*page->myTableView(), NSIndexPath::indexPathForRow(row, 0));
        settle();
    }
    // The header and footer as the table shows them (made by the page on the table's request).
    void layOut(const SAShareAllowViewController::Ptr& page) {
        page->myTableView()->reloadData();
        window->layoutIfNeeded();
    }
    void press(const UIButton::Ptr& button) {
        ASSERT_TRUE(button);
        button->sendActionsForControlEvents(UIControlEventTouchUpInside);
        EXPECT_TRUE(idle());
        settle();
    }
    // Types the text into the alert's field, as the keyboard would.
    void typeIntoAlert(const std::string& typed) {
        auto alert = shownAlert();
        ASSERT_TRUE(alert);
        auto field = alert->inputTextField();
        ASSERT_TRUE(field);
        field->setText(typed);
        alert->changedTextField(*field);
    }
    // The alert's sure button, and the request it sends answered.
    void confirmAlert() {
        pressAlert(1);
        EXPECT_TRUE(idle());
        settle();
    }
    static std::string alertTitle(const SAAlertView::Ptr& alert) {
        for (const auto& label : UIViewFinder::viewsOfClass<UILabel>(alert))
            if (!label->text().empty()) return label->text();
        return "";
    }
    static void preconnect(const std::string& serial) { SAPreConnect::preconnectDic()[serial] = "connect-info"; }
    static bool preconnected(const std::string& serial) { return SAPreConnect::preconnectDic().count(serial) > 0; }

    std::string cloudCamera;
    SABaseViewController::Ptr root, middle;
};

}  // namespace ShareAllowTest
