// The permission page in its three modes against the local service: the rows each mode lists (abilities asked
// for only of public-cloud devices), the header texts, choosing rows and select-all, the footer's save or the
// next page, renaming the receiver, withdrawing a share, and the receiver removing a shared device from each
// opener; a page opened without a record takes the account's accepted share of the device.

#include <gtest/gtest.h>

#include "Foundation/NSString.h"
#include "UIKit/UINavigationItem.h"
#include "network/SANotificationNames.h"
#include "share/SAAddShareViewController.h"
#include "share/SAQRShareViewController.h"
#include "app/share/allow/ShareAllowTestSupport.h"

using namespace ShareAllowTest;

namespace {

// Grants the six permissions, so whichever rows a page lists, they start selected and select-all
// starts on.
const NSDictionary kEverything = {{"view", true}, {"voice", true}, {"localRecord", true},
                                  {"ptz", true},  {"cloudRecord", true}, {"alarmMsg", true}};

// A share record of device SHR1 from the sharer Lin. The header shows the last five digits of the
// account, so 13712345678 appears as 45678 in the tests below. The creation time matters where the
// page has to choose the newest of several records.
json record(const std::string& number, const std::string& status, long long created, json permission) {
    json item = shareItem(number, status, "13712345678", "Lin");
    item["deviceSn"] = "SHR1";
    item["deviceName"] = "Garden";
    item["createTime"] = created;
    item["permission"] = std::move(permission);
    return item;
}

}  // namespace

using AllowPage = AllowPageTest;

