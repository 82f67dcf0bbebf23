/*
 * Declares stateless calls that each start one POST to the device service and return at once with
 * nothing, leaving the result to the success or fail block. A page usually reads a list or badge
 * count, then updates or deletes entries with a further call, and asks again if it needs fresh
 * figures, since no call here triggers another. Alarm messages, personal messages and to-dos have
 * separate path families, so a change to one kind is not sent to the others.
 */
#pragma once
// The requests of the message pages: badges, alarm and personal messages, alarm clips and pictures, to-dos,
// the push switches and the device details the alarm pages show.

#include "Foundation/PlistValue.h"
#include "network/SAServiceRequestManager.h"

// Holds static methods only, so there is no instance to create or keep alive for a request. The
// shared signature takes the dictionary by const reference and both blocks by value, which lets a
// caller pass temporaries or lambdas and lets the implementation move them on. A method returns no
// handle, so a caller can neither cancel through this class nor learn the outcome from a return
// value. Two calls made in a row carry no promise about which block runs first; when one depends
// on the other, start the second from the success block of the first.
class SAMessageRequest {
public:
    // POST /v1/uac/msg/badges.
    static void getMsgRedDotCountWithParame(const NSDictionary& parame, SARequestSuccess success, SARequestFail fail);
    // POST /v1/uac/alarm_msg/category_list.
    static void getMsgWarnCollectWithParame(const NSDictionary& parame, SARequestSuccess success, SARequestFail fail);
    // POST /v1/uac/alarm_msg/list.
    static void getMsgWarnListWithParame(const NSDictionary& parame, SARequestSuccess success, SARequestFail fail);
    // POST /v1/uac/alarm_msg/get_alarm_info.
    static void getMsgWarnDetailWithParame(const NSDictionary& parame, SARequestSuccess success, SARequestFail fail);
    // POST /v1/uac/alarm_msg/update.
    static void updateMsgWarnStateWithParame(const NSDictionary& parame, SARequestSuccess success, SARequestFail fail);
    // POST /v1/uac/alarm_msg/delete.
    static void clearMsgWarnWithParame(const NSDictionary& parame, SARequestSuccess success, SARequestFail fail);
    // POST /v1/uac/alarm_msg/badges.
    static void getSingleMsgWarnRedDotCountWithParame(const NSDictionary& parame, SARequestSuccess success,
                                                      SARequestFail fail);
    // POST /v1/uac/alarm_msg/date_mask.
    static void getSingleMsgWarnMaskCodeWithParame(const NSDictionary& parame, SARequestSuccess success,
                                                   SARequestFail fail);
    // POST /v1/udms/device/cloudstorage/get_playback_url_by_alarm_uuid.
    static void getMsgWarnRecordVideoUrlWithParame(const NSDictionary& parame, SARequestSuccess success,
                                                   SARequestFail fail);
    // POST /v1/udms/device/cloudstorage/get_image_url_by_alarm_uuid.
    static void getMsgWarnRecordImageUrlWithParame(const NSDictionary& parame, SARequestSuccess success,
                                                   SARequestFail fail);
    // POST /v1/udms/device/media/get_playback_url_by_alarm_uuid.
    static void getMsgWarnLocalRecordVideoUrlWithParame(const NSDictionary& parame, SARequestSuccess success,
                                                        SARequestFail fail);
    // POST /v1/uac/alarm_msg/get_alarm_image.
    static void getMsgWarnLocalRecordImageWithParame(const NSDictionary& parame, SARequestSuccess success,
                                                     SARequestFail fail);
    // POST /v1/uac/personal_msg/list.
    static void getMsgPersonalListWithParame(const NSDictionary& parame, SARequestSuccess success, SARequestFail fail);
    // POST /v1/uac/personal_msg/update.
    static void updateMsgPersonalStateWithParame(const NSDictionary& parame, SARequestSuccess success,
                                                 SARequestFail fail);
    // POST /v1/uac/personal_msg/update_by_uuid.
    static void updateMsgPersonalStateFromPushWithParame(const NSDictionary& parame, SARequestSuccess success,
                                                         SARequestFail fail);
    // POST /v1/uac/personal_msg/delete.
    static void clearMsgPersonalWithParame(const NSDictionary& parame, SARequestSuccess success, SARequestFail fail);
    // POST /v1/uac/personal_todo/list.
    static void getTodosPersonalListWithParame(const NSDictionary& parame, SARequestSuccess success,
                                               SARequestFail fail);
    // POST /v1/mns/upload_token.
    static void uploadDevicetokenWithParame(const NSDictionary& parame, SARequestSuccess success, SARequestFail fail);
    // POST /v1/mns/get_switch.
    static void getMessagePushStateWithParame(const NSDictionary& parame, SARequestSuccess success, SARequestFail fail);
    // POST /v1/mns/modify_switch.
    static void changeMessagePushStateWithParame(const NSDictionary& parame, SARequestSuccess success,
                                                 SARequestFail fail);
    // POST /v1/udms/device/details.
    static void getDeviceDetailWithParame(const NSDictionary& parame, SARequestSuccess success, SARequestFail fail);
    // POST /v1/udms/device/channel_detail.
    static void getDeviceChannelDetailWithParame(const NSDictionary& parame, SARequestSuccess success,
                                                 SARequestFail fail);
};
