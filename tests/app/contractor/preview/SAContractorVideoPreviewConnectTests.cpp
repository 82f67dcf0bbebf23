// The installer's preview over the local cloud service and its simulated devices: each protocol's realtime
// request, stream and removed icons, the connection replies (refused, failed, malformed), a password holding a
// backslash and a quote, the retry, and replies or events that come after the page was left.
#include <gtest/gtest.h>

#include <algorithm>

#include "app/contractor/ContractorPreviewTest.h"
#include "common/tools/SAVideoTool.h"

namespace {

using namespace ContractorPreview;

// Runs the installer's preview page from opening to picture or failure, and compares two records:
// the requests the local cloud received and the connect calls the simulated SDK took. A round
// opens a page, waits for a status or a failure, checks both records, and goes back. Tests that
// loop over devices or replies then clear both, since their expected counts are per round. Holding
// a reply fixes the order in which an answer, a back or a stream change arrives. The later grant
// fixture plays devices shared through a code, then ends the code and expects a refusal.
class SAContractorPreviewConnectTest : public ContractorPreviewTest {
protected:
    // The bar's types besides flip, which the flip-state queries may remove later.
    std::vector<NSInteger> iconsBesidesFlip() const {
        // Works on a copy, so erasing type 3 here leaves the page's own bar as it was.
        std::vector<NSInteger> types = page->operationView->typeMuArray;
        types.erase(std::remove(types.begin(), types.end(), 3), types.end());
        return types;
    }
};

// Covers each protocol entry once, plus two variants of the first entry that differ only in
// abilities. With no abilities the bar keeps only type 4, and with "ptz" alone it keeps 1 and 4,
// so a missing icon can be traced to the ability that was taken away.
TEST_F(SAContractorPreviewConnectTest, EachProtocolAsksItsRealtimeAddressConnectsTheSubStreamAndDropsItsIcons) {
    struct Case {
        PreviewChannel channel;
        std::vector<NSInteger> icons;  // without 3
    };
    auto entries = everyProtocol();
    PreviewChannel bare = entries[0], ptzOnly = entries[0];
    bare.abilities = {};
    ptzOnly.abilities = {"ptz"};
    const std::vector<Case> cases = {
        {entries[0], {1, 2, 4}}, {entries[1], {1, 2, 4}}, {entries[2], {1, 2, 4}}, {entries[3], {1, 2}},
        {entries[4], {1, 2}},    {entries[5], {1, 2}},    {bare, {4}},             {ptzOnly, {1, 4}},
    };
    for (const auto& c : cases) {
        const PreviewChannel& entry = c.channel;
        SCOPED_TRACE(entry.serial + " " + std::to_string(entry.abilities.size()) + " abilities");
        open(entry);
        EXPECT_EQ(iconsBesidesFlip(), c.icons);
        EXPECT_EQ(page->title(), channelModel(entry)->mName());
        // Waits for status 3, playing, before reading the records; by then the request has been
        // answered and the SDK has been called.
        ASSERT_TRUE(waitForStatus(3));
        const bool cloudProtocol = entry.protocol == "PUBLICCLOUD";
        // The protocol decides the address: PUBLICCLOUD goes to the realtime one, and the other
        // entries go to the qmv one. The next check makes sure the other list stayed empty.
        const auto asked = cloudProtocol ? realtimeRequests() : qmvRealtimeRequests();
        EXPECT_TRUE((cloudProtocol ? qmvRealtimeRequests() : realtimeRequests()).empty()) << "only its own address";
        ASSERT_EQ(asked.size(), 1u);
        // This and the reference below point into the list held by asked, so asked has to stay in
        // scope while they are read.
        const PlistValue& channels = asked[0]["deviceChannels"];
        ASSERT_TRUE(channels.isArray());
        ASSERT_EQ(channels.count(), 1u);
        const PlistValue& first = channels[0];
        EXPECT_EQ(first["deviceSn"].stringValue(), entry.serial);
        // The type is checked apart from the value, so a channel sent as text fails here with its
        // own message.
        ASSERT_TRUE(first["channelId"].isNumber()) << "the remote channel as a number";
        EXPECT_EQ(first["channelId"].integerValue(), entry.channel);
        if (cloudProtocol) {
            ASSERT_TRUE(first["streamId"].isNumber());
            EXPECT_EQ(first["streamId"].integerValue(), 1) << "SD while no stream was chosen";
            EXPECT_EQ(first.count(), 3u);
        } else {
            EXPECT_EQ(first.count(), 2u) << "no stream in the request: " << first.description();
        }
        const auto calls = connectCalls();
        ASSERT_EQ(calls.size(), 1u);
        EXPECT_EQ(calls[0].window, 1);
        EXPECT_EQ(calls[0].serial, entry.serial);
        EXPECT_EQ(calls[0].remoteChannel, entry.channel);
        // Stream 1 reaches the SDK for both kinds of protocol, although only the cloud request
        // carries it as streamId.
        EXPECT_EQ(calls[0].stream, 1);
        EXPECT_EQ(page->connectCount(), 1);
        EXPECT_TRUE(pictures(2)) << "the window draws the device's video";
        ASSERT_TRUE(settle());
        page->back();
        loop->runUntilIdle();
        EXPECT_EQ(navigation->topViewController(), root);
        EXPECT_EQ(disconnects(), 1) << "leaving disconnects window 1";
        // Both records are emptied for the next entry, which again expects exactly one request,
        // one connect and one disconnect.
        sdk->clearConnectionRecord();
        cloud->reset();
    }
}

// The model starts with a wrong user and password. After playing it must hold "admin" and the
// device's password, which shows that the reply's login was written to the very model the window
// uses, not to a copy.
TEST_F(SAContractorPreviewConnectTest, TheConnectionReplyKeepsTheLoginItGaveOnTheWindowsChannel) {
    auto model = channelModel(secondCamera());
    model->setDeviceUser("someone");
    model->devicePwd = "stale-password";
    ASSERT_TRUE(openPlaying(model));
    EXPECT_EQ(page->containerView->channelModel(), model);
    EXPECT_EQ(model->deviceUser(), "admin");
    EXPECT_EQ(model->devicePwd, kPassword);
    EXPECT_TRUE(page->containerView->connectChannel());
    EXPECT_FALSE(page->containerView->getBasicSuccess());
}

TEST_F(SAContractorPreviewConnectTest, APasswordWithABackslashAndAQuoteReachesTheDeviceAsItIs) {
    PreviewChannel quoted{kQuotedCamera, "ROROZEDA2", false, 0};
    quoted.password = kQuotedPassword;
    ASSERT_TRUE(openPlaying(quoted)) << "a text without its backslashes would be refused as a wrong password";
    // Reads the password back from the page's model, where an escape lost or doubled on the way
    // from the reply would show as a difference.
    EXPECT_EQ(page->deviceChannelModel->devicePwd, kQuotedPassword);
    EXPECT_TRUE(pictures(2));
}

// What the service answers instead of connection information, and what the window then says.
TEST_F(SAContractorPreviewConnectTest, RefusedFailedAndMalformedRepliesShowTheirTextAndConnectNothing) {
    // One kind of bad reply. The script runs before the page opens, while the text is computed
    // only when compared. An errorCode of 0 skips the code check instead of expecting zero.
    struct Case {
        const char* name;
        std::function<void()> script;
        std::function<std::string()> text;
        int errorCode;  // connectErrorCode afterwards (0: unchanged)
    };
    // The scripts below capture this and the path by reference, so both must be declared before
    // the cases and outlive them.
    const std::string serial = kCloudCamera;
    const std::string path = "/v1/udms/device/media/get_realtime_url";
    const auto connectFail = [] { return L("tvm_connect_fail"); };
    // Two ways to spoil a reply are used: a device setting changes what the service says about
    // this serial, while force replaces the whole answer for the path. Only the entry with its own
    // code has a specific text. Its error code is that code plus 10000, so 3004 becomes 13004; the
    // others show the general connect failure.
    const std::vector<Case> cases = {
        {"empty data", [&] { cloud->setDeviceSetting(serial, -1, "script:realtime", NSDictionary{{"data", NSArray{}}}); },
         connectFail, 0},
        {"null data", [&] { cloud->setDeviceSetting(serial, -1, "script:realtime", NSDictionary{{"data", PlistValue()}}); },
         connectFail, 0},
        {"entry code 3004", [&] { cloud->setDeviceSetting(serial, -1, "script:realtime", NSDictionary{{"code", 3004LL}}); },
         [] { return SAVideoTool::getServeceDetailCode(PlistValue(3004LL)); }, 13004},
        {"HTTP 500", [&] { cloud->force({.path = path, .httpStatus = 500}); }, connectFail, 0},
        {"connection dropped", [&] { cloud->force({.path = path, .drop = true}); }, connectFail, 0},
        {"not JSON", [&] { cloud->force({.path = path, .body = std::string("<html>busy</html>")}); }, connectFail, 0},
        {"entries not objects", [&] { cloud->force({.path = path, .body = std::string(R"({"code":1000,"msg":"ok","data":[7,"x"]})")}); },
         connectFail, 0},
        {"entry without code", [&] { cloud->force({.path = path, .body = std::string(R"({"code":1000,"msg":"ok","data":[{"ip":"127.0.0.1"}]})")}); },
         connectFail, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Has to come before open, because opening the page is what sends the request.
        c.script();
        open(cloudCamera());
        ASSERT_TRUE(waitForFailure());
        ASSERT_TRUE(settle());
        loop->runUntilIdle();
        EXPECT_EQ(statusText(), c.text());
        EXPECT_FALSE(page->containerView->retryImageView()->isHidden()) << "the retry icon shows";
        if (c.errorCode) {
            EXPECT_EQ(page->containerView->connectErrorCode(), c.errorCode);
        }
        // None of these replies may get as far as the SDK.
        EXPECT_EQ(connects(), 0);
        std::string file = std::string("contractor_preview_reply_") + c.name + ".png";
        // Case names hold spaces, so "HTTP 500" is saved as contractor_preview_reply_HTTP_500.png.
        std::replace(file.begin(), file.end(), ' ', '_');
        saveScreen(file);
        page->back();
        loop->runUntilIdle();
        // A null value takes the scripted answer off the device, so the next case meets only its
        // own script.
        cloud->setDeviceSetting(serial, -1, "script:realtime", PlistValue());
        cloud->reset();
        sdk->clearConnectionRecord();
    }
}

// The first request fails on an entry code, and the script is removed before the retry. Two
// requests but one connect show that the retry asked the service again, and that the failed
// attempt never reached the SDK.
TEST_F(SAContractorPreviewConnectTest, TheRetryIconAsksAgainAndPlays) {
    cloud->setDeviceSetting(kSecondCamera, -1, "script:realtime", NSDictionary{{"code", 3004LL}});
    open(secondCamera());
    ASSERT_TRUE(waitForFailure());
    ASSERT_TRUE(settle());
    cloud->setDeviceSetting(kSecondCamera, -1, "script:realtime", PlistValue());
    // Starts the retry directly on the window, without going through a tap on the icon.
    page->containerView->resetConnect();
    ASSERT_TRUE(waitForStatus(3));
    EXPECT_EQ(qmvRealtimeRequests().size(), 2u);
    EXPECT_EQ(connects(), 1);
}

TEST_F(SAContractorPreviewConnectTest, AReplyThatComesAfterBackConnectsNothing) {
    const std::string path = "/v1/udms/device/media/get_qmv_realtime_url";
    cloud->hold(path);
    open(secondCamera());
    // The request must have arrived before going back, otherwise the page could leave with no
    // reply pending and the test would prove nothing.
    ASSERT_TRUE(waitFor([&] { return qmvRealtimeRequests().size() == 1; }));
    page->back();
    loop->runUntilIdle();
    EXPECT_TRUE(page->hasLeft());
    // A count of 1 confirms that a reply was really held and is let go only now, after the page
    // has left.
    EXPECT_EQ(cloud->release(path), 1);
    ASSERT_TRUE(settle());
    loop->runUntilIdle();
    EXPECT_EQ(connects(), 0) << "the left page's window stays unconnected";
    EXPECT_EQ(page->connectCount(), 0);
    EXPECT_FALSE(sdk->isPlaying(1));
}

TEST_F(SAContractorPreviewConnectTest, VideoEventsThatComeAfterBackActOnNothing) {
    ASSERT_TRUE(openPlaying(secondCamera()));
    page->back();
    loop->runUntilIdle();
    // Drops the requests made while playing, so any request found later was caused by the events
    // or the foreground notice.
    cloud->reset();
    // Status and text are taken after back and compared with themselves later, so the test does
    // not depend on what leaving sets them to.
    const int status = page->containerView->videoStatus();
    const std::string text = statusText();
    // On a live window state 1 changes the status, and 2, 5, 6 and 11 end in failure, so acting on
    // one of them would show in the checks below.
    for (int state : {1, 2, 5, 6, 9, 11}) event(state, NSDictionary{{"code", 1001LL}});
    ASSERT_TRUE(settle());
    EXPECT_EQ(page->containerView->videoStatus(), status);
    EXPECT_EQ(statusText(), text);
    EXPECT_TRUE(cloud->requests().count() == 0) << "event 1 after back asks the device nothing: "
                                                << cloud->requests().description();
    // A foreground after back does not connect either.
    post("WillEnterForeground");
    loop->runUntilIdle();
    // The one connect is from openPlaying; the SDK's record was not cleared in this test.
    EXPECT_EQ(connects(), 1);
    EXPECT_TRUE(realtimeRequests().empty() && qmvRealtimeRequests().empty());
}

// The first request is for SD, and choosing HD sends a second while the first is still held. Both
// replies are then released together, and only the HD one may connect.
TEST_F(SAContractorPreviewConnectTest, OnlyTheNewestRequestsReplyConnects) {
    const std::string path = "/v1/udms/device/media/get_realtime_url";
    cloud->hold(path);
    open(cloudCamera());
    ASSERT_TRUE(waitFor([&] { return realtimeRequests().size() == 1; }));
    page->chooseHDAction(page->hdBtn);
    ASSERT_TRUE(waitFor([&] { return realtimeRequests().size() == 2; }));
    EXPECT_EQ(cloud->release(path), 2);
    ASSERT_TRUE(waitForStatus(3));
    ASSERT_TRUE(settle());
    loop->runUntilIdle();
    const auto calls = connectCalls();
    ASSERT_EQ(calls.size(), 1u) << "the first request's reply came stale";
    // Stream 0 is HD. A connect made from the first request would have carried 1.
    EXPECT_EQ(calls[0].stream, 0);
}

}  // namespace

namespace {

using namespace ContractorPreview;

class SAContractorPreviewGrantTest : public ContractorPreviewTest {};

// Another account's devices granted through a code: the preview plays each with the grant's own login, and
// once the code's time is up the service refuses the installer.
TEST_F(SAContractorPreviewGrantTest, GrantedDevicesOfEachGenerationPlayWithTheGrantsLoginUntilItEnds) {
    // Pairs each serial with the channel to play. The last one uses channel 2, so a channel
    // wrongly left at 0 would fail the remoteChannel check.
    const std::vector<std::pair<std::string, size_t>> granted = {
        {"NBV550000055", 0}, {"NBV500000005", 0}, {"NBV720000072", 0}, {"NBV730000073", 2}};
    std::vector<std::string> serials;
    for (const auto& [serial, channel] : granted) serials.push_back(serial);
    std::string code;
    // Also fills in the code, which is needed further down to end the grant.
    const PlistValue rows = grantedDevices(serials, &code);
    ASSERT_TRUE(rows.isArray()) << rows.description();
    for (const auto& [serial, channel] : granted) {
        SCOPED_TRACE(serial);
        const PlistValue row = grantedRow(rows, serial);
        ASSERT_TRUE(row.isDictionary()) << rows.description();
        auto model = grantedChannelModel(row, channel);
        // The login has to come with the granted row; an empty password would make the playing
        // check below meaningless.
        ASSERT_FALSE(model->devicePwd.empty());
        ASSERT_TRUE(openPlaying(model));
        EXPECT_EQ(connectCalls().back().serial, serial);
        EXPECT_EQ(connectCalls().back().remoteChannel, int(channel));
        EXPECT_TRUE(pictures(2));
        page->back();
        loop->runUntilIdle();
        sdk->clearConnectionRecord();
        cloud->reset();
    }
    cloud->expireRemoteCode(code);
    // (The demo account holds a share of "NBV500000005" besides the grant.)
    open(grantedChannelModel(grantedRow(rows, "NBV720000072")));
    ASSERT_TRUE(settle());
    // What the device does with a login that ended is its own; the player's connect time-out ends the wait.
    loop->advance(sdk->connectTimeout() + 1);
    ASSERT_TRUE(waitFor([&] { return !statusText().empty(); }, kWait)) << connects();
    EXPECT_EQ(page->containerView->videoStatus(), 1);
    EXPECT_EQ(connects(), 0) << cloud->requests().description();
    // Service codes are stored with 10000 added, as 3004 is stored as 13004, so a value above
    // 10000 means the service refused.
    EXPECT_GT(page->containerView->connectErrorCode(), 10000) << "the refusal's code + 10000";
    saveScreen("contractor_preview_grant_ended.png");
}

}  // namespace
