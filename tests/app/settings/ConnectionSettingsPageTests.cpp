// The connection settings of a device reached directly, against the local cloud service: the rows and their
// start values, the field limits on the trimmed text, the save button's two looks, the save's rules, what the
// service is sent and keeps (sealed, for the owner's list and live address), its refusals, and the page opened
// from the home card's menu.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "Foundation/NSPathUtilities.h"
#include "Foundation/NSString.h"
#include "SVProgressHUD/SVProgressHUD.h"
#include "UIKit/UIApplication.h"
#include "UIKit/UITabBarController.h"
#include "app/settings/SettingsPagesTestSupport.h"
#include "app/settings/ViewChecks.h"
#include "common/hud/STProgressHUD.h"
#include "common/tools/XQFastMethod.h"
#include "home/SAChannelModel.h"
#include "home/SADeviceMoreHelper.h"
#include "home/SAHomeDeviceSetVC.h"
#include "home/SAHomeSetButton.h"
#include "network/devicelink/SAOneSendData.h"
#include "network/requests/SAHomeModuleRequest.h"
#include "network/requests/SAVideoRequest.h"
#include "settings/SALinkSettingController.h"

namespace {

using namespace SettingsTest;

// Drives the connection page from its text fields to the local service and back. A test opens the
// page on a device registered for it alone, edits fields by tag, presses save, and waits for the
// requests to finish before comparing the message, the recorded body, the model and the page on
// top. The page and the test hold the same model object, so a successful save shows in it and a
// refused one must leave it alone. Some tests go past the page and call the sending code directly,
// then read the device list to see what the service kept. Recorded requests are counted from the
// last reset, so a second round in one test resets first.
constexpr const char* kEditPath = "/v1/udms/device/edit_device_qmv";
constexpr const char* kDoorPassword = "Link-pass1";

// Gives each test its own device, known to the service under the same name, password and protocol
// as in the model, so that page, model and service start out agreeing.
class ConnectionSettingsTest : public SettingsPageTest {
protected:
    void SetUp() override {
        SettingsPageTest::SetUp();
        // The counter separates tests within one process and the process id separates processes
        // running side by side. The first test of process 123456 gets LINK1P23456.
        static int count = 0;
        door = "LINK" + std::to_string(++count) + "P" + std::to_string(getpid() % 100000);
        cloud().addDevice({door, kDoorPassword, "Front door", "IPC", "REDERIRE1", "admin", 1, true, account, ""});
        // Clears the recorded requests so that sent() starts from nothing. The device just added
        // stays: the tests still find it in the list afterwards.
        cloud().reset();
        // The user is left unset here although the service has "admin"; the page is expected to
        // fill in that name itself.
        model = NSNew<SAChannelModel>();
        model->deviceSn = door;
        model->deviceName = "Front door";
        model->channelId = "0";
        model->accessProtocol = "REDERIRE1";
        model->deviceType = "IPC";
        model->devicePwd = kDoorPassword;
        // The message display is shared between tests, and one left on show could be taken by
        // hudText() for this test's own message.
        STProgressHUD::dismiss();
    }
    // Removes the message and lets three seconds of the loop's clock pass while the fixture still
    // stands, before the base class takes it down.
    void TearDown() override {
        STProgressHUD::dismiss();
        loop->advance(3);
        SettingsPageTest::TearDown();
    }