// The two storage rows are the ones that depend on the device: localRecord needs "localstorage"
// and cloudRecord needs "cloudstorage" once the abilities are known. Without "ptz" in the
// abilities the ptz row is still listed, as the second case shows.
TEST_F(AllowPage, EditingRowsFollowTheDevicesAbilities) {
    struct Case {
        const char* name;
        // True stands for a device that is not on the public cloud, as the first case says. Such a
        // page sends no details request and leaves out cloudRecord.
        bool cloudDevice;
        std::vector<std::string> abilities;
        std::vector<std::string> listed;
        size_t detailsAsked;
    };
    const Case cases[] = {
        {"not on the public cloud", true, {}, {"view", "voice", "localRecord", "ptz", "alarmMsg"}, 0},
        {"both storages", false, {"localstorage", "cloudstorage"}, {"view", "voice", "localRecord", "ptz", "cloudRecord", "alarmMsg"}, 1},
        {"no cloud storage", false, {"localstorage", "ptz"}, {"view", "voice", "localRecord", "ptz", "alarmMsg"}, 1},
        {"no storage", false, {"ptz"}, {"view", "voice", "ptz", "alarmMsg"}, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The number of details requests is checked per case, so the record of earlier requests is
        // cleared before the page opens.
        cloud().reset();
        setAbilities(c.abilities);
        auto page = open(editPage(kEverything, c.cloudDevice));
        EXPECT_EQ(listedKeys(page), c.listed);
        EXPECT_EQ(sent(kDetailsPath).size(), c.detailsAsked);
        // Where no request is expected the list is empty, and reading its first element would be
        // out of range.
        if (c.detailsAsked) {
            EXPECT_EQ(sent(kDetailsPath)[0]["deviceSn"].stringValue(), cloudCamera);
        }
        // An unset value means the abilities were not asked for, which differs from a known but
        // empty list: the first keeps localRecord, the second hides it.
        EXPECT_EQ(page->deviceAbility.has_value(), !c.cloudDevice);
        EXPECT_TRUE(page->isAllButtonSelect());
        EXPECT_FALSE(spinnerShows());
        EXPECT_EQ(page->myTableView()->numberOfRowsInSection(0), NSInteger(c.listed.size()));
    }
}

TEST_F(AllowPage, AFailedOrRefusedDetailsRequestListsAllSix) {
    // The replies pair by index with the expected lists below. A refusal and a dropped connection
    // leave the abilities unknown, so no row is hidden. The third reply succeeds but names no
    // abilities, which counts as a device without either storage.
    const ForcedReply replies[] = {refusedUndone(kDetailsPath, 2009), dropped(kDetailsPath),
                                   withBody(kDetailsPath, "{\"code\":1000,\"data\":{\"deviceSn\":\"x\"}}")};
    const std::vector<std::vector<std::string>> expected = {
        {"view", "voice", "localRecord", "ptz", "cloudRecord", "alarmMsg"},
        {"view", "voice", "localRecord", "ptz", "cloudRecord", "alarmMsg"},
        {"view", "voice", "ptz", "alarmMsg"}};  // a reply without a list hides both
    for (size_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        cloud().reset();
        cloud().force(replies[i]);
        auto page = open(newSharePage(1, false));
        EXPECT_EQ(listedKeys(page), expected[i]);
        EXPECT_FALSE(spinnerShows()) << "the spinner goes whatever the outcome";
    }
}

TEST_F(AllowPage, AbilitiesAlreadyKnownAreNotAskedFor) {
    auto page = newSharePage(0, false);
    // Has to be set before the page opens, because opening is when the page would otherwise ask
    // the service.
    page->deviceAbility = std::vector<std::string>{"cloudstorage"};
    open(page);
    EXPECT_TRUE(sent(kDetailsPath).empty());
    EXPECT_EQ(listedKeys(page), (std::vector<std::string>{"view", "voice", "ptz", "cloudRecord", "alarmMsg"}));
    EXPECT_EQ(page->removeDic().size(), 1u);
    // The key is the position of the hidden row in the full list of six, counted from 0 and
    // written as text: view is 0, voice 1 and localRecord 2. It is hidden because the known
    // abilities lack "localstorage".
    EXPECT_EQ(page->removeDic().count("2"), 1u);
}

// One page per mode is opened in turn: editing a share, preparing a new one, and read-only for the
// receiver. The header names the receiver when editing and the device in the other two modes.
TEST_F(AllowPage, HeaderTextsTitleAndBarButtonByMode) {
    auto edit = open(editPage(kEverything));
    layOut(edit);
    EXPECT_EQ(edit->title(), text("tvm_share_power_set"));
    EXPECT_EQ(edit->headTitleLabel()->text(), "Mei-45678");
    EXPECT_EQ(edit->headDetailLabel()->text(), NSString::stringWithFormat(text("tvm_use_set_power"), std::string("Door Cam")));
    EXPECT_FALSE(edit->editNameButton()->isHidden());
    {
        // The page's measures are multiples of this unit, so the expected frames follow the
        // screen's scale. The detail text starts at 104 units: the title's top at 38, its height
        // of 50 and a gap of 16. The title begins at 30 and is 105 narrower than the table, which
        // leaves 75 units on the right for the edit button that starts at its edge.
        const CGFloat u = shareUnit(1);
        const CGRect title = edit->headTitleLabel()->frame();
        EXPECT_NEAR(title.origin.x, 30 * u, 0.01);
        EXPECT_NEAR(title.origin.y, 38 * u, 0.01);
        EXPECT_NEAR(title.size.width, edit->myTableView()->bounds().size.width - 105 * u, 0.01);
        EXPECT_NEAR(edit->headDetailLabel()->frame().origin.y, (38 + 50 + 16) * u, 0.01);
        EXPECT_NEAR(edit->editNameButton()->frame().origin.x, CGRectGetMaxX(title), 0.01);
        EXPECT_NEAR(CGRectGetMidY(edit->editNameButton()->frame()), CGRectGetMidY(title), 0.01);
        EXPECT_NEAR(edit->heightForHeaderInSection(*edit->myTableView(), 0), 220 * u, 0.01);
        const CGRect sure = edit->sureButton()->frame();
        EXPECT_NEAR(sure.origin.x, 70 * u, 0.01);
        EXPECT_NEAR(sure.origin.y, 52 * u, 0.01);
        EXPECT_NEAR(sure.size.height, 88 * u, 0.01);
        EXPECT_NEAR(sure.size.width, edit->view()->bounds().size.width - 140 * u, 0.01);
    }
    ASSERT_TRUE(edit->rightButton());
    EXPECT_EQ(edit->navigationItem()->rightBarButtonItem()->customView(), edit->rightButton());
    EXPECT_EQ(edit->sureButton()->titleForState(UIControlStateNormal), text("tvm_sure_modify"));
    picture("share-allow-edit.png");

    // A short account shows whole; an empty device name gives way to the serial.
    auto shortOne = editPage(kEverything);
    shortOne->account = "12345";
    shortOne->deviceName = "";
    open(shortOne);
    layOut(shortOne);
    EXPECT_EQ(shortOne->headTitleLabel()->text(), "Mei-12345");
    EXPECT_EQ(shortOne->headDetailLabel()->text(), NSString::stringWithFormat(text("tvm_use_set_power"), camera));

    // A new share has no receiver yet, so there is no name to edit and nothing to withdraw: the
    // edit button is hidden and the bar button absent.
    auto fresh = open(newSharePage(0, true));
    layOut(fresh);
    EXPECT_EQ(fresh->title(), text("tvm_share_power_set"));
    EXPECT_EQ(fresh->headTitleLabel()->text(), "Door Cam");
    EXPECT_EQ(fresh->headDetailLabel()->text(), text("tvm_please_get_device_power"));
    EXPECT_TRUE(fresh->editNameButton()->isHidden());
    EXPECT_FALSE(fresh->rightButton()) << "no bar button for a new share";
    EXPECT_EQ(fresh->sureButton()->titleForState(UIControlStateNormal), text("tvm_next_step"));
    picture("share-allow-new.png");

    auto shown = open(readOnlyPage(dict(record("N1", "ACCEPT", 1, {{"view", true}, {"ptz", true}}))));
    layOut(shown);
    EXPECT_EQ(shown->title(), text("tvm_share_detail"));
    EXPECT_EQ(shown->headTitleLabel()->text(), "Garden");
    EXPECT_EQ(shown->headDetailLabel()->text(),
              NSString::stringWithFormat(text("tvm_frome_use_share_device"), std::string("Lin"), std::string("45678")));
    EXPECT_TRUE(shown->editNameButton()->isHidden());
    ASSERT_TRUE(shown->rightButton());
    EXPECT_FALSE(shown->sureButton()) << "no footer in read-only mode";
    // The limit is just above zero, so a tiny height in place of an exact 0 passes as well.
    EXPECT_LT(shown->heightForFooterInSection(*shown->myTableView(), 0), 0.01);
    picture("share-allow-read-only.png");
}

// Row 0 is view, which a new share grants from the start and which neither a tap nor select-all
// can clear. The remaining rows switch freely, and the select-all state follows them.
TEST_F(AllowPage, RowsAndSelectAllSwitchEverythingButView) {
    auto page = open(newSharePage(1, true));
    ASSERT_EQ(listedKeys(page), (std::vector<std::string>{"view", "voice", "localRecord", "ptz", "alarmMsg"}));
    EXPECT_FALSE(page->isAllButtonSelect());
    auto band = cell(page, 0);
    ASSERT_TRUE(band);
    EXPECT_TRUE(band->allButtonShown());
    EXPECT_FALSE(band->allButton()->isHidden());
    EXPECT_FALSE(cell(page, 1)->allButtonShown()) << "only row 0 carries the band";

    tapRow(page, 0);
    EXPECT_TRUE(page->dataSource()[0]->select) << "view does not react";
    band->allButtonClick();
    settle();
    EXPECT_TRUE(page->isAllButtonSelect());
    for (const auto& row : page->dataSource()) EXPECT_TRUE(row->select) << row->key;
    // The cell is looked up again in place of using band, so the check reads the cell that row 0
    // shows after the change.
    EXPECT_TRUE(cell(page, 0)->allButton()->isSelected());
    picture("share-allow-select-all.png");

    tapRow(page, 2);
    EXPECT_FALSE(page->dataSource()[2]->select);
    EXPECT_FALSE(page->isAllButtonSelect()) << "clearing one row turns select-all off";
    EXPECT_FALSE(cell(page, 0)->allButton()->isSelected());
    tapRow(page, 2);
    // Selecting the missing row again brings select-all back without a tap on its button, so the
    // state is worked out from the rows after a row tap.
    EXPECT_TRUE(page->isAllButtonSelect());

    cell(page, 0)->allButtonClick();
    settle();
    EXPECT_FALSE(page->isAllButtonSelect());
    EXPECT_TRUE(page->dataSource()[0]->select) << "select-all never clears view";
    for (size_t i = 1; i < page->dataSource().size(); ++i) EXPECT_FALSE(page->dataSource()[i]->select);
}

// Select-all gets its state in two ways. Its own button sets it to what was tapped, even though
// view stays off, while a row tap works it out again from the listed rows. Tapping voice twice
// leaves voice as it was, but the second tap finds view still false and turns select-all off.
TEST_F(AllowPage, AFalseViewKeepsSelectAllOffAndIsSentFalse) {
    answer(kPermissionPath, ok(nullptr));
    auto page = open(editPage({{"view", false}, {"voice", true}}));
    EXPECT_FALSE(page->isAllButtonSelect());
    cell(page, 0)->allButtonClick();
    settle();
    EXPECT_TRUE(page->isAllButtonSelect()) << "the button shows what was tapped";
    tapRow(page, 1);
    tapRow(page, 1);
    EXPECT_FALSE(page->isAllButtonSelect()) << "view is listed and not granted";
    press(page->sureButton());
    ASSERT_EQ(sent(kPermissionPath).size(), 1u);
    const PlistValue set = sent(kPermissionPath)[0]["permission"];
    // A listed row is sent as a boolean even when it is off, unlike the number 0 sent for a
    // cloudRecord that is not listed.
    EXPECT_TRUE(set["view"].isBool());
    EXPECT_FALSE(set["view"].boolValue());
    EXPECT_TRUE(set["alarmMsg"].boolValue());
}

// Row 0 carries the select-all band of 100 units above its normal content. Its icon therefore sits
// at 138 instead of 38 and its height is 260 instead of 160.
TEST_F(AllowPage, CellsShowTheirRowAndMarks) {
    auto page = open(editPage({{"view", true}, {"ptz", true}}));
    const CGFloat u = shareUnit(1);
    auto first = cell(page, 0);
    EXPECT_EQ(first->titleLabel()->text(), text("tvm_video_real"));
    EXPECT_EQ(first->detailLabel()->text(), text("tvm_see_real_video"));
    EXPECT_EQ(first->selectButton()->imageForState(UIControlStateNormal), UIImage::imageNamed("share_allow_no_change"));
    // Both states use the same picture, since the view permission cannot be switched.
    EXPECT_EQ(first->selectButton()->imageForState(UIControlStateSelected), UIImage::imageNamed("share_allow_no_change"));
    EXPECT_NEAR(first->iconImageView()->frame().origin.y, 138 * u, 0.01) << "under the 100 band";
    // The button is as wide as its text at size 14 plus 112 units, so the expected width follows
    // the language in use.
    const CGFloat bandButton =
        SAShareAllowTableCell::getStringLengthString(text("msg_select_btn_all"), 14) + 112 * u;
    EXPECT_NEAR(first->allButton()->frame().size.width, bandButton, 0.01);
    EXPECT_NEAR(CGRectGetMaxX(first->allButton()->frame()), first->contentView()->bounds().size.width, 0.01);
    EXPECT_NEAR(first->allLineView()->frame().origin.y, 99 * u, 0.01);
    EXPECT_NEAR(first->allLineView()->frame().origin.x, 32 * u, 0.01);
    EXPECT_NEAR(page->heightForRowAtIndexPath(*page->myTableView(), NSIndexPath::indexPathForRow(0, 0)), 260 * u, 0.01);
    auto ptz = cell(page, 3);
    EXPECT_EQ(ptz->infoDic()->key, "ptz");
    EXPECT_TRUE(ptz->selectButton()->isSelected());
    EXPECT_EQ(ptz->selectButton()->imageForState(UIControlStateSelected), UIImage::imageNamed("share_allow_select"));
    // The check mark takes no touches itself, so a tap on it counts as a tap on the row.
    EXPECT_FALSE(ptz->selectButton()->isUserInteractionEnabled());
    EXPECT_NEAR(ptz->iconImageView()->frame().origin.y, 38 * u, 0.01);
    EXPECT_NEAR(ptz->iconImageView()->frame().size.width, 84 * u, 0.01);
    EXPECT_NEAR(page->heightForRowAtIndexPath(*page->myTableView(), NSIndexPath::indexPathForRow(3, 0)), 160 * u, 0.01);
    EXPECT_FALSE(cell(page, 1)->selectButton()->isSelected());
    EXPECT_FALSE(ptz->lineView()->isHidden());
    EXPECT_TRUE(cell(page, 4)->lineView()->isHidden()) << "no divider under the last row";
    // Two missing pictures would compare as equal above, so this makes sure that the names really
    // lead to pictures.
    for (const char* name : {"share_allow_noselect", "share_allow_select", "share_allow_no_change", "share_edit_name",
                             "remove_share_to_me", "share_video_head", "share_alarm_head"})
        EXPECT_TRUE(UIImage::imageNamed(name)) << name;
}

// Success, refusal and a lost connection differ in the toast alone: the page stays on top in the
// three cases, and the same set is sent.
TEST_F(AllowPage, SavingPermissionsStaysOnThePage) {
    struct Case {
        ForcedReply reply;
        const char* hud;
    };
    const Case cases[] = {{withBody(kPermissionPath, ok(nullptr)), "tvm_modify_power_success"},
                          {refusedUndone(kPermissionPath, 1001), "tvm_modify_power_fail"},
                          {dropped(kPermissionPath), "tvm_modify_power_fail"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.hud);
        cloud().reset();
        cloud().force(c.reply);
        // cloudRecord starts out granted on purpose: the page does not list it for this device,
        // and the body must still carry 0 for it.
        auto page = open(editPage({{"view", true}, {"cloudRecord", true}}));
        tapRow(page, 1);
        // The event is sent directly so that the spinner can be checked before the reply is waited
        // for.
        page->sureButton()->sendActionsForControlEvents(UIControlEventTouchUpInside);
        EXPECT_FALSE(spinnerShows()) << "saving shows no spinner";
        EXPECT_TRUE(idle());
        settle();
        EXPECT_EQ(hudText(), text(c.hud));
        EXPECT_EQ(navigation->topViewController(), page);
        const auto bodies = sent(kPermissionPath);
        ASSERT_FALSE(bodies.empty());
        EXPECT_EQ(bodies[0]["shareNumber"].stringValue(), "SN-4711");
        const PlistValue set = bodies[0]["permission"];
        EXPECT_TRUE(set["voice"].boolValue());
        EXPECT_TRUE(set["cloudRecord"].isInteger()) << "a device not on the public cloud sends the number 0";
        EXPECT_EQ(set["cloudRecord"].longLongValue(), 0);
        // The body names the six permissions although the page lists five rows, so the one that is
        // not listed is sent too.
        EXPECT_EQ(set.count(), 6u);
        // The second and third cases expect the same text, so a toast left over from one would let
        // the other pass.
        clearHud();
    }
}

// Add type 0 leads to the QR code page and type 1 to the page for phone numbers. Both receive the
// device's serial and the chosen permission set, and the second also the receivers.
TEST_F(AllowPage, TheNewShareFooterLeadsOnByAddType) {
    // With local storage alone, cloudRecord drops out of the list. That leaves five rows and makes
    // alarmMsg row 4.
    setAbilities({"localstorage"});
    auto qr = open(newSharePage(0, false));
    EXPECT_EQ(listedKeys(qr).size(), 5u);
    tapRow(qr, 4);  // alarmMsg
    press(qr->sureButton());
    auto code = std::dynamic_pointer_cast<SAQRShareViewController>(navigation->topViewController());
    ASSERT_TRUE(code);
    EXPECT_EQ(code->devideSn, cloudCamera);
    const PlistValue set(code->permission);
    EXPECT_TRUE(set["view"].boolValue());
    EXPECT_TRUE(set["alarmMsg"].boolValue());
    EXPECT_TRUE(set["cloudRecord"].isInteger());
    EXPECT_EQ(set["cloudRecord"].longLongValue(), 0);
    // localRecord was listed but not selected, so it is a boolean, whereas cloudRecord was not
    // listed and is the number 0.
    EXPECT_TRUE(set["localRecord"].isBool());

    auto phone = newSharePage(1, true);
    // The receiver is put on the page before it opens; the check further down expects the same
    // person on the next page.
    phone->iphoneNumberArray = {std::make_shared<SASharePersonModel>()};
    phone->iphoneNumberArray[0]->account = "13900001111";
    open(phone);
    press(phone->sureButton());
    auto add = std::dynamic_pointer_cast<SAAddShareViewController>(navigation->topViewController());
    ASSERT_TRUE(add);
    EXPECT_EQ(add->devideSn, camera);
    ASSERT_EQ(add->iphoneNumberArray.size(), 1u);
    EXPECT_EQ(add->iphoneNumberArray[0]->account, "13900001111");
    EXPECT_EQ(PlistValue(add->permission)["cloudRecord"].longLongValue(), 0);
    EXPECT_TRUE(PlistValue(add->permission)["view"].boolValue());
}

// Goes through the outcomes in turn on one page: unchanged, refused by the check, erased, refused
// by the service and accepted. The first three send nothing, so the two requests counted at the
// end are the last two attempts.
TEST_F(AllowPage, RenamingTheReceiver) {
    auto page = open(editPage(kEverything));
    layOut(page);
    // Confirming before anything was typed sends nothing.
    press(page->editNameButton());
    ASSERT_TRUE(shownAlert());
    EXPECT_EQ(shownAlert()->inputTextField()->text(), "Mei");
    picture("share-allow-nickname-alert.png");
    pressAlert(1);
    EXPECT_TRUE(sent(kNicknamePath).empty());

    // A name the check refuses never reaches the service.
    press(page->editNameButton());
    // The name is far shorter than the 20 that the toast mentions, so it is the last character,
    // four bytes in UTF-8, that the check refuses.
    typeIntoAlert("Mei\xF0\x9F\x98\x80");
    pressAlert(1);
    // Waiting for the clients to go idle gives a request sent by mistake time to reach the service
    // before the count is read.
    EXPECT_TRUE(idle());
    EXPECT_TRUE(sent(kNicknamePath).empty());
    EXPECT_EQ(hudText(), NSString::stringWithFormat(text("device_inputlimits"), std::string("20")));
    clearHud();

    // Erased: nothing.
    press(page->editNameButton());
    typeIntoAlert("");
    pressAlert(1);
    EXPECT_TRUE(sent(kNicknamePath).empty());

    // The service is asked this time but refuses, so the page must keep the old nickname and not
    // show the typed one as if it were saved.
    answer(kNicknamePath, codeReply(1001));
    press(page->editNameButton());
    typeIntoAlert("Aunt Mei");
    confirmAlert();
    EXPECT_EQ(hudText(), text("tvm_modify_fail"));
    EXPECT_EQ(page->nickname, "Mei");
    clearHud();

    answer(kNicknamePath, ok(nullptr));
    press(page->editNameButton());
    typeIntoAlert("Aunt Mei");
    confirmAlert();
    const auto bodies = sent(kNicknamePath);
    ASSERT_EQ(bodies.size(), 2u);
    EXPECT_EQ(bodies[1]["shareNumber"].stringValue(), "SN-4711");
    EXPECT_EQ(bodies[1]["nickname"].stringValue(), "Aunt Mei");
    EXPECT_EQ(hudText(), text("tvm_modify_success"));
    EXPECT_EQ(page->nickname, "Aunt Mei");
    // The header is laid out again before its label is read, so that it shows the new nickname.
    layOut(page);
    EXPECT_EQ(page->headTitleLabel()->text(), "Aunt Mei-45678");
}

// Cancels first, then meets a refusal, then succeeds. The connection prepared for the camera must
// outlast the first two and be dropped once the share is withdrawn, when the page also returns to
// the root.
TEST_F(AllowPage, WithdrawingAShare) {
    auto page = open(editPage(kEverything));
    preconnect(camera);
    press(page->rightButton());
    ASSERT_TRUE(shownAlert());
    EXPECT_EQ(alertTitle(shownAlert()), NSString::stringWithFormat(text("tvm_sure_delete_share"), std::string("45678")));
    picture("share-allow-withdraw-alert.png");
    // Button 0 cancels and button 1 confirms.
    pressAlert(0);
    EXPECT_TRUE(sent(kStatusPath).empty());

    answer(kStatusPath, codeReply(1001));
    press(page->rightButton());
    confirmAlert();
    EXPECT_EQ(hudText(), text("tvm_operation_fail"));
    EXPECT_EQ(navigation->topViewController(), page);
    EXPECT_TRUE(preconnected(camera));
    clearHud();

    answer(kStatusPath, ok(nullptr));
    press(page->rightButton());
    confirmAlert();
    const auto bodies = sent(kStatusPath);
    // The service is not reset between the attempts, so the refused request is element 0 and the
    // accepted one element 1.
    ASSERT_EQ(bodies.size(), 2u);
    EXPECT_EQ(bodies[1]["shareNumber"].stringValue(), "SN-4711");
    // The sharer ends a share with SHARE_CANCEL; the receiver's removal further down sends
    // SHARED_CANCEL.
    EXPECT_EQ(bodies[1]["shareStatus"].stringValue(), "SHARE_CANCEL");
    EXPECT_EQ(hudText(), text("tvm_cancel_share_success"));
    EXPECT_FALSE(preconnected(camera));
    EXPECT_EQ(navigation->topViewController(), root);
}

// The status of the record chooses the question in the alert, and popToRoot chooses where the page
// returns to. The request, the toast and the notification are the same in the three cases.
TEST_F(AllowPage, RemovingASharedDeviceReturnsAsTheOpenerAsks) {
    struct Case {
        const char* status;
        bool popToRoot;
        const char* alert;
    };
    const Case cases[] = {{"ACCEPT", false, "tvm_remove_share_sure"},
                          {"ACCEPT", true, "tvm_remove_share_sure"},
                          {"IGNORE", false, "tvm_delete_share_message"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.status) + (c.popToRoot ? " to root" : ""));
        cloud().reset();
        // Created anew for each case and before the removal, so it counts the one notification
        // that this removal posts.
        Posted posted({SANotificationDeleteDeviceComplete});
        // The last argument puts another page between the root and this one. Without it, going
        // back one page and going back to the root would end in the same place.
        auto page = open(readOnlyPage(dict(record("N7", c.status, 1, {{"view", true}})), c.popToRoot), true);
        preconnect("SHR1");
        press(page->rightButton());
        ASSERT_TRUE(shownAlert());
        EXPECT_EQ(alertTitle(shownAlert()), text(c.alert));
        // The two ACCEPT cases would write to the same file name, so the one that returns to the
        // root takes no picture.
        if (!c.popToRoot) picture(std::string("share-allow-remove-alert-") + c.status + ".png");
        answer(kStatusPath, ok(nullptr));
        confirmAlert();
        const auto bodies = sent(kStatusPath);
        ASSERT_EQ(bodies.size(), 1u);
        EXPECT_EQ(bodies[0]["shareNumber"].stringValue(), "N7");
        EXPECT_EQ(bodies[0]["shareStatus"].stringValue(), "SHARED_CANCEL");
        EXPECT_EQ(hudText(), text("tvm_delete_success"));
        EXPECT_EQ(posted.names().size(), 1u);
        EXPECT_FALSE(preconnected("SHR1"));
        EXPECT_EQ(navigation->topViewController(), c.popToRoot ? root : middle);
        clearHud();
    }
}

