// The advanced settings page of a first-generation camera against the local cloud service and its simulated
// device, over a window linked to the camera on loopback: its rows and table, the basic information at each
// appearance and the values it takes, the flips, the spinner's guard, the password (its field, its rule, the
// device's packet and refusal, the time-out, the service's copy and its refusal, the notification after it),
// the date and time page, restart and factory reset.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <mutex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "Foundation/NSNotificationCenter.h"
#include "Foundation/NSUserDefaults.h"
#include "PLXMacros/LVSystemCommon.h"
#include "QZSPlayerSDK/QZSPlayerSDK.h"
#include "SVProgressHUD/SVProgressHUD.h"
#include "UIKit/UINavigationController.h"
#include "app/settings/FirstGenerationWindowTestSupport.h"
#include "app/settings/SettingsPagesTestSupport.h"
#include "common/cells/SAListCell.h"
#include "common/hud/STProgressHUD.h"
#include "common/tools/NBVTimeOutTools.h"
#include "home/SAChannelModel.h"
#include "live/SAAllConnectViewController.h"
#include "network/SANotificationNames.h"
#include "network/devicelink/SAOneSendData.h"
#include "network/devicelink/SAVideoView.h"
#include "settings/SAAdjustTimeController.h"
#include "settings/SADeviceAdvanceSettingController.h"
#include "support/LogCapture.h"

namespace AdvancedPageTest {

using namespace SettingsTest;
using Page = SADeviceAdvanceSettingController;

using FirstGenerationTest::kDeviceWait;
constexpr int kWindow = 5;
constexpr const char* kEditPath = "/v1/udms/device/edit_device_qmv";

// The text of a setting packet from its byte 20, up to its first zero byte.
std::string packetText(const std::vector<uint8_t>& bytes, size_t from = 20) {
    if (bytes.size() <= from) return {};
    const auto begin = bytes.begin() + std::ptrdiff_t(from);
    return std::string(begin, std::find(begin, bytes.end(), uint8_t(0)));
}

uint32_t packetWord(const std::vector<uint8_t>& bytes, size_t at) {
    return uint32_t(bytes[at]) | uint32_t(bytes[at + 1]) << 8 | uint32_t(bytes[at + 2]) << 16 | uint32_t(bytes[at + 3]) << 24;
}

class FirstGenerationAdvancedTest : public FirstGenerationTest::FirstGenerationWindowTest {
protected:
    void SetUp() override {
        FirstGenerationWindowTest::SetUp();
        auto manager = SAAllConnectViewController::shareAllVideoManageVC();
        savedWindows = manager->videosArray;
        savedModels = manager->deviceInfoModelArray;
    }
    void TearDown() override {
        NBVTimeOutTools::sharedInstance()->invalidate();
        if (page) page->dismissViewControllerAnimated(false);
        page.reset();
        auto manager = SAAllConnectViewController::shareAllVideoManageVC();
        manager->videosArray = savedWindows;
        manager->deviceInfoModelArray = savedModels;
        // The guard's count ends within 16 s.
        loop->advance(17);
        FirstGenerationWindowTest::TearDown();
    }
    // The page over a root page, as the settings hub opens it; waits for the first answer unless told not to.
    Page::Ptr open(int ch = kWindow, bool answered = true) {
        page = NSNew<Page>();
        page->setChannelModel(cameraModel);
        page->selectLocalChannel = ch;
        show(NSNew<SABaseViewController>());
        navigation->pushViewController(page, false);
        window->layoutIfNeeded();
        spinnerAtOpen = spinnerShows();
        if (answered) {
            EXPECT_TRUE(waitFor([&] { return !SVProgressHUD::isVisible(); }, kDeviceWait)) << "no answer";
        }
        settle(0.1);
        return page;
    }
    // The packets of one header word and extend type.
    std::vector<std::vector<uint8_t>> packetsOf(uint32_t header, uint32_t extend, int ch = kWindow) const {
        std::vector<std::vector<uint8_t>> found;
        for (const auto& each : packets(ch))
            if (each.size() >= 8 && packetWord(each, 0) == header && packetWord(each, 4) == extend) found.push_back(each);
        return found;
    }
    size_t basicInfoRequests() const { return packetsOf(0x4005, 1).size(); }
    bool spinnerShows() const { return SVProgressHUD::isVisible() && hudText().empty(); }
    void tap(NSInteger section, NSInteger row) {
        page->didSelectRowAtIndexPath(*page->setTableView(), NSIndexPath::indexPathForRow(row, section));
        settle(0.5);
    }
    void type(const std::string& text) {
        auto alert = page->tipsAlert();
        ASSERT_TRUE(alert && !alert->textFields().empty());
        auto field = alert->textFields()[0];
        field->setText(text);
        field->sendActionsForControlEvents(UIControlEventEditingChanged);
    }
    // The alert's OK (its last action) or cancel (its first).
    void choose(bool ok) {
        auto alert = page->tipsAlert();
        ASSERT_TRUE(alert);
        ASSERT_EQ(alert->actions().size(), 2u);
        alert->selectAction(ok ? alert->actions()[1] : alert->actions()[0]);
        settle(0.5);
    }
    void changePassword(const std::string& password) {
        tap(2, 0);
        type(password);
        choose(true);
    }
    // Waits until the device's answer and the service's are in (the spinner gone).
    bool settled() { return waitFor([&] { return !spinnerShows(); }, kDeviceWait); }
    void press(const SAAlertView::Ptr& alert, NSInteger index) {
        ASSERT_TRUE(alert);
        alert->buttonClicked(std::dynamic_pointer_cast<UIButton>(alert->viewWithTag(SAAlertView::firstButtonTag + index)));
        settle(0.5);
    }
    std::string passwordField() const {
        auto alert = page->tipsAlert();
        return alert && !alert->textFields().empty() ? alert->textFields()[0]->text() : "(no field)";
    }

