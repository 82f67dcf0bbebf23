/*
 * Maps the calls for scenes, devices, their settings, weather and the service centre to POST
 * paths, nearly always passing the caller's dictionary on as it came. Three methods do more:
 * sceneWithParame chooses between two paths, deviceRebootWithParame builds its own body and may
 * relay the command, and ACWithParame goes through SARequestManager with a realm id instead of
 * SADeviceRequestManager. No state is held between calls, so a setting that was written is seen
 * again only by asking for it. Callbacks are moved into the one post a call makes and cannot be
 * used after it.
 */
#include "network/requests/SAHomeModuleRequest.h"

#include "network/SADeviceRequestManager.h"
#include "network/SARequestManager.h"

void SAHomeModuleRequest::getSceneListWithParame(const NSDictionary& parame, SARequestSuccess success,
                                                 SARequestFail fail) {
    SADeviceRequestManager::POST("/v1/udms/scene/list", parame, std::move(success), std::move(fail));
}

// Serves both creating and editing a scene, since the two differ only in the path. The type stays
// local and is not added to the dictionary, so the service learns of the choice from the path
// alone.
void SAHomeModuleRequest::sceneWithParame(const NSDictionary& parame, int type, SARequestSuccess success,
                                          SARequestFail fail) {
    // Only 0 adds; any other value updates. Type 0 posts to scene/add, while 1, 2 or -1 all post
    // to scene/update.
    SADeviceRequestManager::POST(type == 0 ? "/v1/udms/scene/add" : "/v1/udms/scene/update", parame, std::move(success),
                                 std::move(fail));
}

void SAHomeModuleRequest::getSceneChannelListWithParame(const NSDictionary& parame, SARequestSuccess success,
                                                        SARequestFail fail) {
    SADeviceRequestManager::POST("/v1/udms/scene/channel_list", parame, std::move(success), std::move(fail));
}

void SAHomeModuleRequest::sceneDeleteWithParame(const NSDictionary& parame, SARequestSuccess success,
                                                SARequestFail fail) {
    SADeviceRequestManager::POST("/v1/udms/scene/delete", parame, std::move(success), std::move(fail));
}

// The word order in this path means the sequence of the scenes, unlike the order paths of cloud
// storage, which concern purchases.
void SAHomeModuleRequest::sceneSortWithParame(const NSDictionary& parame, SARequestSuccess success,
                                              SARequestFail fail) {
    SADeviceRequestManager::POST("/v1/udms/scene/order", parame, std::move(success), std::move(fail));
}

void SAHomeModuleRequest::getDeviceListWithParame(const NSDictionary& parame, SARequestSuccess success,
                                                  SARequestFail fail) {
    SADeviceRequestManager::POST("/v1/udms/device/list", parame, std::move(success), std::move(fail));
}

void SAHomeModuleRequest::deviceAddWithParame(const NSDictionary& parame, SARequestSuccess success,
                                              SARequestFail fail) {
    SADeviceRequestManager::POST("/v1/udms/device/add", parame, std::move(success), std::move(fail));
}

// The post goes out at once, so any question to the user has to be settled before this call.
void SAHomeModuleRequest::deviceDeleteWithParame(const NSDictionary& parame, SARequestSuccess success,
                                                 SARequestFail fail) {
    SADeviceRequestManager::POST("/v1/udms/device/del_devices", parame, std::move(success), std::move(fail));
}

void SAHomeModuleRequest::editDeviceNameWithParame(const NSDictionary& parame, SARequestSuccess success,
                                                   SARequestFail fail) {
    SADeviceRequestManager::POST("/v1/udms/device/edit_device_name", parame, std::move(success), std::move(fail));
}

// Uses a path of its own for a channel name; editDeviceNameWithParame posts to edit_device_name,
// and the two are not interchangeable.
void SAHomeModuleRequest::editDeviceNameForCloudNVRWithParame(const NSDictionary& parame, SARequestSuccess success,
                                                              SARequestFail fail) {
    SADeviceRequestManager::POST("/v1/udms/device/edit_qmv_channel_name", parame, std::move(success), std::move(fail));
}

void SAHomeModuleRequest::getDevicePrivateStatusWithParame(const NSDictionary& parame, SARequestSuccess success,
                                                           SARequestFail fail) {
    SADeviceRequestManager::POST("/v1/udms/device/privacy_hide_get_param", parame, std::move(success), std::move(fail));
}

// The writing half of the pair whose reading half is getDevicePrivateStatusWithParame; the paths
// differ only in set and get.
void SAHomeModuleRequest::deviceSetPrivateWithParame(const NSDictionary& parame, SARequestSuccess success,
                                                     SARequestFail fail) {
    SADeviceRequestManager::POST("/v1/udms/device/privacy_hide_set_param", parame, std::move(success), std::move(fail));
}

