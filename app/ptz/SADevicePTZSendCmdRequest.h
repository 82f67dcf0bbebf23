#pragma once
// The one road of every pan-tilt command other than a plain move: the command {"method", "param"} goes to a
// second-generation channel through the relay, to a cloud-protocol channel through "/v1/udms/send_ptz_cmd"
// with the process-wide control token; first-generation channels (or none) take no such commands: nothing is
// sent and the fail block runs at once on the main queue (SADevicePTZSendCmdErrorNoRoute), so no spinner waits.
// A device answer that does not read (not the JSON text of an object) fails on both roads: the relay fails it
// itself, the service's road with SADevicePTZSendCmdErrorUnreadable, so a screen meets that fault one way.
// The caller's parameters are {"deviceSn", "channelId", "param" {"channelid", ...}}; the blocks run on the
// main queue. Every operation may be called from any thread.

#include <memory>
#include <optional>
#include <string>

#include "Foundation/PlistValue.h"
#include "network/SAServiceRequestManager.h"

class SAChannelModel;

inline constexpr const char* SADevicePTZSendCmdErrorDomain = "SADevicePTZSendCmdErrorDomain";
enum SADevicePTZSendCmdErrorCode : long { SADevicePTZSendCmdErrorNoRoute = 1, SADevicePTZSendCmdErrorUnreadable = 2 };

class SADevicePTZSendCmdRequest {
public:
    SADevicePTZSendCmdRequest() = delete;

    // The control token the service gave last; nil at launch. Read and written whole from any thread.
    static std::optional<std::string> ptzToken();
    static void setPtzToken(std::optional<std::string> token);

    // The dictionary as pretty-printed JSON with its line feeds taken out.
    static std::string jsonStringDic(const NSDictionary& dic);

    // Without a channel: always the cloud-protocol road (the motion tool calls them for cloud channels only).
    static void devicePTZAutoWithParame(const NSDictionary& parame, SARequestSuccess success, SARequestFail fail);
    static void devicePTZFiStartWithParame(const NSDictionary& parame, SARequestSuccess success, SARequestFail fail);
    static void devicePTZFiStopWithParame(const NSDictionary& parame, SARequestSuccess success, SARequestFail fail);

    using Model = std::shared_ptr<SAChannelModel>;
    static void devicePTZAbilityGetWithParame(const NSDictionary& parame, const Model& withModel,
                                              SARequestSuccess success, SARequestFail fail);
    static void devicePTZPresetsGetWithParame(const NSDictionary& parame, const Model& withModel,
                                              SARequestSuccess success, SARequestFail fail);
    static void devicePTZPresetsSetWithParame(const NSDictionary& parame, const Model& withModel,
                                              SARequestSuccess success, SARequestFail fail);
    static void devicePTZPresetDeleteWithParame(const NSDictionary& parame, const Model& withModel,
                                                SARequestSuccess success, SARequestFail fail);
    static void devicePTZPresetLocateWithParame(const NSDictionary& parame, const Model& withModel,
                                                SARequestSuccess success, SARequestFail fail);
    static void devicePTZPatrolsGetWithParame(const NSDictionary& parame, const Model& withModel,
                                              SARequestSuccess success, SARequestFail fail);
    static void devicePTZPatrolLocateWithParame(const NSDictionary& parame, const Model& withModel,
                                                SARequestSuccess success, SARequestFail fail);
    static void devicePTZPatrolStopWithParame(const NSDictionary& parame, const Model& withModel,
                                              SARequestSuccess success, SARequestFail fail);
    static void devicePTZPatrolSetSpeedWithParame(const NSDictionary& parame, const Model& withModel,
                                                  SARequestSuccess success, SARequestFail fail);
    static void devicePTZPatrolAddNodeWithParame(const NSDictionary& parame, const Model& withModel,
                                                 SARequestSuccess success, SARequestFail fail);
    static void devicePTZPatrolDelNodeWithParame(const NSDictionary& parame, const Model& withModel,
                                                 SARequestSuccess success, SARequestFail fail);
    static void devicePTZTrailGetWithParame(const NSDictionary& parame, const Model& withModel,
                                            SARequestSuccess success, SARequestFail fail);
    static void devicePTZTrailRecWithParame(const NSDictionary& parame, const Model& withModel,
                                            SARequestSuccess success, SARequestFail fail);
    static void devicePTZTrailActionWithParame(const NSDictionary& parame, const Model& withModel,
                                               SARequestSuccess success, SARequestFail fail);
    static void devicePTZGuardGetWithParame(const NSDictionary& parame, const Model& withModel,
                                            SARequestSuccess success, SARequestFail fail);
    static void devicePTZGuardSetWithParame(const NSDictionary& parame, const Model& withModel,
                                            SARequestSuccess success, SARequestFail fail);
    static void devicePTZGuardActionWithParame(const NSDictionary& parame, const Model& withModel,
                                               SARequestSuccess success, SARequestFail fail);
    static void devicePTZTimeTaskListGetWithParame(const NSDictionary& parame, const Model& withModel,
                                                   SARequestSuccess success, SARequestFail fail);
    static void devicePTZTimeTaskGetWithParame(const NSDictionary& parame, const Model& withModel,
                                               SARequestSuccess success, SARequestFail fail);
    static void devicePTZTimeTaskSetWithParame(const NSDictionary& parame, const Model& withModel,
                                               SARequestSuccess success, SARequestFail fail);

    // The two readings of a reply every pan-tilt screen makes. A query's result: the device's "result" when
    // the reply is 1000 and the device's errorcode 0, else an empty dictionary. A change's status: the
    // reply's code when not 1000, -6 without "data" or with "data" that is not the JSON text of an object, the device's errorcode when not 0, else 1000.
    static NSDictionary queryResult(const PlistValue& reply);
    static long long changeStatus(const PlistValue& reply);

    // The body the cloud-protocol road posts for a command: the caller's members without "param", "data"
    // the command's text and "controlToken" the token held now (empty without one).
    static NSDictionary cloudBody(const NSDictionary& parame, const NSDictionary& command);
};