    Page::Ptr page;
    bool spinnerAtOpen = false;
    std::vector<SAVideoView::Ptr> savedWindows;
    std::vector<SAChannelModel::Ptr> savedModels;
};

// ---- The page ----

TEST_F(FirstGenerationAdvancedTest, TheRowsAndTheTable) {
    ASSERT_TRUE(link(kWindow));
    open();
    EXPECT_TRUE(spinnerAtOpen);
    EXPECT_EQ(page->title(), localized("device_high_set"));
    struct Row {
        std::string title, right;
        bool grey;
        NSInteger accessory;
    };
    const std::vector<std::vector<Row>> expected{
        {{"Front door", "", false, SAListBaseItem::AccessoryNone},
         {localized("device_video_transform"), localized("device_video_transform_tip"), true, SAListBaseItem::AccessoryArrow}},
        {{localized("device_video_timing"), "", false, SAListBaseItem::AccessoryArrow}},
        {{localized("device_modifypassword"), "", false, SAListBaseItem::AccessoryArrow}},
        {{localized("device_device_restart"), "", false, SAListBaseItem::AccessoryArrow},
         {localized("device_device_reset"), localized("device_device_reset_tips"), true, SAListBaseItem::AccessoryArrow}}};
    ASSERT_EQ(page->dataArray().size(), expected.size());
    const auto grey = UIColor::colorWithRed(151 / 255.0, 151 / 255.0, 151 / 255.0, 1);
    for (size_t s = 0; s < expected.size(); ++s) {
        ASSERT_EQ(page->dataArray()[s].size(), expected[s].size()) << s;
        for (size_t r = 0; r < expected[s].size(); ++r) {
            const auto& item = page->dataArray()[s][r];
            EXPECT_EQ(item->title, expected[s][r].title) << s << "." << r;
            EXPECT_EQ(item->rightTitle, expected[s][r].right) << s << "." << r;
            EXPECT_EQ(item->accessoryType, expected[s][r].accessory) << s << "." << r;
            if (expected[s][r].grey) {
                EXPECT_TRUE(item->rightTitleColor && item->rightTitleColor->isEqual(grey)) << s << "." << r;
            }
        }
    }
    auto table = page->setTableView();
    EXPECT_EQ(table->style(), UITableViewStyleGrouped);
    EXPECT_EQ(table->numberOfSections(), 4);
    EXPECT_EQ(table->rowHeight(), 48);
    EXPECT_EQ(page->heightForHeaderInSection(*table, 1), 10);
    EXPECT_DOUBLE_EQ(page->heightForFooterInSection(*table, 1), 0.01);
    EXPECT_TRUE(table->backgroundColor()->isEqual(LVColor::lv_colorWithHexString("#F7F7F8")));
    // Under the opaque bar the table fills the page's view from its top.
    EXPECT_EQ(table->frame().origin.y, 0);
    EXPECT_EQ(table->frame().size.height, page->view()->bounds().size.height);
    EXPECT_EQ(table->frame().size.width, page->view()->bounds().size.width);
    // Each row's cell shows its row; a row past a section has no content.
    auto cell = std::dynamic_pointer_cast<SAListCell>(page->cellForRowAtIndexPath(*table, NSIndexPath::indexPathForRow(1, 3)));
    ASSERT_TRUE(cell);
    // The name row does nothing; a row past its section nothing either.
    sdk->clearDataSendRecord();
    tap(0, 0);
    tap(1, 4);
    EXPECT_TRUE(packets(kWindow).empty());
    EXPECT_EQ(navigation->topViewController(), page);
    EXPECT_FALSE(page->tipsAlert());
    picture("settings-first-advanced.png");
}

// Every appearance makes the page the receiver and asks again; the answer gives the four values.
TEST_F(FirstGenerationAdvancedTest, EachAppearanceAsksForTheBasicInformationAndTakesItsValues) {
    ASSERT_TRUE(link(kWindow));
    cloud().setDeviceSetting(firstCamera, -1, "timezone", PlistValue("-5"));
    cloud().setDeviceSetting(firstCamera, -1, "timeFormat", PlistValue("MM/DD/YYYY hh:mm:ss"));
    cloud().setDeviceSetting(firstCamera, -1, "bSntp", PlistValue("0"));
    open();
    const auto sent = packets(kWindow);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0], (std::vector<uint8_t>{0x05, 0x40, 0, 0, 1, 0, 0, 0}));
    EXPECT_FALSE(SVProgressHUD::isVisible());
    EXPECT_EQ(page->effect_flag(), 6) << "the device is not flipped: the next tap flips it";
    EXPECT_EQ(page->zoneStr(), "-5");
    EXPECT_EQ(page->formatteStr(), "MM/DD/YYYY");
    EXPECT_FALSE(page->netTimingIsOn());

    // Another page took the receiver meanwhile; back on this page, the page asks again and gets the answer.
    cloud().setDeviceSetting(firstCamera, -1, "bSntp", PlistValue("1"));
    auto other = NSNew<SABaseViewController>();
    navigation->pushViewController(other, false);
    settle();
    sdk->setNimbravaSendDataDelegate({});
    navigation->popViewControllerAnimated(false);
    settle();
    EXPECT_EQ(basicInfoRequests(), 2u);
    EXPECT_TRUE(waitFor([&] { return page->netTimingIsOn(); }, kDeviceWait));
}

