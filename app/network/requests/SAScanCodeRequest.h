#pragma once
// Another terminal's QR-code login on the account service, under the "/v2/whale/api/realm/" prefix: the
// scan is reported first ("/user/qr_login"), then the user's answer ("/user/qr_confirm").

#include "Foundation/PlistValue.h"
#include "network/SAServiceRequestManager.h"

class SAScanCodeRequest {
public:
    // {"qrCode": the scanned text}
    static void scanCodeParame(const NSDictionary& parame, SARequestSuccess success, SARequestFail fail);
    // {"qrCode": the scanned text, "confirmed": true or false}
    static void scanCodeLoginParame(const NSDictionary& parame, SARequestSuccess success, SARequestFail fail);
};
