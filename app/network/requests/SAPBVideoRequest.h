#pragma once
// The requests of playback; withCloud chooses the cloud storage (true) or the device's own storage (false).

#include "Foundation/PlistValue.h"
#include "network/SAServiceRequestManager.h"

class SAPBVideoRequest {
public:
    // POST /v1/udms/device/cloudstorage/get_record_mask (withCloud) or /v1/udms/device/media/get_record_mask.
    static void getDeviceRecordMaskWithParame(const NSDictionary& parame, bool withCloud, SARequestSuccess success,
                                              SARequestFail fail);
    // POST /v1/udms/device/cloudstorage/get_record_list (withCloud) or /v1/udms/device/media/get_record_list.
    static void getDeviceLocalRecordVideosWithParame(const NSDictionary& parame, bool withCloud,
                                                     SARequestSuccess success, SARequestFail fail);
    // POST /v1/udms/device/cloudstorage/get_playback_url_byfile (withCloud) or
    // /v1/udms/device/media/get_playback_url_byfile.
    static void getDeviceVideUrlWithFileParame(const NSDictionary& parame, bool withCloud, SARequestSuccess success,
                                               SARequestFail fail);
    // POST /v1/udms/device/cloudstorage/get_playback_url_bytime (withCloud) or
    // /v1/udms/device/media/get_playback_url_bytime.
    static void getDeviceVideUrlWithDateParame(const NSDictionary& parame, bool withCloud, SARequestSuccess success,
                                               SARequestFail fail);
};
