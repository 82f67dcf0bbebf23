#pragma once
// The request of installer mode: the download speed test.

#include "Foundation/PlistValue.h"
#include "network/SAServiceRequestManager.h"

class SAContractorRequest {
public:
    // POST /v1/udms/enterprise/download_speed.
    static void getServerDownloadSpeedUrlWithParame(const NSDictionary& parame, SARequestSuccess success,
                                                    SARequestFail fail);
};
