#pragma once
// The requests of sharing (by account and by QR code), and the links and lists the start-up reads before
// sign-in: agreement, FAQ and advertising.

#include "Foundation/PlistValue.h"
#include "network/SAServiceRequestManager.h"

class SAShareRequest {
public:
    // POST /v1/udms/device/share/myShare.
    static void getMyShareWithParame(const NSDictionary& parame, SARequestSuccess success, SARequestFail fail);
    // POST /v1/udms/device/share/add.
    static void addShareWithParame(const NSDictionary& parame, SARequestSuccess success, SARequestFail fail);
    // POST /v1/udms/device/share/list.
    static void shareListWithParame(const NSDictionary& parame, SARequestSuccess success, SARequestFail fail);
    // POST /v1/udms/device/share/updatePermission.
    static void setUpdatePermissionWithParame(const NSDictionary& parame, SARequestSuccess success, SARequestFail fail);
    // POST /v1/udms/device/share/shareToMe.
    static void getshareToMeWithParame(const NSDictionary& parame, SARequestSuccess success, SARequestFail fail);
    // POST /v1/udms/device/share/updateSharedNickName.
    static void updateShareNickNameWithParame(const NSDictionary& parame, SARequestSuccess success, SARequestFail fail);
    // POST /v1/udms/device/share/cancel.
    static void cancelShareWithParame(const NSDictionary& parame, SARequestSuccess success, SARequestFail fail);
    // POST /v1/udms/device/share/detail.
    static void getShareDetailWithParame(const NSDictionary& parame, SARequestSuccess success, SARequestFail fail);
    // POST /v1/udms/device/share/updateShareStatus.
    static void modifyShareStatusWithParame(const NSDictionary& parame, SARequestSuccess success, SARequestFail fail);
    // POST /v1/udms/device/share/create_qrcode.
    static void creatShareQrWithParame(const NSDictionary& parame, SARequestSuccess success, SARequestFail fail);
    // POST /v1/udms/device/share/qrcode_detail.
    static void checkShareQrInfoWithParame(const NSDictionary& parame, SARequestSuccess success, SARequestFail fail);
    // POST /v1/udms/device/share/receive_qrcode.
    static void recieveQrShareWithParame(const NSDictionary& parame, SARequestSuccess success, SARequestFail fail);
    // POST /v1/ums/agreement/get_enable_link, before sign-in (no checks): always {"tenantId"}, the caller's parameters
    // are not sent.
    static void getAgreementUrlWithParame(const NSDictionary& parame, SARequestSuccess success, SARequestFail fail);
    // POST /v1/ums/agreement/agree.
    static void agreeAgreementUrlWithParame(const NSDictionary& parame, SARequestSuccess success, SARequestFail fail);
    // POST /v1/ums/question/link, before sign-in (no checks): always {"tenantId"}, the caller's parameters are not
    // sent.
    static void getQuestionsUrlWithParame(const NSDictionary& parame, SARequestSuccess success, SARequestFail fail);
    // POST /v1/ums/get_adList, before sign-in (no checks).
    static void getAdListUrlWithParame(const NSDictionary& parame, SARequestSuccess success, SARequestFail fail);
};