// The four values are read in a chain: each only when the one before it was told.
TEST_F(FirstGenerationAdvancedTest, AnAnswerWithoutTheFlipValueChangesNothing) {
    ASSERT_TRUE(link(kWindow));
    open();
    const int flip = page->effect_flag();
    const std::string zone = page->zoneStr(), format = page->formatteStr();
    const bool sntp = page->netTimingIsOn();
    const auto answer = [&](const std::string& msg) {
        page->nimbravaSendDataCallBackChannel(kWindow, 1,
                                              {{"packet_type", 5LL}, {"packet_count", 0LL}, {"packet_id", 2LL},
                                               {"extend_type", 1LL}, {"extend_arg1", 0LL}, {"extend_arg2", 0LL},
                                               {"extend_arg3", 0LL}, {"msg", PlistValue(msg)}});
        loop->runUntilIdle();
    };
    answer("timezone=8;timeFormat=DD/MM/YYYY hh:mm:ss;bSntp=0;");
    EXPECT_EQ(page->effect_flag(), flip);
    EXPECT_EQ(page->zoneStr(), zone);
    EXPECT_EQ(page->formatteStr(), format);
    EXPECT_EQ(page->netTimingIsOn(), sntp);
    // A format of one word or three keeps the one before; the switch still follows.
    struct Case {
        std::string msg;
        int flip;
        std::string zone, format;
        bool sntp;
    };
    for (const Case& item : std::vector<Case>{
             {"effect_flag=6;timezone=3;timeFormat=YYYY-MM-DD;bSntp=0;", 0, "3", format, false},
             {"effect_flag=0;timezone=4;timeFormat=DD/MM/YYYY hh:mm:ss x;bSntp=1;", 6, "4", format, true},
             {"effect_flag=0;timezone=2;timeFormat=DD/MM/YYYY hh:mm:ss;bSntp=0;", 6, "2", "DD/MM/YYYY", false},
             // Without the zone the rest stays; an empty flip value keeps the flip.
             {"effect_flag=6;timeFormat=YYYY-MM-DD hh:mm:ss;bSntp=1;", 0, "2", "DD/MM/YYYY", false},
             {"effect_flag=;timezone=7;", 0, "7", "DD/MM/YYYY", false}}) {
        answer(item.msg);
        EXPECT_EQ(page->effect_flag(), item.flip) << item.msg;
        EXPECT_EQ(page->zoneStr(), item.zone) << item.msg;
        EXPECT_EQ(page->formatteStr(), item.format) << item.msg;
        EXPECT_EQ(page->netTimingIsOn(), item.sntp) << item.msg;
    }
}

