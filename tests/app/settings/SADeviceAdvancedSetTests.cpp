// The advanced settings of cloud devices against the local service, opened with the dictionary the settings page
// hands its pages: the rows each kind of device keeps, the start-up reads and what they fill, the switches' writes
// with success, refusal, an offline device and a failed transport, the flip, reboot and factory reset with their
// confirmations and the return to the root a second later, the encryption's reconnect notice, and the day/night page.
#include <gtest/gtest.h>

#include "Foundation/NSJSONSerialization.h"
#include "Foundation/NSNotificationCenter.h"
#include "SettingsPagesTestSupport.h"
#include "home/SAChannelModel.h"
#include "home/SADeviceModel.h"
#include "network/SANotificationNames.h"
#include "settings/SADeviceSetVC.h"
#include "settings/cloud/SADeviceAdvancedSetVC.h"
#include "settings/daynight/SADayANDNightViewController.h"
#include "settings/general/SADeviceDeleteVC.h"
#include "settings/general/SADeviceSetDetailCell.h"

namespace {

using namespace SettingsTest;
using NimbravaTest::serviceClientsIdle;
using Titles = std::vector<std::vector<std::string>>;

// The relay path carries more than one command: the load's light read and a recorder channel's
// reboot both go through it. A count of its requests therefore says little alone; tests look at
// the method inside "data" or compare with the count taken after the load.
const char* const kAdvancedTransCmd = "/v1/udms/trans_cmd";
const char* const kAudioRead = "/v1/udms/device/get_audio_param";
const char* const kEncryptRead = "/v1/udms/device/encrypt_get_params";
const char* const kFlipRead = "/v1/udms/device/get_screen_overturn";
// Reading the flip and writing it are separate paths, so a test can refuse the read and still
// prove that no write followed.
const char* const kFlipWrite = "/v1/udms/device/control_screen_overturn";

// A table other than the page's own, for a list too short to use.
class ShortListAdvancedSetVC : public SADeviceAdvancedSetVC {
protected:
    // The page asks this method which list to build its rows from, so overriding it swaps the rows
    // and leaves the page's loading code as it is.
    std::string tableName() const override { return "OfflineHelper"; }
};

// A test first calls handedRow, which loads a settings page and returns a row pointing at its
// dictionary, then open, which pushes the advanced page with that row. Both pages work on the same
// dictionary, and most checks read it through facts() or hub->parames(). What the page passes to
// its refresh block collects in reported.
class SADeviceAdvancedSetTest : public SettingsPageTest {
protected:
    void SetUp() override {
        SettingsPageTest::SetUp();
        static int count = 0;
        // The counter separates the tests of one process and the pid those of parallel processes:
        // the first test in process 104321 gets "ADVNVR1P4321".
        cloudRecorder = "ADVNVR" + std::to_string(++count) + "P" + std::to_string(getpid() % 100000);
        cloud().addDevice({cloudRecorder, "nvrpass1", "Shop", "NVR", "PUBLICCLOUD", "admin", 4, true, account, ""});
        // The reset clears the record of requests, not the devices or their settings: the recorder
        // added just above is still there for the tests, and settings written before a reset are
        // read after it.
        cloud().reset();
    }
    void TearDown() override {
        // The observer's block holds a reference to a counter local to the test body, so it must
        // not outlive the test. Removing it here also covers a test that an ASSERT ended early.
        if (token) NSNotificationCenter::defaultCenter()->removeObserver(token);
        // A confirmation can still be up when a test stops halfway; it is taken down before the
        // pages are let go.
        if (window->rootViewController() && window->rootViewController()->presentedViewController())
            window->rootViewController()->dismissViewControllerAnimated(false);
        page.reset();
        hub.reset();
        // Faults are cleared here too, because a failed ASSERT leaves a test before its own
        // clean-up lines.
        cloud().setDeviceFaults(cloudCamera, {});
        cloud().setDeviceFaults(cloudRecorder, {});
        SettingsPageTest::TearDown();
    }