    // The page takes its start values from the model, so a test that wants others changes the
    // model before calling this. The block writes into the fixture's refreshes.
    SALinkSettingController::Ptr open() {
        auto page = NSNew<SALinkSettingController>();
        page->setDeviceModel(model);
        page->setRefreshRequestBlock([this](const std::string& text) { refreshes.push_back(text); });
        return push(page);
    }
    // Gives null when the row has no cell or one of another class, so callers test the result
    // before using it.
    static SALinkSetCell::Ptr cell(const SALinkSettingController::Ptr& page, NSInteger section, NSInteger row) {
        return std::dynamic_pointer_cast<SALinkSetCell>(
            page->itemTableview()->cellForRowAtIndexPath(NSIndexPath::indexPathForRow(row, section)));
    }
    // Looks through the three rows of section 1, whose fields carry the tags 101, 102 and 103. The
    // serial's field in section 0 is not searched; an unknown tag gives null.
    static SALinkSetCell::Ptr cellWithTag(const SALinkSettingController::Ptr& page, NSInteger tag) {
        for (NSInteger row = 0; row < 3; ++row)
            if (auto found = cell(page, 1, row); found && found->textField()->tag() == tag) return found;
        return nullptr;
    }
    // The field's whole text replaced, as a paste does.
    static void edit(const SALinkSettingController::Ptr& page, NSInteger tag, const std::string& text) {
        auto found = cellWithTag(page, tag);
        ASSERT_TRUE(found) << tag;
        // Setting the text from code raises no editing event in UIKit, so the event is sent by
        // hand. Without it the page would neither apply the limit nor store the new value.
        found->textField()->setText(text);
        found->textField()->sendActionsForControlEvents(UIControlEventEditingChanged);
    }
    // Sends the button's action directly, without a touch on the screen, so the grey button is
    // pressed the same way as the coloured one.
    void save(const SALinkSettingController::Ptr& page) {
        page->saveBtn()->sendActionsForControlEvents(UIControlEventTouchUpInside);
    }
    // Has to run before a test looks at recorded requests, above all when it expects none: a
    // request still on its way would otherwise go unnoticed.
    void answered() {
        ASSERT_TRUE(idle());
        settle();
    }
    // Spinner and messages share one display; a visible one without text is the spinner.
    static bool spinnerShows() { return SVProgressHUD::isVisible() && hudText().empty(); }
    // The device as the account's list gives it, through the application's request table.
    PlistValue listed(const std::string& serial) {
        // Goes to the service afresh each time, so the result is what the service holds now and
        // not what the page or model remembers. A serial missing from the list gives a null value.
        NimbravaTest::Answers answers;
        SAHomeModuleRequest::getDeviceListWithParame({}, answers.success(), answers.fail());
        EXPECT_TRUE(waitFor([&] { return answers.answered() == 1; }, 20));
        for (const auto& device : answers.reply["data"]["deviceList"].arrayValue())
            if (device["deviceSn"].stringValue() == serial) return device;
        return PlistValue();
    }
    // The live address of the device's channel, as the live page asks for it.
    PlistValue liveAddress(const std::string& serial) {
        NimbravaTest::Answers answers;
        SAVideoRequest::getCloudDeviceRealtimeWithParame(
            {{"deviceChannels", NSArray{NSDictionary{{"deviceSn", serial}, {"channelId", 0}, {"streamId", 1}}}}},
            answers.success(), answers.fail());
        EXPECT_TRUE(waitFor([&] { return answers.answered() == 1; }, 20));
        // One channel was asked for, so its address is the first entry.
        return answers.reply["data"][0];
    }
    // Changes the login of this test's device without a page. An empty argument leaves that part
    // as the service has it, as the one-part steps further down show. A timeout counts as a
    // refusal, since ok starts false.
    bool renamed(const std::string& name, const std::string& user, const std::string& password) {
        bool done = false, ok = false;
        SAOneSendData::changeSeverDeviceName(name, user, password, door, [&](bool answer) { done = true, ok = answer; });
        EXPECT_TRUE(waitFor([&] { return done; }, 20));
        return ok;
    }
    // A file that can't be opened gives an empty text. A test that looks for something absent
    // should therefore first find something it knows to be there, where the file must exist.
    static std::string fileText(const std::filesystem::path& path) {
        std::ifstream in(path, std::ios::binary);
        return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    }

