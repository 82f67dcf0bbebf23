// The rename page as the settings hubs open it (their header's dictionary, per road and kind, shared or
// own), each rename's road and body at the local service and what the opener hears, the name limits
// on each road, the offline answers, giving a share back, and the share row's page.
#include <gtest/gtest.h>

#include "Foundation/NSJSONSerialization.h"
#include "SettingsPagesTestSupport.h"
#include "common/alerts/SAAlertView.h"
#include "network/requests/SAHomeModuleRequest.h"
#include "settings/general/SAEditDeviceNameVC.h"
#include "share/SAShareAllowViewController.h"

namespace {

using namespace SettingsTest;
using Titles = std::vector<std::vector<std::string>>;

// The sign takes three bytes in UTF-8, so chinese(15) is 45 bytes long. The count means
// characters, and the limit cases below depend on that difference.
std::string chinese(int count) {
    std::string text;
    for (int i = 0; i < count; ++i) text += "园";
    return text;
}

// Fixture for the rename page. A test builds a row with hubRow, opens the page on it, acts, then
// compares the requests the local service recorded with the row's facts, the toast and what the
// page's two blocks reported. The blocks write into told and requests, which open clears, so each
// opening starts with an empty record.
class SAEditDeviceNameRoutesTest : public SettingsPageTest {
protected:
    void TearDown() override {
        // The alert hangs in the key window, not in the page's view tree, so letting go of the
        // page would not show that it is gone. It is taken down first, while the window is still
        // there.
        if (auto alert = shownAlert()) alert->removeFromSuperview();
        // The page's blocks hold a bare pointer to this fixture, so the fixture gives up its
        // references to the page and the navigation before the base class tears down.
        page.reset();
        navigation.reset();
        SettingsPageTest::TearDown();
    }
    // The dictionary a hub's header gives: its channel's facts, "deviceDetail" and an empty share number for a
    // shared device, online, the recorder flag as "1"/"0" and the channel's road.
    static SADeviceSetModel::Ptr hubRow(const std::string& serial, const std::string& name, const std::string& channel,
                                        const std::string& protocol, bool recorderChannel, bool shared) {
        auto row = NSNew<SADeviceSetModel>();
        NSDictionary facts{{"deviceSn", PlistValue(serial)}, {"deviceName", PlistValue(name)}, {"channelId", PlistValue(channel)},
                           {"onlineState", "ONLINE"}, {"isBelongtoNVR", recorderChannel ? "1" : "0"}};
        // An empty protocol leaves the key out altogether instead of storing an empty text, which
        // is how the cases without a road are made.
        if (!protocol.empty()) facts["accessProtocol"] = PlistValue(protocol);
        // Only a shared row carries these two keys. The share number is present but empty, so a
        // test that gives a share back has to write the real number into the row's dictionary
        // itself.
        if (shared) {
            facts["deviceDetail"] = "1";
            facts["shareNumber"] = "";
        }
        row->setDict(std::move(facts));
        return row;
    }
    // A channel as a hub's header names it.
    struct Road {
        // The case tables fill this by position: serial, channel, protocol, recorder flag. The
        // channel is text as in the hub's dictionary, but the tests pass it to std::stoi, so it
        // has to be numeric.
        std::string serial, channel, protocol;
        bool recorderChannel;
    };
    // The page on an own channel of the road, named "Old"; its row.
    SADeviceSetModel::Ptr openOn(const Road& road) {
        // Always an unshared row, because the shared form does not offer the rename.
        auto row = hubRow(road.serial, "Old", road.channel, road.protocol, road.recorderChannel, false);
        open(row);
        // Clears the service's record after the page has opened, so that requests sent by the
        // opening are not counted as the rename's. Devices added earlier stay, as the later list
        // lookups show.
        cloud().reset();
        return row;
    }
    void open(const SADeviceSetModel::Ptr& row) {
        // Tests open several pages in a row. Emptying the stack drops the previous page and
        // whatever it pushed; the check covers the first opening, when there may be no navigation
        // yet.
        if (navigation) navigation->setViewControllers({}, false);
        told.clear();
        requests.clear();
        page = NSNew<SAEditDeviceNameVC>();
        page->setSetModel(row);
        // told gets "1" after a rename that worked and "3" after an offline refusal. requests gets
        // "1" when a recorder channel was renamed by its own call, and an empty text when a share
        // was given back.
        page->setRefreshVoidBlock([this](const std::string& text) { told.push_back(text); });
        page->setRefreshRequestBlock([this](const std::string& text) { requests.push_back(text); });
        push(page);
    }
    Titles titles() const {
        Titles all;
        for (const auto& section : page->sources()) {
            // The section is added before its rows, so a section without rows still shows up as an
            // empty list and cannot go unnoticed in the comparison.
            all.emplace_back();
            for (const auto& row : section) all.back().push_back(row->title);
        }
        return all;
    }
    // Sends a name the page is expected to accept and waits for the answer to be handled. The
    // request count is taken beforehand, so an earlier request on the same path cannot end the
    // wait. ASSERT macros need a void function and leave only this helper, not the calling test.
    void rename(const std::string& name, const std::string& path) {
        const size_t before = sent(path).size();
        ASSERT_TRUE(page->renameWithTitle(name));
        ASSERT_TRUE(waitFor([&] { return sent(path).size() > before && NimbravaTest::serviceClientsIdle(); }, 20)) << path;
        settle();
    }
    // The account's device list as the home page reads it.
    PlistValue deviceList() {
        NimbravaTest::Answers answers;
        // Asks through the app's own request class, so a name found here has made the whole way
        // back and was not just stored by the service. The wait uses EXPECT because ASSERT cannot
        // be used in a function that returns a value.
        SAHomeModuleRequest::getDeviceListWithParame({}, answers.success(), answers.fail());
        EXPECT_TRUE(waitFor([&] { return answers.answered() == 1; }, 20));
        return answers.reply["data"]["deviceList"];
    }
    PlistValue listed(const std::string& serial) {
        const PlistValue list = deviceList();
        for (size_t i = 0; i < list.count(); ++i)
            if (list[i]["deviceSn"].stringValue() == serial) return list[i];
        // A null value stands for a device that is not listed; the share test relies on this to
        // see the share disappear.
        return PlistValue();
    }
    std::string listedChannelName(const std::string& serial, int channel) {
        const PlistValue channels = listed(serial)["channelList"];
        for (size_t i = 0; i < channels.count(); ++i)
            if (channels[i]["channelId"].stringValue() == std::to_string(channel)) return channels[i]["channelName"].stringValue();
        // A marker no test uses as a name, so a missing channel reads differently in a failure
        // from a channel with an empty name.
        return "(none)";
    }
    // The text of the key window's toast, else empty.
    static std::string windowToast() {
        auto hud = MBProgressHUD::HUDForView(UIApplication::sharedApplication()->keyWindow());
        return hud ? hud->label()->text() : std::string();
    }
    // Looks the alert up by its tag in the key window. The result is null without a window,
    // without an alert, or when the tagged view is of another type, so callers check it before
    // use.
    static SAAlertView::Ptr shownAlert() {
        auto key = UIApplication::sharedApplication()->keyWindow();
        return key ? std::dynamic_pointer_cast<SAAlertView>(key->viewWithTag(SAAlertView::alertTag)) : nullptr;
    }
    // A cloud-road recorder of its own for this test.
    std::string cloudRecorder() {
        static int count = 0;
        // The counter separates recorders within one run and the process number separates parallel
        // runs: the first call in process 123456 gives STPCNV1R23456.
        const std::string serial = "STPCNV" + std::to_string(++count) + "R" + std::to_string(getpid() % 100000);
        cloud().addDevice({serial, "nvrpass1", "Yard", "NVR", "PUBLICCLOUD", "admin", 4, true, account, ""});
        return serial;
    }
    // A cloud camera of another account shared with this one; its share number.
    std::pair<std::string, std::string> sharedCloudCamera() {
        static int count = 0;
        const std::string suffix = std::to_string(++count) + "C" + std::to_string(getpid() % 100000);
        const std::string owner = "renameowner" + suffix + "@example.test", serial = "STPSHC" + suffix;
        // The owner's account is created before the device that names it, and the share comes
        // after both. The reset at the end removes this preparation from the request record.
        cloud().setAccount(owner, "Secret-Pass-1");
        cloud().addDevice({serial, "sharepass1", "Lent camera", "IPC", "PUBLICCLOUD", "admin", 1, true, owner, ""});
        // An accepted share, as the receiver's answer to the owner's offer leaves it.
        const std::string number = cloud().addShare(serial, account);
        EXPECT_FALSE(number.empty());
        cloud().reset();
        return {serial, number};
    }

