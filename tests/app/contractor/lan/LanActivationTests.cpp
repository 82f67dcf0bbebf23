// The contractor's LAN search and batch activation against the local cloud's simulated devices, each test on a
// Wi-Fi network of its own and on the manual clock: the list filter, the password rule and the alert's limit,
// batches of 1, 3 and 40 devices sent 100 ms apart, refused, silent, late, repeated and foreign answers, the
// batch time-out, select all, the end buttons and leaving in the middle of a batch.
#include <gtest/gtest.h>

#include <mutex>
#include <thread>

#include "Foundation/NSBundle.h"
#include "Foundation/NSLog.h"
#include "Foundation/NSString.h"
#include "QZSPlayerSDK/QZSPlayerSDK.h"
#include "SystemConfiguration/CaptiveNetwork.h"
#include "app/adddevice/AddDeviceServiceTest.h"
#include "common/alerts/SAAlertView.h"
#include "contractor/SAContractorsActiveCell.h"
#include "contractor/SAContractorsLanSearchController.h"

namespace NimbravaTest {
namespace {

// Eleven characters of three kinds, so it passes devicePwdIsStrong and fits the alert's limit of
// 15. The batch test also looks for this text in the log, so it must stay distinctive enough not
// to turn up there by chance.
const std::string kPassword = "Install2024";

// What the code logs, from any thread.
class LockedLogCapture {
public:
    LockedLogCapture() {
        NimbravaSetLogHandler([this](const std::string& text) {
            std::lock_guard lock(_mutex);
            _text += text + "\n";
        });
    }
    // The handler holds a bare pointer to this object, so it has to be taken out before the mutex
    // and the text are destroyed.
    ~LockedLogCapture() { NimbravaSetLogHandler({}); }
    std::string text() {
        std::lock_guard lock(_mutex);
        return _text;
    }

private:
    std::mutex _mutex;
    std::string _text;
};

// Fixture shared by the tests below. The page is driven through its own buttons and read through
// its public members, while the clock moves only as a test advances it and the device exchanges
// run until drain() sees them end.
class LanActivationTest : public AddDeviceServiceTest {
protected:
    void SetUp() override {
        AddDeviceServiceTest::SetUp();
        clearHud();
        // The network is named after the running test. Devices are found by network name, so
        // cameras placed by one test do not appear in another test's list.
        network = std::string("Act") + testing::UnitTest::GetInstance()->current_test_info()->name();
        network = network.substr(0, 60);
        CNSetSupportedInterfaces(NSArray{"en0"});
        // The page has to see the same name that placeFresh gives the cloud; the batch test checks
        // that it also goes out in the wifi member of the activation requests.
        CNSetCurrentNetworkInfo("en0", NSDictionary{{kCNNetworkInfoKeySSID, network}});
        sdk->setDeviceEndpoint("127.0.0.1", cloud->devicePort());
        sdk->setConnectTimeout(10);
        // The SDK object is a shared instance and keeps its record between tests. Without this,
        // activationsSent() would also count requests of an earlier test.
        sdk->clearLanRequestRecord();
    }
    void TearDown() override {
        // The delegate goes first, so that answers still on their way no longer reach a page the
        // test is done with. The 30 seconds are longer than a batch's time-out, so timers left by
        // a test run out before the next one starts.
        sdk->setDeviceSearchDelegate({});
        loop->advance(30);
        waitFor([&] { return sdk->lanExchangesUnderWay() == 0; }, 20);
        for (const auto& serial : placed) cloud->setLanDeviceAnswer(serial, "");
        // The alert hangs on the window and not on the page's view, so a test that stops early
        // could leave it there for the next test to find.
        if (auto alert = window->viewWithTag(SAAlertView::alertTag)) alert->removeFromSuperview();
        CNResetForTesting();
        AddDeviceServiceTest::TearDown();
    }
    // Factory-fresh cameras on the test's network, at once.
    void placeFresh(const std::vector<std::string>& serials) {
        cloud->placeFreshLanDevices(network, serials);
        // Remembered so that TearDown can reset the answer of the devices placed here; a device
        // added by another route has to be appended by hand.
        placed.insert(placed.end(), serials.begin(), serials.end());
    }
    // Pads the index to four digits and counts from 0: ("LANS", 4) gives LANS0000 to LANS0003.
    // Equal lengths make serial order the same as number order, so an index is also the row. The
    // count must not exceed 10000, since the padding length is unsigned and would wrap for a fifth
    // digit.
    std::vector<std::string> numbered(const std::string& stem, int count) {
        std::vector<std::string> serials;
        for (int i = 0; i < count; ++i) {
            std::string number = std::to_string(i);
            serials.push_back(stem + std::string(4 - number.size(), '0') + number);
        }
        return serials;
    }
    // The SDK's exchanges ended and what they handed on reached the page.
    void drain() {
        // The order matters: an answer is first handed over by the SDK and then handled on the
        // loop, so the loop can be run empty only after the exchanges have ended. The layout pass
        // comes last, for views changed by those answers.
        EXPECT_TRUE(waitFor([&] { return sdk->lanExchangesUnderWay() == 0; }, 20));
        loop->runUntilIdle();
        window->layoutIfNeeded();
    }
    SAContractorsLanSearchController::Ptr openSearch() {
        // A plain controller lies beneath the page so that there is something to go back to. The
        // page starts its first search by itself on being shown, which is why drain() is enough to
        // fill the list.
        show(NSNew<SABaseViewController>());
        page = NSNew<SAContractorsLanSearchController>();
        navigation->pushViewController(page, false);
        window->layoutIfNeeded();
        drain();
        return page;
    }
    std::vector<std::string> listed() const {
        std::vector<std::string> serials;
        for (const auto& model : page->deviceArr) serials.push_back(model->sn);
        return serials;
    }
    // Reloads before it looks, so the cell shows the model as it is now. A cell kept from an
    // earlier call may be out of date after a tap, so call this again instead of holding on to it.
    // The result is null when there is no such row.
    SAContractorsActiveCell::Ptr row(NSInteger index) {
        page->tableView->reloadData();
        window->layoutIfNeeded();
        // Scrolled to only when it is off screen.
        if (!page->tableView->cellForRowAtIndexPath({0, index})) {
            page->tableView->scrollToRowAtIndexPath({0, index}, UITableViewScrollPositionMiddle, false);
            window->layoutIfNeeded();
        }
        return std::dynamic_pointer_cast<SAContractorsActiveCell>(page->tableView->cellForRowAtIndexPath({0, index}));
    }
    SALanAddSectionHeaderView::Ptr header() {
        // Back at the top: the header shows.
        page->tableView->setContentOffset(CGPointMake(0, -page->tableView->adjustedContentInset().top));
        page->tableView->reloadData();
        window->layoutIfNeeded();
        return std::dynamic_pointer_cast<SALanAddSectionHeaderView>(page->tableView->headerViewForSection(0));
    }
    static void tap(const UIButton::Ptr& button) { button->sendActionsForControlEvents(UIControlEventTouchUpInside); }
    // Presses the header's toggle, so a second call with all devices chosen would clear the
    // choice. A failed ASSERT here leaves this helper but not the test that called it.
    void selectAll() {
        auto top = header();
        ASSERT_TRUE(top);
        tap(top->selectedButton);
        window->layoutIfNeeded();
    }
    // The bottom button's alert with the password typed and its second button pressed.
    void enterPassword(const std::string& password) {
        // At least one device must be chosen, otherwise no alert opens and the helper stops at the
        // first ASSERT.
        tap(page->activeBtn);
        ASSERT_TRUE(page->alertView);
        auto field = page->alertView->inputTextField();
        ASSERT_TRUE(field);
        field->setText(password);
        // Text set from code does not report an edit the way typing does, so the alert is told of
        // the change by hand before its button is pressed.
        page->alertView->changedTextField(*field);
        page->alertView->buttonClicked(page->alertView->sureButton());
        // Runs what is already due without moving the clock. The batch has begun after this, but
        // its first request still waits for its timer.
        loop->runUntilIdle();
    }
    // The activation requests handed to the SDK so far, serials in order.
    std::vector<std::string> activationsSent() const {
        std::vector<std::string> serials;
        // The record holds the searches as well, so it is filtered by method. A serial sent twice
        // would appear twice, which lets a comparison with the expected list catch repeats.
        for (const auto& request : sdk->lanRequestRecord())
            if (request.at("method").stringValue() == "activate_device_req") serials.push_back(request.at("device_id").stringValue());
        return serials;
    }
    // Every request of the batch leaves (100 ms apart) and what the devices said arrives.
    // (A timer's shortest interval is 0.1 ms, so the first leaves just after the password was taken.)
    void sendBatch(size_t devices) {
        for (size_t i = 0; i < devices; ++i) {
            // For three devices the clock stands at 0.001, 0.101 and 0.201 s after the steps.
            // Draining in between means that a device's answer is handled before the next request
            // leaves, which the tests on late and repeated answers build on.
            loop->advance(i == 0 ? kFirst : SAContractorsLanSearchController::kSendInterval);
            drain();
        }
    }
    // One millisecond: ten times the shortest timer interval, yet far below the 100 ms between
    // sends, so exactly one request falls due.
    static constexpr NSTimeInterval kFirst = 0.001;
    std::string statusTitle(NSInteger index) {
        auto cell = row(index);
        // Asks for the title of the button's present state, because a succeeded row has its button
        // disabled and a failed one has it enabled. A missing row gives a readable text in the
        // failure message instead of a crash.
        return cell ? cell->statusButton->titleForState(cell->statusButton->state()) : std::string("(no row)");
    }
    static std::string alertTitle(const SAAlertView::Ptr& alert) {
        std::string found;
        // Walks the views depth first, parents before children, and keeps the first label with
        // text. It therefore returns the title only as long as the title comes before the message
        // in the view tree. It is a std::function because the lambda calls itself.
        std::function<void(const UIView::Ptr&)> look = [&](const UIView::Ptr& view) {
            if (auto label = std::dynamic_pointer_cast<UILabel>(view); label && found.empty() && !label->text().empty())
                found = label->text();
            for (const auto& sub : view->subviews()) look(sub);
        };
        if (alert) look(alert->contentView());
        return found;
    }

