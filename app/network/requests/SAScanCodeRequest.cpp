/*
 * Forwards the two steps of a QR-code login as POSTs that differ only in path; both pass
 * v2RealmId() as the realm, and no state links them.
 */
#include "network/requests/SAScanCodeRequest.h"

#include "network/SARequestManager.h"

void SAScanCodeRequest::scanCodeParame(const NSDictionary& parame, SARequestSuccess success, SARequestFail fail) {
    SARequestManager::POST("/user/qr_login", SARequestManager::v2RealmId(), parame, std::move(success), std::move(fail));
}

void SAScanCodeRequest::scanCodeLoginParame(const NSDictionary& parame, SARequestSuccess success, SARequestFail fail) {
    SARequestManager::POST("/user/qr_confirm", SARequestManager::v2RealmId(), parame, std::move(success), std::move(fail));
}
