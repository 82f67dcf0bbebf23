// The SD card page of a first-generation camera against the local service's simulated camera over a window's
// data channel, on the run loop's clock: the card-state table, the states the device tells, an old device,
// the format's order (no card, recording, asking for the basic information first, the finish after the device's
// frames), the mode packets byte for byte, the read's 15 s counter and the data receiver another page holds.
#include "FirstGenerationWindowTestSupport.h"

#include <atomic>
#include <chrono>
#include <string>
#include <vector>

#include "SVProgressHUD/SVProgressHUD.h"
#include "UIKit/UIApplication.h"
#include "UIKit/UILabel.h"
#include "common/alerts/SAAlertView.h"
#include "common/tools/NBVTimeOutTools.h"
#include "settings/SANimbravaOneSdInfoController.h"
#include "settings/general/SADeviceDeleteVC.h"
#include "settings/storage/SANimbravaSdInfoCell.h"
#include "settings/storage/SAOneRecevieData_nStorage.h"

// A namespace of its own: the folder compiles as one unit, beside files with names of the same kind.
namespace FirstGenerationSdCard {

using namespace SettingsTest;
using namespace FirstGenerationTest;
using Page = SANimbravaOneSdInfoController;

constexpr int kWindow = 2;

// Another page's data receiver: counts what reaches it.
class OtherReceiver : public NimbravaSendDataDelegate {
public:
    void nimbravaSendDataCallBackChannel(int, int, const NSDictionary&) override {
        ++count;
        dispatch_async(dispatch_get_main_queue(), [] {});
    }
    std::atomic<int> count{0};
};

// The 20 bytes before an extended packet's text, then the text.
Bytes extended(uint32_t header, uint32_t extendType, const std::string& text = "") {
    Bytes bytes(20, 0);
    for (int i = 0; i < 4; ++i) {
        bytes[size_t(i)] = uint8_t(header >> (8 * i));
        bytes[size_t(4 + i)] = uint8_t(extendType >> (8 * i));
    }
    bytes.insert(bytes.end(), text.begin(), text.end());
    return bytes;
}

const Bytes kSdRead = extended(0x66, 1);
const Bytes kBasicRead{0x05, 0x40, 0, 0, 1, 0, 0, 0};

class FirstGenerationSdCardTest : public FirstGenerationWindowTest {
protected:
    void TearDown() override {
        if (page) page->viewWillDisappear(false);
        page.reset();
        for (const auto& view : window->subviews())
            if (std::dynamic_pointer_cast<SAOneRecordTypeView>(view) || std::dynamic_pointer_cast<SAAlertView>(view))
                view->removeFromSuperview();
        NBVTimeOutTools::sharedInstance()->invalidate();
        FirstGenerationWindowTest::TearDown();
    }

