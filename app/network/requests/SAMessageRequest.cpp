/*
 * Forwards the message pages' calls to the device service: every method hands the caller's
 * dictionary unchanged to SADeviceRequestManager::POST under a fixed path and moves both blocks
 * along. Nothing is checked, added, cached or parsed here, so required keys are the caller's duty
 * and replies reach the success block as the manager delivers them. The methods share no state and
 * can be called in any order as far as this code goes. Since the signatures are identical, the
 * path is all that tells one operation from another.
 */
#include "network/requests/SAMessageRequest.h"

#include "network/SADeviceRequestManager.h"

void SAMessageRequest::getMsgRedDotCountWithParame(const NSDictionary& parame, SARequestSuccess success,
                                                   SARequestFail fail) {
    // Both blocks are moved into the manager, so they must not be used after this line; code that
    // needs them has to come before it or take a copy.
    SADeviceRequestManager::POST("/v1/uac/msg/badges", parame, std::move(success), std::move(fail));
}

void SAMessageRequest::getMsgWarnCollectWithParame(const NSDictionary& parame, SARequestSuccess success,
                                                   SARequestFail fail) {
    SADeviceRequestManager::POST("/v1/uac/alarm_msg/category_list", parame, std::move(success), std::move(fail));
}

void SAMessageRequest::getMsgWarnListWithParame(const NSDictionary& parame, SARequestSuccess success,
                                                SARequestFail fail) {
    SADeviceRequestManager::POST("/v1/uac/alarm_msg/list", parame, std::move(success), std::move(fail));
}

void SAMessageRequest::getMsgWarnDetailWithParame(const NSDictionary& parame, SARequestSuccess success,
                                                  SARequestFail fail) {
    SADeviceRequestManager::POST("/v1/uac/alarm_msg/get_alarm_info", parame, std::move(success), std::move(fail));
}

// The new state is whatever parame carries; no value is filled in here, so one method serves any
// change the service accepts.
void SAMessageRequest::updateMsgWarnStateWithParame(const NSDictionary& parame, SARequestSuccess success,
                                                    SARequestFail fail) {
    SADeviceRequestManager::POST("/v1/uac/alarm_msg/update", parame, std::move(success), std::move(fail));
}

// Deleting is a POST like the reads. What gets removed rests on parame alone, and an empty
// dictionary is sent on without a question, so any confirmation belongs before this call.
void SAMessageRequest::clearMsgWarnWithParame(const NSDictionary& parame, SARequestSuccess success,
                                              SARequestFail fail) {
    SADeviceRequestManager::POST("/v1/uac/alarm_msg/delete", parame, std::move(success), std::move(fail));
}

// Uses alarm_msg/badges, whereas getMsgRedDotCountWithParame uses msg/badges; swapping the two
// would still compile.
void SAMessageRequest::getSingleMsgWarnRedDotCountWithParame(const NSDictionary& parame, SARequestSuccess success,
                                                             SARequestFail fail) {
    SADeviceRequestManager::POST("/v1/uac/alarm_msg/badges", parame, std::move(success), std::move(fail));
}

// The date mask in the reply is not decoded here; the success block has to do that.
void SAMessageRequest::getSingleMsgWarnMaskCodeWithParame(const NSDictionary& parame, SARequestSuccess success,
                                                          SARequestFail fail) {
    SADeviceRequestManager::POST("/v1/uac/alarm_msg/date_mask", parame, std::move(success), std::move(fail));
}

// Looks the clip up in cloud storage by alarm uuid. There is no fall-back to the device/media
// lookup of getMsgWarnLocalRecordVideoUrlWithParame: the caller picks the source and makes a
// second call if it wants the other.
void SAMessageRequest::getMsgWarnRecordVideoUrlWithParame(const NSDictionary& parame, SARequestSuccess success,
                                                          SARequestFail fail) {
    SADeviceRequestManager::POST("/v1/udms/device/cloudstorage/get_playback_url_by_alarm_uuid", parame,
                                 std::move(success), std::move(fail));
}

// The path asks for the picture's address, so loading the picture itself is a further step for the
// caller.
void SAMessageRequest::getMsgWarnRecordImageUrlWithParame(const NSDictionary& parame, SARequestSuccess success,
                                                          SARequestFail fail) {
    SADeviceRequestManager::POST("/v1/udms/device/cloudstorage/get_image_url_by_alarm_uuid", parame, std::move(success),
                                 std::move(fail));
}

