// The settings page of cloud devices against the local service: the rows each kind of device gets, the opening
// load with its scripted refusals and failures, both switches with success and refusal, the rows' pages,
// deletion, and the offline layout.
#include <gtest/gtest.h>

#include "Foundation/NSNotificationCenter.h"
#include "app/home/ScenePagesTestSupport.h"
#include "home/SAChannelModel.h"
#include "home/SADeviceModel.h"
#include "home/scene/SADeviceSceneSetVC.h"
#include "network/SANotificationNames.h"
#include "settings/SADeviceSetVC.h"
#include "settings/cloud/SADeviceAdvancedSetVC.h"
#include "settings/cloud/SADeviceRecordModelVC.h"
#include "settings/cloud/SADeviceStorageDetailVC.h"
#include "settings/general/SADeviceDeleteAlertVC.h"
#include "settings/general/SADeviceSetDetailCell.h"
#include "settings/general/SADeviceUpgradeVC.h"
#include "settings/general/SAEditDeviceNameVC.h"

namespace {

using namespace SceneTest;
using NimbravaTest::serviceClientsIdle;

// Several commands share this path. On the opening load of a camera with motion abilities these
// are storage, motion, perimeter and cover alarm, so the tests below tell them apart by their
// number.
const char* const kDeviceSetTransCmd = "/v1/udms/trans_cmd";

// Gives each test a camera and a recorder of its own at the local service, and helpers that build
// the models, open the page and tap a switch. A test picks a model, opens the page on it and then
// compares the page's facts with what the service received.
class SADeviceSetVCTest : public ScenePageTest {
protected:
    void SetUp() override {
        ScenePageTest::SetUp();
        // The counter is static and so outlives the fixture, which is built anew for each test.
        // Together with the process id it keeps serials apart between tests and between runs side
        // by side: the third test in process 4242 gets SETCAM3C4242.
        static int count = 0;
        const std::string suffix = std::to_string(++count) + "C" + std::to_string(getpid() % 100000);
        cloudCamera = "SETCAM" + suffix;
        cloudRecorder = "SETNVR" + suffix;
        cloud().addDevice({cloudCamera, "campass1", "Garden", "IPC", "PUBLICCLOUD", "admin", 1, true, account, ""});
        cloud().addDevice({cloudRecorder, "nvrpass1", "Shop", "NVR", "PUBLICCLOUD", "admin", 4, true, account, ""});
        // Forgets the requests recorded so far, so the exact counts in the tests start from zero.
        // The devices just added stay.
        cloud().reset();
    }
    void TearDown() override {
        // The observer captures a local variable of its test by reference, so it has to go before
        // another notification could reach it. Tests without an observer leave the token null.
        if (token) NSNotificationCenter::defaultCenter()->removeObserver(token);
        // The fixture's own hold on the page is dropped before the base class takes down what the
        // page was shown in.
        page.reset();
        ScenePageTest::TearDown();
    }

    // The state goes into both the device's and the channel's field, and both names are "Garden",
    // so a test that needs the two to differ has to change one afterwards.
    SAChannelModel::Ptr cameraModel(std::vector<std::string> abilities = {"motiondetect", "coveralarm", "alarmsound"},
                                    const std::string& state = "ONLINE") {
        auto model = NSNew<SAChannelModel>();
        model->deviceSn = cloudCamera;
        model->channelId = "0";
        model->deviceName = model->channelName = "Garden";
        model->deviceType = model->channelType = "IPC";
        model->accessProtocol = "PUBLICCLOUD";
        model->onlineState = model->channelState = state;
        for (auto& name : abilities) model->channelAbility.push_back(name);
        return model;
    }
    // Starts from the camera and changes what makes it a channel of a recorder. The channelType
    // stays "IPC", since a camera hangs on the channel, while the deviceType becomes "NVR".
    // Channel "2" instead of "0" keeps it distinct from the recorder as a whole.
    SAChannelModel::Ptr recorderChannel() {
        auto model = cameraModel({"motiondetect", "coveralarm", "alarmsound"});
        model->deviceSn = cloudRecorder;
        model->channelId = "2";
        model->deviceType = "NVR";
        model->channelName = "Gate";
        model->isBelongtoNVR = true;
        return model;
    }
    // The recorder itself is a SADeviceModel and not a channel model. It carries isNVR where a
    // channel has isBelongtoNVR, and no abilities are set on it.
    SADeviceModel::Ptr wholeRecorder() {
        auto model = NSNew<SADeviceModel>();
        model->deviceSn = cloudRecorder;
        model->channelId = "0";
        model->deviceName = "Shop";
        model->deviceType = "NVR";
        model->channelType = "NVR";
        model->accessProtocol = "PUBLICCLOUD";
        model->onlineState = "ONLINE";
        model->isNVR = true;
        return model;
    }