// Three flips in a row send the flip the other way each time, from what the device told (nothing: as 6).
TEST_F(FirstGenerationAdvancedTest, FlipsSendEachTimeTheOtherWay) {
    struct Case {
        const char* told;  // the device's "effect_flag", or nullptr when it tells nothing
        std::vector<std::string> sent;
    };
    for (const Case& item : std::vector<Case>{{"0", {"effect_flag=6;", "effect_flag=0;", "effect_flag=6;"}},
                                              {"6", {"effect_flag=0;", "effect_flag=6;", "effect_flag=0;"}},
                                              {nullptr, {"effect_flag=0;", "effect_flag=6;", "effect_flag=0;"}}}) {
        SCOPED_TRACE(item.told ? item.told : "nothing told");
        sdk->disconnect(kWindow);
        cloud().setDeviceSetting(firstCamera, -1, "dataReply.basic_info", PlistValue(item.told ? "none" : "silent"));
        if (item.told) cloud().setDeviceSetting(firstCamera, 0, "effect_flag", PlistValue(item.told));
        ASSERT_TRUE(link(kWindow));
        sdk->clearDataSendRecord();
        open(kWindow, item.told != nullptr);
        for (int i = 0; i < 3; ++i) {
            // The toast shows at once; the device's echo, on the main queue after, hides it. The next flip waits
            // for it: a late echo would set the page's flag after that flip.
            page->didSelectRowAtIndexPath(*page->setTableView(), NSIndexPath::indexPathForRow(1, 0));
            EXPECT_EQ(hudText(), localized("device_trans_success"));
            ASSERT_TRUE(waitFor([] { return !SVProgressHUD::isVisible(); }, kDeviceWait)) << "no echo";
            settle(0.5);
        }
        std::vector<std::string> sent;
        for (const auto& bytes : packetsOf(0x106, 2)) sent.push_back(packetText(bytes));
        EXPECT_EQ(sent, item.sent);
        page->dismissViewControllerAnimated(false);
        STProgressHUD::dismiss();
    }
}

// ---- The guard ----