    // Serial of the device this test registered; it is also the text the page shows for a device
    // without a name.
    std::string door;
    SAChannelModel::Ptr model;
    // Each text the page passed to its refresh block, in order, so both a missing and a doubled
    // call show.
    std::vector<std::string> refreshes;
};

TEST_F(ConnectionSettingsTest, TheRowsShowTheDevicesLoginUnderTheBarWithTheSaveButton) {
    auto page = open();
    EXPECT_EQ(page->title(), localized("device_connect_settings"));
    ASSERT_EQ(page->dataArray().size(), 2u);
    ASSERT_EQ(page->dataArray()[0].size(), 1u);
    ASSERT_EQ(page->dataArray()[1].size(), 3u);
    // The table fills the view from its top, which the opaque bar leaves below itself.
    const auto table = page->itemTableview();
    EXPECT_EQ(table->style(), UITableViewStyleGrouped);
    EXPECT_EQ(table->frame().origin.y, 0);
    EXPECT_EQ(table->frame().size.width, page->view()->bounds().size.width);
    EXPECT_EQ(table->frame().size.height, page->view()->bounds().size.height);
    EXPECT_EQ(table->rowHeight(), 48);
    EXPECT_EQ(page->heightForHeaderInSection(*table, 0), 10);
    // A grouped table takes a height of zero as a request for its default spacing, so a footer
    // meant to vanish needs a tiny positive height.
    EXPECT_DOUBLE_EQ(page->heightForFooterInSection(*table, 1), 0.01);

    auto number = cell(page, 0, 0), nick = cell(page, 1, 0), user = cell(page, 1, 1), password = cell(page, 1, 2);
    ASSERT_TRUE(number && nick && user && password);
    // What one row must show. secret also decides whether the eye button is visible, and line
    // whether a separator is drawn, which is so only for rows with another row below them in their
    // section.
    struct Row {
        const char* what;
        SALinkSetCell::Ptr cell;
        std::string title, text, placeholder;
        bool editable, secret, line;
        NSInteger tag;
        const char* identifier;
    };
    // The serial can't be edited and keeps tag 0; the three editable fields have the tags by which
    // the page tells them apart.
    const Row rows[] = {
        {"serial", number, localized("cloud_number"), door, "", false, false, false, 0, "linkSetSerial"},
        {"nickname", nick, localized("device_nickName"), "Front door", localized("device_name_linkset"), true, false, true, 101, "linkSetNickName"},
        {"user", user, localized("device_user_name"), "admin", "", true, false, true, 102, "linkSetUser"},
        {"password", password, localized("device_pwd"), kDoorPassword, localized("Login_Input_Pwd"), true, true, false, 103, "linkSetPassword"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        EXPECT_EQ(row.cell->nameLabel()->text(), row.title);
        EXPECT_EQ(row.cell->textField()->text(), row.text);
        EXPECT_EQ(row.cell->textField()->placeholder(), row.placeholder);
        EXPECT_EQ(row.cell->textField()->isEnabled(), row.editable);
        EXPECT_EQ(row.cell->textField()->isSecureTextEntry(), row.secret);
        EXPECT_EQ(row.cell->showButton()->isHidden(), !row.secret);
        EXPECT_EQ(row.cell->lineView()->isHidden(), !row.line);
        EXPECT_EQ(row.cell->textField()->tag(), row.tag);
        EXPECT_EQ(row.cell->textField()->accessibilityIdentifier(), row.identifier);
        EXPECT_EQ(row.cell->selectionStyle(), UITableViewCellSelectionStyleNone);
    }
    // The page keeps its own copies of the three values. They must be filled on opening, before
    // any field is edited, because a save may follow at once.
    EXPECT_EQ(page->nickName(), "Front door");
    EXPECT_EQ(page->accoundName(), "admin");
    EXPECT_EQ(page->pwd(), kDoorPassword);

    // The eye shows the password and hides it again.
    password->showButton()->sendActionsForControlEvents(UIControlEventTouchUpInside);
    EXPECT_TRUE(password->showButton()->isSelected());
    EXPECT_FALSE(password->textField()->isSecureTextEntry());
    loop->advance(1);  // past the repeat-tap guard
    password->showButton()->sendActionsForControlEvents(UIControlEventTouchUpInside);
    EXPECT_TRUE(password->textField()->isSecureTextEntry());

    const auto button = page->saveBtn();
    ASSERT_TRUE(button);
    EXPECT_EQ(button->titleForState(UIControlStateNormal), localized("save"));
    EXPECT_EQ(button->accessibilityIdentifier(), "linkSettingsSave");
    EXPECT_EQ(button->titleLabel()->font()->pointSize(), 16);
    // Half the button's height of 44, which makes its ends full half circles.
    EXPECT_EQ(button->layer()->cornerRadius(), 22);
    // The gradient is a background image with square corners; without clipping it would stick out
    // past the rounded ends.
    EXPECT_TRUE(button->clipsToBounds());
    const auto footer = button->superview();
    ASSERT_TRUE(footer);
    expectFrame(footer, CGRectMake(0, 10, 375, 55), "the button's view");
    // The button is centred, as 35 + 305 + 35 fills the width of 375, and it ends at the lower
    // edge of its view, as 11 + 44 is 55.
    expectFrame(button, CGRectMake(35, 11, 305, 44), "save");
    EXPECT_EQ(footer->superview(), table->tableFooterView());
    const auto image = button->backgroundImageForState(UIControlStateNormal);
    ASSERT_TRUE(image) << "the gradient";
    // The image is drawn at the button's own size, so the gradient is not stretched.
    EXPECT_EQ(image->size().width, 305);
    EXPECT_EQ(image->size().height, 44);
    picture("settings-connection-filled.png");
}

// An empty user falls back to "admin" and an empty name to the serial, while an empty password
// stays empty. Both the fields and the page's stored values must follow.
TEST_F(ConnectionSettingsTest, TheStartValuesFollowTheModel) {
    struct Case {
        const char* what;
        std::string name, user, password;
        std::string nick, shownUser;
    };
    const Case cases[] = {
        {"named, no user", "Front door", "", kDoorPassword, "Front door", "admin"},
        {"no name: the serial", "", "guest", "", "", "guest"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        model->deviceName = c.name;
        model->setDeviceUser(c.user);
        model->devicePwd = c.password;
        auto page = open();
        // An empty nick in the table stands for the serial, which differs from run to run.
        const std::string nick = c.nick.empty() ? door : c.nick;
        EXPECT_EQ(cell(page, 1, 0)->textField()->text(), nick);
        EXPECT_EQ(cell(page, 1, 1)->textField()->text(), c.shownUser);
        EXPECT_EQ(cell(page, 1, 2)->textField()->text(), c.password);
        EXPECT_EQ(page->nickName(), nick);
        EXPECT_EQ(page->accoundName(), c.shownUser);
        EXPECT_EQ(page->pwd(), c.password);
    }
}

TEST_F(ConnectionSettingsTest, AllThreeFieldsEmptyGreyTheButtonAndASaveDoesNothing) {
    auto page = open();
    const auto button = page->saveBtn();
    edit(page, 101, "");
    edit(page, 102, "");
    // Two fields are empty by now but the password still holds its text, so the gradient must
    // stay. Only the third edit may turn the button grey.
    EXPECT_TRUE(button->backgroundImageForState(UIControlStateNormal)) << "one field still holds text";
    edit(page, 103, "");
    EXPECT_FALSE(button->backgroundImageForState(UIControlStateNormal));
    EXPECT_TRUE(sameColour(button->backgroundColor(), "#979797"));
    // Grey is a look only: the button still takes the press, so it is the save itself that has to
    // stop when all three fields are empty.
    EXPECT_TRUE(button->isEnabled());
    picture("settings-connection-empty.png");
    save(page);
    EXPECT_FALSE(SVProgressHUD::isVisible());
    answered();
    EXPECT_TRUE(sent(kEditPath).empty());
    EXPECT_EQ(navigation->topViewController(), page);
    // One character brings the gradient back.
    cellWithTag(page, 102)->textField()->insertText("a");
    // Text inserted as typing does reaches the page without an event sent by hand, unlike the
    // replaced text in edit().
    EXPECT_EQ(page->accoundName(), "a");
    EXPECT_TRUE(button->backgroundImageForState(UIControlStateNormal));
}

TEST_F(ConnectionSettingsTest, EachFieldKeepsAtMostItsLimitOfTheTrimmedText) {
    EXPECT_EQ(SALinkSettingController::limitForTag(101), 20u);
    EXPECT_EQ(SALinkSettingController::limitForTag(102), 10u);
    EXPECT_EQ(SALinkSettingController::limitForTag(103), 15u);
    // Tags other than the three fields' get the limit of 10.
    EXPECT_EQ(SALinkSettingController::limitForTag(0), 10u);
    EXPECT_EQ(SALinkSettingController::limitForTag(7), 10u);
    auto page = open();
    // Lengths are counted in UTF-16 units, so this one character uses two of a field's places.
    // After 19 letters it would make 21, and a cut at 20 would split it; the whole character goes
    // and 19 letters stay.
    const std::string smile = "\xF0\x9F\x98\x80";         // two UTF-16 units
    const std::string han = "\xE9\x97\xA8";                // one
    std::string twentyHan;
    for (int i = 0; i < 20; ++i) twentyHan += han;
    struct Case {
        const char* what;
        NSInteger tag;
        std::string typed, kept;
    };
    // Blanks are trimmed only when the text is over its limit. Two blanks, 19 letters and two
    // blanks make 23, which is over 20, so the 19 letters remain; " ab " is only 4 and keeps its
    // blanks.
    const Case cases[] = {
        {"21 characters of a name", 101, std::string(21, 'n'), std::string(20, 'n')},
        {"20 characters of a name", 101, std::string(20, 'n'), std::string(20, 'n')},
        {"over the limit with blanks: trimmed first", 101, "  " + std::string(19, 'b') + "  ", std::string(19, 'b')},
        {"within the limit: blanks stay", 101, " ab ", " ab "},
        {"21 Chinese characters", 101, twentyHan + han, twentyHan},
        {"no half of a pair", 101, std::string(19, 'e') + smile, std::string(19, 'e')},
        {"11 characters of a user", 102, "abcdefghijk", "abcdefghij"},
        {"16 characters of a password", 103, "Abcdefgh1234567x", "Abcdefgh1234567"},
        {"15 characters of a password", 103, "Abcdefgh1234567", "Abcdefgh1234567"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        edit(page, c.tag, c.typed);
        EXPECT_EQ(cellWithTag(page, c.tag)->textField()->text(), c.kept);
        // The cut text must reach the stored value as well as the field, since the stored value is
        // what the page goes by.
        const std::string& stored = c.tag == 101 ? page->nickName() : c.tag == 102 ? page->accoundName() : page->pwd();
        EXPECT_EQ(stored, c.kept);
    }
}

TEST_F(ConnectionSettingsTest, ANameOrUserOutsideTheRuleIsRefusedAndNothingSent) {
    // The message names 20 for both fields, although the user field itself holds only 10.
    const std::string limits = NSString::stringWithFormat(localized("device_inputlimits"), std::string("20"));
    struct Case {
        const char* what;
        std::string nick, user;
    };
    // Every case sets both fields, so nothing from the case before it remains, and just one of the
    // two is wrong at a time.
    const Case cases[] = {
        {"no name", "", "admin"},
        {"no user", "Front door", ""},
        {"an emoji in the name", "Door \xF0\x9F\x98\x80", "admin"},
        {"an emoji in the user", "Front door", "ad\xF0\x9F\x98\x80"},
    };
    auto page = open();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        edit(page, 101, c.nick);
        edit(page, 102, c.user);
        save(page);
        // Read straight after the press: the refusal is decided on the page, without waiting for
        // the service.
        EXPECT_EQ(hudText(), limits);
        STProgressHUD::dismiss();
        // Lets the repeat-tap guard run out, or the next case's press could be ignored.
        loop->advance(1);
    }
    answered();
    EXPECT_TRUE(sent(kEditPath).empty());
}

TEST_F(ConnectionSettingsTest, AWeakPasswordAsksForTheRuleAndNothingIsSent) {
    auto page = open();
    // Letters alone, three characters in all, and digits alone: each breaks the rule in a
    // different way.
    for (const char* weak : {"abcdefgh", "Ab1", "12345678"}) {
        SCOPED_TRACE(weak);
        edit(page, 103, weak);
        save(page);
        EXPECT_EQ(hudText(), localized("device_pwd_rule"));
        STProgressHUD::dismiss();
        loop->advance(1);
    }
    answered();
    EXPECT_TRUE(sent(kEditPath).empty());
    // A refused password must not reach the model, whose password is the one used for connecting.
    EXPECT_EQ(model->devicePwd, kDoorPassword);
}

TEST_F(ConnectionSettingsTest, ASaveKeepsTheLoginOnTheServiceUpdatesTheModelAndLeaves) {
    NSUserDefaults::standardUserDefaults()->setBool(true, "accountCenterLOG");
    auto page = open();
    edit(page, 101, "Porch door");
    edit(page, 102, "guest");
    edit(page, 103, "Porch-pass9");
    save(page);
    EXPECT_TRUE(spinnerShows()) << "a password is checked under the spinner";
    answered();
    EXPECT_EQ(hudText(), localized("tvm_modify_success"));
    // The page has left the stack and its first page is on top again.
    EXPECT_EQ(navigation->topViewController(), navigation->viewControllers().front());
    EXPECT_EQ(refreshes, std::vector<std::string>{"0"});
    EXPECT_EQ(model->deviceName, "Porch door");
    EXPECT_EQ(model->deviceUser(), "guest");
    EXPECT_EQ(model->devicePwd, "Porch-pass9");

    const auto bodies = sent(kEditPath);
    ASSERT_EQ(bodies.size(), 1u);
    const PlistValue& body = bodies[0];
    // Exactly the four members checked below, so an extra one added to the request makes this
    // fail.
    EXPECT_EQ(body.count(), 4u);
    for (const auto& [member, value] : std::vector<std::pair<std::string, std::string>>{
             {"deviceSn", door}, {"deviceName", "Porch door"}, {"deviceUser", "guest"}, {"devicePwd", "Porch-pass9"}}) {
        SCOPED_TRACE(member);
        ASSERT_TRUE(body[member].isString());
        EXPECT_EQ(body[member].stringValue(), value);
    }
    // The owner's list and live address carry what was kept.
    const PlistValue device = listed(door);
    ASSERT_FALSE(device.isNull());
    EXPECT_EQ(device["deviceName"].stringValue(), "Porch door");
    EXPECT_EQ(device["deviceUser"].stringValue(), "guest");
    EXPECT_EQ(device["devicePwd"].stringValue(), "Porch-pass9");
    // The live address names the login differently from the list, as user and password, so it is
    // checked on its own.
    const PlistValue address = liveAddress(door);
    EXPECT_EQ(address["user"].stringValue(), "guest");
    EXPECT_EQ(address["password"].stringValue(), "Porch-pass9");

    // Neither the request log nor the service's store holds the password in the clear.
    const std::string today = XQFastMethod::getCurrentTimeWithYMD();
    const std::string log = fileText(std::filesystem::path(NSHomeDirectory()) / "Documents" / "RequestManageLOG" / "SaasLOG" /
                                     today / (today + ".log"));
    // Shows that the log was found and this request is in it. Without that, the next check would
    // pass on an empty or missing file.
    EXPECT_NE(log.find("edit_device_qmv"), std::string::npos);
    EXPECT_EQ(log.find("Porch-pass9"), std::string::npos);
    // With SQLite's write-ahead log a fresh write can sit in the -wal file before it reaches the
    // main one, so both are searched.
    for (const char* file : {"cloud.sqlite", "cloud.sqlite-wal"})
        EXPECT_EQ(fileText(std::filesystem::path(cloud().home()) / file).find("Porch-pass9"), std::string::npos) << file;
}

TEST_F(ConnectionSettingsTest, AnEmptyPasswordIsNotSentAndTheModelKeepsItsOwn) {
    auto page = open();
    edit(page, 103, "");
    edit(page, 101, "Porch");
    save(page);
    EXPECT_FALSE(SVProgressHUD::isVisible()) << "no rule to check, no spinner";
    answered();
    EXPECT_EQ(hudText(), localized("tvm_modify_success"));
    const auto bodies = sent(kEditPath);
    ASSERT_EQ(bodies.size(), 1u);
    // The member has to be missing altogether, not sent as an empty text.
    EXPECT_FALSE(bodies[0].contains("devicePwd"));
    EXPECT_EQ(bodies[0]["deviceUser"].stringValue(), "admin");
    EXPECT_EQ(model->deviceName, "Porch");
    EXPECT_EQ(model->devicePwd, kDoorPassword) << "the next connect still has the password";
    EXPECT_EQ(refreshes, std::vector<std::string>{"0"});
    EXPECT_NE(navigation->topViewController(), page);
    // The service, too, keeps the old password when the member is left out.
    const PlistValue device = listed(door);
    EXPECT_EQ(device["devicePwd"].stringValue(), kDoorPassword);
    EXPECT_EQ(device["deviceUser"].stringValue(), "admin");
}

// Devices set up elsewhere can have a password the new-password rule would refuse (the demo cameras have 20
// characters): unchanged, it does not keep the nickname from being saved; changed, the rule holds.
TEST_F(ConnectionSettingsTest, AnUnchangedPasswordOutsideTheRuleStillSavesTheNickname) {
    // Its 20 characters are more than the 15 the field allows when edited. The test never edits
    // the field, so the password must come through the save uncut.
    const std::string kept = "kQ4vN8sLm2Xp7RtZc5Wy";
    model->devicePwd = kept;
    auto page = open();
    edit(page, 101, "Porch");
    save(page);
    answered();
    EXPECT_EQ(hudText(), localized("tvm_modify_success"));
    const auto bodies = sent(kEditPath);
    ASSERT_EQ(bodies.size(), 1u);
    EXPECT_EQ(bodies[0]["deviceName"].stringValue(), "Porch");
    EXPECT_EQ(model->devicePwd, kept);

    model->devicePwd = kept;
    // Drops the first save from the record, so the empty check at the end speaks only of the
    // second.
    cloud().reset();
    auto again = open();
    // Ten characters fit the field but are letters alone, so it is the password rule that refuses
    // them and not the length limit.
    edit(again, 103, "abcdefghij");
    save(again);
    EXPECT_EQ(hudText(), localized("device_pwd_rule"));
    answered();
    EXPECT_TRUE(sent(kEditPath).empty());
}

TEST_F(ConnectionSettingsTest, TheServiceRefusingKeepsThePageAndTheModel) {
    // A reply that fails at the HTTP level, without a service code; the other two cases are
    // refusals that carry one.
    NimbravaTest::ForcedReply failed;
    failed.path = kEditPath;
    failed.httpStatus = 500;
    struct Case {
        const char* what;
        NimbravaTest::ForcedReply reply;
    };
    const Case cases[] = {
        {"refused undone", refusedUndone(kEditPath, 2009)},
        {"another code", refused(kEditPath, 3007)},
        {"an HTTP failure", failed},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The list is shared by all cases, so it is emptied for each.
        refreshes.clear();
        auto page = open();
        cloud().force(c.reply);
        edit(page, 101, "Porch door");
        edit(page, 103, "Porch-pass9");
        save(page);
        answered();
        EXPECT_EQ(hudText(), localized("tvm_modify_fail"));
        EXPECT_EQ(navigation->topViewController(), page);
        // The page keeps what was typed, so the user can press save again, while the model still
        // holds the old login.
        EXPECT_EQ(page->nickName(), "Porch door");
        EXPECT_EQ(model->deviceName, "Front door");
        EXPECT_EQ(model->devicePwd, kDoorPassword);
        EXPECT_TRUE(refreshes.empty());
        STProgressHUD::dismiss();
        // Clears this case's record before the next, and the clock then runs on so its message and
        // press don't meet the next ones.
        cloud().reset();
        loop->advance(3);
    }
}

// The same refusal without a page: the list must show the old name, user and password together,
// with no part of the refused change kept.
TEST_F(ConnectionSettingsTest, TheServiceRefusingUndoneKeepsItsLogin) {
    cloud().force(refusedUndone(kEditPath, 2009));
    EXPECT_FALSE(renamed("Porch door", "guest", "Porch-pass9"));
    const PlistValue device = listed(door);
    EXPECT_EQ(device["deviceName"].stringValue(), "Front door");
    EXPECT_EQ(device["deviceUser"].stringValue(), "admin");
    EXPECT_EQ(device["devicePwd"].stringValue(), kDoorPassword);
}

// The password change of the advanced page sends only the serial and the password; a user or a name alone keeps
// the rest; a device stored anew forgets what was kept; a receiver of a share may not change it.
TEST_F(ConnectionSettingsTest, TheServiceKeepsEachPartOfTheLoginAsSent) {
    bool done = false, ok = false;
    SAOneSendData::changeSeverPwd("Door-pass22", model, [&](bool answer, long long) { done = true, ok = answer; });
    ASSERT_TRUE(waitFor([&] { return done; }, 20));
    EXPECT_TRUE(ok);
    auto bodies = sent(kEditPath);
    ASSERT_EQ(bodies.size(), 1u);
    // Just the serial and the password. A name or user sent along could overwrite what the service
    // keeps.
    EXPECT_EQ(bodies[0].count(), 2u);
    ASSERT_TRUE(bodies[0]["devicePwd"].isString());
    struct Step {
        const char* what;
        std::string name, user, password;
        std::string listedName, listedUser, listedPassword;
    };
    // The steps add up: "Hall door" from the second is still expected in the last, where only the
    // password moves from Door-pass22 to Door-pass33.
    const Step steps[] = {
        {"the password change", "", "", "", "Front door", "admin", "Door-pass22"},
        {"a name alone", "Hall door", "", "", "Hall door", "admin", "Door-pass22"},
        {"a user alone", "", "guest", "", "Hall door", "guest", "Door-pass22"},
        {"a password alone", "", "", "Door-pass33", "Hall door", "guest", "Door-pass33"},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.what);
        // The first row sends nothing; it only reads what the password change above left behind.
        if (!step.name.empty() || !step.user.empty() || !step.password.empty()) {
            EXPECT_TRUE(renamed(step.name, step.user, step.password));
        }
        const PlistValue device = listed(door);
        EXPECT_EQ(device["deviceName"].stringValue(), step.listedName);
        EXPECT_EQ(device["deviceUser"].stringValue(), step.listedUser);
        EXPECT_EQ(device["devicePwd"].stringValue(), step.listedPassword);
    }
    // Adding the same serial again replaces the stored login, so the user "guest" and Door-pass33
    // give way to "admin" and Fresh-pass3.
    cloud().addDevice({door, "Fresh-pass3", "Front door", "IPC", "REDERIRE1", "admin", 1, true, account, ""});
    const PlistValue fresh = listed(door);
    EXPECT_EQ(fresh["deviceUser"].stringValue(), "admin");
    EXPECT_EQ(fresh["devicePwd"].stringValue(), "Fresh-pass3");

    const std::string lent = sharedDevice("IPC", 1);
    // The flag is still true from the first change; left so, the wait would end before this answer
    // came and ok would be the old one.
    done = false;
    SAOneSendData::changeSeverDeviceName("Mine now", "guest", "Lent-pass44", lent, [&](bool answer) { done = true, ok = answer; });
    ASSERT_TRUE(waitFor([&] { return done; }, 20));
    EXPECT_FALSE(ok);
    const PlistValue shared = listed(lent);
    ASSERT_FALSE(shared.isNull());
    EXPECT_EQ(shared["deviceUser"].stringValue(), "admin");
    // The refusal must hold in the store as well: the password sent by the receiver is not the one
    // listed.
    EXPECT_NE(shared["devicePwd"].stringValue(), "Lent-pass44");
}

// Opened as a person opens it: the home card's menu, its "Connection settings" item; the save reloads the list.
TEST_F(ConnectionSettingsTest, TheHomeCardMenuOpensItAndASaveReloadsTheList) {
    // Stands in for the home page and counts how often the helper asks it to reload the list.
    struct Home : SADeviceMoreHelperDelegate {
        int reloads = 0;
        void refreshDevicList() override { ++reloads; }
    };
    auto home = std::make_shared<Home>();
    // Builds a stack of its own inside a tab bar, as the menu is presented on the tab bar
    // controller and the settings page is pushed on the stack within it.
    auto root = NSNew<SABaseViewController>();
    auto stack = NSNew<UINavigationController>();
    stack->initWithRootViewController(root);
    stack->navigationBar()->setTranslucent(false);
    auto tabs = NSNew<UITabBarController>();
    tabs->setViewControllers({stack});
    window->setRootViewController(tabs);
    loop->advance(1);
    auto helper = SADeviceMoreHelper::shareHelper();
    helper->setDelegate(home);
    helper->startShowAlertAction(model);
    // The menu appears some time after the call, so the test waits for it before using the
    // presented controller.
    ASSERT_TRUE(waitFor([&] { return std::dynamic_pointer_cast<SAHomeDeviceSetVC>(tabs->presentedViewController()) != nullptr; }, 20));
    loop->advance(1);
    auto menu = std::dynamic_pointer_cast<SAHomeDeviceSetVC>(tabs->presentedViewController());
    SAHomeSetButton::Ptr item;
    // The item is picked by its key rather than its title, so the title can be checked on its own
    // below.
    for (const auto& button : menu->buttons())
        if (button->dict().count("key") && button->dict().at("key").stringValue() == "LinkSet") item = button;
    ASSERT_TRUE(item);
    EXPECT_EQ(item->titleForState(UIControlStateNormal), localized("device_connect_settings"));
    menu->btnClick(item);
    loop->advance(1);
    auto page = std::dynamic_pointer_cast<SALinkSettingController>(stack->topViewController());
    ASSERT_TRUE(page);
    // The very same object, not a copy, so what a save writes is seen by the home page's model.
    EXPECT_EQ(page->deviceModel(), model);
    edit(page, 101, "Porch door");
    save(page);
    answered();
    // One save gives exactly one reload, by way of the helper's delegate rather than the block
    // that open() sets.
    EXPECT_EQ(home->reloads, 1);
    EXPECT_EQ(stack->topViewController(), root);
    // The helper is shared and outlives this test, so it must not go on pointing at the local
    // delegate; the window likewise gives up the controllers built here.
    helper->setDelegate(nullptr);
    window->setRootViewController(nullptr);
}

}  // namespace
