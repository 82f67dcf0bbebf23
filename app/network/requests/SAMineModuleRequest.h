#pragma once
// The requests of the "mine" tab, the profile, terminals, feedback, account deletion, device transfer,
// company certification, installer mode and remote operation, one class operation each; and the two
// picture uploads to pre-signed addresses, which go through the shared URL session with no client checks.

#include <functional>
#include <optional>
#include <string>

#include "Foundation/NSData.h"
#include "Foundation/NSError.h"
#include "Foundation/PlistValue.h"
#include "UIKit/UIImage.h"
#include "network/SAServiceRequestManager.h"

class SAMineModuleRequest {
public:
    // Called on the main queue; either value may be absent.
    using UploadFinish = std::function<void(const std::optional<NSData>& data, const std::optional<NSError>& error)>;
    using PhotoFinish = std::function<void(const std::optional<PlistValue>& reply, const std::optional<NSError>& error)>;

    // PUT /user/change/auth_info (account service).
    static void changePhoneWithParame(const NSDictionary& parame, SARequestSuccess success, SARequestFail fail);
    // POST /user/bind/auth_info (account service).
    static void bindPhoneWithParame(const NSDictionary& parame, SARequestSuccess success, SARequestFail fail);
    // POST /v1/ums/get_modify_phone_auth_code (account service).
    static void getChangePhoneAuthCodeWithParame(const NSDictionary& parame, SARequestSuccess success, SARequestFail fail);
    // POST /user/modify_pwd (account service).
    static void changePasswordWithParame(const NSDictionary& parame, SARequestSuccess success, SARequestFail fail);
    // POST /user/set_pwd (account service).
    static void settingPasswordWithParame(const NSDictionary& parame, SARequestSuccess success, SARequestFail fail);
    // POST /v1/ums/cancel (device service).
    static void cancelAccountWithParame(const NSDictionary& parame, SARequestSuccess success, SARequestFail fail);
    // POST /v1/udms/device/has_device (device service).
    static void accountHasDeviceWithParame(const NSDictionary& parame, SARequestSuccess success, SARequestFail fail);
    // POST /v1/udms/safe/check_multi_bind (device service).
    static void checkMultiBindWithParam(const NSDictionary& parame, SARequestSuccess success, SARequestFail fail);
    // POST /v1/udms/safe/clear_multi_bind (device service).
    static void clearMultiBind(const NSDictionary& parame, SARequestSuccess success, SARequestFail fail);
    // POST /v1/udms/device/transfer_device (account service).
    static void transferDeviceWithParame(const NSDictionary& parame, SARequestSuccess success, SARequestFail fail);
    // GET /user/info (account service).
    static void getUserInfoWithParame(const NSDictionary& parame, SARequestSuccess success, SARequestFail fail);
    // POST v1/ums/get_user_info (device service).
    static void getSUserInfoWithParame(const NSDictionary& parame, SARequestSuccess success, SARequestFail fail);
    // PUT /user/icon (account service).
    static void changeAvatarWithParame(const NSDictionary& parame, SARequestSuccess success, SARequestFail fail);
    // PUT /user/nickname (account service).
    static void changeUsernameWithParame(const NSDictionary& parame, SARequestSuccess success, SARequestFail fail);
    // GET /user/icon (account service).
    static void getUploadAvatarUrlWithParame(const NSDictionary& parame, SARequestSuccess success, SARequestFail fail);
    // POST /user/logout (account service).
    static void logoutWithParame(const NSDictionary& parame, SARequestSuccess success, SARequestFail fail);
    // POST /v1/ums/feedback/add (device service).
    static void addFeedbackWithParame(const NSDictionary& parame, SARequestSuccess success, SARequestFail fail);
    // POST /v1/ums/get_upload_file_url (device service).
    static void getUploadFeedbackUrlWithParame(const NSDictionary& parame, SARequestSuccess success, SARequestFail fail);
    // POST /v1/ums/get_bind_status (account service).
    static void getLoginBindStatusWithParame(const NSDictionary& parame, SARequestSuccess success, SARequestFail fail);
    // POST /v1/ums/unbind_openid (account service).
    static void loginedUnBindWXWithParame(const NSDictionary& parame, SARequestSuccess success, SARequestFail fail);
    // POST /user/social_type (account service).
    static void loginedBindWXWithParame(const NSDictionary& parame, SARequestSuccess success, SARequestFail fail);
    // GET /user/terminals (account service).
    static void getTerminalListWithParame(const NSDictionary& parame, SARequestSuccess success, SARequestFail fail);
    // POST /user/terminal (account service).
    static void deleteTerminalDeviceWithParame(const NSDictionary& parame, SARequestSuccess success, SARequestFail fail);
    // PUT /user/terminal (account service).
    static void editTerminalDeviceWithParame(const NSDictionary& parame, SARequestSuccess success, SARequestFail fail);
    // POST /v1/ums/feedback/list (device service).
    static void getFeedbackListWithParame(const NSDictionary& parame, SARequestSuccess success, SARequestFail fail);
    // POST v1/ums/feedback/info (device service).
    static void getFeedbackInfoWithParame(const NSDictionary& parame, SARequestSuccess success, SARequestFail fail);
    // POST /v1/ums/enterprise/get (device service).
    static void getCompanyCertificationStateWithParam(const NSDictionary& parame, SARequestSuccess success, SARequestFail fail);
    // POST /v1/ums/enterprise/add (device service).
    static void addCompanyCertificationWithParam(const NSDictionary& parame, SARequestSuccess success, SARequestFail fail);
    // POST /v1/ums/get_upload_enterprise_file_url (device service).
    static void getCertificationFileUploadAdressWithParam(const NSDictionary& parame, SARequestSuccess success, SARequestFail fail);
    // POST /v1/ums/engineer/switch (device service).
    static void changeTypeWithParam(const NSDictionary& parame, SARequestSuccess success, SARequestFail fail);
    // POST /v1/udms/enterprise/support_remote_list (device service).
    static void getSupportRemoteListWithParam(const NSDictionary& parame, SARequestSuccess success, SARequestFail fail);
    // POST /v1/udms/enterprise/request_remote_operations (device service).
    static void applyRemoteOperationWithParam(const NSDictionary& parame, SARequestSuccess success, SARequestFail fail);
    // POST /v1/udms/enterprise/accept_remote_operations (device service).
    static void acceptRemoteOperationWithParam(const NSDictionary& parame, SARequestSuccess success, SARequestFail fail);
    // POST /v1/udms/enterprise/remote_operations_list (device service).
    static void getSupportRemoteListForContractorsWithParam(const NSDictionary& parame, SARequestSuccess success, SARequestFail fail);

    // The picture redrawn 150 points wide (height in proportion) as JPEG 0.75, PUT to the address. A reply
    // whose HTTP status is not 2xx comes as an error ("mine_avatar_upload_fail").
    static void uploadAvatarUrlWithUrl(const std::string& url, const UIImage::Ptr& image, UploadFinish finish);
    // The picture unchanged as JPEG 0.75, PUT to the address; the reply read by returnDictionaryWithDataPath.
    // Only a 2xx reply counts: any other status comes as an error ("Feedback_Upload_Fail").
    static void uploadPhotoWithUrl(const std::string& url, const UIImage::Ptr& image, PhotoFinish finish);
    // The bytes as UTF-8 JSON; nothing when they are not.
    static std::optional<PlistValue> returnDictionaryWithDataPath(const NSData& data);
};