// Without an answer the spinner goes at the guard's 16th second; a new guard replaces the one that runs.
TEST_F(FirstGenerationAdvancedTest, TheSpinnerGoesAfterSixteenSecondsWithoutAnAnswer) {
    ASSERT_TRUE(link(kWindow));
    script("basic_info", "silent");
    open(kWindow, false);
    ASSERT_TRUE(spinnerAtOpen);
    EXPECT_TRUE(page->guardRunning());
    loop->advance(15.8);
    EXPECT_TRUE(spinnerShows());
    loop->advance(0.4);
    EXPECT_FALSE(SVProgressHUD::isVisible());
    EXPECT_FALSE(page->guardRunning());

    STProgressHUD::show();
    page->creatTimer();
    loop->advance(10);
    page->creatTimer();
    loop->advance(15.8);
    EXPECT_TRUE(spinnerShows()) << "the first guard is gone";
    loop->advance(0.4);
    EXPECT_FALSE(SVProgressHUD::isVisible());
}

// ---- The password ----

TEST_F(FirstGenerationAdvancedTest, ThePasswordAlertKeepsFifteenWholeCharactersHidden) {
    ASSERT_TRUE(link(kWindow));
    open();
    tap(2, 0);
    auto alert = page->tipsAlert();
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->message(), localized("device_modifypassword"));
    EXPECT_EQ(alert->title(), "");
    ASSERT_EQ(alert->actions().size(), 2u);
    EXPECT_EQ(alert->actions()[0]->title(), localized("tvm_cancel"));
    EXPECT_TRUE(alert->actions()[0]->titleTextColor()->isEqual(UIColor::colorWithRed(151 / 255.0, 151 / 255.0, 151 / 255.0, 1)));
    EXPECT_EQ(alert->actions()[1]->title(), localized("tvm_sure"));
    ASSERT_EQ(alert->textFields().size(), 1u);
    EXPECT_EQ(alert->textFields()[0]->placeholder(), localized("deviece_inputpasswork"));
    EXPECT_TRUE(alert->textFields()[0]->isSecureTextEntry());
    picture("settings-first-advanced-password.png");
    struct Case {
        std::string typed, field, kept;
    };
    for (const Case& item : std::vector<Case>{{"  Abcd1234  ", "  Abcd1234  ", "Abcd1234"},
                                              {"Abcdefgh12345", "Abcdefgh12345", "Abcdefgh12345"},
                                              {"Abcdefgh1234567", "Abcdefgh1234567", "Abcdefgh1234567"},
                                              {"Abcdefgh12345678", "Abcdefgh1234567", "Abcdefgh1234567"},
                                              {"  Abcdefgh12345678", "Abcdefgh1234567", "Abcdefgh1234567"},
                                              // Whole characters: none is cut in half.
                                              {"Pässwörd1234567é", "Pässwörd1234567", "Pässwörd1234567"},
                                              {"Ab1😀😀😀😀😀😀😀😀😀😀😀😀😀", "Ab1😀😀😀😀😀😀😀😀😀😀😀😀", "Ab1😀😀😀😀😀😀😀😀😀😀😀😀"}}) {
        type(item.typed);
        EXPECT_EQ(passwordField(), item.field) << item.typed;
        EXPECT_EQ(page->passwordStr(), item.kept) << item.typed;
    }
    // Cancel sends nothing.
    sdk->clearDataSendRecord();
    choose(false);
    EXPECT_TRUE(packets(kWindow).empty());
    EXPECT_FALSE(page->presentedViewController());
}

TEST_F(FirstGenerationAdvancedTest, AWeakPasswordBringsTheAlertBackWithTheRule) {
    ASSERT_TRUE(link(kWindow));
    open();
    for (const std::string weak : {"abcdefgh", "Abc123", "12345678", "ABCDEFGHIJ"}) {
        sdk->clearDataSendRecord();
        changePassword(weak);
        EXPECT_EQ(hudText(), localized("device_pwd_rule")) << weak;
        EXPECT_TRUE(page->tipsAlert()) << weak;
        EXPECT_EQ(passwordField(), "") << weak;
        EXPECT_TRUE(packets(kWindow).empty()) << weak;
        choose(false);
    }
    EXPECT_TRUE(ScenePageTest::sent(kEditPath).empty());
}