    ::testing::AssertionResult link() { return FirstGenerationWindowTest::link(kWindow); }
    // What the device keeps: its channel's (0) or the whole device's (-1).
    void keep(const std::string& key, const std::string& value, int channel = 0) {
        cloud().setDeviceSetting(firstCamera, channel, key, PlistValue(value));
    }
    void stopRecording() {
        keep("bRecEnable", "0");
        keep("bRecAlarmEnable", "0");
    }
    // The page as the settings page pushes it, both first reads answered unless told.
    void open(bool waitForAnswers = true) {
        page = NSNew<Page>();
        page->setChannelModel(cameraModel);
        page->selectLocalChannel = kWindow;
        show(NSNew<SABaseViewController>());
        navigation->pushViewController(page, false);
        window->layoutIfNeeded();
        if (waitForAnswers) {
            ASSERT_TRUE(answered()) << "the first reads had no answer";
        }
    }
    // Both reads answered (the SD card's answer stops its counter) and their rows refreshed.
    bool answered() {
        const bool ok = waitFor([&] {
            return page->storageModel() && page->deviceInfoDict() && !page->toFormatBool() && !page->isReadCounting();
        }, kDeviceWait);
        settle(0.1);
        return ok;
    }
    std::vector<Bytes> packets() const { return FirstGenerationWindowTest::packets(kWindow); }
    static std::string hudLine() {
        return SVProgressHUD::isVisible() ? SVProgressHUD::sharedView()->statusLabel()->text() : "";
    }
    static bool spinning() { return SVProgressHUD::isVisible() && hudLine().empty(); }
    NSInteger sections() const { return page->numberOfSectionsInTableView(*page->tableView()); }
    bool emptyViewShows() { return page->emptyImageView()->superview() == page->tableView(); }
    std::shared_ptr<SAAlertView> shownAlert() const {
        return std::dynamic_pointer_cast<SAAlertView>(window->viewWithTag(SAAlertView::alertTag));
    }
    static void collectTexts(const UIView::Ptr& view, std::vector<std::string>& texts) {
        if (auto label = std::dynamic_pointer_cast<UILabel>(view))
            if (!label->text().empty()) texts.push_back(label->text());
        if (auto button = std::dynamic_pointer_cast<UIButton>(view))
            texts.push_back(button->titleForState(UIControlStateNormal));
        for (const auto& child : view->subviews()) collectTexts(child, texts);
    }
    static bool holds(const UIView::Ptr& view, const std::string& text) {
        std::vector<std::string> texts;
        if (view) collectTexts(view, texts);
        return std::find(texts.begin(), texts.end(), text) != texts.end();
    }
    SADeviceDeleteVC::Ptr tipsShown() const {
        return std::dynamic_pointer_cast<SADeviceDeleteVC>(window->rootViewController()->presentedViewController());
    }
    void tapFormat() {
        ASSERT_TRUE(page->formatButton());
        page->formatButton()->sendActionsForControlEvents(UIControlEventTouchUpInside);
        settle(0.3);
    }
    // The tips confirmed as a person does; the format packet goes from a background queue.
    void confirmTips() {
        auto tips = tipsShown();
        ASSERT_TRUE(tips);
        EXPECT_EQ(tips->text(), localized("device_formatter_tips"));
        const size_t before = packets().size();
        tips->btnClick(tips->sureBtn());
        ASSERT_TRUE(waitFor([&] { return packets().size() > before; }, kDeviceWait));
        EXPECT_EQ(packets()[before], extended(0x66, 6));
    }
    // The mode chosen in the pop-up, as a person does; the packets sent for it.
    std::vector<Bytes> choose(const std::string& title) {
        page->didSelectRowAtIndexPath(*page->tableView(), NSIndexPath::indexPathForRow(3, 0));
        settle(0.3);
        auto popUp = page->recordTypeAlert();
        EXPECT_TRUE(popUp);
        if (!popUp) return {};
        for (const auto& item : popUp->mDataArr()) item->switchIsOn = item->title == title;
        sdk->clearDataSendRecord();
        popUp->sureButtonDidClicked();
        EXPECT_TRUE(answered());
        return packets();
    }
    std::vector<std::string> choiceTitles() const {
        std::vector<std::string> titles;
        for (const auto& item : page->getRccordTypeArr()) titles.push_back(item->title);
        return titles;
    }
    void snapshot(const std::string& name) {
        window->layoutIfNeeded();
        window->render();
        NimbravaTest::savePNG(window->snapshotBitmap().get(), "settings-first-sd-" + name + ".png");
    }