// The same page serves both replies, because a failed removal keeps the page and its record and
// can be tried again. The notification watch spans both attempts and must stay empty, so that
// other pages do not treat the device as gone.
TEST_F(AllowPage, ARefusedRemovalStays) {
    Posted posted({SANotificationDeleteDeviceComplete});
    auto page = open(readOnlyPage(dict(record("N8", "ACCEPT", 1, {{"view", true}}))));
    for (const auto& reply : {refusedUndone(kStatusPath, 1001), dropped(kStatusPath)}) {
        cloud().reset();
        cloud().force(reply);
        press(page->rightButton());
        confirmAlert();
        EXPECT_EQ(hudText(), text("tvm_operation_fail"));
        EXPECT_EQ(navigation->topViewController(), page);
        clearHud();
    }
    EXPECT_TRUE(posted.names().empty());
}

// The page picks among the records of its own device: an accepted one first, whatever its age,
// otherwise the one created last. The rows, the header and a later removal then use that record.
TEST_F(AllowPage, WithoutARecordTheAcceptedShareOfTheDeviceIsTaken) {
    struct Case {
        const char* name;
        json list;
        const char* number;
        std::vector<std::string> keys;
    };
    // In the first case NOW wins although its time of 100 is the lowest, because it is the
    // accepted one. In the second none is accepted, so B with 900 beats C with 500 and A with 100.
    // In the third X is accepted but belongs to another serial, which leaves Y.
    const Case cases[] = {
        {"accepted after ended ones",
         json::array({record("OLD", "SHARE_CANCEL", 300, {{"view", true}, {"ptz", true}}),
                      record("NOW", "ACCEPT", 100, {{"view", true}, {"voice", true}}),
                      record("GONE", "IGNORE", 200, {{"alarmMsg", true}})}),
         "NOW", {"view", "voice"}},
        {"none accepted: the newest",
         json::array({record("A", "IGNORE", 100, {{"view", true}}), record("B", "SHARE_CANCEL", 900, {{"ptz", true}}),
                      record("C", "AUTO_CANCEL", 500, {{"voice", true}})}),
         "B", {"ptz"}},
        {"another device's record is not taken",
         json::array({[] {
                          json other = record("X", "ACCEPT", 1, {{"view", true}});
                          other["deviceSn"] = "ELSEWHERE";
                          return other;
                      }(),
                      record("Y", "INIT", 2, {{"view", true}, {"alarmMsg", true}})}),
         "Y", {"view", "alarmMsg"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        cloud().reset();
        answer(kShareToMePath, ok(c.list));
        // An empty record is what makes the page ask the service for the account's shares when it
        // opens.
        auto page = readOnlyPage({});
        open(page);
        ASSERT_EQ(sent(kShareToMePath).size(), 1u);
        EXPECT_EQ(sent(kShareToMePath)[0]["deviceSn"].stringValue(), "SHR1");
        EXPECT_EQ(PlistValue(page->shareInfoDic)["shareNumber"].stringValue(), c.number);
        EXPECT_EQ(listedKeys(page), c.keys);
        EXPECT_FALSE(spinnerShows());
        layOut(page);
        EXPECT_EQ(page->headDetailLabel()->text(),
                  NSString::stringWithFormat(text("tvm_frome_use_share_device"), std::string("Lin"), std::string("45678")));
        answer(kStatusPath, ok(nullptr));
        press(page->rightButton());
        pressAlert(1);
        EXPECT_TRUE(idle());
        ASSERT_EQ(sent(kStatusPath).size(), 1u);
        EXPECT_EQ(sent(kStatusPath)[0]["shareNumber"].stringValue(), c.number) << "the removal ends the share in use";
        clearHud();
    }
}

// Without a record there is no share number to send. The bar button therefore shows a toast that
// asks to load again in place of the alert, and no status request goes out.
TEST_F(AllowPage, AFailedShareLoadLeavesNothingToRemove) {
    for (const auto& reply : {dropped(kShareToMePath), refusedUndone(kShareToMePath, 1001)}) {
        cloud().reset();
        cloud().force(reply);
        auto page = open(readOnlyPage({}));
        EXPECT_TRUE(page->dataSource().empty());
        EXPECT_TRUE(page->shareInfoDic.empty());
        EXPECT_FALSE(spinnerShows());
        layOut(page);
        EXPECT_EQ(page->headTitleLabel()->text(), "Garden");
        // The sharer is unknown here, so a text without places for a name and number is used. The
        // device's name above still shows, because the page was given it when it was made.
        EXPECT_EQ(page->headDetailLabel()->text(), text("tvm_frome_share_use_device"));
        press(page->rightButton());
        EXPECT_FALSE(shownAlert());
        EXPECT_EQ(hudText(), text("tvm_again_get_info"));
        EXPECT_TRUE(sent(kStatusPath).empty());
        picture("share-allow-read-only-no-record.png");
        clearHud();
    }
}

// The list holds the granted permissions alone, so ptz with the value false gets no row. A tap
// leaves voice granted, as the receiver cannot change the set.
TEST_F(AllowPage, ReadOnlyTapsChangeNothing) {
    auto page = open(readOnlyPage(dict(record("N9", "ACCEPT", 1, {{"view", true}, {"voice", true}, {"ptz", false}}))));
    ASSERT_EQ(listedKeys(page), (std::vector<std::string>{"view", "voice"}));
    tapRow(page, 1);
    EXPECT_TRUE(page->dataSource()[1]->select);
    EXPECT_TRUE(cell(page, 1)->selectButton()->isHidden()) << "no check marks";
    EXPECT_FALSE(cell(page, 0)->allButtonShown());
    // No select-all band is shown in this mode, so row 0 has the plain height of 160 units and not
    // 260.
    EXPECT_NEAR(page->heightForRowAtIndexPath(*page->myTableView(), NSIndexPath::indexPathForRow(0, 0)), shareUnit(160), 0.01);
    // The record itself is present, with an empty permission object, so the empty list comes from
    // the set and not from a failed load.
    auto nothing = open(readOnlyPage(dict(record("N10", "ACCEPT", 1, json::object()))));
    EXPECT_TRUE(nothing->dataSource().empty()) << "a set that grants nothing lists no rows";
}

// Works on a share stored in the local service in place of a prepared reply, so the load and the
// removal are checked against the service's own records.
TEST_F(AllowPage, TheReceiverSeesAndRemovesARealShare) {
    // Another account's camera, shared with this account and accepted.
    static int count = 0;
    // The counter separates repeated runs within one process and the process number separates
    // processes, so the owner and the serial do not meet those of an earlier run.
    const std::string suffix = std::to_string(++count) + "L" + std::to_string(getpid() % 100000);
    const std::string owner = "allowowner" + suffix + "@example.test", serial = "SPLNT" + suffix;
    cloud().setAccount(owner, "Secret-Pass-1");
    cloud().addDevice({serial, "lentpass1", "Lent Cam", "IPC", "REDERIRE1", "admin", 1, true, owner, ""});
    const std::string number =
        cloud().addShare(serial, account, "ACCEPT", PlistValue::dictionary({{"view", true}, {"voice", true}}));
    // Clears the recorded requests; the account, the device and the share stay, as the page still
    // finds the share below.
    cloud().reset();
    // Built by hand with no share record set, so the number checked below can only come from the
    // service.
    auto page = NSNew<SAShareAllowViewController>();
    page->isCloudDevice = true;
    page->devideSn = serial;
    page->isOnlyShow = true;
    page->deviceName = "Lent Cam";
    open(page);
    ASSERT_FALSE(page->shareInfoDic.empty()) << "the service's record of the share";
    EXPECT_EQ(PlistValue(page->shareInfoDic)["shareNumber"].stringValue(), number);
    EXPECT_EQ(listedKeys(page), (std::vector<std::string>{"view", "voice"}));
    press(page->rightButton());
    EXPECT_EQ(alertTitle(shownAlert()), text("tvm_remove_share_sure"));
    confirmAlert();
    ASSERT_EQ(sent(kStatusPath).size(), 1u);
    EXPECT_EQ(sent(kStatusPath)[0]["shareNumber"].stringValue(), number);
    EXPECT_EQ(sent(kStatusPath)[0]["shareStatus"].stringValue(), "SHARED_CANCEL");
    EXPECT_EQ(hudText(), text("tvm_delete_success"));
    EXPECT_EQ(navigation->topViewController(), root);
    // The service is asked directly after the page has closed. The ended share may still be listed
    // with another status or be missing altogether; either is accepted.
    const PlistValue held = post(kShareToMePath, PlistValue::dictionary({{"deviceSn", serial}}));
    for (const auto& item : held["data"].arrayValue())
        EXPECT_NE(item["shareStatus"].stringValue(), "ACCEPT") << "the share has ended";
}
