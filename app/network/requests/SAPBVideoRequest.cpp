/*
 * Sends the playback requests to the device service as POSTs, for cloud recordings and for
 * recordings on the device alike. The two storages offer the same four operation names under
 * different path prefixes, so each method only hands its operation name and the flag to
 * storagePath, then forwards the caller's parameters and both callbacks. No state is kept between
 * calls.
 */
#include "network/requests/SAPBVideoRequest.h"

#include "network/SADeviceRequestManager.h"

namespace {

// The flag changes only the prefix: "get_record_list" becomes
// "/v1/udms/device/cloudstorage/get_record_list" with true and
// "/v1/udms/device/media/get_record_list" with false. The name is appended as given, so it must
// not start with a slash.
std::string storagePath(bool withCloud, const std::string& name) {
    return (withCloud ? "/v1/udms/device/cloudstorage/" : "/v1/udms/device/media/") + name;
}

}  // namespace

void SAPBVideoRequest::getDeviceRecordMaskWithParame(const NSDictionary& parame, bool withCloud,
                                                     SARequestSuccess success, SARequestFail fail) {
    SADeviceRequestManager::POST(storagePath(withCloud, "get_record_mask"), parame, std::move(success),
                                 std::move(fail));
}

void SAPBVideoRequest::getDeviceLocalRecordVideosWithParame(const NSDictionary& parame, bool withCloud,
                                                            SARequestSuccess success, SARequestFail fail) {
    SADeviceRequestManager::POST(storagePath(withCloud, "get_record_list"), parame, std::move(success),
                                 std::move(fail));
}

void SAPBVideoRequest::getDeviceVideUrlWithFileParame(const NSDictionary& parame, bool withCloud,
                                                      SARequestSuccess success, SARequestFail fail) {
    SADeviceRequestManager::POST(storagePath(withCloud, "get_playback_url_byfile"), parame, std::move(success),
                                 std::move(fail));
}

void SAPBVideoRequest::getDeviceVideUrlWithDateParame(const NSDictionary& parame, bool withCloud,
                                                      SARequestSuccess success, SARequestFail fail) {
    SADeviceRequestManager::POST(storagePath(withCloud, "get_playback_url_bytime"), parame, std::move(success),
                                 std::move(fail));
}