    Page::Ptr page;
};

// ---- The card's state ----

TEST(FirstGenerationSdCardModelTest, TheStatusTableAndWhatNoCardMeans) {
    const struct {
        const char* storage;
        const char* status;
        const char* key;
        const char* storageAfter;
        bool hasSd;
    } cases[] = {{"1", "1", "NO_format", "1", true}, {"1", "2", "Full", "1", true},   {"1", "3", "Using", "1", true},
                 {"1", "4", "Free", "1", true},      {"1", "0", "NO_device", "0", false}, {"1", "5", "NO_device", "0", false},
                 {"1", "-1", "NO_device", "0", false}, {"1", "", "NO_device", "0", false}, {"1", "x", "NO_device", "0", false},
                 {"0", "4", "Free", "0", false},     {"", "3", "Using", "", false}};
    for (const auto& item : cases) {
        SCOPED_TRACE(std::string(item.storage) + "/" + item.status);
        auto card = SAOneRecevieData_nStorage::modelWithItems(
            {{"nStorage", item.storage}, {"nStatus", item.status}, {"nTotalSize", "30528"}, {"nUsedSize", "1024"}});
        ASSERT_TRUE(card);
        EXPECT_EQ(card->after_status(), localized(item.key));
        EXPECT_NE(card->after_status(), item.key) << "the state has a text";
        EXPECT_EQ(card->nStatus(), item.status);
        EXPECT_EQ(card->nStorage, item.storageAfter);
        EXPECT_EQ(card->hasSd(), item.hasSd);
        EXPECT_EQ(card->nTotalSize, "30528");
        EXPECT_EQ(card->nUsedSize, "1024");
        EXPECT_TRUE(card->after_totalSize.empty());
    }
    // Without any item nothing is known: no card.
    auto none = SAOneRecevieData_nStorage::modelWithItems({});
    EXPECT_FALSE(none->hasSd());
    EXPECT_EQ(none->after_status(), localized("NO_device"));
}

TEST_F(FirstGenerationSdCardTest, TheStatesTheDeviceTellsAndThePageWithoutACard) {
    const struct {
        const char* scripted;  // nothing: what the recording gives
        bool records;
        const char* key;
        bool card;
    } cases[] = {{"", true, "Using", true}, {"", false, "Free", true}, {"1", false, "NO_format", true},
                 {"2", false, "Full", true}, {"0", false, "", false}};
    ASSERT_TRUE(link());
    for (const auto& item : cases) {
        SCOPED_TRACE(std::string(item.scripted) + (item.records ? " recording" : ""));
        if (*item.scripted) keep("nStatus", item.scripted);
        if (!item.records) stopRecording();
        keep("nTotalSize", "61056");
        keep("nUsedSize", "20480");
        sdk->clearDataSendRecord();
        open();
        // Both reads went out on the window: the SD card, then the basic information.
        const auto sent = packets();
        ASSERT_EQ(sent.size(), 2u);
        EXPECT_EQ(sent[0], kSdRead);
        EXPECT_EQ(sent[1], kBasicRead);
        EXPECT_FALSE(SVProgressHUD::isVisible());
        EXPECT_FALSE(page->isReadCounting()) << "the answer stops the read's counter";
        EXPECT_EQ(page->title(), localized("device_local_storage"));

        const auto& card = page->storageModel();
        EXPECT_EQ(card->hasSd(), item.card);
        EXPECT_EQ(sections(), item.card ? 1 : 0);
        EXPECT_EQ(page->footerView()->isHidden(), !item.card);
        EXPECT_EQ(emptyViewShows(), !item.card);
        // The status row shows a card's state; without one it keeps what it had (here nothing).
        EXPECT_EQ(page->saveStatusItem()->rightTitle, *item.key ? localized(item.key) : "");
        EXPECT_TRUE(page->formatButton()->isEnabled());
        if (item.card) {
            EXPECT_EQ(card->nTotalSize, "61056");
            EXPECT_EQ(card->nUsedSize, "20480");
            EXPECT_EQ(page->recordTypeStr(), localized(item.records ? "qzc_Manual_video" : "qzc_Stop_video"));
            // The usage row reads the card.
            auto usage = std::dynamic_pointer_cast<SANimbravaSdInfoCell>(
                page->cellForRowAtIndexPath(*page->tableView(), NSIndexPath::indexPathForRow(2, 0)));
            ASSERT_TRUE(usage);
            EXPECT_DOUBLE_EQ(usage->ratio(), 20480.0 / 61056.0);
            if (item.records) snapshot("with-card");
        } else {
            EXPECT_EQ(page->titleLab()->text(), localized("device_no_cardStorage"));
            // No format without a card.
            page->toFormatSdk();
            EXPECT_EQ(hudLine(), localized("noSDCard"));
            EXPECT_FALSE(tipsShown());
            snapshot("without-card");
        }
        page->viewWillDisappear(false);
        navigation->popViewControllerAnimated(false);
        page.reset();
        STProgressHUD::dismiss();
        settle();
    }
}

// ---- An old device ----

TEST_F(FirstGenerationSdCardTest, AnOldDeviceOffersStopAndRecordingAndSendsThemWithoutText) {
    keep("oldDevice", "1", -1);
    ASSERT_TRUE(link());
    open();
    EXPECT_TRUE(page->isOldDevice());
    EXPECT_FALSE(page->deviceInfoDict()->count("MobileQuality"));
    // It records: the card is "Using" and the mode row says recording.
    EXPECT_EQ(page->storageModel()->nStatus(), "3");
    EXPECT_EQ(page->recordType(), Page::RecordOld);
    EXPECT_EQ(page->recordTypeItem()->rightTitle, localized("qzc_Start_video"));
    EXPECT_EQ(choiceTitles(), (std::vector<std::string>{localized("qzc_Stop_video"), localized("qzc_Start_video")}));

    page->didSelectRowAtIndexPath(*page->tableView(), NSIndexPath::indexPathForRow(3, 0));
    settle(0.3);
    ASSERT_TRUE(page->recordTypeAlert());
    EXPECT_EQ(page->recordTypeAlert()->titleLabel()->text(), localized("Video_mode"));
    const auto& shown = page->recordTypeAlert()->mDataArr();
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_FALSE(shown[0]->switchIsOn);
    EXPECT_TRUE(shown[1]->switchIsOn) << "the current mode is marked";
    EXPECT_EQ(shown[1]->ext, "3");
    snapshot("old-device-modes");
    page->recordTypeAlert()->cancelButtonDidClicked();
    settle();

    auto sent = choose(localized("qzc_Stop_video"));
    ASSERT_EQ(sent.size(), 3u);
    EXPECT_EQ(sent[0], extended(0x66, 3));
    EXPECT_EQ(sent[1], kBasicRead);
    EXPECT_EQ(sent[2], kSdRead);
    EXPECT_FALSE(page->recordTypeAlert()) << "the pop-up goes";
    EXPECT_EQ(page->storageModel()->nStatus(), "4");
    EXPECT_EQ(page->recordTypeItem()->rightTitle, localized("qzc_Stop_video"));
    EXPECT_EQ(cloud().deviceSetting(firstCamera, 0, "bRecEnable"), PlistValue("0"));

    sent = choose(localized("qzc_Start_video"));
    ASSERT_EQ(sent.size(), 3u);
    EXPECT_EQ(sent[0], extended(0x66, 2));
    EXPECT_EQ(page->recordTypeItem()->rightTitle, localized("qzc_Start_video"));
    EXPECT_TRUE(page->isOldDevice()) << "never cleared while the page lives";
    snapshot("old-device");
}

// ---- Recording mode of a newer device ----

TEST_F(FirstGenerationSdCardTest, ModePacketsByteForByteAndTheRowFromTheReadsThatFollow) {
    ASSERT_TRUE(link());
    open();
    EXPECT_FALSE(page->isOldDevice());
    EXPECT_EQ(choiceTitles(), (std::vector<std::string>{localized("qzc_Stop_video"), localized("qzc_Manual_video"),
                                                         localized("qzc_Alarm_video")}));
    const struct {
        const char* title;
        Bytes packet;
        const char* row;
    } cases[] = {{"qzc_Alarm_video", extended(0x66, 7, "storageMode=2;"), "qzc_Alarm_video"},
                 {"qzc_Stop_video", extended(0x66, 2, "bRecEnable=0;bRecAlarmEnable=0;"), "qzc_Stop_video"},
                 {"qzc_Manual_video", extended(0x66, 7, "storageMode=1;"), "qzc_Manual_video"}};
    for (const auto& item : cases) {
        SCOPED_TRACE(item.title);
        const auto sent = choose(localized(item.title));
        ASSERT_EQ(sent.size(), 3u);
        EXPECT_EQ(sent[0], item.packet);
        EXPECT_EQ(sent[1], kBasicRead);
        EXPECT_EQ(sent[2], kSdRead);
        EXPECT_EQ(page->recordTypeItem()->rightTitle, localized(item.row));
    }
    // Nothing chosen reads as stop.
    sdk->clearDataSendRecord();
    page->changeRecordType(nullptr);
    ASSERT_TRUE(answered());
    ASSERT_FALSE(packets().empty());
    EXPECT_EQ(packets()[0], extended(0x66, 2, "bRecEnable=0;bRecAlarmEnable=0;"));
}

// Basic information that records with a "storageMode" of neither 1 nor 2 keeps the mode shown.
TEST_F(FirstGenerationSdCardTest, AnUnknownStorageModeKeepsTheModeShown) {
    ASSERT_TRUE(link());
    keep("storageMode", "2");
    keep("bRecAlarmEnable", "1");
    open();
    EXPECT_EQ(page->recordTypeItem()->rightTitle, localized("qzc_Alarm_video"));
    keep("storageMode", "0");
    keep("bRecEnable", "1");
    page->getRecordType();
    ASSERT_TRUE(answered());
    EXPECT_EQ(page->deviceInfoDict()->at("storageMode"), "0");
    EXPECT_EQ(page->recordType(), Page::RecordAlarm);
}

// ---- Formatting ----

TEST_F(FirstGenerationSdCardTest, RecordingBlocksTheFormat) {
    ASSERT_TRUE(link());
    for (const auto& [key, value] : {std::pair{"bRecEnable", "1"}, std::pair{"bRecAlarmEnable", "1"}}) {
        SCOPED_TRACE(key);
        stopRecording();
        keep(key, value);
        open();
        sdk->clearDataSendRecord();
        tapFormat();
        auto alert = shownAlert();
        ASSERT_TRUE(alert);
        EXPECT_TRUE(holds(alert, localized("alert")));
        EXPECT_TRUE(holds(alert, localized("stopVideoFirst")));
        EXPECT_TRUE(holds(alert, localized("sure")));
        EXPECT_FALSE(tipsShown());
        settle();
        EXPECT_TRUE(packets().empty()) << "nothing is sent";
        snapshot("recording-alert");
        auto sure = std::dynamic_pointer_cast<UIButton>(alert->contentView()->viewWithTag(SAAlertView::firstButtonTag));
        ASSERT_TRUE(sure);
        EXPECT_EQ(sure->titleForState(UIControlStateNormal), localized("sure"));
        sure->sendActionsForControlEvents(UIControlEventTouchUpInside);
        settle();
        EXPECT_FALSE(shownAlert());
        page->viewWillDisappear(false);
        navigation->popViewControllerAnimated(false);
        page.reset();
        settle();
    }
}

// The finish comes as kind 3 once the device has sent its scripted frames: the toast, the usage at 0 at once, a
// new read. The read's counter, stopped by its answer, no longer ends the format's spinner at 15 s.
TEST_F(FirstGenerationSdCardTest, TheFormatEndsWithTheDevicesFinishAfterItsFrames) {
    constexpr int kFrames = 75;  // three seconds of video
    ASSERT_TRUE(link());
    stopRecording();
    keep("formatAfterFrames", std::to_string(kFrames), -1);
    open();
    EXPECT_EQ(page->storageModel()->nUsedSize, "1024");
    tapFormat();
    snapshot("format-tips");
    const auto sentAt = std::chrono::steady_clock::now();
    confirmTips();
    EXPECT_TRUE(spinning());
    // The spinner outlives the read's 15 s.
    loop->advance(15);
    EXPECT_TRUE(spinning()) << "an old read's counter ended the format's spinner";

    // The finish: the usage at 0 at once and a new read, whose end shows the success.
    const size_t before = packets().size();
    ASSERT_TRUE(waitFor([&] { return packets().size() > before; }, kDeviceWait));
    const double waited = std::chrono::duration<double>(std::chrono::steady_clock::now() - sentAt).count();
    EXPECT_GE(waited, (kFrames - 5) / 25.0) << "answered before its frames";
    EXPECT_EQ(packets().back(), kSdRead);
    EXPECT_EQ(page->storageModel()->nUsedSize, "0") << "0 used until the new read answers";
    ASSERT_TRUE(waitFor([&] { return !hudLine().empty(); }, kDeviceWait));
    EXPECT_EQ(hudLine(), localized("device_formatter_success"));
    EXPECT_FALSE(page->isReadCounting());
    EXPECT_EQ(page->storageModel()->nUsedSize, "0");
    EXPECT_EQ(cloud().deviceSetting(firstCamera, 0, "nUsedSize"), PlistValue("0"));
    snapshot("formatted");
}

// A format tapped while the basic information is out waits for it and goes on with the next SD-card answer.
TEST_F(FirstGenerationSdCardTest, AFormatBetweenAModeChangeAndItsReadsGoesOnAfterThem) {
    ASSERT_TRUE(link());
    stopRecording();
    open();
    sdk->clearDataSendRecord();
    page->changeRecordType(page->getRccordTypeArr()[0]);
    ASSERT_FALSE(page->deviceInfoDict());
    page->toFormatSdk();
    EXPECT_TRUE(page->toFormatBool());
    EXPECT_FALSE(tipsShown());
    ASSERT_TRUE(answered());
    settle(0.3);
    EXPECT_FALSE(page->toFormatBool());
    ASSERT_TRUE(tipsShown()) << "the format went on";
    const auto sent = packets();
    ASSERT_EQ(sent.size(), 4u);
    EXPECT_EQ(sent[0], extended(0x66, 2, "bRecEnable=0;bRecAlarmEnable=0;"));
    EXPECT_EQ(sent[1], kBasicRead);
    EXPECT_EQ(sent[2], kSdRead);
    EXPECT_EQ(sent[3], kBasicRead);
    tipsShown()->btnClick(tipsShown()->cancelBtn());
    settle();
}

// ---- The read's counter ----

TEST_F(FirstGenerationSdCardTest, WithoutAnAnswerTheReadsCounterEndsTheSpinnerAt15Seconds) {
    // A connection keeps the faults of its login.
    NimbravaTest::DeviceFaults silent;
    silent.dataReply = "silent";
    cloud().setDeviceFaults(firstCamera, silent);
    ASSERT_TRUE(link());
    open(false);
    ASSERT_TRUE(waitFor([&] { return packets().size() == 2; }, kDeviceWait));
    settle(0.1);
    EXPECT_TRUE(spinning());
    EXPECT_TRUE(page->isReadCounting());
    // The call is the first tick: the handler runs 14 s later.
    loop->advance(13.5);
    EXPECT_TRUE(spinning());
    loop->advance(1);
    settle(0.1);
    EXPECT_FALSE(SVProgressHUD::isVisible());
    EXPECT_FALSE(page->isReadCounting());
    EXPECT_FALSE(page->storageModel());
    EXPECT_EQ(sections(), 0);
    EXPECT_TRUE(emptyViewShows()) << "the rows refreshed from what is known";
    EXPECT_FALSE(page->formatButton()->isEnabled());
}

// Another page that started the shared counter after this page's read keeps its pending block when the read's
// answer comes, and when this page is left.
TEST_F(FirstGenerationSdCardTest, TheReadsAnswerLeavesAnotherPagesCounterRunning) {
    ASSERT_TRUE(link());
    open();
    keep("nUsedSize", "4096");
    int otherExpired = 0;
    page->getSdInfo();
    NBVTimeOutTools::sharedInstance()->fireWithInfo(PlistValue(""), 15, [&](const PlistValue&) { ++otherExpired; });
    EXPECT_FALSE(page->isReadCounting());
    ASSERT_TRUE(waitFor([&] { return page->storageModel()->nUsedSize == "4096"; }, kDeviceWait));
    settle(0.1);
    EXPECT_TRUE(NBVTimeOutTools::sharedInstance()->timer()) << "another page's counter was stopped";
    page->viewWillDisappear(false);
    loop->runUntilIdle();
    EXPECT_TRUE(NBVTimeOutTools::sharedInstance()->timer());
    loop->advance(14.5);
    EXPECT_EQ(otherExpired, 1);
}

// ---- The data receiver ----

TEST_F(FirstGenerationSdCardTest, DestroyingThePageKeepsAReceiverAnotherPageSetSince) {
    ASSERT_TRUE(link());
    open();
    auto other = std::make_shared<OtherReceiver>();
    sdk->setNimbravaSendDataDelegate(other);
    page->viewWillDisappear(false);
    navigation->popViewControllerAnimated(false);
    settle();
    std::weak_ptr<Page> gone = page;
    page.reset();
    // An answer still on its way to the main queue holds the page until it is handled.
    ASSERT_TRUE(waitFor([&] { return gone.expired(); }, kDeviceWait));
    EXPECT_EQ(SAOneSendData::sendRemoteGetBasicInfo(kWindow), 0);
    ASSERT_TRUE(waitFor([&] { return other->count > 0; }, kDeviceWait)) << "the other page lost its answers";

    // A page that was the receiver when it went leaves none behind: later answers reach nobody, harmlessly.
    open();
    page->viewWillDisappear(false);
    navigation->popViewControllerAnimated(false);
    settle();
    gone = page;
    page.reset();
    ASSERT_TRUE(waitFor([&] { return gone.expired(); }, kDeviceWait));
    const int before = other->count;
    sdk->clearDataSendRecord();
    SAOneSendData::getSdInfoWithchannel(kWindow);
    ASSERT_TRUE(waitFor([&] { return !packets().empty(); }, kDeviceWait));
    settle(0.5);
    EXPECT_EQ(other->count, before);
}

}  // namespace FirstGenerationSdCard