    // Abilities decide whether the light and encryption rows stay, so passing an empty list gives
    // a camera whose middle section is empty.
    SAChannelModel::Ptr cameraModel(std::vector<std::string> abilities = {"ptz", "statuslight", "mediaencryption"}) {
        auto model = NSNew<SAChannelModel>();
        model->deviceSn = cloudCamera;
        model->channelId = "0";
        model->deviceName = model->channelName = "Garden";
        model->deviceType = model->channelType = "IPC";
        model->accessProtocol = "PUBLICCLOUD";
        model->onlineState = model->channelState = "ONLINE";
        for (auto& name : abilities) model->ability.push_back(name);
        return model;
    }
    // Built on the camera, so it keeps all three abilities and the channel type "IPC" while the
    // device type becomes "NVR". The light row must go because the channel belongs to a recorder,
    // not because an ability is lacking.
    SAChannelModel::Ptr recorderChannel() {
        auto model = cameraModel();
        model->deviceSn = cloudRecorder;
        model->channelId = "2";
        model->deviceType = "NVR";
        model->channelName = "Gate";
        model->isBelongtoNVR = true;
        return model;
    }
    // A device model instead of a channel model. It is given the light and encryption abilities on
    // purpose: the rows for them must be absent all the same.
    SADeviceModel::Ptr wholeRecorder() {
        auto model = NSNew<SADeviceModel>();
        model->deviceSn = cloudRecorder;
        model->channelId = "0";
        model->deviceName = "Shop";
        model->deviceType = model->channelType = "NVR";
        model->accessProtocol = "PUBLICCLOUD";
        model->onlineState = "ONLINE";
        model->isNVR = true;
        for (const char* name : {"statuslight", "mediaencryption"}) model->ability.push_back(name);
        return model;
    }
    // The settings page of the device, loaded over a root page; its rows' shared dictionary in a row of its own,
    // as the page hands it to the pages its rows open. The service's record starts anew.
    SADeviceSetModel::Ptr handedRow(const SADeviceBaseModel::Ptr& model) {
        // The first call in a test sets up the navigation; later calls pop back to its root and
        // push a new settings page, so a loop over several devices runs on one stack.
        if (!navigation) show(NSNew<SABaseViewController>());
        // Kept so that the reboot and reset test can compare the top controller with it after the
        // flow has ended.
        root = navigation->viewControllers().front();
        navigation->popToRootViewControllerAnimated(false);
        hub = NSNew<SADeviceSetVC>();
        hub->setChannelModel(model);
        navigation->pushViewController(hub, false);
        window->layoutIfNeeded();
        // The settings page must have finished its own requests before the record is cleared
        // below; a late one would be counted as the advanced page's.
        EXPECT_TRUE(waitFor([&] { return !hub->isLoading() && serviceClientsIdle(); }, 20));
        settle();
        auto row = NSNew<SADeviceSetModel>();
        // The pointer is shared, not the contents copied, which is why values the advanced page
        // reads appear in the settings page as well.
        row->dict = hub->plists().front().front()->dict;
        cloud().reset();
        return row;
    }
    // Row and refresh block are set before the push, so they are in place when the page starts to
    // load. The fixture keeps the page under its base type, so titles() and facts() work for the
    // subclass with the short list too. Reports are not cleared here; a test that opens several
    // pages clears them itself where it needs to.
    template <class Page = SADeviceAdvancedSetVC> std::shared_ptr<Page> open(const SADeviceSetModel::Ptr& row) {
        auto opened = NSNew<Page>();
        opened->setSetModel(row);
        opened->setRefreshVoidBlock([this](const std::string& text) { reported.push_back(text); });
        navigation->pushViewController(opened, false);
        window->layoutIfNeeded();
        EXPECT_TRUE(waitFor([&] { return !opened->isLoading() && serviceClientsIdle(); }, 20));
        settle();
        page = opened;
        return opened;
    }
    // Collects the rows' titles as the untranslated keys they hold. A section without rows stays
    // in the result as an empty list, so a section emptied of its rows differs from one that is
    // missing.
    Titles titles() const {
        Titles out;
        for (const auto& section : page->sources()) {
            out.emplace_back();
            for (const auto& row : section) out.back().push_back(row->title);
        }
        return out;
    }
    static std::vector<std::string> commandsSent() {
        std::vector<std::string> methods;
        for (const auto& body : sent(kAdvancedTransCmd)) {
            // The "data" of a relayed command comes in two shapes: the light read sends it as a
            // string of JSON, a channel's reboot as a dictionary. Both give their method here.
            const PlistValue& data = body["data"];
            methods.push_back(data.isString() ? NSJSONSerialization::JSONObjectWithData(data.stringValue())["method"].stringValue()
                                              : data["method"].stringValue());
        }
        return methods;
    }
    // A reference to the live dictionary, so each call sees what the page has written since. It
    // needs a page opened with open().
    NSDictionary& facts() const { return *page->setModel()->dict; }
    // The cell the table shows for the row of this key, null when none shows.
    SADeviceSetDetailCell::Ptr shownCell(const std::string& key) const {
        // Just the cells on screen are searched, and cells of another class are passed over, so
        // null can also mean that the row exists further down.
        for (const auto& cell : page->tableView()->visibleCells()) {
            auto detail = std::dynamic_pointer_cast<SADeviceSetDetailCell>(cell);
            if (detail && detail->model() && detail->model()->contentKey == key) return detail;
        }
        return nullptr;
    }
    // The switch of the row of this key tapped, on the table's cell when it shows one, and its write answered.
    void tapSwitch(const std::string& key, const std::string& path) {
        auto cell = shownCell(key);
        if (!cell) {
            // The audio switch has no row in the lists these tests expect, so a cell is built for
            // it with the page as delegate and the page's own dictionary. Its tap then takes the
            // same way through the page as one on a table cell.
            auto row = NSNew<SADeviceSetModel>();
            row->contentKey = key;
            row->dict = page->setModel()->dict;
            cell = NSNew<SADeviceSetDetailCell>();
            cell->initWithStyle(UITableViewCellStyleDefault, "SADeviceSetDetailCell");
            cell->setDelegate(page);
            cell->setModel(row);
        }
        // Counted before the tap so that an earlier write to the same path cannot end the wait:
        // with one write on record, the wait needs a second.
        const size_t before = sent(path).size();
        cell->switchClick();
        // An ASSERT in a helper returns from the helper only; the calling test goes on to its next
        // line.
        ASSERT_TRUE(waitFor([&] { return sent(path).size() > before && serviceClientsIdle(); }, 20)) << path;
        // Kept short because callers look at the text on screen right afterwards, and the
        // reconnect test counts this tenth of a second into its timing.
        settle(0.1);
    }
    // The confirmation the page shows, confirmed or cancelled.
    void answerConfirmation(const std::string& textKey, bool sure) {
        settle();
        // With nothing presented, or another kind of controller, the cast gives null and the next
        // line fails instead of a button being pressed on it.
        auto alert = std::dynamic_pointer_cast<SADeviceDeleteVC>(window->rootViewController()->presentedViewController());
        ASSERT_TRUE(alert);
        EXPECT_EQ(alert->text(), localized(textKey));
        alert->btnClick(sure ? alert->sureBtn() : alert->cancelBtn());
        settle();
    }