    std::string network;
    std::vector<std::string> placed;
    // An owning pointer: the page lives on after it is popped, so tests can read its state after
    // leaving. It has to be reset before one can check that nothing else keeps the page.
    SAContractorsLanSearchController::Ptr page;
    QZSPlayerSDK::Ptr sdk = QZSPlayerSDK::shareInstanceSDK();
};

TEST_F(LanActivationTest, TheFilterKeepsFactoryFreshSerialsThatStartWithNoneOfTheMarkedPrefixes) {
    struct Case {
        const char* serial;
        bool listed;
    };
    // The marks are TMP, C and H in either case, and they count only at the start: XTMP0001 and
    // AHC00001 contain them further in and are kept. An empty serial is refused.
    const Case cases[] = {{"LANA0001", true}, {"XTMP0001", true}, {"AHC00001", true},  {"TMP00001", false},
                          {"tmp00002", false}, {"TmP00003", false}, {"C0000001", false}, {"c0000002", false},
                          {"H0000001", false}, {"h0000002", false}, {"", false}};
    for (const Case& each : cases) EXPECT_EQ(SAContractorsLanSearchController::canAddToList(each.serial), each.listed) << each.serial;

    std::vector<std::string> serials, expected;
    // The empty serial is tested against the rule alone; it is not placed as a device.
    for (const Case& each : cases)
        if (*each.serial) serials.push_back(each.serial);
    placeFresh(serials);
    WorldDevice activated;
    activated.serial = "LANB0001";
    activated.accessProtocol = "ROROZEDA2";
    activated.password = "own-pass-01";
    activated.ip = "192.168.9.9";
    // On the same network as the fresh ones, so its absence from the list comes from its being
    // activated and not from being out of reach.
    activated.wifi = network;
    cloud->addWorldDevice(activated);
    placed.push_back(activated.serial);
    openSearch();
    // The world answers in serial order; the activated device is not listed.
    EXPECT_EQ(listed(), (std::vector<std::string>{"AHC00001", "LANA0001", "XTMP0001"}));
    EXPECT_FALSE(page->tableView->isHidden());
    EXPECT_FALSE(page->reSearchView->isHidden());
    EXPECT_TRUE(page->defaultView->isHidden());
    EXPECT_FALSE(page->activeBtn->isEnabled());
    EXPECT_EQ(page->activeBtn->titleForState(UIControlStateNormal), localized("device_activation"));
    EXPECT_EQ(row(1)->titleLabel->text(), "LANA0001");
    // Searching backwards from position 0 can match only at the very start, so this is a test for
    // the prefix.
    EXPECT_EQ(row(1)->ipLabel->text().rfind("192.168.", 0), 0u);
    EXPECT_EQ(header()->titleLabel->text(), localized("device_activation"));
    EXPECT_FALSE(header()->selectedButton->isHidden());
    saveArtifact("contractor_lan_list");
}

TEST_F(LanActivationTest, RepliesWithoutDevicesOrWithRepeatsOrJunkAreReadSafely) {
    // No device has been placed on this test's network, so the first search comes back empty and
    // the page shows its no-data view.
    openSearch();
    EXPECT_TRUE(page->tableView->isHidden());
    EXPECT_FALSE(page->defaultView->noDataView->isHidden());
    saveArtifact("contractor_lan_none");
    struct Case {
        const char* name;
        PlistValue reply;
        std::vector<std::string> listed;
    };
    // An active_status of 2 marks a device still to be activated and 1 an activated one, which the
    // list leaves out.
    const NSDictionary fresh{{"sn", "LANZ0001"}, {"ip", "192.168.3.3"}, {"active_status", 2}};
    const NSDictionary other{{"sn", "LANZ0002"}, {"ip", "192.168.3.4"}, {"active_status", 2}};
    // Each reply replaces the list instead of adding to it, so the cases do not build on each
    // other. A repeated serial is listed once, at its first place: fresh, other, fresh gives
    // LANZ0001, LANZ0002. The last case must keep an empty list, as the ignored replies below are
    // compared with it.
    const Case cases[] = {
        {"one device", PlistValue(NSDictionary{{"method", "search_device"}, {"devices", NSArray{fresh}}}), {"LANZ0001"}},
        {"no devices", PlistValue(NSDictionary{{"method", "search_device"}}), {}},
        {"devices not a list", PlistValue(NSDictionary{{"method", "search_device"}, {"devices", "LANZ0001"}}), {}},
        {"a serial twice", PlistValue(NSDictionary{{"method", "search_device"}, {"devices", NSArray{fresh, other, fresh}}}),
         {"LANZ0001", "LANZ0002"}},
        {"junk records", PlistValue(NSDictionary{{"method", "search_device"}, {"devices", NSArray{"x", 5, NSDictionary{}, other}}}),
         {"LANZ0002"}},
        // Members are mapped by key, a number in a text as a number.
        {"a status as text", PlistValue(NSDictionary{{"method", "search_device"},
                                                     {"devices", NSArray{NSDictionary{{"sn", "LANZ0003"}, {"active_status", "2"}}}}}),
         {"LANZ0003"}},
        {"activated", PlistValue(NSDictionary{{"method", "search_device"},
                                              {"devices", NSArray{NSDictionary{{"sn", "LANZ0004"}, {"active_status", 1}}}}}),
         {}},
    };
    for (const Case& each : cases) {
        SCOPED_TRACE(each.name);
        // Handed over from another thread, so the page has to pass the reply on to the loop before
        // it touches its views. The join makes sure that the work is queued before the loop runs.
        std::thread([this, reply = each.reply] { page->deviceSearchCallBackData(reply); }).join();
        loop->runUntilIdle();
        EXPECT_EQ(listed(), each.listed);
        EXPECT_EQ(page->tableView->isHidden(), each.listed.empty());
        EXPECT_EQ(page->defaultView->isHidden(), !each.listed.empty());
        if (each.listed.empty()) {
            EXPECT_FALSE(page->defaultView->noDataView->isHidden());
        }
    }
    // Not a dictionary, no method, another method: nothing changes.
    for (const PlistValue& ignored : {PlistValue("search_device"), PlistValue(NSDictionary{{"devices", NSArray{fresh}}}),
                                      PlistValue(NSDictionary{{"method", "hello"}, {"devices", NSArray{fresh}}})}) {
        std::thread([this, ignored] { page->deviceSearchCallBackData(ignored); }).join();
        loop->runUntilIdle();
        // The list is empty at this point, so a reply wrongly accepted would show up as LANZ0001.
        EXPECT_EQ(listed(), cases[std::size(cases) - 1].listed);
    }
}

TEST_F(LanActivationTest, SelectAllThenDeselectingOneLeavesSelectAllOffAndOneFewerChosen) {
    placeFresh(numbered("LANS", 4));
    openSearch();
    ASSERT_EQ(page->deviceArr.size(), 4u);
    selectAll();
    EXPECT_EQ(page->toActiveArr.size(), 4u);
    EXPECT_TRUE(page->activeBtn->isEnabled());
    for (NSInteger i = 0; i < 4; ++i) EXPECT_TRUE(row(i)->selectedButton->isSelected());
    EXPECT_TRUE(header()->selectedButton->isSelected());
    EXPECT_EQ(header()->totalCountLabel->text(), NSString::stringWithFormat(localized("lan_search_result"), 4));
    saveArtifact("contractor_lan_chosen");
    tap(row(2)->selectedButton);
    EXPECT_EQ(page->toActiveArr.size(), 3u);
    EXPECT_FALSE(page->deviceArr[2]->isSelected);
    // The header on screen is checked before header() is called, because that reloads the table
    // and could cover up a header that was not updated by the row's tap.
    EXPECT_FALSE(page->headerView->selectedButton->isSelected());
    EXPECT_FALSE(header()->selectedButton->isSelected());
    EXPECT_TRUE(page->activeBtn->isEnabled());
    // Deselecting all turns the button off; choosing one turns it on.
    tap(header()->selectedButton);
    // With three of four chosen, select all counts as off, so this tap adds the missing one
    // instead of clearing. The next tap, with all four chosen, clears them.
    EXPECT_TRUE(page->toActiveArr.size() == 4u);
    tap(header()->selectedButton);
    EXPECT_TRUE(page->toActiveArr.empty());
    EXPECT_FALSE(page->activeBtn->isEnabled());
    tap(row(0)->selectedButton);
    EXPECT_EQ(page->toActiveArr.size(), 1u);
    EXPECT_TRUE(page->activeBtn->isEnabled());
    EXPECT_EQ(row(0)->selectedButton->accessibilityIdentifier(), "lanActiveSelect0");
    EXPECT_EQ(header()->selectedButton->accessibilityIdentifier(), "lanSelectAll");
    EXPECT_EQ(page->activeBtn->accessibilityIdentifier(), "lanActiveButton");
    // Nothing chosen: the button does nothing.
    tap(row(0)->selectedButton);
    // Called directly, past the disabled button, to show that the method itself checks for an
    // empty choice.
    page->toActiveAlert();
    EXPECT_FALSE(page->alertView);
}

TEST_F(LanActivationTest, ThePasswordRuleAndTheAlertsLimitRefuseWeakOrLongPasswordsAndSendNothing) {
    struct Case {
        const char* password;
        bool strong;
    };
    // A password needs 8 to 15 characters of at least two kinds among small letters, capitals,
    // digits and symbols. "abc1234" has two kinds but 7 characters, "12345678" has the length but
    // one kind, and the last two cases have 15 and 16 characters.
    const Case cases[] = {{"abcdefgh", false},        {"abc1234", false},          {"", false},
                          {"ABCDEFGH", false},        {"12345678", false},         {"!@#$%^&*", false},
                          {"abcdefg1", true},         {"ABCDEFG!", true},          {"abcdEFGH", true},
                          {"1234567!", true},         {"Abcdefghijklmn1", true},   {"Abcdefghijklmno1", false}};
    for (const Case& each : cases) EXPECT_EQ(SAContractorsLanSearchController::devicePwdIsStrong(each.password), each.strong) << each.password;

    placeFresh({"LANP0001"});
    openSearch();
    tap(row(0)->selectedButton);
    tap(page->activeBtn);
    auto alert = page->alertView;
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->inputLenth(), 15);
    EXPECT_TRUE(alert->notAutoHidden());
    ASSERT_TRUE(alert->inputTextField0());
    EXPECT_EQ(alert->inputTextField0()->text(), "admin");
    auto field = alert->inputTextField();
    ASSERT_TRUE(field);
    EXPECT_EQ(field->accessibilityIdentifier(), "lanActivePassword");
    EXPECT_EQ(field->placeholder(), localized("write_device_pwd_please"));
    EXPECT_TRUE(field->isSecureTextEntry());
    // Typing stops at the limit.
    field->becomeFirstResponder();
    // Keys go in one at a time, as from a keyboard, so the limit is applied to each. Of the 18
    // keys the first 15 stay and XYZ is dropped.
    for (char key : std::string("Abcdefghijklmn1XYZ")) field->insertText(std::string(1, key));
    EXPECT_EQ(field->text(), "Abcdefghijklmn1");
    field->resignFirstResponder();
    settle(1);
    saveArtifact("contractor_lan_password_alert");

