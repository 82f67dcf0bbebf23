#pragma once
// The requests of the home tab and of the device pages: scenes, the device list and its changes, firmware,
// storage and recording, privacy, encryption, audio, status light, reboot, snapshots, weather, the service
// centre, the application version check and the device service's transparent command path.

#include "Foundation/PlistValue.h"
#include "network/SAServiceRequestManager.h"

class SAHomeModuleRequest {
public:
    // POST /v1/udms/scene/list.
    static void getSceneListWithParame(const NSDictionary& parame, SARequestSuccess success, SARequestFail fail);
    // type 0: POST /v1/udms/scene/add; any other type: POST /v1/udms/scene/update.
    static void sceneWithParame(const NSDictionary& parame, int type, SARequestSuccess success, SARequestFail fail);
    // POST /v1/udms/scene/channel_list.
    static void getSceneChannelListWithParame(const NSDictionary& parame, SARequestSuccess success, SARequestFail fail);
    // POST /v1/udms/scene/delete.
    static void sceneDeleteWithParame(const NSDictionary& parame, SARequestSuccess success, SARequestFail fail);
    // POST /v1/udms/scene/order.
    static void sceneSortWithParame(const NSDictionary& parame, SARequestSuccess success, SARequestFail fail);
    // POST /v1/udms/device/list.
    static void getDeviceListWithParame(const NSDictionary& parame, SARequestSuccess success, SARequestFail fail);
    // POST /v1/udms/device/add.
    static void deviceAddWithParame(const NSDictionary& parame, SARequestSuccess success, SARequestFail fail);
    // POST /v1/udms/device/del_devices.
    static void deviceDeleteWithParame(const NSDictionary& parame, SARequestSuccess success, SARequestFail fail);
    // POST /v1/udms/device/edit_device_name.
    static void editDeviceNameWithParame(const NSDictionary& parame, SARequestSuccess success, SARequestFail fail);
    // POST /v1/udms/device/edit_qmv_channel_name.
    static void editDeviceNameForCloudNVRWithParame(const NSDictionary& parame, SARequestSuccess success,
                                                    SARequestFail fail);
    // POST /v1/udms/device/privacy_hide_get_param.
    static void getDevicePrivateStatusWithParame(const NSDictionary& parame, SARequestSuccess success,
                                                 SARequestFail fail);
    // POST /v1/udms/device/privacy_hide_set_param.
    static void deviceSetPrivateWithParame(const NSDictionary& parame, SARequestSuccess success, SARequestFail fail);
    // POST /v1/udms/device/encrypt_get_params.
    static void getDeviceEncryptWithParame(const NSDictionary& parame, SARequestSuccess success, SARequestFail fail);
    // POST /v1/udms/device/encrypt_set_params.
    static void setDeviceEncryptWithParame(const NSDictionary& parame, SARequestSuccess success, SARequestFail fail);
    // POST /v1/udms/device/firmware/get_version.
    static void getDeviceVersionWithParame(const NSDictionary& parame, SARequestSuccess success, SARequestFail fail);
    // POST /v1/udms/device/firmware/upgrade_version.
    static void upgradeDeviceVersionWithParame(const NSDictionary& parame, SARequestSuccess success,
                                               SARequestFail fail);
    // POST /v1/udms/device/firmware/get_upgrade_status.
    static void getUpgradeDeviceStatuWithParame(const NSDictionary& parame, SARequestSuccess success,
                                                SARequestFail fail);
    // POST /v1/udms/device/get_storage.
    static void getDeviceStorageWithParame(const NSDictionary& parame, SARequestSuccess success, SARequestFail fail);
    // POST /v1/udms/device/media/get_record_model.
    static void getDeviceRecordTypeWithParame(const NSDictionary& parame, SARequestSuccess success, SARequestFail fail);
    // POST /v1/udms/device/media/get_record_model.
    static void deviceGetRecordModelWithParame(const NSDictionary& parame, SARequestSuccess success,
                                               SARequestFail fail);
    // POST /v1/udms/device/media/set_record_model.
    static void deviceSetRecordModelWithParame(const NSDictionary& parame, SARequestSuccess success,
                                               SARequestFail fail);
    // POST /v1/udms/device/get_audio_param.
    static void deviceGetAudioWithParame(const NSDictionary& parame, SARequestSuccess success, SARequestFail fail);
    // POST /v1/udms/device/set_audio_param.
    static void deviceSetAudioWithParame(const NSDictionary& parame, SARequestSuccess success, SARequestFail fail);
    // POST /v1/udms/device/set_led_status.
    static void deviceSetLedStatusWithParame(const NSDictionary& parame, SARequestSuccess success, SARequestFail fail);
    // POST /v1/udms/device/control_reboot with {"deviceSn", "channelId"}; for a channel behind an NVR ("isBelongtoNVR"
    // true) POST /v1/udms/trans_cmd with the reboot command for that channel added as "data".
    static void deviceRebootWithParame(const NSDictionary& parame, SARequestSuccess success, SARequestFail fail);
    // POST /v1/udms/device/set_default_factory.
    static void deviceResetFactoryWithParame(const NSDictionary& parame, SARequestSuccess success, SARequestFail fail);
    // POST /v1/udms/device/control_stream_snapshot.
    static void deviceStreamSnapshotWithParame(const NSDictionary& parame, SARequestSuccess success,
                                               SARequestFail fail);
    // POST /v1/udms/trans_cmd.
    static void deviceSendCmdWithParame(const NSDictionary& parame, SARequestSuccess success, SARequestFail fail);
    // POST /v1/ums/weather/get_by_district.
    static void getWeatherWithParame(const NSDictionary& parame, SARequestSuccess success, SARequestFail fail);
    // POST /v1/udms/scene/device_list.
    static void getDeviceSceneListWithParame(const NSDictionary& parame, SARequestSuccess success, SARequestFail fail);
    // POST /v1/udms/scene/add_device_scenes.
    static void changeDeviceSceneListWithParame(const NSDictionary& parame, SARequestSuccess success,
                                                SARequestFail fail);
    // POST /v1/udms/device/control_screen_overturn.
    static void setScreenOverturnWithParame(const NSDictionary& parame, SARequestSuccess success, SARequestFail fail);
    // POST /v1/udms/device/get_screen_overturn.
    static void getScreenOverturnWithParame(const NSDictionary& parame, SARequestSuccess success, SARequestFail fail);
    // POST /app/aa under the "/v1/beetle/api/realm/" prefix (account service).
    static void ACWithParame(const NSDictionary& parame, SARequestSuccess success, SARequestFail fail);
    // POST /v1/udms/device/batch_query_device_protocol.
    static void batchQueryDeviceWithParame(const NSDictionary& parame, SARequestSuccess success, SARequestFail fail);
    // POST /v1/ums/service_centre/list.
    static void getSeverItemWithParame(const NSDictionary& parame, SARequestSuccess success, SARequestFail fail);
};