    // The page pushed over a root page, its load finished.
    void open(const SADeviceBaseModel::Ptr& model) {
        page = NSNew<SADeviceSetVC>();
        page->setChannelModel(model);
        page->setRefreshRequestBlock([this](const std::string&) { ++requestRefreshes; });
        page->setRefreshVoidBlock([this](const std::string&) { ++voidRefreshes; });
        // A page beneath is needed for the deletion test, where leaving the settings page must
        // bring up another one.
        show(NSNew<SABaseViewController>());
        navigation->pushViewController(page, false);
        window->layoutIfNeeded();
        // A failed assertion here leaves only this helper, not the calling test, which would then
        // go on with a page still loading.
        ASSERT_TRUE(waitFor([&] { return !page->isLoading(); }, 20));
        settle();
    }
    // Returns the title keys and not the localized texts. A section without rows stays in the
    // result as an empty list, so the position of each section can be compared too.
    std::vector<std::vector<std::string>> titles() const {
        std::vector<std::vector<std::string>> out;
        for (const auto& section : page->sources()) {
            out.emplace_back();
            for (const auto& row : section) out.back().push_back(row->title);
        }
        return out;
    }
    // Taps the switch of the row with this title, as the user does, and waits for its answer.
    void tapSwitch(const std::string& title, const std::string& path) {
        auto row = page->rowTitled(title);
        ASSERT_TRUE(row) << title;
        auto cell = NSNew<SADeviceSetDetailCell>();
        cell->initWithStyle(UITableViewCellStyleDefault, "SADeviceSetDetailCell");
        cell->setDelegate(page);
        cell->setModel(row);
        // The opening load may have used the same path already, so the wait looks for growth over
        // this count. Idle clients alone would not do: they are also idle before the click has
        // sent anything.
        const size_t before = sent(path).size();
        cell->switchClick();
        ASSERT_TRUE(waitFor([&] { return sent(path).size() > before && serviceClientsIdle(); }, 20));
        settle();
    }