    // One password fails by kind and the other by length: "abcdefgh" is all small letters, "Ab1"
    // has three kinds but only three characters.
    for (const char* weak : {"abcdefgh", "Ab1"}) {
        SCOPED_TRACE(weak);
        field->setText(weak);
        alert->changedTextField(*field);
        alert->buttonClicked(alert->sureButton());
        loop->runUntilIdle();
        EXPECT_EQ(hudText(), localized("device_pwd_rule"));
        // The alert stays for another try and nothing was sent.
        EXPECT_EQ(page->alertView, alert);
        EXPECT_TRUE(alert->superview());
        EXPECT_FALSE(page->batchUnderWay());
        // A second is far longer than the delay before a first request, so a batch started by
        // mistake would show in the record.
        loop->advance(1);
        EXPECT_TRUE(activationsSent().empty());
        // Cleared so that the next round cannot pass on the message left by this one.
        clearHud();
    }
    // The first button closes it.
    alert->buttonClicked(std::dynamic_pointer_cast<UIButton>(alert->viewWithTag(SAAlertView::firstButtonTag)));
    loop->runUntilIdle();
    EXPECT_FALSE(alert->superview());
    EXPECT_TRUE(activationsSent().empty());
}

TEST_F(LanActivationTest, BatchesOfOneThreeAndFortyDevicesLeaveOneRequestEvery100msAndAllSucceed) {
    // Cut to 56 characters before the size is added. This test's name is longer than that, so the
    // number ends up within the 60 characters SetUp allows and the three networks stay distinct.
    const std::string base = network.substr(0, 56);
    for (const int size : {1, 3, 40}) {
        SCOPED_TRACE(size);
        // A network for each size: the devices left out of one stay factory-fresh.
        network = base + std::to_string(size);
        CNSetCurrentNetworkInfo("en0", NSDictionary{{kCNNetworkInfoKeySSID, network}});
        // The size is part of the stem, so no serial occurs in two rounds: LN1X0000, LN3X0000,
        // LN40X0000.
        const auto serials = numbered("LN" + std::to_string(size) + "X", size);
        placeFresh(serials);
        // Two devices not chosen leave the list when the batch starts.
        placeFresh({"ZZZ" + std::to_string(size) + "A", "ZZZ" + std::to_string(size) + "B"});
        sdk->clearLanRequestRecord();
        // Set up before the page opens, so it covers the search, the alert and the whole batch;
        // the password is looked for in it at the end of the round.
        LockedLogCapture log;
        openSearch();
        ASSERT_EQ(page->deviceArr.size(), size_t(size) + 2);
        selectAll();
        // The ZZZ serials sort behind the LN ones, so the two extra devices are the last two rows.
        // After the first tap the other one is still at its place, since deselecting does not
        // remove a row.
        tap(row(NSInteger(size))->selectedButton);
        tap(row(NSInteger(size) + 1)->selectedButton);
        ASSERT_EQ(page->toActiveArr.size(), size_t(size));
        enterPassword(kPassword);
        EXPECT_FALSE(page->alertView);
        // count holds the answers still awaited. It starts at the batch's size and reaches 0 when
        // all have answered.
        EXPECT_EQ(page->count, size);
        EXPECT_TRUE(page->batchUnderWay());
        EXPECT_TRUE(activationsSent().empty());
        // The first leaves at once, each next one 100 ms later, never earlier.
        NSTimeInterval now = 0;
        // Turns times since the start of the batch into steps of the clock, so rounding and
        // earlier steps do not shift the later checks. Times must be passed in rising order.
        const auto advanceTo = [&](NSTimeInterval when) {
            loop->advance(when - now);
            now = when;
        };
        for (int i = 0; i < size; ++i) {
            const NSTimeInterval due = SAContractorsLanSearchController::kSendInterval * i;
            if (i > 0) {
                // For the third device, due at 0.2 s, the record still holds two requests at 0.198
                // s and holds three at 0.201 s.
                advanceTo(due - 0.002);
                EXPECT_EQ(activationsSent().size(), size_t(i));
            }
            advanceTo(due + kFirst);
            ASSERT_EQ(activationsSent().size(), size_t(i) + 1);
            drain();
        }
        EXPECT_EQ(activationsSent(), serials);
        for (const auto& request : sdk->lanRequestRecord()) {
            if (request.at("method").stringValue() != "activate_device_req") continue;
            EXPECT_EQ(request.at("name").stringValue(), "admin");
            // The record masks the password. That the real one reached the devices is shown by the
            // new search further down, which no longer lists them.
            EXPECT_EQ(request.at("passwd").stringValue(), "***");
            EXPECT_EQ(request.at("wifi").stringValue(), network);
        }
        EXPECT_EQ(page->count, 0);
        EXPECT_TRUE(page->isFinishActive);
        EXPECT_FALSE(SVProgressHUD::isVisible());
        EXPECT_EQ(listed(), serials);
        EXPECT_EQ(page->activeBtn->titleForState(UIControlStateNormal), localized("finish"));
        EXPECT_TRUE(page->failBgView->isHidden());
        // The two numbers in the text are the succeeded and then the failed devices.
        EXPECT_EQ(header()->totalCountLabel->text(), NSString::stringWithFormat(localized("finish_active"), size, 0));
        EXPECT_TRUE(header()->selectedButton->isHidden());
        EXPECT_EQ(statusTitle(0), localized("activation_succeeded"));
        EXPECT_FALSE(row(0)->statusButton->isEnabled());
        EXPECT_TRUE(row(0)->selectedButton->isHidden());
        EXPECT_TRUE(row(0)->failImageView->isHidden());
        if (size == 3) {
            settle(1);
            saveArtifact("contractor_lan_all_done");
        }
        EXPECT_EQ(log.text().find(kPassword), std::string::npos);
        // The devices took the password: a new search lists only the two left out.
        page->net_beginToSearch();
        drain();
        EXPECT_EQ(listed(), (std::vector<std::string>{"ZZZ" + std::to_string(size) + "A", "ZZZ" + std::to_string(size) + "B"}));
    }
}

TEST_F(LanActivationTest, OneRefusedOfThreeShowsTheFailureNoteAndSearchesAgain) {
    placeFresh({"LANR0001", "LANR0002", "LANR0003"});
    // The device replies with error code 5, so it does answer: the batch ends with the last reply
    // and needs no time-out.
    cloud->setLanDeviceAnswer("LANR0002", "", 5);
    openSearch();
    selectAll();
    enterPassword(kPassword);
    sendBatch(3);
    ASSERT_TRUE(page->isFinishActive);
    EXPECT_EQ(header()->totalCountLabel->text(), NSString::stringWithFormat(localized("finish_active"), 2, 1));
    // A refused device keeps status 2, which is why the next search can offer it again; a
    // succeeded one changes to 1.
    EXPECT_EQ(page->deviceArr[1]->active_status, 2);
    EXPECT_EQ(page->deviceArr[0]->active_status, 1);
    auto failed = row(1);
    EXPECT_FALSE(failed->statusButton->isHidden());
    EXPECT_TRUE(failed->statusButton->isEnabled());
    EXPECT_EQ(statusTitle(1), localized("activation_fail"));
    EXPECT_FALSE(failed->failImageView->isHidden());
    EXPECT_EQ(failed->statusButton->accessibilityIdentifier(), "lanActiveStatus1");
    // The failed text ends 30 pt from the right, a succeeded one 15 pt.
    EXPECT_DOUBLE_EQ(failed->contentView()->bounds().size.width - CGRectGetMaxX(failed->statusButton->frame()), 30);
    EXPECT_DOUBLE_EQ(row(0)->contentView()->bounds().size.width - CGRectGetMaxX(row(0)->statusButton->frame()), 15);
    EXPECT_FALSE(page->failBgView->isHidden());
    EXPECT_EQ(page->activeBtn->titleForState(UIControlStateNormal), localized("search_again"));
    EXPECT_GT(page->activeBtn->frame().origin.y, CGRectGetMaxY(page->failBgView->frame()));
    settle(1);
    saveArtifact("contractor_lan_with_failures");
    // The failed row explains itself.
    tap(failed->statusButton);
    ASSERT_TRUE(page->alertView);
    EXPECT_EQ(alertTitle(page->alertView), localized("activation_fail_to_re"));
    // An alert with a single button may have no second one, so the first button is pressed in that
    // case.
    page->alertView->buttonClicked(page->alertView->sureButton() ? page->alertView->sureButton()
                                   : std::dynamic_pointer_cast<UIButton>(page->alertView->viewWithTag(SAAlertView::firstButtonTag)));
    loop->runUntilIdle();
    // "search_again": a new search, the button off until a device is chosen, the refused device listed again.
    tap(page->activeBtn);
    EXPECT_FALSE(page->isFinishActive);
    EXPECT_FALSE(page->activeBtn->isEnabled());
    EXPECT_TRUE(page->failBgView->isHidden());
    EXPECT_DOUBLE_EQ(page->activeBtn->frame().origin.y, 0);
    EXPECT_FALSE(page->defaultView->statusView->isHidden());
    saveArtifact("contractor_lan_searching");
    drain();
    // The two devices that took the password are activated now and drop out, which leaves the
    // refused one.
    EXPECT_EQ(listed(), std::vector<std::string>{"LANR0002"});
}

TEST_F(LanActivationTest, AllSucceededFinishReturnsToTheRoot) {
    placeFresh({"LANF0001", "LANF0002"});
    openSearch();
    selectAll();
    enterPassword(kPassword);
    sendBatch(2);
    ASSERT_TRUE(page->isFinishActive);
    EXPECT_EQ(page->activeBtn->titleForState(UIControlStateNormal), localized("finish"));
    tap(page->activeBtn);
    // Gives the animated return time to end before the controllers are counted.
    loop->advance(1);
    EXPECT_EQ(navigation->viewControllers().size(), 1u);
}

TEST_F(LanActivationTest, ASilentDeviceFailsWhenTheBatchTimesOutTenSecondsAfterTheLastRequest) {
    placeFresh({"LANQ0001", "LANQ0002"});
    // This device gets its request but sends nothing back, so count stops at 1 and only the
    // time-out can end the batch.
    cloud->setLanDeviceAnswer("LANQ0001", "silent");
    openSearch();
    selectAll();
    enterPassword(kPassword);
    sendBatch(2);
    EXPECT_EQ(page->count, 1);
    EXPECT_FALSE(page->isFinishActive);
    EXPECT_TRUE(SVProgressHUD::isVisible());
    saveArtifact("contractor_lan_sending");
    // The second request leaves at about 0.1 s and sendBatch stops at 0.101 s. Advancing 9.95 s
    // reaches 10.051 s, short of the time-out at about 10.1 s; the next 0.05 s reach 10.101 s,
    // just past it.
    loop->advance(SAContractorsLanSearchController::kBatchTimeout - 0.05);
    drain();
    EXPECT_FALSE(page->isFinishActive);
    loop->advance(0.05);
    drain();
    ASSERT_TRUE(page->isFinishActive);
    EXPECT_FALSE(page->batchUnderWay());
    EXPECT_FALSE(SVProgressHUD::isVisible());
    // The time-out fails only the device that has not answered; the success already received
    // stays.
    EXPECT_EQ(page->deviceArr[0]->active_status, 2);
    EXPECT_EQ(page->deviceArr[1]->active_status, 1);
    EXPECT_EQ(header()->totalCountLabel->text(), NSString::stringWithFormat(localized("finish_active"), 1, 1));
    EXPECT_EQ(page->activeBtn->titleForState(UIControlStateNormal), localized("search_again"));
}

TEST_F(LanActivationTest, RepeatedForeignAndStrayAnswersCountNothing) {
    placeFresh({"LAND0001", "LAND0002", "LAND0003"});
    cloud->setLanDeviceAnswer("LAND0001", "duplicate");
    cloud->setLanDeviceAnswer("LAND0002", "foreign");
    openSearch();
    selectAll();
    enterPassword(kPassword);
    sendBatch(3);
    // The repeat of the first and the stranger's success end nothing: the second is still awaited.
    EXPECT_EQ(page->count, 1);
    EXPECT_FALSE(page->isFinishActive);
    // Stray answers the page is handed directly: without errorcode or serial, not of this batch, again.
    for (const PlistValue& stray :
         {PlistValue(NSDictionary{{"method", "activate_device_resp"}, {"device_id", "LAND0002"}}),
          PlistValue(NSDictionary{{"method", "activate_device_resp"}, {"errorcode", 0}}),
          PlistValue(NSDictionary{{"method", "activate_device_resp"}, {"errorcode", "0"}, {"device_id", "LAND0002"}}),
          PlistValue(NSDictionary{{"method", "activate_device_resp"}, {"errorcode", 0}, {"device_id", "OTHER0001"}}),
          PlistValue(NSDictionary{{"method", "activate_device_resp"}, {"errorcode", 0}, {"device_id", "LAND0003"}})}) {
        // The third of these names the awaited device but has its error code as text, and it does
        // not count. This is stricter than the search replies, where a status given as text is
        // read as a number.
        std::thread([this, stray] { page->deviceSearchCallBackData(stray); }).join();
        loop->runUntilIdle();
        EXPECT_EQ(page->count, 1);
    }
    loop->advance(SAContractorsLanSearchController::kBatchTimeout);
    drain();
    ASSERT_TRUE(page->isFinishActive);
    EXPECT_EQ(page->deviceArr[0]->active_status, 1);
    EXPECT_EQ(page->deviceArr[1]->active_status, 2);
    EXPECT_EQ(page->deviceArr[2]->active_status, 1);
    // After the end an answer changes nothing.
    std::thread([this] {
        page->deviceSearchCallBackData(
            PlistValue(NSDictionary{{"method", "activate_device_resp"}, {"errorcode", 0}, {"device_id", "LAND0002"}}));
    }).join();
    loop->runUntilIdle();
    // A success that comes after the time-out must neither take count below 0 nor turn a row
    // already reported as failed into a succeeded one.
    EXPECT_EQ(page->count, 0);
    EXPECT_EQ(page->deviceArr[1]->active_status, 2);
}

TEST_F(LanActivationTest, ALateAnswerCountsInItsOwnBatchAndNeverEndsTheNextOne) {
    placeFresh({"LANL0001", "LANL0002", "LANL0003", "LANL0004"});
    // Within a batch: the first device's answer comes with the second's exchange.
    cloud->setLanDeviceAnswer("LANL0001", "late");
    openSearch();
    tap(row(0)->selectedButton);
    tap(row(1)->selectedButton);
    enterPassword(kPassword);
    // Nothing arrives in the first step; the second exchange brings both answers, so count goes
    // from 2 to 0 in one go.
    sendBatch(2);
    ASSERT_TRUE(page->isFinishActive);
    EXPECT_EQ(header()->totalCountLabel->text(), NSString::stringWithFormat(localized("finish_active"), 2, 0));

    // A batch of one late device times out and fails; its answer comes with the next batch's first exchange.
    cloud->setLanDeviceAnswer("LANL0003", "late");
    page->net_beginToSearch();
    drain();
    ASSERT_EQ(listed(), (std::vector<std::string>{"LANL0003", "LANL0004"}));
    tap(row(0)->selectedButton);
    enterPassword(kPassword);
    sendBatch(1);
    loop->advance(SAContractorsLanSearchController::kBatchTimeout);
    drain();
    ASSERT_TRUE(page->isFinishActive);
    EXPECT_EQ(page->deviceArr[0]->active_status, 2);

    // The next batch: the held answer of LANL0003 is not of it, and the batch waits for its own device.
    tap(page->activeBtn);
    drain();
    // LANL0003 is gone from the list although its row was shown as failed: it had taken the
    // password, and only its answer was held back.
    ASSERT_EQ(listed(), std::vector<std::string>{"LANL0004"});
    // With its own device silent, the held answer of LANL0003 is the only success that could end
    // this batch, so a page that counts without comparing serials would fail the checks below.
    cloud->setLanDeviceAnswer("LANL0004", "silent");
    selectAll();
    enterPassword(kPassword);
    sendBatch(1);
    EXPECT_FALSE(page->isFinishActive);
    EXPECT_EQ(page->count, 1);
    EXPECT_EQ(page->deviceArr[0]->active_status, 2);
}

TEST_F(LanActivationTest, LeavingDuringABatchSendsNothingMoreAndRemovesTheAlert) {
    placeFresh({"LANV0001", "LANV0002", "LANV0003"});
    openSearch();
    selectAll();
    enterPassword(kPassword);
    loop->advance(kFirst);
    drain();
    EXPECT_EQ(activationsSent().size(), 1u);
    // The first request is out and answered; the other two still wait for their timers when the
    // page is left.
    EXPECT_EQ(page->pendingSends(), 2u);
    navigation->popViewControllerAnimated(false);
    loop->runUntilIdle();
    EXPECT_EQ(page->pendingSends(), 0u);
    EXPECT_FALSE(page->batchUnderWay());
    EXPECT_FALSE(SVProgressHUD::isVisible());
    // Passes the time of both waiting sends and of the time-out, so a timer that outlived the
    // page's leaving would show itself.
    loop->advance(SAContractorsLanSearchController::kBatchTimeout + 1);
    drain();
    EXPECT_EQ(activationsSent().size(), 1u);

    // The password alert goes with the page.
    show(NSNew<SABaseViewController>());
    page = NSNew<SAContractorsLanSearchController>();
    navigation->pushViewController(page, false);
    drain();
    // The first device was activated before the page was left, so this list has two rows and row 1
    // is the last of them.
    tap(row(1)->selectedButton);
    tap(page->activeBtn);
    auto alert = page->alertView;
    ASSERT_TRUE(alert);
    EXPECT_TRUE(alert->superview());
    navigation->popViewControllerAnimated(false);
    loop->runUntilIdle();
    EXPECT_FALSE(alert->superview());
    EXPECT_FALSE(page->alertView);
    // A page let go sends nothing either.
    std::weak_ptr<SAContractorsLanSearchController> gone = page;
    page.reset();
    loop->advance(1);
    // The page was popped and the test's pointer dropped, so an owner left now would be a timer, a
    // callback or the SDK. The second on the clock lets short timers finish first.
    EXPECT_TRUE(gone.expired());
}

TEST_F(LanActivationTest, TheNavigationTitleShowsOnceTheListScrolledPast38Points) {
    // Twenty rows, so that the list is long enough to be scrolled by the distances used here.
    placeFresh(numbered("LANT", 20));
    openSearch();
    EXPECT_TRUE(page->titleLabel->isHidden());
    // The limit itself counts as past: at 37 the title is still hidden, at 38 it shows.
    page->tableView->setContentOffset(CGPointMake(0, 37));
    EXPECT_TRUE(page->titleLabel->isHidden());
    page->tableView->setContentOffset(CGPointMake(0, 38));
    EXPECT_FALSE(page->titleLabel->isHidden());
    // The table, a gap of 10 points and the search-again view together fill the page's height, so
    // a change to one of them has to be made up by another.
    EXPECT_DOUBLE_EQ(page->tableView->frame().size.height + 10 + page->reSearchView->frame().size.height,
                     page->view()->bounds().size.height);
}

}  // namespace
}  // namespace NimbravaTest