    std::string cloudRecorder;
    SADeviceSetVC::Ptr hub;
    SADeviceAdvancedSetVC::Ptr page;
    UIViewController::Ptr root;
    // Texts the page handed to its refresh block, oldest first. In these tests "3" stands for a
    // device found offline.
    std::vector<std::string> reported;
    // A member and not a local of the test, so that TearDown can remove the observer however the
    // test ends.
    std::shared_ptr<NSObject> token;
};

TEST_F(SADeviceAdvancedSetTest, EachKindOfDeviceKeepsItsRowsAndMakesItsReads) {
    // Inside this test the name hides the picture() call that other tests use to save an image.
    const std::vector<std::string> picture = {"device_video_transform", "second_set_light_night_change"};
    const struct Case {
        const char* name;
        std::function<SADeviceBaseModel::Ptr()> model;
        Titles rows;
        std::string channel;
        bool camera;
        std::string serial;
    } cases[] = {
        {"a camera with both abilities", [&] { return cameraModel(); },
         {picture, {"device_led_tip", "device_media_encrypt"}, {"device_device_restart", "device_device_reset"}}, "0", true, cloudCamera},
        {"a camera without abilities", [&] { return cameraModel({}); },
         {picture, {}, {"device_device_restart", "device_device_reset"}}, "0", true, cloudCamera},
        {"a recorder's channel, whose light and reset are the recorder's", [&] { return recorderChannel(); },
         {picture, {"device_media_encrypt"}, {"device_device_restart"}}, "2", true, cloudRecorder},
        {"a whole recorder, whatever its abilities", [&] { return wholeRecorder(); }, {{}, {}, {"device_device_restart"}}, "0", false,
         cloudRecorder},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // handedRow clears the service's record, so the counts below start from zero in each
        // round.
        open(handedRow(c.model()));
        EXPECT_EQ(titles(), c.rows);
        EXPECT_EQ(page->title(), localized("device_high_set"));
        EXPECT_EQ(page->tableView()->tableFooterView(), nullptr);
        EXPECT_EQ(sent(kEncryptRead).size(), 1u);
        // The encryption read names the device only.
        ASSERT_FALSE(sent(kEncryptRead).empty());
        EXPECT_EQ(sent(kEncryptRead)[0].dictionaryValue().size(), 1u);
        EXPECT_EQ(sent(kEncryptRead)[0]["deviceSn"].stringValue(), c.serial);
        // A whole recorder is asked for its encryption alone; cameras and recorder channels are
        // also asked for audio, flip and light.
        const size_t others = c.camera ? 1u : 0u;
        EXPECT_EQ(sent(kAudioRead).size(), others);
        EXPECT_EQ(sent(kFlipRead).size(), others);
        // A recorder's channel still sends the light read although its light row is removed, and
        // the answer is stored as for a camera.
        EXPECT_EQ(commandsSent(), c.camera ? std::vector<std::string>{"dev_get_indicatorled"} : std::vector<std::string>{});
        if (c.camera) {
            for (const char* path : {kAudioRead, kFlipRead, kAdvancedTransCmd}) {
                ASSERT_FALSE(sent(path).empty()) << path;
                EXPECT_EQ(sent(path)[0]["channelId"].stringValue(), c.channel) << path;
            }
            // The command has to carry "param" even with nothing to say: an empty dictionary, not
            // a missing key.
            const PlistValue command = NSJSONSerialization::JSONObjectWithData(sent(kAdvancedTransCmd)[0]["data"].stringValue());
            EXPECT_TRUE(command["param"].isDictionary() && command["param"].count() == 0);
            // What the reads found is in the shared dictionary, so the settings page sees it too.
            EXPECT_TRUE(hub->parames()["audioEnable"].boolValue());
            EXPECT_EQ(hub->parames()["ledEnable"].integerValue(), 1);
            EXPECT_FALSE(hub->parames()["mediaEnable"].boolValue());
            ASSERT_TRUE(page->turnModel());
            EXPECT_FALSE(page->turnModel()->overTurn);
        } else {
            EXPECT_FALSE(page->turnModel());
            // Tested by presence and not by value: a read that was not made must leave no entry,
            // which is different from an entry of 0.
            EXPECT_FALSE(hub->parames().count("ledEnable"));
        }
        EXPECT_FALSE(page->isLoading());
        EXPECT_EQ(hudText(), "");
        EXPECT_TRUE(reported.empty());
    }
}

TEST_F(SADeviceAdvancedSetTest, TheSwitchesShowWhatTheReadsFound) {
    // The light switched off through the service, the picture flipped, encryption on.
    cloud().setDeviceSetting(cloudCamera, 0, "led", PlistValue::dictionary({{"status", "2"}}));
    // Both flags are set to true because the camera's default is false, as the first test shows;
    // the values checked below can then come from nothing but the read.
    cloud().setDeviceSetting(cloudCamera, 0, "overturn", PlistValue::dictionary({{"overTurn", true}, {"rotation", true}}));
    cloud().setDeviceSetting(cloudCamera, 0, "encrypt", PlistValue("true"));
    open(handedRow(cameraModel()));
    EXPECT_EQ(facts()["ledEnable"].integerValue(), 0) << "mode 2 is off";
    EXPECT_TRUE(facts()["mediaEnable"].boolValue());
    ASSERT_TRUE(page->turnModel());
    EXPECT_TRUE(page->turnModel()->overTurn);
    EXPECT_TRUE(page->turnModel()->rotation);
    ASSERT_TRUE(shownCell("ledEnable"));
    EXPECT_FALSE(shownCell("ledEnable")->switchBtn()->isSelected());
    ASSERT_TRUE(shownCell("mediaEnable"));
    EXPECT_TRUE(shownCell("mediaEnable")->switchBtn()->isSelected());
    picture("settings-advanced-page.png");

    // A device that tells no mode has its light on, whatever it keeps.
    navigation->popToViewController(hub, false);
    // A new settings page is loaded before the answer is scripted, so the script meets the
    // advanced page's load and not this one.
    auto row = handedRow(cameraModel());
    cloud().setDeviceSetting(cloudCamera, -1, "script:dev_get_indicatorled",
                             PlistValue::dictionary({{"data", R"({"method":"dev_get_indicatorled","result":{},"error":{"errorcode":0}})"}}));
    open(row);
    // The service still keeps status "2", which would read as off. The scripted answer succeeds
    // with an empty result, so the 1 comes from the page's default for a missing mode.
    EXPECT_EQ(facts()["ledEnable"].integerValue(), 1);
    EXPECT_TRUE(shownCell("ledEnable")->switchBtn()->isSelected());
    cloud().setDeviceSetting(cloudCamera, -1, "script:dev_get_indicatorled", PlistValue());
}

TEST_F(SADeviceAdvancedSetTest, EachSwitchWritesItsValueAndAnyFailurePutsItBack) {
    // The three writes differ in how they spell the value: audio sends a boolean, the light an
    // integer with 1 for on and 2 for off, encryption the strings "true" and "false". Each check
    // tests the type as well as the value where the two could be confused.
    const struct Switch {
        const char* key;
        const char* path;
        std::function<void(const PlistValue& body, bool on)> body;
    } switches[] = {
        {"audioEnable", "/v1/udms/device/set_audio_param",
         [](const PlistValue& body, bool on) { EXPECT_TRUE(body["enable"].isBool() && body["enable"].boolValue() == on); }},
        {"ledEnable", "/v1/udms/device/set_led_status",
         [](const PlistValue& body, bool on) { EXPECT_TRUE(body["status"].isInteger() && body["status"].integerValue() == (on ? 1 : 2)); }},
        {"mediaEnable", "/v1/udms/device/encrypt_set_params",
         [](const PlistValue& body, bool on) { EXPECT_EQ(body["enable"].stringValue(), on ? "true" : "false"); }},
    };
    enum class Outcome { Success, Refusal, Offline, Transport };
    // The failures come before the success, so each of them starts from the value the load read.
    // For the light that is 1: three failed writes of off return it to 1, then the accepted one
    // leaves 0.
    const struct {
        Outcome outcome;
        const char* name;
    } outcomes[] = {{Outcome::Refusal, "refused"}, {Outcome::Offline, "offline"}, {Outcome::Transport, "no answer"},
                    {Outcome::Success, "taken"}};
    open(handedRow(cameraModel()));
    for (const auto& item : switches) {
        for (const auto& o : outcomes) {
            SCOPED_TRACE(std::string(item.key) + ", " + o.name);
            reported.clear();
            // A copy taken before the tap, because the entry in the dictionary is what the tap
            // changes.
            const PlistValue before = facts()[item.key];
            const bool wanted = !before.boolValue();
            // The answer is forced after the page has loaded and just before the tap, so it meets
            // the write. For a success nothing is forced.
            if (o.outcome == Outcome::Refusal) cloud().force(refusedUndone(item.path, 1001));
            if (o.outcome == Outcome::Offline) cloud().force(refusedUndone(item.path, 3004));
            if (o.outcome == Outcome::Transport) cloud().force(dropped(item.path));
            tapSwitch(item.key, item.path);
            ASSERT_FALSE(sent(item.path).empty());
            item.body(sent(item.path).back(), wanted);
            EXPECT_EQ(sent(item.path).back()["deviceSn"].stringValue(), cloudCamera);
            EXPECT_EQ(sent(item.path).back()["channelId"].stringValue(), "0");
            if (o.outcome == Outcome::Success) {
                EXPECT_EQ(facts()[item.key].boolValue(), wanted);
                EXPECT_EQ(hudText(), localized("device_set_success"));
                EXPECT_TRUE(reported.empty());
            } else {
                // Put back as it was read, on screen too.
                EXPECT_EQ(facts()[item.key], before);
                // The audio switch has no cell on the table, so for it the dictionary alone is
                // checked.
                if (auto cell = shownCell(item.key)) {
                    EXPECT_EQ(cell->switchBtn()->isSelected(), before.boolValue());
                }
                // Of the three failures only the offline one is passed to the refresh block; a
                // refusal or a lost answer stays on this page.
                EXPECT_EQ(reported, o.outcome == Outcome::Offline ? std::vector<std::string>{"3"} : std::vector<std::string>{});
            }
            if (o.outcome == Outcome::Refusal) {
                EXPECT_EQ(hudText(), localized("message_code_1001"));
            }
            if (o.outcome == Outcome::Offline) {
                EXPECT_EQ(hudText(), localized("message_code_3004"));
            }
            cloud().reset();
            // Lets this round's text run out, so the next round does not start with it on screen.
            settle(3);
        }
    }
    // The service keeps what the page took.
    EXPECT_FALSE(cloud().deviceSetting(cloudCamera, 0, "audio")["enable"].boolValue());
    EXPECT_EQ(cloud().deviceSetting(cloudCamera, 0, "led")["status"].stringValue(), "2");
    EXPECT_EQ(cloud().deviceSetting(cloudCamera, 0, "encrypt").stringValue(), "true");
    // After a refusal the value taken last is what comes back.
    cloud().force(refusedUndone("/v1/udms/device/set_led_status", 1001));
    // The light was read as on and then switched off with success. This refused tap asks for on,
    // and it must fall back to the accepted off, not to the on of the first load.
    tapSwitch("ledEnable", "/v1/udms/device/set_led_status");
    EXPECT_FALSE(facts()["ledEnable"].boolValue());
    settle(3);
}

TEST_F(SADeviceAdvancedSetTest, TheLiveViewIsToldToReconnectAFifthOfASecondAfterEncryptionChanged) {
    int notices = 0;
    token = NSNotificationCenter::defaultCenter()->addObserverForName(SANotificationResetConnectVideo, nullptr, nullptr,
                                                                       [&](const NSNotification&) { ++notices; });
    open(handedRow(cameraModel()));
    cloud().force(refusedUndone("/v1/udms/device/encrypt_set_params", 1001));
    tapSwitch("mediaEnable", "/v1/udms/device/encrypt_set_params");
    // A whole second, well past the fifth of a second after which a notice would have come.
    loop->advance(1);
    EXPECT_EQ(notices, 0) << "a refused change is no change";
    settle(3);
    tapSwitch("mediaEnable", "/v1/udms/device/encrypt_set_params");
    EXPECT_EQ(notices, 0);
    // With the 0.1 seconds tapSwitch let pass, this makes about 0.19, just short of the 0.2 at
    // which the notice is due.
    loop->advance(0.09);
    EXPECT_EQ(notices, 0);
    // About 0.31 seconds in all, so the notice has now come; the further second below shows that
    // it comes once.
    loop->advance(0.12);
    EXPECT_EQ(notices, 1);
    loop->advance(1);
    EXPECT_EQ(notices, 1);
    settle(3);
}

TEST_F(SADeviceAdvancedSetTest, TheFlipTurnsBothFlagsAndIsNeverSentBeforeItsStateWasRead) {
    // The read refused: tapping the row sends nothing that could undo the device's flip.
    cloud().setDeviceSetting(cloudCamera, 0, "overturn", PlistValue::dictionary({{"overTurn", true}, {"rotation", true}}));
    auto row = handedRow(cameraModel());
    // Forced after handedRow, whose own load and reset come first, so the refusal is there for the
    // advanced page's read.
    cloud().force(refused(kFlipRead, 1001));
    open(row);
    EXPECT_FALSE(page->turnModel());
    page->didSelectRow(page->rowForKey("screen_overturn"));
    settle(0.1);
    // Nothing under way and nothing on record together show that the tap sent no write, not merely
    // that it has not arrived yet.
    EXPECT_TRUE(idle());
    EXPECT_TRUE(sent(kFlipWrite).empty());
    EXPECT_EQ(hudText(), localized("devset_dev_Fail"));
    EXPECT_TRUE(cloud().deviceSetting(cloudCamera, 0, "overturn")["overTurn"].boolValue());
    settle(3);

    // Read: each tap sends both flags turned; a refused one leaves the state as the device keeps it.
    navigation->popToViewController(hub, false);
    open(handedRow(cameraModel()));
    ASSERT_TRUE(page->turnModel());
    // One tap and its answer: the count before the tap keeps an earlier write from ending the
    // wait, and the body of the newest write is returned.
    const auto flip = [&] {
        const size_t before = sent(kFlipWrite).size();
        page->didSelectRow(page->rowForKey("screen_overturn"));
        EXPECT_TRUE(waitFor([&] { return sent(kFlipWrite).size() > before && serviceClientsIdle(); }, 20));
        settle(0.1);
        return sent(kFlipWrite).back();
    };
    // The read gave true for both flags, so the first write carries false for both, as real
    // booleans.
    PlistValue body = flip();
    EXPECT_TRUE(body["overTurn"].isBool() && !body["overTurn"].boolValue());
    EXPECT_TRUE(body["rotation"].isBool() && !body["rotation"].boolValue());
    EXPECT_EQ(body["channelId"].stringValue(), "0");
    EXPECT_EQ(hudText(), localized("device_trans_success"));
    EXPECT_FALSE(cloud().deviceSetting(cloudCamera, 0, "overturn")["rotation"].boolValue());
    settle(3);
    cloud().force(refusedUndone(kFlipWrite, 1001));
    // The tap asks for true and is refused. The page's model must stay at false, since the next
    // write is worked out from it.
    body = flip();
    EXPECT_TRUE(body["overTurn"].boolValue());
    EXPECT_FALSE(page->turnModel()->overTurn) << "as the device keeps it";
    EXPECT_FALSE(page->turnModel()->rotation);
    settle(3);
    // Sends true again. Had the refused tap turned the model, this one would send false and the
    // picture would not flip.
    body = flip();
    EXPECT_TRUE(body["overTurn"].boolValue() && body["rotation"].boolValue()) << "the next tap flips it again";
    EXPECT_TRUE(cloud().deviceSetting(cloudCamera, 0, "overturn")["overTurn"].boolValue());
    settle(3);
}

TEST_F(SADeviceAdvancedSetTest, ADeviceFoundOfflineIsToldOnceALoad) {
    auto row = handedRow(cameraModel());
    // Three reads are answered with the offline code directly. The fourth, the light read, goes
    // through the relay and finds the device itself offline through the fault set below.
    for (const char* path : {kAudioRead, kEncryptRead, kFlipRead}) cloud().force(refused(path, 3004));
    NimbravaTest::DeviceFaults offline;
    offline.offline = true;
    cloud().setDeviceFaults(cloudCamera, offline);
    // What the settings page had read stays.
    (*row->dict)["audioEnable"] = PlistValue(false);
    // The audio entry was set to false by hand beforehand, while a read that succeeds gives true;
    // finding false afterwards shows that the failed read left it alone.
    open(row);
    EXPECT_EQ(sent(kAdvancedTransCmd).size(), 1u);
    EXPECT_EQ(reported, std::vector<std::string>{"3"}) << "four reads found it offline";
    EXPECT_EQ(hudText(), localized("device_not_online"));
    EXPECT_FALSE(facts()["audioEnable"].boolValue());
    EXPECT_FALSE(facts().count("ledEnable"));
    EXPECT_FALSE(page->turnModel());
    settle(3);

    // One offline read of a load is told once as well; the next load tells again.
    cloud().setDeviceFaults(cloudCamera, {});
    // This time one read fails and the others succeed, so the light's value arrives although the
    // load also reports the device offline.
    cloud().force(refused(kEncryptRead, 3004));
    reported.clear();
    // Loads the same page again without opening a new one, so what limits the report to one has to
    // start afresh with each load.
    page->asyncRequest();
    ASSERT_TRUE(waitFor([&] { return !page->isLoading() && serviceClientsIdle(); }, 20));
    settle();
    EXPECT_EQ(reported, std::vector<std::string>{"3"});
    EXPECT_EQ(facts()["ledEnable"].integerValue(), 1);
}

TEST_F(SADeviceAdvancedSetTest, ReadsThatFailInTransportEndTheLoadWithTheNetworkText) {
    auto row = handedRow(cameraModel());
    // The relay is dropped along with the three direct reads, so no read of this load gets an
    // answer and the load must still end.
    for (const char* path : {kAudioRead, kEncryptRead, kFlipRead, kAdvancedTransCmd}) cloud().force(dropped(path));
    SARequestManager::sharedManager()->setStatus(0);
    open(row);
    EXPECT_FALSE(page->isLoading());
    EXPECT_TRUE(reported.empty());
    EXPECT_EQ(hudText(), localized("network_error"));
    EXPECT_FALSE(facts().count("ledEnable"));
    EXPECT_FALSE(page->turnModel());
    picture("settings-advanced-failed.png");
    // The manager is shared by the whole process, so its status is put back before another test
    // runs. The checks above are EXPECTs, which do not leave the test before this line.
    SARequestManager::sharedManager()->setStatus(2);
    cloud().reset();
    settle(3);
}

TEST_F(SADeviceAdvancedSetTest, RebootAndResetAskFirstAndEndTheFlowASecondAfterSuccess) {
    // Each case names the row to tap, the confirmation it must show, the path its request takes
    // and the text that follows. A camera and a whole recorder use the direct path with the serial
    // as the entire body; a recorder's channel goes through the relay.
    const struct Case {
        const char* name;
        std::function<SADeviceBaseModel::Ptr()> model;
        const char* key;
        const char* tips;
        const char* path;
        std::function<void(const PlistValue&)> body;
        const char* success;
    } cases[] = {
        {"a camera's reboot", [&] { return cameraModel(); }, "reboot", "device_reStart_tips", "/v1/udms/device/control_reboot",
         [&](const PlistValue& body) { EXPECT_EQ(body, PlistValue::dictionary({{"deviceSn", cloudCamera}})); },
         "device_restart_success"},
        {"a whole recorder's reboot", [&] { return wholeRecorder(); }, "reboot", "device_reStart_tips",
         "/v1/udms/device/control_reboot",
         [&](const PlistValue& body) { EXPECT_EQ(body, PlistValue::dictionary({{"deviceSn", cloudRecorder}})); },
         "device_restart_success"},
        {"a recorder channel's reboot, relayed", [&] { return recorderChannel(); }, "reboot", "device_reStart_tips",
         kAdvancedTransCmd,
         [&](const PlistValue& body) {
             EXPECT_EQ(body["deviceSn"].stringValue(), cloudRecorder);
             EXPECT_EQ(body["data"]["method"].stringValue(), "dev_reboot");
             EXPECT_TRUE(body["data"]["param"]["channelId"].isInteger());
             // The model keeps its channel as the string "2", but the relayed command must carry
             // the integer 2.
             EXPECT_EQ(body["data"]["param"]["channelId"].integerValue(), 2);
         },
         "device_restart_success"},
        {"a camera's factory reset", [&] { return cameraModel(); }, "resetFactory", "device_reSet_tips",
         "/v1/udms/device/set_default_factory",
         [&](const PlistValue& body) { EXPECT_EQ(body, PlistValue::dictionary({{"deviceSn", cloudCamera}})); },
         "device_reset_success"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        open(handedRow(c.model()));
        // The load's relayed light read went the same way.
        const size_t loaded = sent(c.path).size();
        // Cancelled: nothing goes.
        page->didSelectRow(page->rowForKey(c.key));
        // The cancelled round comes first, so the request counted after the second tap can only be
        // the confirmed one.
        answerConfirmation(c.tips, false);
        EXPECT_TRUE(idle());
        EXPECT_EQ(sent(c.path).size(), loaded);
        // The answer is held until the confirmation has gone, so the second counts from the text.
        cloud().hold(c.path);
        page->didSelectRow(page->rowForKey(c.key));
        answerConfirmation(c.tips, true);
        // For the relayed reboot the load has already left one request on this path, so two are
        // expected; on the direct paths it is one after none. The held answer is released once the
        // request has arrived.
        ASSERT_TRUE(waitFor([&] { return sent(c.path).size() == loaded + 1; }, 20));
        cloud().release(c.path);
        ASSERT_TRUE(waitFor([&] { return hudText() == localized(c.success); }, 20));
        c.body(sent(c.path).back());
        // 0.9 seconds is still within the second and the page must be on top; 0.2 more makes 1.1
        // and the root must have returned.
        loop->advance(0.9);
        EXPECT_EQ(navigation->topViewController(), page) << "the text shows for its second";
        loop->advance(0.2);
        settle();
        EXPECT_EQ(navigation->topViewController(), root);
        EXPECT_TRUE(reported.empty());
        // Two cases in a row end with the same text, so one left on screen would satisfy the next
        // case's wait before its answer came.
        settle(3);
    }
    // The recorder was rebooted twice, once directly and once through the relay; this entry counts
    // the relayed command alone.
    EXPECT_EQ(cloud().deviceSetting(cloudRecorder, -1, "cmd:reboots")["count"].integerValue(), 1);
}

TEST_F(SADeviceAdvancedSetTest, ARebootOrResetThatFailsStaysOnThePage) {
    const struct Case {
        const char* name;
        std::function<SADeviceBaseModel::Ptr()> model;
        const char* key;
        const char* tips;
        const char* path;
        std::function<void()> fault;
        std::vector<std::string> reports;
        std::string text;
    } cases[] = {
        {"a refused reboot", [&] { return cameraModel(); }, "reboot", "device_reStart_tips", "/v1/udms/device/control_reboot",
         [&] { cloud().force(refusedUndone("/v1/udms/device/control_reboot", 1001)); }, {}, localized("message_code_1001")},
        {"a reset of an offline camera", [&] { return cameraModel(); }, "resetFactory", "device_reSet_tips",
         "/v1/udms/device/set_default_factory",
         [&] { cloud().force(refusedUndone("/v1/udms/device/set_default_factory", 3004)); }, {"3"},
         localized("message_code_3004")},
        // The relay takes the command but the recorder cannot: its own answer counts, not the relay's.
        {"a channel's reboot on an offline recorder", [&] { return recorderChannel(); }, "reboot", "device_reStart_tips",
         kAdvancedTransCmd,
         [&] {
             NimbravaTest::DeviceFaults offline;
             offline.offline = true;
             cloud().setDeviceFaults(cloudRecorder, offline);
         },
         {"3"}, localized("message_code_3004")},
        {"a reset without an answer", [&] { return cameraModel(); }, "resetFactory", "device_reSet_tips",
         "/v1/udms/device/set_default_factory", [&] { cloud().force(dropped("/v1/udms/device/set_default_factory")); }, {}, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        open(handedRow(c.model()));
        // The fault is set after the page has loaded, so the load succeeds and the confirmed
        // command is what fails. The reports are then cleared, leaving those of the command.
        c.fault();
        reported.clear();
        const size_t loaded = sent(c.path).size();
        page->didSelectRow(page->rowForKey(c.key));
        answerConfirmation(c.tips, true);
        ASSERT_TRUE(waitFor([&] { return sent(c.path).size() > loaded && serviceClientsIdle(); }, 20));
        loop->runUntilIdle();
        // An empty text means the case makes no claim about what is shown, as with the reset that
        // gets no answer.
        if (!c.text.empty()) {
            EXPECT_EQ(hudText(), c.text);
        }
        // Longer than the second after which a success goes back to the root, so a return that was
        // wrongly scheduled would show here.
        loop->advance(1.5);
        settle();
        EXPECT_EQ(navigation->topViewController(), page);
        EXPECT_EQ(reported, c.reports);
        cloud().reset();
        cloud().setDeviceFaults(cloudRecorder, {});
        settle(3);
    }
    // The relayed reboot was recorded as sent, yet the offline recorder has no reboot on its count
    // at all.
    EXPECT_TRUE(cloud().deviceSetting(cloudRecorder, -1, "cmd:reboots").isNull());
}

TEST_F(SADeviceAdvancedSetTest, TheDayNightRowOpensItsPageWithTheRow) {
    open(handedRow(cameraModel()));
    auto row = page->rowForKey("dayNightChange");
    ASSERT_TRUE(row);
    page->didSelectRow(row);
    settle();
    auto dayNight = std::dynamic_pointer_cast<SADayANDNightViewController>(navigation->topViewController());
    ASSERT_TRUE(dayNight);
    // Compared as pointers: the day/night page must hold the very row that was tapped, not one
    // like it.
    EXPECT_EQ(dayNight->setModel(), row);
    EXPECT_EQ(dayNight->setModel()->dict, hub->plists().front().front()->dict) << "the settings page's own dictionary";
    EXPECT_EQ(dayNight->title(), localized("second_set_light_night_change"));
    // What it reports reaches the settings page's opener of this page.
    dayNight->reportRefresh("3");
    // The report passes from the day/night page through the advanced page's refresh block, the one
    // open() fills reported from.
    EXPECT_EQ(reported, std::vector<std::string>{"3"});
    // Rows without an action do nothing.
    navigation->popToViewController(page, false);
    // The rows are made by hand and passed straight to the page: one whose key belongs to a
    // switch, one without a key, and one with a key these tests give no action. Neither a push nor
    // a confirmation may follow.
    for (const char* key : {"mediaEnable", "", "storage"}) {
        auto other = NSNew<SADeviceSetModel>();
        other->contentKey = key;
        page->didSelectRow(other);
        settle(0.1);
        EXPECT_EQ(navigation->topViewController(), page) << key;
        EXPECT_FALSE(window->rootViewController()->presentedViewController()) << key;
    }
}

TEST_F(SADeviceAdvancedSetTest, RowsAreRemovedByTheirKeyNeverByTheirTranslation) {
    const auto titled = [](const std::string& title) {
        auto row = NSNew<SADeviceSetModel>();
        row->title = title;
        return row;
    };
    // A row whose own title reads like the audio row's text is not the audio row.
    std::vector<SADeviceSetModel::Ptr> section = {titled(localized("device_audio_tips")), titled("device_audio_tips"),
                                                  titled("device_audio_tips")};
    // If the translation were the same as the key, the test could not tell the two ways of
    // matching apart, so it stops here.
    ASSERT_NE(localized("device_audio_tips"), "device_audio_tips");
    // Works on the section in place. Of the three rows the second goes, being the first whose
    // title equals the key; the translated row before it stays, and the third moves up to index 1.
    SADeviceAdvancedSetVC::safeRemoveData("device_audio_tips", section);
    ASSERT_EQ(section.size(), 2u);
    EXPECT_EQ(section[0]->title, localized("device_audio_tips"));
    EXPECT_EQ(section[1]->title, "device_audio_tips") << "the first match only";
    SADeviceAdvancedSetVC::safeRemoveData("device_led_tip", section);
    // A key that no row holds leaves the section as it was.
    EXPECT_EQ(section.size(), 2u);
}

TEST_F(SADeviceAdvancedSetTest, AListOfFewerThanThreeSectionsShowsNothingAndStillReads) {
    // The table named by the subclass has too few sections, so the page takes none of it. The
    // reads do not depend on the rows and still fill the dictionary.
    auto shortList = open<ShortListAdvancedSetVC>(handedRow(cameraModel()));
    EXPECT_TRUE(shortList->sources().empty());
    EXPECT_EQ(shortList->numberOfSectionsInTableView(*shortList->tableView()), 0);
    EXPECT_EQ(sent(kEncryptRead).size(), 1u);
    EXPECT_EQ(commandsSent(), std::vector<std::string>{"dev_get_indicatorled"});
    EXPECT_EQ(facts()["ledEnable"].integerValue(), 1);
}

}  // namespace