// The device takes the password, then the service keeps it: every model of the device gets it, the toast says
// so, the notification follows 1.5 s later, and no log holds the password.
TEST_F(FirstGenerationAdvancedTest, APasswordTheDeviceAndTheServiceTakeReachesEveryModelOfTheDevice) {
    ASSERT_TRUE(link(kWindow));
    auto manager = SAAllConnectViewController::shareAllVideoManageVC();
    manager->videosArray.clear();
    for (int i = 0; i < kWindow; ++i) {
        auto view = NSAlloc<SAVideoView>();
        view->initWithFrame(CGRectMake(0, 0, 100, 60));
        auto model = NSNew<SAChannelModel>();
        model->deviceSn = i == kWindow - 1 ? firstCamera : "OTHER" + std::to_string(i);
        model->devicePwd = "before";
        view->setChannelModel(model);
        manager->videosArray.push_back(view);
    }
    auto same = NSNew<SAChannelModel>(), other = NSNew<SAChannelModel>();
    same->deviceSn = firstCamera;
    other->deviceSn = "OTHERSERIAL";
    same->devicePwd = other->devicePwd = "before";
    manager->deviceInfoModelArray = {same, other};
    int notified = 0;
    auto observer = NSNotificationCenter::defaultCenter()->addObserverForName(
        SANotificationAddDeviceComplete, nullptr, nullptr, [&](const NSNotification&) { ++notified; });
    NSUserDefaults::standardUserDefaults()->setBool(true, "accountCenterLOG");
    NimbravaTest::ScopedLogCapture logs;
    open();
    changePassword("N3w-Pass9");
    ASSERT_TRUE(waitFor([&] { return hudText() == localized("tvm_modify_success"); }, kDeviceWait)) << hudText();
    NSUserDefaults::standardUserDefaults()->setBool(false, "accountCenterLOG");

    // The 92-byte packet: 0x86, sub-type 6, argument 4, the model's user and the password.
    const auto sent = packetsOf(0x86, 6);
    ASSERT_EQ(sent.size(), 1u);
    ASSERT_EQ(sent[0].size(), 92u);
    EXPECT_EQ(packetWord(sent[0], 8), 4u);
    EXPECT_EQ(packetText(sent[0], 20), "admin");
    EXPECT_EQ(packetText(sent[0], 40), "N3w-Pass9");
    const auto bodies = ScenePageTest::sent(kEditPath);
    ASSERT_EQ(bodies.size(), 1u);
    EXPECT_EQ(bodies[0]["deviceSn"].stringValue(), firstCamera);
    EXPECT_TRUE(bodies[0]["devicePwd"].isString());
    EXPECT_EQ(bodies[0]["devicePwd"].stringValue(), "N3w-Pass9");
    EXPECT_EQ(cameraModel->devicePwd, "N3w-Pass9");
    EXPECT_EQ(manager->videosArray[kWindow - 1]->channelModel()->devicePwd, "N3w-Pass9");
    EXPECT_EQ(manager->videosArray[0]->channelModel()->devicePwd, "before");
    EXPECT_EQ(same->devicePwd, "N3w-Pass9");
    EXPECT_EQ(other->devicePwd, "before") << "another device keeps its own";

    // The notification 1.5 s after the toast, and the HUD hidden.
    loop->advance(1.4);
    EXPECT_EQ(notified, 0);
    loop->advance(0.2);
    EXPECT_EQ(notified, 1);
    EXPECT_FALSE(SVProgressHUD::isVisible());
    NSNotificationCenter::defaultCenter()->removeObserver(observer.get());
    // The device answers to the new password.
    sdk->disconnect(kWindow);
    cameraModel->devicePwd = "N3w-Pass9";
    std::string logged;
    for (const auto& line : logs.lines()) logged += line + "\n";
    const std::filesystem::path root = lvPathDocument() + "/RequestManageLOG";
    if (std::filesystem::exists(root))
        for (const auto& entry : std::filesystem::recursive_directory_iterator(root))
            if (entry.is_regular_file()) {
                std::ifstream file(entry.path());
                std::stringstream text;
                text << file.rdbuf();
                logged += text.str();
            }
    EXPECT_NE(logged.find("edit_device_qmv"), std::string::npos) << "the request is logged";
    EXPECT_EQ(logged.find("N3w-Pass9"), std::string::npos);
}

