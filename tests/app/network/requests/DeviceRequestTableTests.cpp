/*
 * Runs the device request operations against a recording service and compares what arrives with
 * literal paths and bodies. One table pairs the pass-through operations with their paths, and two
 * tests walk it: online, each row must post its parameters unchanged, and offline, each row must
 * fail before its call returns. Operations that rebuild the body, or run without a session, have
 * tests of their own. The online tests go through one helper that sends, waits for the answer and
 * hands back the last recorded request, so the tests differ only in session, input and
 * expectation.
 */
#include <functional>

#include <gtest/gtest.h>

#include "network/requests/SAAddDeviceRequest.h"
#include "network/requests/SACloudStorageRequest.h"
#include "network/requests/SAContractorRequest.h"
#include "network/requests/SAHomeModuleRequest.h"
#include "network/requests/SAMessageRequest.h"
#include "network/requests/SAPBVideoRequest.h"
#include "network/requests/SAShareRequest.h"
#include "network/requests/SAVideoRequest.h"
#include "requests/DeviceRequestOperations.h"
#include "road/RoadTestSupport.h"

namespace {

using NimbravaTest::Answers;
using NimbravaTest::ReceivedRequest;

using NimbravaTest::sceneOfType;
using NimbravaTest::withCloud;
using DeviceTableOperation = NimbravaTest::DeviceOperation;
using PlainOperation = void (*)(const NSDictionary&, SARequestSuccess, SARequestFail);

// The fixture adds a send-and-wait step to RoadTest. The service and its log of requests come from
// the base and keep growing through a test, so checks made here are relative to what was already
// logged.
class DeviceRequestTableTest : public NimbravaTest::RoadTest {
protected:
    // Sends one operation and returns the request it produced. It expects a single success and a
    // single new request, so it doesn't suit calls that should fail; the offline test collects its
    // answers itself. The checks are EXPECT because the fatal ASSERT macros can't be used in a
    // function that returns a value.
    ReceivedRequest sendOne(const DeviceTableOperation& operation, const NSDictionary& parame) {
        // Taken before the call, since a table test calls this many times on one log: for the
        // third row the count is 2 beforehand and must be 3 afterwards.
        size_t before = service.count();
        Answers answers;
        operation(parame, answers.success(), answers.fail());
        EXPECT_TRUE(waitFor([&] { return answers.answered() == 1; }));
        // The wait ends on one answer of either kind, so this line is what tells a success from a
        // failure.
        EXPECT_EQ(answers.successes, 1);
        auto received = service.received();
        // Exactly one more: a second request sent along the way, such as a token renewal, would
        // fail here even if the operation itself succeeded.
        EXPECT_EQ(received.size(), before + 1);
        // A failed EXPECT doesn't stop the function, and back() on an empty vector is undefined.
        // The blank request lets the caller's comparisons fail in the ordinary way.
        return received.empty() ? ReceivedRequest{} : received.back();
    }
};

struct Case {
    // Being a std::function, it takes both plain static functions and the lambdas from sceneOfType
    // and withCloud. A function name converts without a cast only while it isn't overloaded.
    DeviceTableOperation operation;
    // The full expected path, also used as the trace label when a row fails.
    std::string path;
};

// Every operation that hands its parameters through to the device client unchanged, with its path.
std::vector<Case> passThroughCases() {
    using H = SAHomeModuleRequest;
    using M = SAMessageRequest;
    using S = SAShareRequest;
    using V = SAVideoRequest;
    using P = SAPBVideoRequest;
    using C = SACloudStorageRequest;
    // A row added here comes under both the online and the offline test, so it must keep its body
    // unchanged and also fail at once without a connection. Paths may repeat: scene type 0 goes to
    // add while 1, 2 and -1 all go to update, and two record operations share get_record_model.
    // For the playback operations the bound flag picks the branch, true giving a cloudstorage path
    // and false the matching media path.
    return {
        {H::getSceneListWithParame, "/v1/udms/scene/list"},
        {sceneOfType(0), "/v1/udms/scene/add"},
        {sceneOfType(1), "/v1/udms/scene/update"},
        {sceneOfType(2), "/v1/udms/scene/update"},
        {sceneOfType(-1), "/v1/udms/scene/update"},
        {H::getSceneChannelListWithParame, "/v1/udms/scene/channel_list"},
        {H::sceneDeleteWithParame, "/v1/udms/scene/delete"},
        {H::sceneSortWithParame, "/v1/udms/scene/order"},
        {H::getDeviceListWithParame, "/v1/udms/device/list"},
        {H::deviceAddWithParame, "/v1/udms/device/add"},
        {H::deviceDeleteWithParame, "/v1/udms/device/del_devices"},
        {H::editDeviceNameWithParame, "/v1/udms/device/edit_device_name"},
        {H::editDeviceNameForCloudNVRWithParame, "/v1/udms/device/edit_qmv_channel_name"},
        {H::getDevicePrivateStatusWithParame, "/v1/udms/device/privacy_hide_get_param"},
        {H::deviceSetPrivateWithParame, "/v1/udms/device/privacy_hide_set_param"},
        {H::getDeviceEncryptWithParame, "/v1/udms/device/encrypt_get_params"},
        {H::setDeviceEncryptWithParame, "/v1/udms/device/encrypt_set_params"},
        {H::getDeviceVersionWithParame, "/v1/udms/device/firmware/get_version"},
        {H::upgradeDeviceVersionWithParame, "/v1/udms/device/firmware/upgrade_version"},
        {H::getUpgradeDeviceStatuWithParame, "/v1/udms/device/firmware/get_upgrade_status"},
        {H::getDeviceStorageWithParame, "/v1/udms/device/get_storage"},
        {H::getDeviceRecordTypeWithParame, "/v1/udms/device/media/get_record_model"},
        {H::deviceGetRecordModelWithParame, "/v1/udms/device/media/get_record_model"},
        {H::deviceSetRecordModelWithParame, "/v1/udms/device/media/set_record_model"},
        {H::deviceGetAudioWithParame, "/v1/udms/device/get_audio_param"},
        {H::deviceSetAudioWithParame, "/v1/udms/device/set_audio_param"},
        {H::deviceSetLedStatusWithParame, "/v1/udms/device/set_led_status"},
        {H::deviceResetFactoryWithParame, "/v1/udms/device/set_default_factory"},
        {H::deviceStreamSnapshotWithParame, "/v1/udms/device/control_stream_snapshot"},
        {H::deviceSendCmdWithParame, "/v1/udms/trans_cmd"},
        {H::getWeatherWithParame, "/v1/ums/weather/get_by_district"},
        {H::getDeviceSceneListWithParame, "/v1/udms/scene/device_list"},
        {H::changeDeviceSceneListWithParame, "/v1/udms/scene/add_device_scenes"},
        {H::setScreenOverturnWithParame, "/v1/udms/device/control_screen_overturn"},
        {H::getScreenOverturnWithParame, "/v1/udms/device/get_screen_overturn"},
        {H::batchQueryDeviceWithParame, "/v1/udms/device/batch_query_device_protocol"},
        {H::getSeverItemWithParame, "/v1/ums/service_centre/list"},
        {M::getMsgRedDotCountWithParame, "/v1/uac/msg/badges"},
        {M::getMsgWarnCollectWithParame, "/v1/uac/alarm_msg/category_list"},
        {M::getMsgWarnListWithParame, "/v1/uac/alarm_msg/list"},
        {M::getMsgWarnDetailWithParame, "/v1/uac/alarm_msg/get_alarm_info"},
        {M::updateMsgWarnStateWithParame, "/v1/uac/alarm_msg/update"},
        {M::clearMsgWarnWithParame, "/v1/uac/alarm_msg/delete"},
        {M::getSingleMsgWarnRedDotCountWithParame, "/v1/uac/alarm_msg/badges"},
        {M::getSingleMsgWarnMaskCodeWithParame, "/v1/uac/alarm_msg/date_mask"},
        {M::getMsgWarnRecordVideoUrlWithParame, "/v1/udms/device/cloudstorage/get_playback_url_by_alarm_uuid"},
        {M::getMsgWarnRecordImageUrlWithParame, "/v1/udms/device/cloudstorage/get_image_url_by_alarm_uuid"},
        {M::getMsgWarnLocalRecordVideoUrlWithParame, "/v1/udms/device/media/get_playback_url_by_alarm_uuid"},
        {M::getMsgWarnLocalRecordImageWithParame, "/v1/uac/alarm_msg/get_alarm_image"},
        {M::getMsgPersonalListWithParame, "/v1/uac/personal_msg/list"},
        {M::updateMsgPersonalStateWithParame, "/v1/uac/personal_msg/update"},
        {M::updateMsgPersonalStateFromPushWithParame, "/v1/uac/personal_msg/update_by_uuid"},
        {M::clearMsgPersonalWithParame, "/v1/uac/personal_msg/delete"},
        {M::getTodosPersonalListWithParame, "/v1/uac/personal_todo/list"},
        {M::uploadDevicetokenWithParame, "/v1/mns/upload_token"},
        {M::getMessagePushStateWithParame, "/v1/mns/get_switch"},
        {M::changeMessagePushStateWithParame, "/v1/mns/modify_switch"},
        {M::getDeviceDetailWithParame, "/v1/udms/device/details"},
        {M::getDeviceChannelDetailWithParame, "/v1/udms/device/channel_detail"},
        {S::getMyShareWithParame, "/v1/udms/device/share/myShare"},
        {S::addShareWithParame, "/v1/udms/device/share/add"},
        {S::shareListWithParame, "/v1/udms/device/share/list"},
        {S::setUpdatePermissionWithParame, "/v1/udms/device/share/updatePermission"},
        {S::getshareToMeWithParame, "/v1/udms/device/share/shareToMe"},
        {S::updateShareNickNameWithParame, "/v1/udms/device/share/updateSharedNickName"},
        {S::cancelShareWithParame, "/v1/udms/device/share/cancel"},
        {S::getShareDetailWithParame, "/v1/udms/device/share/detail"},
        {S::modifyShareStatusWithParame, "/v1/udms/device/share/updateShareStatus"},
        {S::creatShareQrWithParame, "/v1/udms/device/share/create_qrcode"},
        {S::checkShareQrInfoWithParame, "/v1/udms/device/share/qrcode_detail"},
        {S::recieveQrShareWithParame, "/v1/udms/device/share/receive_qrcode"},
        {S::agreeAgreementUrlWithParame, "/v1/ums/agreement/agree"},
        {V::getDeviceRealtimeWithParame, "/v1/udms/device/media/get_realtime_url"},
        {V::getCloudDeviceRealtimeWithParame, "/v1/udms/device/media/get_qmv_realtime_url"},
        {V::getDeviceVoiceWithParame, "/v1/udms/device/media/get_voice_url"},
        {V::getControlTokenWithParame, "/v1/udms/ptz/get_control_token"},
        {V::getReleaseControlTokenWithParame, "/v1/udms/ptz/release_control_token"},
        {V::getStartControlMoveWithParame, "/v1/udms/ptz/control_move_start"},
        {V::getStopControlMoveWithParame, "/v1/udms/ptz/control_move_stop"},
        {V::devicePTZSendCmdWithParame, "/v1/udms/send_ptz_cmd"},
        {V::deviceVoiceStrengthWithParame, "/v1/udms/device/media/get_voice_strength"},
        {withCloud(P::getDeviceRecordMaskWithParame, true), "/v1/udms/device/cloudstorage/get_record_mask"},
        {withCloud(P::getDeviceRecordMaskWithParame, false), "/v1/udms/device/media/get_record_mask"},
        {withCloud(P::getDeviceLocalRecordVideosWithParame, true), "/v1/udms/device/cloudstorage/get_record_list"},
        {withCloud(P::getDeviceLocalRecordVideosWithParame, false), "/v1/udms/device/media/get_record_list"},
        {withCloud(P::getDeviceVideUrlWithFileParame, true), "/v1/udms/device/cloudstorage/get_playback_url_byfile"},
        {withCloud(P::getDeviceVideUrlWithFileParame, false), "/v1/udms/device/media/get_playback_url_byfile"},
        {withCloud(P::getDeviceVideUrlWithDateParame, true), "/v1/udms/device/cloudstorage/get_playback_url_bytime"},
        {withCloud(P::getDeviceVideUrlWithDateParame, false), "/v1/udms/device/media/get_playback_url_bytime"},
        {C::getCloudStorageServiceStateWithParame, "/v1/udms/cloud_storage_package/get_enabled"},
        {C::getCloudStorageStateWithParame, "/v1/udms/device/get_cloud_storage_status"},
        {C::changeCloudStorageStateWithParame, "/v1/udms/device/update_cloud_storage_status"},
        {C::getCloudStorageListWithParame, "/v1/ums/cloudstorage/list"},
        {C::enableCloudStorageWithParame, "/v1/udms/cloud_storage_package/enable"},
        {C::openCloudStorageWithParame, "/v1/udms/cloud_storage_package/purchase"},
        {C::getCloudStorageMineListWithParame, "/v1/udms/cloud_storage_package/list"},
        {C::getCloudStorageOrderListWithParame, "/v1/udms/cloud_storage_package/order/list"},
        {C::getCloudStorageOrderDetailWithParame, "/v1/udms/cloud_storage_package/order/info"},
        {C::payCloudStorageOrderWithParame, "/v1/udms/cloud_storage_package/order/pay"},
        {C::payCloudStorageAllOrderListWithParame, "/v1/inner/udms/cloud_storage_package/order/list"},
        {C::unbindCloudStorageWithParame, "/v1/udms/cloud_storage_package/unbind_channel"},
        {SAContractorRequest::getServerDownloadSpeedUrlWithParame, "/v1/udms/enterprise/download_speed"},
        {SAAddDeviceRequest::getDeviceInfoProtocolWithParame, "/v1/udms/device/get_device_protocol"},
    };
}

// Each operation posts the caller's parameters, as they are, to its path on the device service with the
// session's bearer token.
TEST_F(DeviceRequestTableTest, EveryOperationPostsTheCallersParametersToItsPath) {
    // The token is given by name so that the Authorization check below can look for this exact
    // value.
    signIn("T-table");
    // The values mix shapes: channelId is the string "3" at the top and the number 3 inside a
    // nested array, and enable is the string "true" rather than a boolean. Each is expected in the
    // body just as it was put in.
    const NSDictionary parame{{"deviceSn", "SN1"},
                              {"channelId", "3"},
                              {"devices", NSArray{NSDictionary{{"deviceSn", "SN1"}, {"channelId", 3}}}},
                              {"enable", "true"}};
    for (const auto& c : passThroughCases()) {
        // The checks sit on the same source lines for every row, so the path is what identifies
        // the failing one. For rows that share a path it narrows the search but doesn't settle it.
        SCOPED_TRACE(c.path);
        auto received = sendOne(c.operation, parame);
        EXPECT_EQ(received.method, "POST");
        EXPECT_EQ(received.path, c.path);
        EXPECT_EQ(received.authorization, "Bearer T-table");
        EXPECT_EQ(received.body, PlistValue(parame));
    }
}

// This operation is outside the pass-through table, although its body also arrives unchanged, so
// the table's token and offline checks don't run over it.
TEST_F(DeviceRequestTableTest, TheVersionCheckGoesToTheAccountServiceUnderTheBeetlePrefix) {
    signIn();
    auto received = sendOne(SAHomeModuleRequest::ACWithParame, NSDictionary{{"aa", "1.0.0"}, {"ff", "17.2"}});
    // The whole path is spelled out, so a change to the prefix, the realm segment or the ending
    // shows up here.
    EXPECT_EQ(received.path, "/v1/beetle/api/realm/202612160000000000000001/app/aa");
    EXPECT_EQ(received.body, PlistValue(NSDictionary{{"aa", "1.0.0"}, {"ff", "17.2"}}));
}

// The reboot sends only the serial and channel; a channel behind an NVR goes as a command through the
// transparent path, with the channel as a number inside it and as given outside.
TEST_F(DeviceRequestTableTest, TheRebootOfAnNVRChannelIsACommandAndNeverCarriesTheRoutingMark) {
    signIn();
    // The shared Case has no room for an expected body, and here the body differs from the input,
    // so each row carries its own.
    struct RebootCase {
        NSDictionary parame;
        std::string path;
        PlistValue body;
    };
    // The first two rows set isBelongtoNVR, once as true and once as the number 1, and both select
    // the command. In the first, channelId "3" stays a string outside and becomes 3 inside param;
    // in the second, 7 is a number in both places. With the mark absent or false the reboot goes
    // direct, and neither the mark nor "extra" reaches the body. The last row has no channelId,
    // and the body then has no such key rather than an empty one.
    const std::vector<RebootCase> cases{
        {{{"deviceSn", "SN9"}, {"channelId", "3"}, {"isBelongtoNVR", true}},
         "/v1/udms/trans_cmd",
         NSDictionary{{"deviceSn", "SN9"},
                      {"channelId", "3"},
                      {"data", NSDictionary{{"method", "dev_reboot"}, {"param", NSDictionary{{"channelId", 3}}}}}}},
        {{{"deviceSn", "SN9"}, {"channelId", 7}, {"isBelongtoNVR", 1}},
         "/v1/udms/trans_cmd",
         NSDictionary{{"deviceSn", "SN9"},
                      {"channelId", 7},
                      {"data", NSDictionary{{"method", "dev_reboot"}, {"param", NSDictionary{{"channelId", 7}}}}}}},
        {{{"deviceSn", "SN9"}, {"channelId", "0"}},
         "/v1/udms/device/control_reboot",
         NSDictionary{{"deviceSn", "SN9"}, {"channelId", "0"}}},
        {{{"deviceSn", "SN9"}, {"channelId", "0"}, {"isBelongtoNVR", false}, {"extra", "x"}},
         "/v1/udms/device/control_reboot",
         NSDictionary{{"deviceSn", "SN9"}, {"channelId", "0"}}},
        {{{"deviceSn", "SN9"}}, "/v1/udms/device/control_reboot", NSDictionary{{"deviceSn", "SN9"}}},
    };
    for (const auto& c : cases) {
        // The input is the label because the paths repeat: two rows share the command path and
        // three the direct one.
        SCOPED_TRACE(PlistValue(c.parame).description());
        auto received = sendOne(SAHomeModuleRequest::deviceRebootWithParame, c.parame);
        EXPECT_EQ(received.path, c.path);
        // On a mismatch the raw text is printed as well, showing what was sent before parsing.
        EXPECT_EQ(received.body, c.body) << received.rawBody;
    }
}

// The start-up links run before sign-in: no token check, no renewal, and only the tenant goes out.
TEST_F(DeviceRequestTableTest, TheStartUpLinksSendOnlyTheTenantAndNeedNoSession) {
    // Both calls run before any signIn in this test, so they succeed only if the operations work
    // without a session.
    const std::vector<std::pair<PlainOperation, std::string>> cases{
        {SAShareRequest::getAgreementUrlWithParame, "/v1/ums/agreement/get_enable_link"},
        {SAShareRequest::getQuestionsUrlWithParame, "/v1/ums/question/link"},
    };
    for (const auto& [operation, path] : cases) {
        SCOPED_TRACE(path);
        // The caller's own tenant and a user id are passed on purpose: the expected body has the
        // fixed tenant in place of "someone-else" and no userId.
        auto received = sendOne(operation, NSDictionary{{"tenantId", "someone-else"}, {"userId", "u1"}});
        EXPECT_EQ(received.path, path);
        EXPECT_EQ(received.body, PlistValue(NSDictionary{{"tenantId", "5a4e1c9b"}}));
    }
    // Even with a session whose token has run out, nothing is renewed first.
    signIn("T-old", -100);
    // Empty parameters are enough, since the tenant doesn't come from the caller. The returned
    // request isn't needed; the helper still checks for one success and one new request.
    sendOne(SAShareRequest::getAgreementUrlWithParame, {});
    EXPECT_TRUE(service.receivedFor("/user/renewal").empty());
}

// Unlike the two links above, this call keeps the caller's userId in the body, and it too runs
// with no signIn.
TEST_F(DeviceRequestTableTest, TheAdvertisingListSendsTheCallersParametersWithoutASession) {
    auto received = sendOne(SAShareRequest::getAdListUrlWithParame, NSDictionary{{"userId", "42"}, {"appType", "IOS"}});
    EXPECT_EQ(received.path, "/v1/ums/get_adList");
    EXPECT_EQ(received.body, PlistValue(NSDictionary{{"userId", "42"}, {"appType", "IOS"}}));
    EXPECT_TRUE(service.receivedFor("/user/renewal").empty());
}

// Offline, the device-service operations fail at once with 404 and send nothing.
TEST_F(DeviceRequestTableTest, OfflineTheOperationsFailAtOnceWithoutATask) {
    // Signing in first makes the lost connection the condition under test, not a missing session.
    signIn();
    // The status is held by the shared manager, so one call before the loop covers every row.
    SARequestManager::sharedManager()->setStatus(0);
    for (const auto& c : passThroughCases()) {
        SCOPED_TRACE(c.path);
        Answers answers;
        c.operation(NSDictionary{{"deviceSn", "SN1"}}, answers.success(), answers.fail());
        // Checked straight after the call with no wait, so the failure has to be delivered before
        // the operation returns; one posted to the loop for later would leave the count at 0 here.
        EXPECT_EQ(answers.failures, 1);
        // The code is produced on the client side: the count at the end shows that no request
        // reached the service to be answered.
        EXPECT_EQ(answers.error.code, 404);
        EXPECT_FALSE(answers.hadTask);
    }
    // Lets any queued work run first. Without this, a request still waiting in the loop would go
    // unnoticed and the zero below would prove little.
    loop->runUntilIdle();
    // This is the total for the whole test, not a difference, so it also relies on signIn sending
    // nothing to the service.
    EXPECT_EQ(service.count(), 0u);
}

}  // namespace
