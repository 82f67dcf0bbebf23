/*
 * Turns the sharing, agreement, question and advertising operations into POSTs on the device
 * service. There are two routes: operations on shares, and accepting the agreement, go through
 * SADeviceRequestManager::POST, while the lookups needed before sign-in go through ordinaryPost.
 * The class holds no state and does not look into parameters or replies; the callbacks are moved
 * on to the request manager, which reports the outcome. A new request has to pick its route by
 * whether it must work before sign-in.
 */
#include "network/requests/SAShareRequest.h"

#include "network/SAAppSettings.h"
#include "network/SADeviceRequestManager.h"

namespace {

// Builds the one-entry body for the agreement and question links. The tenant is read from the
// shared settings at each call, so a changed tenantId is picked up by the next request.
NSDictionary tenantOnly() { return {{"tenantId", SAAppSettings::shared().tenantId}}; }

}  // namespace

void SAShareRequest::getMyShareWithParame(const NSDictionary& parame, SARequestSuccess success, SARequestFail fail) {
    SADeviceRequestManager::POST("/v1/udms/device/share/myShare", parame, std::move(success), std::move(fail));
}

// Shares by account start here; the QR-code way uses create_qrcode, qrcode_detail and
// receive_qrcode further down.
void SAShareRequest::addShareWithParame(const NSDictionary& parame, SARequestSuccess success, SARequestFail fail) {
    SADeviceRequestManager::POST("/v1/udms/device/share/add", parame, std::move(success), std::move(fail));
}

void SAShareRequest::shareListWithParame(const NSDictionary& parame, SARequestSuccess success, SARequestFail fail) {
    SADeviceRequestManager::POST("/v1/udms/device/share/list", parame, std::move(success), std::move(fail));
}

// Differs from modifyShareStatusWithParame only in the path, updatePermission against
// updateShareStatus, so mixing them up would still compile.
void SAShareRequest::setUpdatePermissionWithParame(const NSDictionary& parame, SARequestSuccess success,
                                                   SARequestFail fail) {
    SADeviceRequestManager::POST("/v1/udms/device/share/updatePermission", parame, std::move(success), std::move(fail));
}

void SAShareRequest::getshareToMeWithParame(const NSDictionary& parame, SARequestSuccess success, SARequestFail fail) {
    SADeviceRequestManager::POST("/v1/udms/device/share/shareToMe", parame, std::move(success), std::move(fail));
}

void SAShareRequest::updateShareNickNameWithParame(const NSDictionary& parame, SARequestSuccess success,
                                                   SARequestFail fail) {
    SADeviceRequestManager::POST("/v1/udms/device/share/updateSharedNickName", parame, std::move(success),
                                 std::move(fail));
}

void SAShareRequest::cancelShareWithParame(const NSDictionary& parame, SARequestSuccess success, SARequestFail fail) {
    SADeviceRequestManager::POST("/v1/udms/device/share/cancel", parame, std::move(success), std::move(fail));
}

void SAShareRequest::getShareDetailWithParame(const NSDictionary& parame, SARequestSuccess success,
                                              SARequestFail fail) {
    SADeviceRequestManager::POST("/v1/udms/device/share/detail", parame, std::move(success), std::move(fail));
}

void SAShareRequest::modifyShareStatusWithParame(const NSDictionary& parame, SARequestSuccess success,
                                                 SARequestFail fail) {
    SADeviceRequestManager::POST("/v1/udms/device/share/updateShareStatus", parame, std::move(success),
                                 std::move(fail));
}

// The path is in snake case, as are the other QR-code ones, while the account-sharing paths use
// camel case; the spelling is part of the address and cannot be evened out here.
void SAShareRequest::creatShareQrWithParame(const NSDictionary& parame, SARequestSuccess success, SARequestFail fail) {
    SADeviceRequestManager::POST("/v1/udms/device/share/create_qrcode", parame, std::move(success), std::move(fail));
}

void SAShareRequest::checkShareQrInfoWithParame(const NSDictionary& parame, SARequestSuccess success,
                                                SARequestFail fail) {
    SADeviceRequestManager::POST("/v1/udms/device/share/qrcode_detail", parame, std::move(success), std::move(fail));
}

void SAShareRequest::recieveQrShareWithParame(const NSDictionary& parame, SARequestSuccess success,
                                              SARequestFail fail) {
    SADeviceRequestManager::POST("/v1/udms/device/share/receive_qrcode", parame, std::move(success), std::move(fail));
}

// The parameter is left unnamed because its content is ignored; it keeps the signature in line
// with the other requests. ordinaryPost takes the body first and the path second, the reverse of
// POST.
void SAShareRequest::getAgreementUrlWithParame(const NSDictionary&, SARequestSuccess success, SARequestFail fail) {
    SADeviceRequestManager::ordinaryPost(tenantOnly(), "/v1/ums/agreement/get_enable_link", std::move(success),
                                         std::move(fail));
}

// Unlike the fetching of the link above, this goes through POST and sends the caller's own
// parameters.
void SAShareRequest::agreeAgreementUrlWithParame(const NSDictionary& parame, SARequestSuccess success,
                                                 SARequestFail fail) {
    SADeviceRequestManager::POST("/v1/ums/agreement/agree", parame, std::move(success), std::move(fail));
}

// Same route and body as the agreement link: whatever the caller passes is replaced by
// tenantOnly().
void SAShareRequest::getQuestionsUrlWithParame(const NSDictionary&, SARequestSuccess success, SARequestFail fail) {
    SADeviceRequestManager::ordinaryPost(tenantOnly(), "/v1/ums/question/link", std::move(success), std::move(fail));
}

// Takes the route without checks like the two links, but sends the caller's parameters, so a
// tenantId is included only if the caller puts it there.
void SAShareRequest::getAdListUrlWithParame(const NSDictionary& parame, SARequestSuccess success, SARequestFail fail) {
    SADeviceRequestManager::ordinaryPost(parame, "/v1/ums/get_adList", std::move(success), std::move(fail));
}
