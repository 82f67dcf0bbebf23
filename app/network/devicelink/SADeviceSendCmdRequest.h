#pragma once
// Commands to cloud devices ("PUBLICCLOUD"), relayed by the device service's transparent path
// "/v1/udms/trans_cmd": the caller's members that find the device ("deviceSn", "channelId") go as they are, the
// command {"method", "param": the caller's "param"} as one line of JSON text in "data". The success block gets
// the raw reply; pages read it through SABaseModel and changeBaseModel. Main thread; blocks on the main queue.
//
// Every operation but getDeviceStorageWithParame and deviceGetInfoWithParame needs the caller's "param": without
// it nothing is sent and the fail block gets SADeviceSendCmdErrorNoParam at once.

#include <memory>
#include <string>

#include "Foundation/PlistValue.h"
#include "network/SAServiceRequestManager.h"

class SABaseModel;

inline constexpr const char* SADeviceSendCmdErrorDomain = "SADeviceSendCmdErrorDomain";
enum SADeviceSendCmdErrorCode : long { SADeviceSendCmdErrorNoParam = 1 };

class SADeviceSendCmdRequest {
public:
    // "dev_get_indicatorled".
    static void deviceGetLedStatusWithParame(const NSDictionary& parame, SARequestSuccess success, SARequestFail fail);
    // "mdetect_get_param".
    static void deviceGetDeployWithParame(const NSDictionary& parame, SARequestSuccess success, SARequestFail fail);
    // "mdetect_set_param".
    static void deviceSetDeployWithParame(const NSDictionary& parame, SARequestSuccess success, SARequestFail fail);
    // "ptz_trace_get_param".
    static void deviceGetTraceStatusWithParame(const NSDictionary& parame, SARequestSuccess success, SARequestFail fail);
    // "ptz_trace_set_param".
    static void deviceSetTraceStatusWithParame(const NSDictionary& parame, SARequestSuccess success, SARequestFail fail);
    // "ivp_rl_get_param".
    static void deviceGetPerimeterWithParame(const NSDictionary& parame, SARequestSuccess success, SARequestFail fail);
    // "ivp_rl_set_param".
    static void deviceSetPerimeterWithParame(const NSDictionary& parame, SARequestSuccess success, SARequestFail fail);
    // "ao_get_param".
    static void deviceGetSoundWithParame(const NSDictionary& parame, SARequestSuccess success, SARequestFail fail);
    // "ao_set_param".
    static void deviceSetSoundWithParame(const NSDictionary& parame, SARequestSuccess success, SARequestFail fail);
    // "alarm_sound_get".
    static void deviceGetAlarmSoundWithParame(const NSDictionary& parame, SARequestSuccess success, SARequestFail fail);
    // "alarm_sound_set".
    static void deviceSetAlarmSoundWithParame(const NSDictionary& parame, SARequestSuccess success, SARequestFail fail);
    // "ifconfig_get_inet".
    static void deviceGetCurrentWifiInfoWithParame(const NSDictionary& parame, SARequestSuccess success, SARequestFail fail);
    // "ifconfig_wifi_apconfig".
    static void deviceWifiAPConfigWithParame(const NSDictionary& parame, SARequestSuccess success, SARequestFail fail);
    // "ifconfig_wifi_connect".
    static void deviceChangeWifiConfigWithParame(const NSDictionary& parame, SARequestSuccess success, SARequestFail fail);
    // "ifconfig_wifi_list_ap".
    static void deviceGetWifiListWithParame(const NSDictionary& parame, SARequestSuccess success, SARequestFail fail);
    // "ivp_hide_get_param".
    static void deviceGetAlarmStatusWithParame(const NSDictionary& parame, SARequestSuccess success, SARequestFail fail);
    // "ivp_hide_set_param".
    static void deviceSetAlarmStatusWithParame(const NSDictionary& parame, SARequestSuccess success, SARequestFail fail);
    // "chnosd_set_param".
    static void channelNameSetWithParame(const NSDictionary& parame, SARequestSuccess success, SARequestFail fail);
    // "storage_get_info".
    static void getDeviceStorageWithParame(const NSDictionary& parame, SARequestSuccess success, SARequestFail fail);
    // "storage_format".
    static void deviceStorageResetWithParame(const NSDictionary& parame, SARequestSuccess success, SARequestFail fail);
    // "storage_format_get_progress".
    static void deviceStorageResetProgressWithParame(const NSDictionary& parame, SARequestSuccess success, SARequestFail fail);
    // "dev_get_hwinfo".
    static void deviceGetInfoWithParame(const NSDictionary& parame, SARequestSuccess success, SARequestFail fail);
    // "chat_set_param".
    static void deviceSetChatWithParame(const NSDictionary& parame, SARequestSuccess success, SARequestFail fail);
    // "image_get_dncut_param".
    static void deviceGetDoubleLightContentWithParame(const NSDictionary& parame, SARequestSuccess success, SARequestFail fail);
    // "image_set_dncut_param".
    static void deviceSetDoubleLightContentWithParame(const NSDictionary& parame, SARequestSuccess success, SARequestFail fail);
    // "image_get_ability".
    static void deviceGetAbilityWithParame(const NSDictionary& parame, SARequestSuccess success, SARequestFail fail);
    // "channels_features_get".
    static void deviceGetChannelsFeaturesWithParame(const NSDictionary& parame, SARequestSuccess success, SARequestFail fail);

    // The value's JSON text without its line breaks (the indentation stays).
    static std::string jsonStringDic(const PlistValue& dic);
    // Turns a trans_cmd reply into an ordinary one, in place: code 1000 with the device's "result" (an empty
    // object when none) as data when the device said 0; 3004 for 3208 (offline), 1001 for 32602, 1004 for any
    // other answer, for a device answer that does not read and for any service code but 1000 (data kept then).
    static std::shared_ptr<SABaseModel> changeBaseModel(const std::shared_ptr<SABaseModel>& model);
};