// Same kind of lookup as the cloud one, but under device/media instead of device/cloudstorage.
void SAMessageRequest::getMsgWarnLocalRecordVideoUrlWithParame(const NSDictionary& parame, SARequestSuccess success,
                                                               SARequestFail fail) {
    SADeviceRequestManager::POST("/v1/udms/device/media/get_playback_url_by_alarm_uuid", parame, std::move(success),
                                 std::move(fail));
}

// Unlike the other three clip and picture lookups, this one goes to the alarm_msg paths and asks
// for an image rather than an address.
void SAMessageRequest::getMsgWarnLocalRecordImageWithParame(const NSDictionary& parame, SARequestSuccess success,
                                                            SARequestFail fail) {
    SADeviceRequestManager::POST("/v1/uac/alarm_msg/get_alarm_image", parame, std::move(success), std::move(fail));
}

void SAMessageRequest::getMsgPersonalListWithParame(const NSDictionary& parame, SARequestSuccess success,
                                                    SARequestFail fail) {
    SADeviceRequestManager::POST("/v1/uac/personal_msg/list", parame, std::move(success), std::move(fail));
}

void SAMessageRequest::updateMsgPersonalStateWithParame(const NSDictionary& parame, SARequestSuccess success,
                                                        SARequestFail fail) {
    SADeviceRequestManager::POST("/v1/uac/personal_msg/update", parame, std::move(success), std::move(fail));
}

// A separate path from updateMsgPersonalStateWithParame, because here the message is named by
// uuid; the two dictionaries are not interchangeable.
void SAMessageRequest::updateMsgPersonalStateFromPushWithParame(const NSDictionary& parame, SARequestSuccess success,
                                                                SARequestFail fail) {
    SADeviceRequestManager::POST("/v1/uac/personal_msg/update_by_uuid", parame, std::move(success), std::move(fail));
}

void SAMessageRequest::clearMsgPersonalWithParame(const NSDictionary& parame, SARequestSuccess success,
                                                  SARequestFail fail) {
    SADeviceRequestManager::POST("/v1/uac/personal_msg/delete", parame, std::move(success), std::move(fail));
}

void SAMessageRequest::getTodosPersonalListWithParame(const NSDictionary& parame, SARequestSuccess success,
                                                      SARequestFail fail) {
    SADeviceRequestManager::POST("/v1/uac/personal_todo/list", parame, std::move(success), std::move(fail));
}

// The token must already be in parame: it is not read from SAPushToken, and an absent one does not
// stop the request, unlike in SALoginModuleRequest::upLoadUserInfoWithParame.
void SAMessageRequest::uploadDevicetokenWithParame(const NSDictionary& parame, SARequestSuccess success,
                                                   SARequestFail fail) {
    SADeviceRequestManager::POST("/v1/mns/upload_token", parame, std::move(success), std::move(fail));
}

void SAMessageRequest::getMessagePushStateWithParame(const NSDictionary& parame, SARequestSuccess success,
                                                     SARequestFail fail) {
    SADeviceRequestManager::POST("/v1/mns/get_switch", parame, std::move(success), std::move(fail));
}

// Does not read the switches back; a page that shows them must update from its success block or
// call getMessagePushStateWithParame again.
void SAMessageRequest::changeMessagePushStateWithParame(const NSDictionary& parame, SARequestSuccess success,
                                                        SARequestFail fail) {
    SADeviceRequestManager::POST("/v1/mns/modify_switch", parame, std::move(success), std::move(fail));
}

void SAMessageRequest::getDeviceDetailWithParame(const NSDictionary& parame, SARequestSuccess success,
                                                 SARequestFail fail) {
    SADeviceRequestManager::POST("/v1/udms/device/details", parame, std::move(success), std::move(fail));
}

// The channel counterpart of getDeviceDetailWithParame, on its own path; that method does not
// switch to this one when parame names a channel.
void SAMessageRequest::getDeviceChannelDetailWithParame(const NSDictionary& parame, SARequestSuccess success,
                                                        SARequestFail fail) {
    SADeviceRequestManager::POST("/v1/udms/device/channel_detail", parame, std::move(success), std::move(fail));
}
