/*
 * Hands the download-speed request to the device-service POST helper, the caller's dictionary
 * unchanged and both callbacks moved along.
 */
#include "network/requests/SAContractorRequest.h"

#include "network/SADeviceRequestManager.h"

void SAContractorRequest::getServerDownloadSpeedUrlWithParame(const NSDictionary& parame, SARequestSuccess success,
                                                              SARequestFail fail) {
    SADeviceRequestManager::POST("/v1/udms/enterprise/download_speed", parame, std::move(success), std::move(fail));
}