void SAHomeModuleRequest::getDeviceEncryptWithParame(const NSDictionary& parame, SARequestSuccess success,
                                                     SARequestFail fail) {
    SADeviceRequestManager::POST("/v1/udms/device/encrypt_get_params", parame, std::move(success), std::move(fail));
}

// Writes to the set counterpart of the path getDeviceEncryptWithParame reads. The values are
// passed on without being looked at, so their format is a matter between caller and service.
void SAHomeModuleRequest::setDeviceEncryptWithParame(const NSDictionary& parame, SARequestSuccess success,
                                                     SARequestFail fail) {
    SADeviceRequestManager::POST("/v1/udms/device/encrypt_set_params", parame, std::move(success), std::move(fail));
}

void SAHomeModuleRequest::getDeviceVersionWithParame(const NSDictionary& parame, SARequestSuccess success,
                                                     SARequestFail fail) {
    SADeviceRequestManager::POST("/v1/udms/device/firmware/get_version", parame, std::move(success), std::move(fail));
}

// Sends only the upgrade request. Its progress is a separate question, asked through
// getUpgradeDeviceStatuWithParame.
void SAHomeModuleRequest::upgradeDeviceVersionWithParame(const NSDictionary& parame, SARequestSuccess success,
                                                         SARequestFail fail) {
    SADeviceRequestManager::POST("/v1/udms/device/firmware/upgrade_version", parame, std::move(success),
                                 std::move(fail));
}

// Asks once per call and does not repeat itself, so a page that follows an upgrade to its end has
// to call it again.
void SAHomeModuleRequest::getUpgradeDeviceStatuWithParame(const NSDictionary& parame, SARequestSuccess success,
                                                          SARequestFail fail) {
    SADeviceRequestManager::POST("/v1/udms/device/firmware/get_upgrade_status", parame, std::move(success),
                                 std::move(fail));
}

void SAHomeModuleRequest::getDeviceStorageWithParame(const NSDictionary& parame, SARequestSuccess success,
                                                     SARequestFail fail) {
    SADeviceRequestManager::POST("/v1/udms/device/get_storage", parame, std::move(success), std::move(fail));
}

// Posts to the same path as deviceGetRecordModelWithParame, so with equal dictionaries the two
// send the same request. A change of that path has to be made in both methods.
void SAHomeModuleRequest::getDeviceRecordTypeWithParame(const NSDictionary& parame, SARequestSuccess success,
                                                        SARequestFail fail) {
    SADeviceRequestManager::POST("/v1/udms/device/media/get_record_model", parame, std::move(success), std::move(fail));
}

void SAHomeModuleRequest::deviceGetRecordModelWithParame(const NSDictionary& parame, SARequestSuccess success,
                                                         SARequestFail fail) {
    SADeviceRequestManager::POST("/v1/udms/device/media/get_record_model", parame, std::move(success), std::move(fail));
}

// The writing counterpart of the record-model path that two methods here read.
void SAHomeModuleRequest::deviceSetRecordModelWithParame(const NSDictionary& parame, SARequestSuccess success,
                                                         SARequestFail fail) {
    SADeviceRequestManager::POST("/v1/udms/device/media/set_record_model", parame, std::move(success), std::move(fail));
}

void SAHomeModuleRequest::deviceGetAudioWithParame(const NSDictionary& parame, SARequestSuccess success,
                                                   SARequestFail fail) {
    SADeviceRequestManager::POST("/v1/udms/device/get_audio_param", parame, std::move(success), std::move(fail));
}

// Pairs with deviceGetAudioWithParame through the set and get forms of one path.
void SAHomeModuleRequest::deviceSetAudioWithParame(const NSDictionary& parame, SARequestSuccess success,
                                                   SARequestFail fail) {
    SADeviceRequestManager::POST("/v1/udms/device/set_audio_param", parame, std::move(success), std::move(fail));
}

void SAHomeModuleRequest::deviceSetLedStatusWithParame(const NSDictionary& parame, SARequestSuccess success,
                                                       SARequestFail fail) {
    SADeviceRequestManager::POST("/v1/udms/device/set_led_status", parame, std::move(success), std::move(fail));
}

