// Manual entry, the credentials page and the success page against the local cloud's world devices, on the
// manual clock: the serial checks, the query of the upper-cased serial, the rows by generation, the user
// checks, the add, the name limits, the rename replies and every way off the success page.
#include <gtest/gtest.h>

#include "AddDeviceServiceTest.h"
#include "Foundation/NSBundle.h"
#include "Foundation/NSNotificationCenter.h"
#include "Foundation/NSValueObject.h"
#include "UIKit/UIKeyboard.h"
#include "adddevice/SAAddSuccessVC.h"
#include "adddevice/SADeviceAddHelper.h"
#include "adddevice/SAInputDeviceInfoVC.h"
#include "adddevice/SAQMVDeviceDetailVCViewController.h"
#include "home/SAHomeViewContrller.h"
#include "network/SAAppSettings.h"
#include "network/SANotificationNames.h"
#include "network/requests/SAHomeModuleRequest.h"

namespace NimbravaTest {
namespace {

// Shared steps for the page tests. openEntry, next and credentialsFor build on one another and go
// through the real query, while openSuccess starts at the last page. The pages under test sit
// above a plain root page, so a return to the root can be told from staying put.
class AddPagesTest : public AddDeviceServiceTest {
protected:
    void SetUp() override {
        AddDeviceServiceTest::SetUp();
        // hudText reads whatever the shared HUD shows, so a message left from earlier could pass
        // for one of this test's own.
        clearHud();
    }
    // Deletes the three devices whether or not the test added them; ask accepts a failed reply
    // too, so a device that was not bound does no harm. The world is put back after the deletions,
    // and the base comes last because the requests still need the service.
    void TearDown() override {
        for (const auto& serial : {kWorldCloud, kWorldRecorder, kWorldCamera})
            ask(SAHomeModuleRequest::deviceDeleteWithParame, NSDictionary{{"devices", NSArray{NSDictionary{{"deviceSn", serial}}}}});
        placeWorld();
        AddDeviceServiceTest::TearDown();
    }
    SAInputDeviceInfoVC::Ptr openEntry() {
        show(NSNew<SABaseViewController>());
        auto page = NSNew<SAInputDeviceInfoVC>();
        navigation->pushViewController(page, false);
        settle();
        return page;
    }
    // Setting the text from code does not raise the editing event by itself. Without sending it,
    // the page would not update its buttons.
    static void type(const UITextField::Ptr& field, const std::string& text) {
        field->setText(text);
        field->sendActionsForControlEvents(UIControlEventEditingChanged);
    }
    // A visible HUD without text is the spinner. The wait therefore ends once the HUD is gone or
    // shows a message, and half a second more lets a page change finish.
    void next(const SAInputDeviceInfoVC::Ptr& page, const std::string& serial) {
        type(page->snTextField, serial);
        page->nextButton->sendActionsForControlEvents(UIControlEventTouchUpInside);
        waitFor([&] { return !SVProgressHUD::isVisible() || !hudText().empty(); }, 10);
        settle();
    }
    // The credentials page for a device the query answered.
    SAQMVDeviceDetailVCViewController::Ptr credentialsFor(const std::string& serial) {
        auto entry = openEntry();
        next(entry, serial);
        // The page may arrive after the spinner has gone, hence the second wait. If the query did
        // not open the credentials the result is null, so callers assert it before use.
        waitFor([&] { return std::dynamic_pointer_cast<SAQMVDeviceDetailVCViewController>(navigation->topViewController()) != nullptr; }, 10);
        settle();
        return std::dynamic_pointer_cast<SAQMVDeviceDetailVCViewController>(navigation->topViewController());
    }
    // Puts a plain page between the root and the success page. Going to the root then leaves one
    // controller, while a simple step back would leave two.
    SAAddSuccessVC::Ptr openSuccess(const std::string& serial) {
        show(NSNew<SABaseViewController>());
        navigation->pushViewController(NSNew<SABaseViewController>(), false);
        auto page = NSNew<SAAddSuccessVC>();
        page->deviceSn = serial;
        navigation->pushViewController(page, false);
        settle();
        return page;
    }
};

TEST_F(AddPagesTest, ManualEntryChecksTheSerialBeforeAnyQuery) {
    auto page = openEntry();
    EXPECT_TRUE(page->codeTextField->isHidden());
    EXPECT_TRUE(page->codeTitleLabel->isHidden());
    EXPECT_FALSE(page->nextButton->isEnabled());
    // The button is disabled while the field is empty, so the handler is called directly to reach
    // its own check.
    page->addClick(page->nextButton);
    EXPECT_EQ(hudText(), localized("Please_enter_the_complete_device_serial_number"));
    for (const char* serial : {"c123", "H9", "h0001", "CAM01"}) {
        clearHud();
        next(page, serial);
        EXPECT_EQ(hudText(), localized("device_not_exits")) << serial;
    }
    // The message for these serials is the same one an unknown device gets from the query. The
    // count of zero requests is what shows that they were refused on the page.
    EXPECT_EQ(sentTo("/v1/udms/device/get_device_protocol"), 0u);
}

TEST_F(AddPagesTest, ManualEntryQueriesTheUpperCasedSerialAndOpensTheCredentialsOfAnOnlineDevice) {
    // The serial is typed in lower case, so the upper case expected in the request body can only
    // come from the page.
    std::string lower = kWorldRecorder;
    for (char& c : lower) c = char(std::tolower(c));
    auto page = credentialsFor(lower);
    ASSERT_TRUE(page);
    const auto bodies = bodiesTo("/v1/udms/device/get_device_protocol");
    ASSERT_EQ(bodies.size(), 1u);
    EXPECT_EQ(bodies[0]["deviceSn"].stringValue(), kWorldRecorder);
    // Rows are looked up by number: 200 is the serial, 201 the generation, 202 the user and 203
    // the password.
    EXPECT_EQ(page->row(200)->textField->text(), kWorldRecorder);
    EXPECT_EQ(page->row(201)->textField->text(), "1.0");
    // A first-generation recorder offers the recorders' default login, from the settings.
    EXPECT_EQ(page->row(202)->textField->text(), SAAppSettings::shared().recorderDefaultUser);
    EXPECT_EQ(page->row(203)->textField->text(), SAAppSettings::shared().recorderDefaultPassword);
    // With an empty setting the comparison above would pass on two empty texts; the length rules
    // that out.
    EXPECT_EQ(SAAppSettings::shared().recorderDefaultPassword.size(), 3u);
    EXPECT_FALSE(page->row(200)->textField->isEnabled());
    EXPECT_TRUE(page->row(203)->textField->isSecureTextEntry());
    saveArtifact("adddevice-credentials-recorder");
}

// A public-cloud device is sent to scanning whether it is online or offline. The other rows are a
// serial nobody has, one this account already holds and one held by another account.
TEST_F(AddPagesTest, ManualEntryStopsOnTheQuerysMessages) {
    const struct {
        std::string serial;
        const char* message;
    } cases[] = {
        {kWorldCloud, "scan_QT_add_please"},        {kWorldOffline, "scan_QT_add_please"},
        {"NOSUCH000001", "device_not_exits"},       {kOwnCamera, "device_has_binded"},
        {kOthersCamera, "device_binded_byother"},
    };
    auto page = openEntry();
    for (const auto& one : cases) {
        // The first two rows expect the same message, so without clearing, the second could pass
        // on the text of the first.
        clearHud();
        next(page, one.serial);
        EXPECT_EQ(hudText(), localized(one.message)) << one.serial;
        EXPECT_EQ(navigation->topViewController(), page);
    }
}

TEST_F(AddPagesTest, ManualEntryRefusesChineseOnlyTypingAndItsClearButtonsEmptyTheFields) {
    auto page = openEntry();
    EXPECT_FALSE(page->shouldChangeCharactersInRange(*page->snTextField, NSMakeRange(0, 0), "摄像"));
    EXPECT_TRUE(page->shouldChangeCharactersInRange(*page->snTextField, NSMakeRange(0, 0), "摄A"));
    // An empty replacement is a deletion. It has to be allowed, or typed text could not be erased.
    EXPECT_TRUE(page->shouldChangeCharactersInRange(*page->snTextField, NSMakeRange(0, 1), ""));
    auto clear = SAInputDeviceInfoVC::clearButton(page->snTextField);
    EXPECT_TRUE(clear->isHidden());
    type(page->snTextField, "NBV1");
    EXPECT_FALSE(clear->isHidden());
    EXPECT_TRUE(page->nextButton->isEnabled());
    // Besides emptying the field, the tap must bring the buttons up to date: the clear button
    // hides and Next is disabled again.
    clear->sendActionsForControlEvents(UIControlEventTouchUpInside);
    EXPECT_EQ(page->snTextField->text(), "");
    EXPECT_TRUE(clear->isHidden());
    EXPECT_FALSE(page->nextButton->isEnabled());
}

// Unlike the first-generation recorder, a second-generation camera gets a default user but an
// empty password, which the person has to type.
TEST_F(AddPagesTest, TheCredentialsRowsFollowTheGeneration) {
    auto page = credentialsFor(kWorldCamera);
    ASSERT_TRUE(page);
    EXPECT_EQ(page->row(201)->textField->text(), "2.0");
    EXPECT_EQ(page->row(202)->textField->text(), SAAppSettings::shared().deviceDefaultUser);
    EXPECT_EQ(page->row(203)->textField->text(), "");
    // Typing a trailing blank into a row removes it at once.
    type(page->row(202)->textField, "owner ");
    EXPECT_EQ(page->row(202)->textField->text(), "owner");
    // The show button turns the password visible and back.
    auto eye = page->row(203)->rightButton;
    eye->sendActionsForControlEvents(UIControlEventTouchUpInside);
    EXPECT_FALSE(page->row(203)->textField->isSecureTextEntry());
    eye->sendActionsForControlEvents(UIControlEventTouchUpInside);
    EXPECT_TRUE(page->row(203)->textField->isSecureTextEntry());
    saveArtifact("adddevice-credentials-second-generation");
}

TEST_F(AddPagesTest, TheCredentialsPageChecksTheUserAndAddsWithWhatWasTyped) {
    auto page = credentialsFor(kWorldCamera);
    ASSERT_TRUE(page);
    for (const auto& [user, message] : {std::pair{"", "device_use_name_noEmpty"}, {"owner😀", "device_nolegalWord"}}) {
        clearHud();
        // The text is set without an editing event, so the checks must read the field at the
        // moment of the tap.
        page->row(202)->textField->setText(user);
        page->addButtonClick();
        EXPECT_EQ(hudText(), localized(message)) << user;
    }
    EXPECT_EQ(sentTo("/v1/udms/device/add"), 0u);
    page->row(202)->textField->setText("owner");
    // An empty password goes as the empty text; the camera has its own, so the service refuses it.
    clearHud();
    page->row(203)->textField->setText("");
    page->addButtonClick();
    // The request count shows that the add went out; the message shows that its reply was handled.
    // Waiting for both keeps the next attempt from overlapping this one.
    ASSERT_TRUE(waitFor([&] { return sentTo("/v1/udms/device/add") == 1 && hudText() == localized("device_code_error"); }, 20));
    EXPECT_EQ(navigation->topViewController(), page);
    clearHud();
    page->row(203)->textField->setText(kWorldCameraPassword);
    page->addButtonClick();
    ASSERT_TRUE(waitFor([&] { return std::dynamic_pointer_cast<SAAddSuccessVC>(navigation->topViewController()) != nullptr; }, 20));
    const auto bodies = bodiesTo("/v1/udms/device/add");
    // Two bodies: the refused add with the empty password first, then the accepted one. The two
    // names refused earlier sent nothing.
    ASSERT_EQ(bodies.size(), 2u);
    // Checking the type first keeps a missing or null password from passing as empty text.
    ASSERT_TRUE(bodies[0]["devicePassword"].isString());
    EXPECT_EQ(bodies[0]["devicePassword"].stringValue(), "");
    EXPECT_EQ(bodies[1]["deviceUser"].stringValue(), "owner");
    EXPECT_EQ(bodies[1]["devicePassword"].stringValue(), kWorldCameraPassword);
    EXPECT_EQ(std::dynamic_pointer_cast<SAAddSuccessVC>(navigation->topViewController())->deviceSn, kWorldCamera);
}

TEST_F(AddPagesTest, LeavingTheCredentialsPageDuringTheAddHidesTheSpinnerAndPushesNothing) {
    auto page = credentialsFor(kWorldCamera);
    ASSERT_TRUE(page);
    ForcedReply slow;
    slow.path = "/v1/udms/device/add";
    // Holding the reply back for 400 ms leaves time to go back while the add is still under way.
    slow.delayMs = 400;
    cloud->force(slow);
    page->addButtonClick();
    EXPECT_TRUE(SVProgressHUD::isVisible());
    // The test's own pointer keeps the page alive, so what is tested is a page off the stack, not
    // a destroyed one.
    navigation->popViewControllerAnimated(false);
    settle();
    ASSERT_TRUE(waitFor([&] { return sentTo("/v1/udms/device/add") == 1 && !SVProgressHUD::isVisible(); }, 20));
    // Lets a late push happen, if there is one, before the check that none did.
    settle();
    EXPECT_FALSE(std::dynamic_pointer_cast<SAAddSuccessVC>(navigation->topViewController()));
}

// The rows fit a limit of 31 in which a Chinese character counts as two and a letter as one:
// fifteen make 30 and pass, sixteen make 32 and fail. The UTF-8 length would not fit, since
// fifteen already take 45 bytes. Names of blanks alone and names with an emoji are refused, but a
// trailing blank is fine.
TEST_F(AddPagesTest, TheSuccessPageLimitsTheNameByItsBytesAndContent) {
    std::string fifteen, sixteen;
    for (int i = 0; i < 15; ++i) fifteen += "门";
    sixteen = fifteen + "门";
    const struct {
        std::string name;
        bool accepted;
    } cases[] = {
        {fifteen, true}, {sixteen, false}, {std::string(31, 'a'), true}, {std::string(32, 'a'), false},
        {"   ", false},  {"\t", false},    {"Porch ", true},             {"Porch😀", false},
    };
    for (const auto& one : cases) EXPECT_EQ(SAAddSuccessVC::nameAccepted(one.name), one.accepted) << one.name;
}

TEST_F(AddPagesTest, TheSuccessPageRenamesWithTheTextAsTypedAndReturnsToTheRoot) {
    // The rename body takes its protocol from the shared add helper. Opening the success page
    // directly skips the earlier steps, so the value is set by hand.
    SADeviceAddHelper::shareHelper()->accessProtocol = "ROROZEDA2";
    auto page = openSuccess(kRelayCamera);
    saveArtifact("adddevice-success");
    EXPECT_FALSE(page->completeButton->isEnabled());
    type(page->nameField, "Porch ");
    EXPECT_TRUE(page->completeButton->isEnabled());
    EXPECT_FALSE(page->clearButton()->isHidden());
    // Holds one entry per notification, telling whether it carried an object. Comparing with a
    // single false checks both that it was posted once and that it had no object.
    std::vector<bool> objects;
    auto token = NSNotificationCenter::defaultCenter()->addObserverForName(
        SANotificationAddDeviceComplete, nullptr, nullptr,
        [&](const NSNotification& note) { objects.push_back(note.object() != nullptr); });
    page->completeClick(page->completeButton);
    ASSERT_TRUE(waitFor([&] { return navigation->viewControllers().size() == 1; }, 20));
    // The observer writes to the local objects, so it must be removed before the test ends.
    NSNotificationCenter::defaultCenter()->removeObserver(token);
    EXPECT_EQ(objects, std::vector<bool>{false});
    const auto bodies = bodiesTo("/v1/udms/device/edit_device_name");
    ASSERT_EQ(bodies.size(), 1u);
    // Comparing the whole body also rules out extra keys. The trailing blank is kept here, while
    // the user row of the credentials page drops it.
    EXPECT_EQ(bodies[0], PlistValue(NSDictionary{{"deviceSn", kRelayCamera}, {"deviceName", "Porch "}, {"accessProtocol", "ROROZEDA2"}}));
}

TEST_F(AddPagesTest, TheSuccessPageStaysOnARefusedNameOrAnOfflineDeviceAndBackGoesToTheRoot) {
    // The last value, false, makes the device offline; it still belongs to the demo account.
    cloud->addDevice({"ADDOFFLINE02", "offpass02", "Away", "IPC", "ROROZEDA2", "admin", 1, false});
    auto page = openSuccess("ADDOFFLINE02");
    // 32 letters are one over the limit, so the name is refused on the page and no request goes
    // out.
    type(page->nameField, std::string(32, 'a'));
    page->completeClick(page->completeButton);
    EXPECT_EQ(hudText(), localized("device_nameErrorTips"));
    EXPECT_EQ(sentTo("/v1/udms/device/edit_device_name"), 0u);
    clearHud();
    type(page->nameField, "Hall");
    page->completeClick(page->completeButton);
    ASSERT_TRUE(waitFor([&] { return hudText() == localized("device_not_online"); }, 20));
    EXPECT_EQ(navigation->topViewController(), page);
    EXPECT_EQ(page->nameField->text(), "Hall");
    // Back skips the plain page in the middle: one controller remains, not two.
    page->back();
    settle(1);
    EXPECT_EQ(navigation->viewControllers().size(), 1u);
}

TEST_F(AddPagesTest, ALongNameTypedOnTheSuccessPageIsRefusedAndStaysWhole) {
    auto page = openSuccess(kRelayCamera);
    // The keyboard types into the field that has the focus, so typeText depends on this step.
    ASSERT_TRUE(page->nameField->becomeFirstResponder());
    std::string name;
    // The letters run through the alphabet, so a character cut or lost while typing shows up in
    // the comparison.
    for (int i = 0; i < 200; ++i) name += char('a' + i % 26);
    ASSERT_TRUE(UIKeyboard::typeText(name));
    settle();
    EXPECT_EQ(page->nameField->text(), name);
    // The length does not disable the button; an overlong name is refused at the tap.
    EXPECT_TRUE(page->completeButton->isEnabled());
    page->completeButton->sendActionsForControlEvents(UIControlEventTouchUpInside);
    settle();
    EXPECT_EQ(hudText(), localized("device_nameErrorTips"));
    EXPECT_EQ(navigation->topViewController(), page);
    EXPECT_EQ(page->nameField->text(), name) << "the refused name is kept for the person to shorten";
    EXPECT_EQ(sentTo("/v1/udms/device/edit_device_name"), 0u);
    // Gives up the focus so that the keyboard does not stay attached to this field after the test.
    page->nameField->resignFirstResponder();
}

// Covers the hand-over alone: the home page has to push manual entry onto the navigation
// controller it sits in.
TEST_F(AddPagesTest, TheHomePageOpensManualEntry) {
    auto home = show(NSNew<SAHomeViewContrller>());
    home->inputDeviceSN();
    settle(1);
    EXPECT_TRUE(std::dynamic_pointer_cast<SAInputDeviceInfoVC>(navigation->topViewController()));
}

}  // namespace
}  // namespace NimbravaTest