    SADeviceSetVC::Ptr page;
    std::string cloudCamera, cloudRecorder;
    // The two blocks are counted apart because the page chooses between them: a new name and a
    // deletion call the first, a changed privacy cover calls the second.
    int requestRefreshes = 0, voidRefreshes = 0;
    // Kept in the fixture and not in the test, so TearDown can remove the observer even when an
    // assertion ends the test early.
    std::shared_ptr<NSObject> token;
};

using Titles = std::vector<std::vector<std::string>>;

// Sections that end up without rows stay in place: the camera without abilities has an empty
// fourth one, the recorder's channel an empty second one, as it shows no version. People detection
// is enough for the deployment row but not for the cover row. The channel has the alarmsound
// ability and still gets no alarm output row, and it is the one case without a footer. Being
// offline outweighs the coveralarm ability.
TEST_F(SADeviceSetVCTest, EachKindOfDeviceGetsItsRows) {
    const std::vector<std::string> first = {"device_info_title", "device_scene_set", "device_function"};
    const struct Case {
        const char* name;
        std::function<SADeviceBaseModel::Ptr()> model;
        Titles rows;
        bool footer;
    } cases[] = {
        {"a camera with every ability", [&] { return cameraModel(); },
         {first, {"device_set_version"}, {"device_storage_card", "device_record_set"},
          {"device_video_cover", "device_intell_deploy", "device_alarm_outputSet"}, {"device_net_setconfig", "device_high_set"}}, true},
        {"a camera without abilities", [&] { return cameraModel({}); },
         {first, {"device_set_version"}, {"device_storage_card", "device_record_set"}, {}, {"device_net_setconfig", "device_high_set"}}, true},
        {"a camera with people detection only", [&] { return cameraModel({"peopledetect"}); },
         {first, {"device_set_version"}, {"device_storage_card", "device_record_set"}, {"device_intell_deploy"},
          {"device_net_setconfig", "device_high_set"}}, true},
        {"a recorder's channel", [&] { return recorderChannel(); },
         {first, {}, {"device_record_set"}, {"device_video_cover", "device_intell_deploy"}, {"device_high_set"}}, false},
        {"a whole recorder", [&] { return wholeRecorder(); },
         {{"device_info_title", "device_function"}, {"device_set_version"}, {"device_storage_card"}, {"device_high_set"}}, true},
        {"an offline camera", [&] { return cameraModel({"coveralarm"}, "OFFLINE"); }, {first, {"device_net_setconfig"}}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        open(c.model());
        EXPECT_EQ(titles(), c.rows);
        EXPECT_EQ(page->tableView()->tableFooterView() != nullptr, c.footer);
        if (c.footer) EXPECT_EQ(page->footView()->subviews().front()->tag(), 1);
        // Takes the page off the stack before the next case opens its own, so the pages do not
        // pile up.
        navigation->setViewControllers({}, false);
    }
    // A recorder's channel is marked so, and its second line names the channel.
    open(recorderChannel());
    EXPECT_EQ(page->parames()["isBelongtoNVR"].integerValue(), 1);
}

// Checks both ends of the opening load: the facts the page stores and the requests that fetched
// them. The exact counts matter as much as the values, because a device must not be asked for
// something it does not have.
TEST_F(SADeviceSetVCTest, TheLoadFillsTheRowsAndAskOnlyWhatTheDeviceHas) {
    open(cameraModel());
    auto& facts = page->parames();
    EXPECT_EQ(facts["currentVersion"].stringValue(), "V1.2.0");
    EXPECT_TRUE(facts["isNeedUpgrade"].boolValue());
    EXPECT_EQ(facts["storage"].stringValue(), "1");
    // The camera reports one disk here, the recorder at the end two, so the list comes from the
    // device opened and not from an earlier page.
    EXPECT_EQ(facts["storageArray"].count(), 1u);
    EXPECT_EQ(facts["recordType"].stringValue(), "ALL_DAY");
    // The device's Sunday-first week is shown Monday first.
    EXPECT_EQ(page->mdetectDict()["task"]["time"][size_t(0)]["week"].stringValue(), "Mon");
    EXPECT_EQ(page->perimeterDict()["pTask"]["time"].count(), 7u);
    EXPECT_TRUE(page->hideDict().count("bEnable"));
    // Six requests: version, storage, record mode, motion, perimeter, cover alarm; with the channel as an integer.
    EXPECT_EQ(sent(kDeviceSetTransCmd).size(), 4u);
    ASSERT_EQ(sent("/v1/udms/device/firmware/get_version").size(), 1u);
    // The model holds the channel as the text "0", so the page has to convert it before sending.
    EXPECT_TRUE(sent("/v1/udms/device/firmware/get_version")[0]["channelId"].isInteger());
    EXPECT_EQ(hudText(), "");

    // Without motion abilities no motion request; a whole recorder only its version and storage.
    cloud().reset();
    navigation->setViewControllers({}, false);
    open(cameraModel({}));
    // One fewer than before: storage, perimeter and cover alarm remain when the motion request is
    // left out.
    EXPECT_EQ(sent(kDeviceSetTransCmd).size(), 3u);
    cloud().reset();
    navigation->setViewControllers({}, false);
    open(wholeRecorder());
    // The one request is for the storage. A recorder as a whole has no record mode row either,
    // hence the zero for that path below.
    EXPECT_EQ(sent(kDeviceSetTransCmd).size(), 1u);
    EXPECT_EQ(sent("/v1/udms/device/media/get_record_model").size(), 0u);
    EXPECT_EQ(page->parames()["storageArray"].count(), 2u);
}

// A refusal with 3008 concerns one feature and not the device: the row says so and the layout
// stays as it is. An empty disk list arrives as a good answer and sets storage to "0".
TEST_F(SADeviceSetVCTest, UnsupportedRecordingAndADeviceWithoutDiskReadSo) {
    // The refusal has to be in place before the page opens, because the load starts with it.
    cloud().force(refused("/v1/udms/device/media/get_record_model", 3008));
    cloud().setDeviceSetting(cloudCamera, 0, "storage", PlistValue::dictionary({{"disk", PlistValue::array({})}}));
    open(cameraModel());
    EXPECT_EQ(page->rowTitled("device_record_set")->rightTitle, "device_no_support");
    EXPECT_EQ(page->parames()["storage"].stringValue(), "0");
    EXPECT_FALSE(page->isOfflineLayout());
}

// The model still says ONLINE, so the page begins with the full layout and learns the truth from
// an answer. From then on it shows the same rows as a camera whose model was offline from the
// start.
TEST_F(SADeviceSetVCTest, AnOfflineAnswerSwitchesToTheOfflineLayoutForGood) {
    NimbravaTest::DeviceFaults offline;
    offline.offline = true;
    cloud().setDeviceFaults(cloudCamera, offline);
    open(cameraModel());
    EXPECT_TRUE(page->isNotOnline());
    EXPECT_TRUE(page->isOfflineLayout());
    EXPECT_EQ(titles(), (Titles{{"device_info_title", "device_scene_set", "device_function"}, {"device_net_setconfig"}}));
    EXPECT_EQ(hudText(), localized("message_code_3004"));
    // The data loaded before stays.
    EXPECT_EQ(page->parames()["currentVersion"].stringValue(), "V1.2.0");
    cloud().setDeviceFaults(cloudCamera, {});
}

// A request that gets no answer must still count as finished, or the page would stay in its
// loading state and the wait in open would run out.
TEST_F(SADeviceSetVCTest, ALoadThatFailsInTransportStillEnds) {
    cloud().force(dropped(kDeviceSetTransCmd));
    SARequestManager::sharedManager()->setStatus(0);
    open(cameraModel());
    EXPECT_FALSE(page->isLoading());
    EXPECT_EQ(hudText(), localized("network_error"));
    // The key is absent and not "0": no answer is something else than an answer without disks.
    EXPECT_FALSE(page->parames().count("storage"));
}

// Three taps in a row: accepted, refused, dropped. The first turns the cover on, the other two try
// to turn it off and fail, so the value expected after each of them is on.
TEST_F(SADeviceSetVCTest, ThePrivacyCoverIsSentAndARefusalPutsTheSwitchBack) {
    auto model = cameraModel();
    open(model);
    // The privacy row is cut for an online device; the page still answers its switch.
    auto row = NSNew<SADeviceSetModel>();
    row->contentKey = "privateEnable";
    // The row built here borrows the dictionary of a row of the page, so what the cell writes also
    // shows in the page's facts. It is taken from plists, which has a fifth section to offer.
    row->dict = page->plists()[4][0]->dict;
    auto cell = NSNew<SADeviceSetDetailCell>();
    cell->initWithStyle(UITableViewCellStyleDefault, "SADeviceSetDetailCell");
    cell->setDelegate(page);
    cell->setModel(row);
    cell->switchClick();
    ASSERT_TRUE(waitFor([&] { return sent("/v1/udms/device/privacy_hide_set_param").size() == 1 && serviceClientsIdle(); }, 20));
    settle();
    EXPECT_TRUE(sent("/v1/udms/device/privacy_hide_set_param")[0]["enable"].boolValue());
    // The opener's model changes together with the facts, and the refresh block runs once. After
    // the refusal that count must still be 1.
    EXPECT_TRUE(model->enable);
    EXPECT_EQ(voidRefreshes, 1);
    EXPECT_TRUE(cloud().deviceSetting(cloudCamera, 0, "privacy")["enable"].boolValue());

    cloud().force(refusedUndone("/v1/udms/device/privacy_hide_set_param", 1001));
    // The row is set again before the tap so that the cell starts from the value put back into the
    // dictionary.
    cell->setModel(row);
    cell->switchClick();
    ASSERT_TRUE(waitFor([&] { return sent("/v1/udms/device/privacy_hide_set_param").size() == 2 && serviceClientsIdle(); }, 20));
    settle(0.1);
    EXPECT_TRUE(model->enable) << "refused: the cover stays on";
    EXPECT_TRUE(page->parames()["privateEnable"].boolValue());
    EXPECT_EQ(voidRefreshes, 1);
    EXPECT_FALSE(hudText().empty());

    cloud().force(dropped("/v1/udms/device/privacy_hide_set_param"));
    cell->setModel(row);
    cell->switchClick();
    // At least three and not exactly three, so a dropped request that is sent a second time also
    // ends the wait.
    ASSERT_TRUE(waitFor([&] { return sent("/v1/udms/device/privacy_hide_set_param").size() >= 3 && serviceClientsIdle(); }, 20));
    settle();
    EXPECT_TRUE(page->parames()["privateEnable"].boolValue()) << "a transport failure puts it back too";
}

// The cover alarm travels as a whole dictionary, so the page adds the channel to it, spelled
// "channelid" and as an integer. A failed change must leave the page and the service agreeing,
// which is why both are read after the refusal.
TEST_F(SADeviceSetVCTest, TheCoverAlarmIsSentWithItsChannelAndARefusalPutsItBack) {
    open(cameraModel());
    tapSwitch("device_video_cover", kDeviceSetTransCmd);
    EXPECT_TRUE(page->hideDict()["bEnable"].boolValue());
    EXPECT_EQ(page->hideDict()["channelid"].integerValue(), 0);
    EXPECT_TRUE(cloud().deviceSetting(cloudCamera, 0, "cmd:ivp_hide")["bEnable"].boolValue());

    cloud().force(refusedUndone(kDeviceSetTransCmd, 1001));
    // This tap asks for off. Both the page and the service stay on, as they were after the
    // accepted tap.
    tapSwitch("device_video_cover", kDeviceSetTransCmd);
    EXPECT_TRUE(page->hideDict()["bEnable"].boolValue()) << "refused: still on";
    EXPECT_TRUE(cloud().deviceSetting(cloudCamera, 0, "cmd:ivp_hide")["bEnable"].boolValue());

    // A device gone offline: put back, and the offline layout.
    NimbravaTest::DeviceFaults offline;
    offline.offline = true;
    cloud().setDeviceFaults(cloudCamera, offline);
    // The row can still be found here because the refusal with 1001 did not change the layout.
    // This third tap again asks for off, and afterwards the old value is back even though the
    // offline layout no longer shows the row.
    tapSwitch("device_video_cover", kDeviceSetTransCmd);
    EXPECT_TRUE(page->hideDict()["bEnable"].boolValue());
    EXPECT_TRUE(page->isOfflineLayout());
    cloud().setDeviceFaults(cloudCamera, {});
}

// Goes through the rows one after the other on a single page and returns to it each time. The
// upgrade row comes last on purpose: its report leads to the offline layout, which has no version,
// storage or advanced row left to select.
TEST_F(SADeviceSetVCTest, RowsOpenTheirPagesFromTheFixedTableOnly) {
    open(cameraModel());
    page->didSelectRow(page->rowTitled("device_scene_set"));
    settle();
    auto scenes = std::dynamic_pointer_cast<SADeviceSceneSetVC>(navigation->topViewController());
    ASSERT_TRUE(scenes);
    // The opened page gets its serial and channel as facts of the row's model, so these have to be
    // there before it is pushed.
    EXPECT_EQ(scenes->setModel()->fact("deviceSn").stringValue(), cloudCamera);
    EXPECT_EQ(scenes->setModel()->fact("channelId").stringValue(), "0");
    navigation->popToViewController(page, false);

    // A class the table does not know opens nothing, nor does one of a page still to come.
    for (const char* name : {"SADeviceSetVC", "NSObject", "SADeviceTransferViewController", ""}) {
        // A row names its page by class name. The names include a class that exists and is in use,
        // the page's own, so it is the table that decides and not whether the class can be found.
        auto row = NSNew<SADeviceSetModel>();
        row->vc = name;
        page->didSelectRow(row);
        settle(0.1);
        EXPECT_EQ(navigation->topViewController(), page) << name;
    }

    // The rename page: its facts name the cloud road; a new name reaches the page and the opener.
    page->didSelectRow(page->rowTitled("device_info_title"));
    settle();
    auto rename = std::dynamic_pointer_cast<SAEditDeviceNameVC>(navigation->topViewController());
    ASSERT_TRUE(rename);
    EXPECT_EQ(rename->setModel()->fact("accessProtocol").stringValue(), "PUBLICCLOUD");
    (*rename->setModel()->dict)["deviceName"] = PlistValue("Front garden");
    // The new name is written into the model first and reported after, because the report itself
    // carries only "1" and the page has to pick the name up from the facts.
    rename->reportRefresh("1");
    EXPECT_EQ(page->channelModel()->channelName, "Front garden");
    EXPECT_EQ(page->parames()["deviceName"].stringValue(), "Front garden");
    EXPECT_EQ(requestRefreshes, 1);
    navigation->popToViewController(page, false);

    // The advanced, recording and storage rows open their pages on the page's own facts.
    const std::vector<std::pair<const char*, std::function<bool(const UIViewController::Ptr&)>>> rows = {
        {"device_high_set", [](const auto& top) { return bool(std::dynamic_pointer_cast<SADeviceAdvancedSetVC>(top)); }},
        {"device_record_set", [](const auto& top) { return bool(std::dynamic_pointer_cast<SADeviceRecordModelVC>(top)); }},
        {"device_storage_card", [](const auto& top) { return bool(std::dynamic_pointer_cast<SADeviceStorageDetailVC>(top)); }},
    };
    for (const auto& [title, isItsPage] : rows) {
        SCOPED_TRACE(title);
        page->didSelectRow(page->rowTitled(title));
        settle();
        auto top = navigation->topViewController();
        ASSERT_TRUE(isItsPage(top));
        auto opened = std::dynamic_pointer_cast<SADeviceSetBaseVC>(top);
        ASSERT_TRUE(opened && opened->setModel());
        // Compares the two pointers and not the contents. A copy with equal values would fail,
        // since a change made on the opened page would then not reach this one.
        EXPECT_EQ(opened->setModel()->dict, page->rowTitled(title)->dict) << "the opener's dictionary, shared";
        EXPECT_EQ(opened->setModel()->fact("deviceSn").stringValue(), cloudCamera);
        navigation->popToViewController(page, false);
        settle();
    }

    // The upgrade page reads the page's facts; its "3" leads to the offline layout.
    page->didSelectRow(page->rowTitled("device_set_version"));
    settle();
    auto upgrade = std::dynamic_pointer_cast<SADeviceUpgradeVC>(navigation->topViewController());
    ASSERT_TRUE(upgrade);
    EXPECT_EQ(upgrade->setModel()->fact("deviceSn").stringValue(), cloudCamera);
    EXPECT_EQ(upgrade->setModel()->fact("currentVersion").stringValue(), "V1.2.0");
    upgrade->reportRefresh("3");
    EXPECT_TRUE(page->isOfflineLayout());
}

// Follows a deletion from the alert to the way back: one request with a list of one serial, one
// notification, one refresh for the opener, and the return only after a second has passed.
TEST_F(SADeviceSetVCTest, DeletingSendsTheSerialAnnouncesItAndReturnsToTheRootASecondLater) {
    open(cameraModel());
    int announced = 0;
    token = NSNotificationCenter::defaultCenter()->addObserverForName(
        SANotificationDeleteDeviceComplete, nullptr, nullptr, [&](const NSNotification&) { ++announced; });
    page->deleteClick();
    settle();
    auto alert = std::dynamic_pointer_cast<SADeviceDeleteAlertVC>(window->rootViewController()->presentedViewController());
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->type(), 0);
    // Calls the alert's block directly with 1, the value on which the page sends the deletion.
    alert->block()("", 1);
    ASSERT_TRUE(waitFor([&] { return sent("/v1/udms/device/del_devices").size() == 1 && serviceClientsIdle(); }, 20));
    // Lets the work already queued run without moving the time on, so the notification and the
    // refresh are seen while the page is still on top.
    loop->runUntilIdle();
    const PlistValue body = sent("/v1/udms/device/del_devices")[0];
    EXPECT_EQ(body["devices"].count(), 1u);
    EXPECT_EQ(body["devices"][size_t(0)]["deviceSn"].stringValue(), cloudCamera);
    EXPECT_EQ(announced, 1);
    EXPECT_EQ(requestRefreshes, 1);
    EXPECT_EQ(navigation->topViewController(), page) << "still shown for its second";
    // Just past the second the page waits before it returns.
    loop->advance(1.1);
    EXPECT_NE(navigation->topViewController(), page);
}

// The answer 3004 leads to the offline layout here as well, but isNotOnline stays false, unlike
// after an opening load that finds the device offline. The two must not be treated as one flag.
TEST_F(SADeviceSetVCTest, ARefusedDeletionKeepsTheDevice) {
    open(cameraModel());
    cloud().force(refusedUndone("/v1/udms/device/del_devices", 3004));
    page->deleteClick();
    settle();
    auto alert = std::dynamic_pointer_cast<SADeviceDeleteAlertVC>(window->rootViewController()->presentedViewController());
    ASSERT_TRUE(alert);
    alert->block()("", 1);
    ASSERT_TRUE(waitFor([&] { return sent("/v1/udms/device/del_devices").size() == 1 && serviceClientsIdle(); }, 20));
    // Longer than the second after which a successful deletion returns, so the page still being on
    // top shows that no return was waiting.
    loop->advance(1.5);
    EXPECT_EQ(navigation->topViewController(), page);
    EXPECT_TRUE(page->isOfflineLayout());
    EXPECT_FALSE(page->isNotOnline());
    EXPECT_EQ(requestRefreshes, 0);
}

}  // namespace