// Takes one of two routes: a device marked as belonging to an NVR gets the reboot as a relayed
// command, any other gets the plain reboot request. Both routes start from the same filtered body.
void SAHomeModuleRequest::deviceRebootWithParame(const NSDictionary& parame, SARequestSuccess success,
                                                 SARequestFail fail) {
    // Only the two members go out: "isBelongtoNVR" is the caller's routing mark, not the service's.
    const PlistValue caller(parame);
    // A fresh dictionary is needed because parame is const and may hold members that must not be
    // sent.
    NSDictionary body;
    // A member the caller left out stays out of the body instead of being sent as an empty value.
    for (const char* key : {"deviceSn", "channelId"})
        if (caller.contains(key)) body[key] = caller[key];
    // The mark is read from the caller's dictionary, as the loop above did not carry it into the
    // body.
    if (caller["isBelongtoNVR"].boolValue()) {
        // The command names the channel a second time, as an integer inside param. With deviceSn
        // "A", channelId "2" and the mark true, the body holds deviceSn "A", channelId "2" and
        // data with method dev_reboot and param channelId 2.
        body["data"] = NSDictionary{{"method", "dev_reboot"},
                                    {"param", NSDictionary{{"channelId", caller["channelId"].integerValue()}}}};
        // The same relay path as deviceSendCmdWithParame, posted directly here because the
        // envelope is already complete.
        SADeviceRequestManager::POST("/v1/udms/trans_cmd", body, std::move(success), std::move(fail));
        // Without this return a second reboot request would follow, with callbacks that have
        // already been moved from.
        return;
    }
    // The plain route needs no data member: the path itself says what to do, and the body holds at
    // most deviceSn and channelId.
    SADeviceRequestManager::POST("/v1/udms/device/control_reboot", body, std::move(success), std::move(fail));
}

// Like deletion, this is sent without a further question, so the caller confirms first.
void SAHomeModuleRequest::deviceResetFactoryWithParame(const NSDictionary& parame, SARequestSuccess success,
                                                       SARequestFail fail) {
    SADeviceRequestManager::POST("/v1/udms/device/set_default_factory", parame, std::move(success), std::move(fail));
}

void SAHomeModuleRequest::deviceStreamSnapshotWithParame(const NSDictionary& parame, SARequestSuccess success,
                                                         SARequestFail fail) {
    SADeviceRequestManager::POST("/v1/udms/device/control_stream_snapshot", parame, std::move(success),
                                 std::move(fail));
}

// The general relay: the caller builds the whole envelope, including any data member with method
// and param as in the NVR branch of deviceRebootWithParame. Nothing is added or filtered here.
void SAHomeModuleRequest::deviceSendCmdWithParame(const NSDictionary& parame, SARequestSuccess success,
                                                  SARequestFail fail) {
    SADeviceRequestManager::POST("/v1/udms/trans_cmd", parame, std::move(success), std::move(fail));
}

// The path lies under /v1/ums, but the request still goes through the device manager like its
// neighbours.
void SAHomeModuleRequest::getWeatherWithParame(const NSDictionary& parame, SARequestSuccess success,
                                               SARequestFail fail) {
    SADeviceRequestManager::POST("/v1/ums/weather/get_by_district", parame, std::move(success), std::move(fail));
}

void SAHomeModuleRequest::getDeviceSceneListWithParame(const NSDictionary& parame, SARequestSuccess success,
                                                       SARequestFail fail) {
    SADeviceRequestManager::POST("/v1/udms/scene/device_list", parame, std::move(success), std::move(fail));
}

// Posts to add_device_scenes; the current assignment is a separate request,
// getDeviceSceneListWithParame.
void SAHomeModuleRequest::changeDeviceSceneListWithParame(const NSDictionary& parame, SARequestSuccess success,
                                                          SARequestFail fail) {
    SADeviceRequestManager::POST("/v1/udms/scene/add_device_scenes", parame, std::move(success), std::move(fail));
}

// The write path says control and the read path of getScreenOverturnWithParame says get, so
// neither can be derived by swapping set for get.
void SAHomeModuleRequest::setScreenOverturnWithParame(const NSDictionary& parame, SARequestSuccess success,
                                                      SARequestFail fail) {
    SADeviceRequestManager::POST("/v1/udms/device/control_screen_overturn", parame, std::move(success),
                                 std::move(fail));
}

void SAHomeModuleRequest::getScreenOverturnWithParame(const NSDictionary& parame, SARequestSuccess success,
                                                      SARequestFail fail) {
    SADeviceRequestManager::POST("/v1/udms/device/get_screen_overturn", parame, std::move(success), std::move(fail));
}

void SAHomeModuleRequest::ACWithParame(const NSDictionary& parame, SARequestSuccess success, SARequestFail fail) {
    // The realm id is fetched anew on each call and passed beside the dictionary, not inside it,
    // so the caller does not supply it.
    SARequestManager::POST("/app/aa", SARequestManager::beetleRealmId(), parame, std::move(success), std::move(fail));
}

// The batch form of the protocol query; SAAddDeviceRequest posts to a separate path for a single
// serial.
void SAHomeModuleRequest::batchQueryDeviceWithParame(const NSDictionary& parame, SARequestSuccess success,
                                                     SARequestFail fail) {
    SADeviceRequestManager::POST("/v1/udms/device/batch_query_device_protocol", parame, std::move(success),
                                 std::move(fail));
}

// Another /v1/ums path sent through the device manager, with the answer handed to the callbacks
// and no list kept here.
void SAHomeModuleRequest::getSeverItemWithParame(const NSDictionary& parame, SARequestSuccess success,
                                                 SARequestFail fail) {
    SADeviceRequestManager::POST("/v1/ums/service_centre/list", parame, std::move(success), std::move(fail));
}