// No acceptance from the device (it refuses another user's change, or says nothing): "tvm_modify_fail" once the
// 15 s time-out is over, and the service is not asked.
TEST_F(FirstGenerationAdvancedTest, WithoutTheDevicesAcceptanceTheTimeOutSaysItFailed) {
    for (const char* how : {"another user", "silent", "refused"}) {
        SCOPED_TRACE(how);
        sdk->disconnect(kWindow);
        cloud().setDeviceSetting(firstCamera, -1, "dataReply.password", PlistValue(how));
        cameraModel->setDeviceUser(std::string(how) == "another user" ? "guest" : "admin");
        ASSERT_TRUE(link(kWindow));
        open();
        changePassword("N3w-Pass9");
        ASSERT_EQ(packetsOf(0x86, 6).size(), 1u);
        // A refusal hides the spinner when it comes; it must be in before the clock runs, or it would hide the
        // time-out's text instead.
        if (std::string(how) != "silent") {
            ASSERT_TRUE(settled()) << "the device's refusal never came";
        }
        loop->advance(13.5);
        EXPECT_NE(hudText(), localized("tvm_modify_fail"));
        loop->advance(1.5);
        EXPECT_EQ(hudText(), localized("tvm_modify_fail"));
        EXPECT_TRUE(ScenePageTest::sent(kEditPath).empty());
        EXPECT_EQ(cameraModel->devicePwd, "fgpass1");
        page->dismissViewControllerAnimated(false);
        STProgressHUD::dismiss();
        sdk->clearDataSendRecord();
    }
}

// The device took it, the service refused: the models run the device's new password all the same, the page says
// the service's copy failed and offers to send it again.
TEST_F(FirstGenerationAdvancedTest, AServiceRefusalKeepsTheNewPasswordAndOffersARetry) {
    ASSERT_TRUE(link(kWindow));
    open();
    cloud().force(refused(kEditPath, 2009));
    changePassword("N3w-Pass9");
    ASSERT_TRUE(waitFor([&] { return page->retryAlert() != nullptr; }, kDeviceWait));
    EXPECT_EQ(cameraModel->devicePwd, "N3w-Pass9");
    auto retry = page->retryAlert();
    settle(0.5);
    picture("settings-first-advanced-password-retry.png");
    press(retry, 1);
    ASSERT_TRUE(waitFor([&] { return hudText() == localized("tvm_modify_success"); }, kDeviceWait)) << hudText();
    EXPECT_EQ(ScenePageTest::sent(kEditPath).size(), 2u);
    loop->advance(1.6);
}

// Opened without a window (channel 0, as from home) or past the live windows, the device's acceptance still
// reaches the models and the service; no window's model is taken for the device's.
TEST_F(FirstGenerationAdvancedTest, AnAcceptanceWithoutItsWindowTouchesNoWindowsModel) {
    auto manager = SAAllConnectViewController::shareAllVideoManageVC();
    auto view = NSAlloc<SAVideoView>();
    view->initWithFrame(CGRectMake(0, 0, 100, 60));
    auto shown = NSNew<SAChannelModel>();
    shown->deviceSn = "OTHERWINDOW";
    shown->devicePwd = "before";
    view->setChannelModel(shown);
    for (int ch : {0, 2, 17}) {
        SCOPED_TRACE(ch);
        manager->videosArray = {view};
        manager->deviceInfoModelArray.clear();
        open(ch, false);
        STProgressHUD::dismiss();
        const size_t before = ScenePageTest::sent(kEditPath).size();
        changePassword("N3w-Pass9");
        // The device's acceptance as the SDK hands it on.
        page->nimbravaSendDataCallBackChannel(ch, 1,
                                              {{"packet_type", 6LL}, {"packet_count", 4LL}, {"packet_id", 0LL},
                                               {"extend_type", 6LL}, {"extend_arg1", 0LL}, {"extend_arg2", 0LL},
                                               {"extend_arg3", 0LL}});
        ASSERT_TRUE(waitFor([&] { return page->passwordsKept() == 1; }, kDeviceWait));
        EXPECT_EQ(ScenePageTest::sent(kEditPath).size(), before + 1);
        EXPECT_EQ(cameraModel->devicePwd, "N3w-Pass9");
        EXPECT_EQ(shown->devicePwd, "before");
        cameraModel->devicePwd = "fgpass1";
        loop->advance(1.6);
    }
}