    // The fixture's own reference keeps the page alive after it has left the navigation, so a test
    // can still compare it with the top controller.
    SAEditDeviceNameVC::Ptr page;
    // Both lists grow until the next open, so a test that acts several times on one opening sees
    // the reports of all its steps together.
    std::vector<std::string> told, requests;
};

TEST_F(SAEditDeviceNameRoutesTest, EachHubsHeaderOpensTheFormItsDictionaryCallsFor) {
    // Row titles are compared as localization keys, while the page's title is compared as
    // localized text. In the table the share row comes with every shared device, the version row
    // only with an unshared one on the cloud road, and the footer only with a shared one there.
    const std::string ability = "device_function", share = "tvm_share_detail", version = "device_set_version";
    const struct Case {
        const char* what;
        std::string protocol;
        bool recorderChannel;
        bool shared;
        Titles rows;
        bool footer;
    } cases[] = {
        {"second generation camera", "ROROZEDA2", false, false, {{"device_info_title"}, {ability}}, false},
        {"second generation camera, shared", "ROROZEDA2", false, true, {{"device_info_title"}, {ability, share}}, false},
        {"second generation recorder channel", "ROROZEDA2", true, false, {{"device_info_title"}, {ability}}, false},
        {"first generation camera", "REDERIRE1", false, false, {{"device_info_title"}, {ability}}, false},
        {"first generation recorder channel", "REDERIRE1", true, false, {{"device_info_title"}, {ability}}, false},
        {"first generation recorder channel, shared", "REDERIRE1", true, true, {{"device_info_title"}, {ability, share}}, false},
        {"cloud camera", "PUBLICCLOUD", false, false, {{"device_info_title"}, {ability, version}}, false},
        {"cloud camera, shared", "PUBLICCLOUD", false, true, {{"device_info_title"}, {ability, share}}, true},
        {"no road named", "", false, false, {{"device_info_title"}, {ability}}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The serial is the camera's even in the recorder cases, so the form can only follow from
        // the dictionary's facts and not from what kind of device the service knows.
        open(hubRow(camera, "Door Cam", c.recorderChannel ? "2" : "0", c.protocol, c.recorderChannel, c.shared));
        EXPECT_EQ(page->title(), localized(c.shared ? "device_rdetail" : "device_base_info_Set"));
        EXPECT_EQ(titles(), c.rows);
        EXPECT_EQ(page->sources()[0][0]->isShowEdit, !c.shared) << "only the plain form renames";
        EXPECT_EQ(page->footView() != nullptr, c.footer);
        EXPECT_EQ(page->tableView()->tableFooterView() != nullptr, c.footer);
        // Rows and page have to work on the same facts: later tests change the row's dictionary
        // after opening and expect the page to act on the change.
        for (const auto& section : page->sources())
            for (const auto& row : section) EXPECT_EQ(row->dict, page->setModel()->dict);
    }
    open(hubRow(recorder, "Shop", "2", "REDERIRE1", true, false));
    picture("settings-rename-plain.png");
    open(hubRow(camera, "Door Cam", "0", "ROROZEDA2", false, true));
    picture("settings-rename-detail.png");
}

// Checks which call each kind of channel uses. Where no road is named, the recorder flag alone
// decides between the device call and the channel call.
TEST_F(SAEditDeviceNameRoutesTest, EveryRoadReachesTheServiceWithItsBodyAndTheListShowsTheName) {
    const std::string yard = cloudRecorder();
    const struct Case {
        const char* what;
        Road road;
        std::string path;
        std::vector<std::string> requestsTold;
    } cases[] = {
        {"second generation camera", {camera, "0", "ROROZEDA2", false}, "/v1/udms/device/edit_device_name", {}},
        {"a device without a road", {camera, "0", "", false}, "/v1/udms/device/edit_device_name", {}},
        {"first generation recorder channel", {recorder, "2", "REDERIRE1", true}, "/v1/udms/device/edit_qmv_channel_name", {"1"}},
        {"a recorder channel without a road", {recorder, "1", "", true}, "/v1/udms/device/edit_qmv_channel_name", {"1"}},
        {"cloud recorder channel", {yard, "3", "PUBLICCLOUD", true}, "/v1/udms/trans_cmd", {}},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto row = openOn(c.road);
        // Each case gets a new name, "Porch 1" to "Porch 5". The first two cases rename the same
        // camera, so with a fixed name the second could pass on what the first left behind.
        const std::string name = "Porch " + std::to_string(++n);
        rename(name, c.path);
        ASSERT_EQ(sent(c.path).size(), 1u);
        const PlistValue body = sent(c.path).back();
        EXPECT_EQ(body["deviceSn"].stringValue(), c.road.serial);
        if (c.path == "/v1/udms/device/edit_device_name") {
            EXPECT_EQ(body["deviceName"].stringValue(), name);
            // In the case without a road the expected protocol is empty, so it is the type check
            // that proves the field was sent, and sent as text.
            EXPECT_TRUE(body["accessProtocol"].isString());
            EXPECT_EQ(body["accessProtocol"].stringValue(), c.road.protocol);
            EXPECT_EQ(listed(c.road.serial)["deviceName"].stringValue(), name);
        } else if (c.path == "/v1/udms/device/edit_qmv_channel_name") {
            EXPECT_EQ(body["channelName"].stringValue(), name);
            // The hub's dictionary holds the channel as text, the service gets a number: "2" has
            // to arrive as 2.
            EXPECT_TRUE(body["channelId"].isInteger());
            EXPECT_EQ(body["channelId"].integerValue(), std::stoi(c.road.channel));
            EXPECT_EQ(listedChannelName(c.road.serial, std::stoi(c.road.channel)), name);
        } else {
            EXPECT_TRUE(body["channelId"].isInteger());
            // The 3 here and below is the channel of the table's only cloud case. Another cloud
            // case with a different channel would need these lines to use its road instead.
            EXPECT_EQ(body["channelId"].integerValue(), 3);
            // The relay call carries the device command as JSON text inside the body, so it is
            // parsed a second time. The channel appears in both layers, under differently written
            // keys, and both have to name the same one.
            const PlistValue command = NSJSONSerialization::JSONObjectWithData(body["data"].stringValue());
            EXPECT_EQ(command["method"].stringValue(), "chnosd_set_param");
            EXPECT_TRUE(command["param"]["channelid"].isInteger());
            EXPECT_EQ(command["param"]["channelid"].integerValue(), 3);
            EXPECT_EQ(command["param"]["attr"]["channelName"].stringValue(), name);
            // The recorder keeps the name where the lists read it, beside the picture's.
            EXPECT_EQ(listedChannelName(c.road.serial, 3), name);
            EXPECT_EQ(cloud().deviceSetting(c.road.serial, 3, "cmd:osd")["channelName"].stringValue(), name);
        }
        // The opener's own row takes the new name at once, without the list being read again.
        EXPECT_EQ(row->fact("deviceName").stringValue(), name);
        EXPECT_EQ(told, std::vector<std::string>{"1"});
        EXPECT_EQ(requests, c.requestsTold) << "a first- or second-generation channel also asks for a new list";
        EXPECT_EQ(hudText(), localized("modify_success"));
    }
}

// Pairs the longest accepted name with the shortest refused one. For a device 15 Chinese
// characters pass, although they are 45 bytes, while 31 letters fail, so bytes are not what is
// counted; the figures fit a Chinese character weighing two letters, 15 making 30 and 16 making
// 32. Channels stop at 10 such characters.
TEST_F(SAEditDeviceNameRoutesTest, TheLimitsHoldOnEveryRoadAndAcceptedNamesArriveWhole) {
    const std::string yard = cloudRecorder();
    const Road device{camera, "0", "ROROZEDA2", false}, firstChannel{recorder, "1", "REDERIRE1", true},
        cloudChannel{yard, "1", "PUBLICCLOUD", true};
    const struct Case {
        const char* what;
        Road road;
        std::string name;
        std::string path;  // empty: refused before anything is sent
    } cases[] = {
        {"15 Chinese characters for a device", device, chinese(15), "/v1/udms/device/edit_device_name"},
        {"16 for a device", device, chinese(16), ""},
        {"10 for a first generation channel", firstChannel, chinese(10), "/v1/udms/device/edit_qmv_channel_name"},
        {"11 for a first generation channel", firstChannel, chinese(11), ""},
        {"10 for a cloud channel", cloudChannel, chinese(10), "/v1/udms/trans_cmd"},
        {"11 for a cloud channel", cloudChannel, chinese(11), ""},
        {"30 letters for a device", device, std::string(30, 'a'), "/v1/udms/device/edit_device_name"},
        {"31 letters for a device", device, std::string(31, 'a'), ""},
        {"an emoji on a device", device, "Door \xF0\x9F\x90\xB1", ""},
        {"an emoji on a channel", firstChannel, "\xF0\x9F\x90\xB1", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        openOn(c.road);
        if (c.path.empty()) {
            // A refusal is decided before anything is sent, so the return value and the toast can
            // be checked at once. The wait that follows gives a request sent by mistake time to
            // appear before the count of all requests is read.
            EXPECT_FALSE(page->renameWithTitle(c.name));
            EXPECT_EQ(hudText(), localized("device_nameErrorTips"));
            ASSERT_TRUE(idle());
            settle();
            EXPECT_EQ(cloud().requests().count(), 0u);
            EXPECT_TRUE(told.empty());
            continue;
        }
        rename(c.name, c.path);
        const PlistValue body = sent(c.path).back();
        // The name sits in a different place on each road: inside the relayed command, or in the
        // body under a key chosen by the recorder flag. Comparing the whole text also shows that a
        // name at the limit is not shortened on the way.
        const std::string arrived = c.path == "/v1/udms/trans_cmd"
                                        ? NSJSONSerialization::JSONObjectWithData(body["data"].stringValue())["param"]["attr"]["channelName"].stringValue()
                                        : body[c.road.recorderChannel ? "channelName" : "deviceName"].stringValue();
        EXPECT_EQ(arrived, c.name);
        EXPECT_EQ(told, std::vector<std::string>{"1"});
    }
}

TEST_F(SAEditDeviceNameRoutesTest, AnOfflineRefusalIsToldAsThreeAndTheNameStays) {
    const std::string yard = cloudRecorder();
    const struct Case {
        const char* what;
        Road road;
        std::string path;
    } cases[] = {
        {"device rename", {camera, "0", "ROROZEDA2", false}, "/v1/udms/device/edit_device_name"},
        {"first generation channel", {recorder, "2", "REDERIRE1", true}, "/v1/udms/device/edit_qmv_channel_name"},
        {"cloud channel through the relay (3208)", {yard, "2", "PUBLICCLOUD", true}, "/v1/udms/trans_cmd"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto row = openOn(c.road);
        // The direct calls get a forced answer of 3004, while on the relay the device itself is
        // taken offline so that the relay answers in its own way. Both have to end in the same
        // report and the same toast.
        if (c.path == "/v1/udms/trans_cmd") {
            NimbravaTest::DeviceFaults gone;
            gone.offline = true;
            cloud().setDeviceFaults(c.road.serial, gone);
        } else {
            cloud().force(refusedUndone(c.path, 3004));
        }
        // The helper still expects the rename to be accepted here: true only means that the name
        // passed the check and was sent. The failure arrives later, through told.
        rename("Shed", c.path);
        EXPECT_EQ(told, std::vector<std::string>{"3"});
        EXPECT_TRUE(requests.empty()) << "nothing was renamed";
        EXPECT_EQ(row->fact("deviceName").stringValue(), "Old");
        EXPECT_EQ(hudText(), localized("message_code_3004"));
        // Puts the recorder back online, so the fault ends with its case; the forced cases set no
        // fault, and for them this changes nothing.
        cloud().setDeviceFaults(c.road.serial, NimbravaTest::DeviceFaults());
    }
}

TEST_F(SAEditDeviceNameRoutesTest, TheAlertOffersTheNameAndSendsTheTrimmedEdit) {
    auto row = hubRow(camera, "Door Cam", "0", "ROROZEDA2", false, false);
    open(row);
    page->showAlert();
    settle();
    auto alert = shownAlert();
    ASSERT_TRUE(alert);
    ASSERT_TRUE(alert->inputTextField());
    EXPECT_EQ(alert->inputTextField()->text(), "Door Cam");
    EXPECT_EQ(page->inputString(), "Door Cam");
    EXPECT_TRUE(alert->sureButton()->isEnabled()) << "the field holds a name";
    picture("settings-rename-alert.png");
    // Sure without an edit sends the current name again, as it is.
    (*row->dict)["deviceName"] = PlistValue(" Door Cam");
    // Alerts are found by tag, so the first one has to go before the next is shown, or the lookup
    // could return the old one. The leading space just put into the name shows whether an unedited
    // name is trimmed.
    alert->removeFromSuperview();
    page->showAlert();
    settle();
    alert = shownAlert();
    ASSERT_TRUE(alert);
    // With the record emptied, the wait below can only be ended by a request that this tap causes.
    cloud().reset();
    alert->buttonClicked(alert->sureButton());
    ASSERT_TRUE(waitFor([&] { return !sent("/v1/udms/device/edit_device_name").empty() && NimbravaTest::serviceClientsIdle(); }, 20));
    settle();
    EXPECT_EQ(sent("/v1/udms/device/edit_device_name").back()["deviceName"].stringValue(), " Door Cam");
    page->showAlert();
    settle();
    alert = shownAlert();
    ASSERT_TRUE(alert);
    // The offered name is cleared first, so the inserted text is all the field holds. Both outer
    // pairs of spaces are dropped and the inner one stays: "  Porch door  " becomes "Porch door".
    alert->inputTextField()->setText("");
    alert->inputTextField()->insertText("  Porch door  ");
    EXPECT_EQ(page->inputString(), "Porch door");
    cloud().reset();
    alert->buttonClicked(alert->sureButton());
    ASSERT_TRUE(waitFor([&] { return !sent("/v1/udms/device/edit_device_name").empty() && NimbravaTest::serviceClientsIdle(); }, 20));
    settle();
    EXPECT_EQ(sent("/v1/udms/device/edit_device_name").back()["deviceName"].stringValue(), "Porch door");
    EXPECT_EQ(row->fact("deviceName").stringValue(), "Porch door");

    // Cancel sends nothing.
    page->showAlert();
    settle();
    alert = shownAlert();
    ASSERT_TRUE(alert);
    cloud().reset();
    // The first button's tag is Cancel; the confirming button has the next tag, as the share test
    // uses it.
    alert->buttonClicked(std::dynamic_pointer_cast<UIButton>(alert->viewWithTag(SAAlertView::firstButtonTag)));
    ASSERT_TRUE(idle());
    settle();
    EXPECT_EQ(cloud().requests().count(), 0u);
}

TEST_F(SAEditDeviceNameRoutesTest, GivingAShareBackEndsItOrSaysWhyNot) {
    const auto [serial, number] = sharedCloudCamera();
    ASSERT_FALSE(number.empty());
    auto row = hubRow(serial, "Lent camera", "0", "PUBLICCLOUD", false, true);
    (*row->dict)["shareNumber"] = PlistValue(number);
    // The page is opened once for all three attempts, so the reports in requests add up over the
    // whole test.
    open(row);
    ASSERT_TRUE(page->footView());
    ASSERT_TRUE(listed(serial).isDictionary()) << "the share is on the list";

    // Refused: a share number that is not this account's; the page stays.
    (*row->dict)["shareNumber"] = PlistValue("999999999");
    cloud().reset();
    page->removeSharedDeviceRequest();
    ASSERT_TRUE(waitFor([&] { return !sent("/v1/udms/device/share/updateShareStatus").empty() && NimbravaTest::serviceClientsIdle(); }, 20));
    settle();
    EXPECT_FALSE(hudText().empty());
    EXPECT_EQ(navigation->topViewController(), page);
    EXPECT_TRUE(requests.empty());

    // Without a number (a hub's header gives none) nothing is sent.
    (*row->dict)["shareNumber"] = PlistValue("");
    cloud().reset();
    page->removeSharedDeviceRequest();
    // The toast is there without waiting, since no answer is needed to know that the number is
    // missing. The idle wait then confirms that nothing was sent.
    EXPECT_EQ(hudText(), localized("home_share_missing"));
    ASSERT_TRUE(idle());
    settle();
    EXPECT_TRUE(sent("/v1/udms/device/share/updateShareStatus").empty());
    EXPECT_EQ(navigation->topViewController(), page);

    // Accepted through the footer's confirmation: the share ends and the page goes to the root.
    (*row->dict)["shareNumber"] = PlistValue(number);
    cloud().reset();
    page->removeClick();
    settle();
    auto alert = shownAlert();
    ASSERT_TRUE(alert);
    alert->buttonClicked(std::dynamic_pointer_cast<UIButton>(alert->viewWithTag(SAAlertView::firstButtonTag + 1)));
    // Waits for the toast in the window rather than for the request, because it appears only once
    // the service has agreed, and by then the page may be off the stack.
    ASSERT_TRUE(waitFor([&] { return windowToast() == localized("home_remove_success"); }, 20));
    ASSERT_TRUE(idle());
    settle(1);
    const PlistValue body = sent("/v1/udms/device/share/updateShareStatus").back();
    EXPECT_EQ(body["shareNumber"].stringValue(), number);
    EXPECT_EQ(body["shareStatus"].stringValue(), "SHARED_CANCEL");
    // Exactly one report over all three attempts, so neither the refused one nor the one without a
    // number told the opener anything.
    EXPECT_EQ(requests, std::vector<std::string>{""});
    EXPECT_NE(navigation->topViewController(), page);
    // Only the controller beneath the page is left, which shows a return to the root.
    EXPECT_EQ(navigation->viewControllers().size(), 1u);
    EXPECT_TRUE(listed(serial).isNull()) << "the share is gone from the list";
}

TEST_F(SAEditDeviceNameRoutesTest, TheShareRowOpensTheSharesPermissionsReadOnly) {
    const struct Case {
        std::string protocol;
        std::string channel;
        bool cloudDevice;
    } cases[] = {{"PUBLICCLOUD", "0", false}, {"ROROZEDA2", "3", true}, {"REDERIRE1", "12", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.protocol);
        open(hubRow(camera, "Door Cam", c.channel, c.protocol, false, true));
        // The sizes are asserted before the rows are indexed, so a form of the wrong shape fails
        // here instead of reading past its end.
        ASSERT_EQ(page->sources().size(), 2u);
        ASSERT_EQ(page->sources()[1].size(), 2u);
        EXPECT_EQ(page->sources()[1][1]->contentKey, "shareDetail");
        // The row comes first and the section second: this is the second row of the second
        // section, the one just checked to be the share row.
        page->didSelectRowAtIndexPath(*page->tableView(), NSIndexPath::indexPathForRow(1, 1));
        settle();
        auto shown = std::dynamic_pointer_cast<SAShareAllowViewController>(navigation->topViewController());
        ASSERT_TRUE(shown);
        EXPECT_EQ(shown->isCloudDevice, c.cloudDevice) << "set for a device not on the cloud road";
        EXPECT_EQ(shown->devideSn, camera);
        // The channel text is converted as a whole; "12" has to become 12, which a single-digit
        // case would not show.
        EXPECT_EQ(shown->channelId, std::stoi(c.channel));
        EXPECT_TRUE(shown->isOnlyShow);
        EXPECT_EQ(shown->deviceName, "Door Cam");
        EXPECT_TRUE(shown->isPopToRoot);
    }
    // The other rows open their page from the fixed table; a row naming no known page opens nothing.
    open(hubRow(camera, "Door Cam", "0", "ROROZEDA2", false, true));
    // Gives an ordinary row the class name of a page that does exist and that the share row opens,
    // to show that a name in vc is not enough to open it.
    page->sources()[1][0]->vc = "SAShareAllowViewController";
    page->didSelectRowAtIndexPath(*page->tableView(), NSIndexPath::indexPathForRow(0, 1));
    settle();
    EXPECT_EQ(navigation->topViewController(), page);
}

}  // namespace