// ---- Date and time ----

TEST_F(FirstGenerationAdvancedTest, TheDateAndTimeRowOpensItsPageWithWhatTheDeviceTold) {
    ASSERT_TRUE(link(kWindow));
    cloud().setDeviceSetting(firstCamera, -1, "timezone", PlistValue("9"));
    cloud().setDeviceSetting(firstCamera, -1, "timeFormat", PlistValue("DD/MM/YYYY hh:mm:ss"));
    open();
    tap(1, 0);
    auto time = std::dynamic_pointer_cast<SAAdjustTimeController>(navigation->topViewController());
    ASSERT_TRUE(time);
    EXPECT_EQ(time->channelModel(), cameraModel);
    EXPECT_EQ(time->selectLocalChannel, kWindow);
    EXPECT_EQ(time->currenZoneStr, "9");
    EXPECT_EQ(time->formatteStr, "DD/MM/YYYY");
    EXPECT_TRUE(time->switchIsOn);
}

// ---- Restart and factory reset ----

TEST_F(FirstGenerationAdvancedTest, RestartAndResetSendDisconnectAndLeave) {
    struct Case {
        NSInteger row;
        const char* message;
        uint32_t command;
        const char* picture;
    };
    for (const Case& item : std::vector<Case>{{0, "device_reStart_tips", 0xA0, "settings-first-advanced-restart.png"},
                                              {1, "device_device_reset_tips", 0xA1, "settings-first-advanced-reset.png"}}) {
        SCOPED_TRACE(item.message);
        cloud().setDeviceSetting(firstCamera, -1, "restartMilliseconds", PlistValue("0"));
        ASSERT_TRUE(link(kWindow));
        open();
        // Cancel sends nothing.
        tap(3, item.row);
        choose(false);
        EXPECT_TRUE(packetsOf(0x26, item.command).empty());
        tap(3, item.row);
        auto alert = page->tipsAlert();
        ASSERT_TRUE(alert);
        EXPECT_EQ(alert->message(), localized(item.row == 0 ? "device_reStart_tips" : "device_reSet_tips"));
        EXPECT_TRUE(alert->textFields().empty());
        picture(item.picture);
        sdk->clearConnectionRecord();
        choose(true);
        const auto sent = packetsOf(0x26, item.command);
        ASSERT_EQ(sent.size(), 1u);
        EXPECT_EQ(sent[0].size(), 20u);
        EXPECT_EQ(sdk->connectionRecord(), std::vector<std::string>{"disconnect:" + std::to_string(kWindow)});
        settle();
        EXPECT_EQ(navigation->viewControllers().size(), 1u) << "back at the root";
        page.reset();
        sdk->clearDataSendRecord();
    }
}

// Nothing reached the device (no window from home, or a window without its connection): the page stays and says so.
TEST_F(FirstGenerationAdvancedTest, ARestartOrResetThatIsNotSentKeepsThePage) {
    for (int ch : {0, kWindow}) {
        for (NSInteger row : {0, 1}) {
            SCOPED_TRACE(std::to_string(ch) + " " + std::to_string(row));
            open(ch, false);
            sdk->clearConnectionRecord();
            tap(3, row);
            choose(true);
            EXPECT_EQ(hudText(), localized("devset_dev_Fail"));
            EXPECT_TRUE(sdk->connectionRecord().empty());
            EXPECT_EQ(navigation->topViewController(), page);
            STProgressHUD::dismiss();
        }
    }
}

}  // namespace AdvancedPageTest
