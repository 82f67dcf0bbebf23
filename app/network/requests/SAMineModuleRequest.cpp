/*
 * Sends the requests of the account pages and uploads their pictures. Most methods pass the
 * caller's dictionary and blocks straight to SARequestManager or SADeviceRequestManager, with the
 * verb and path fixed here. Picture uploads take another way: they PUT a JPEG to an address the
 * caller obtained earlier, through putJPEG and the shared session, and uploadFailure then decides
 * whether the reply counts as stored. Avatars are redrawn to a smaller size first, while photos go
 * as given and have their reply parsed as JSON.
 */
#include "network/requests/SAMineModuleRequest.h"

#include "Foundation/NSBundle.h"
#include "Foundation/NSDispatch.h"
#include "Foundation/NSJSONSerialization.h"
#include "Foundation/NSURL.h"
#include "Foundation/NSURLResponse.h"
#include "Foundation/NSURLError.h"
#include "Foundation/NSURLSession.h"
#include "PLXUIKit/UIImage+LVImage.h"
#include "network/SADeviceRequestManager.h"
#include "network/SARequestManager.h"

namespace {

// A PUT of the JPEG bytes through the shared session: no token, no other header.
void putJPEG(const std::string& url, const UIImage::Ptr& image, NSURLSession::CompletionHandler completion) {
    // A null image and a failed encoding both end as an empty optional, so one check below covers
    // the two.
    std::optional<NSData> jpeg = image ? UIImageJPEGRepresentation(image, 0.75) : std::nullopt;
    auto address = NSURL::URLWithString(url);
    if (!jpeg || !address) {
        // The address decides the code: a bad one gives NSURLErrorBadURL even if the image is
        // missing too, while a good one means the image was at fault and gives NSURLErrorUnknown.
        NSError error = NSError::errorWithDomain(NSURLErrorDomain, address ? NSURLErrorUnknown : NSURLErrorBadURL);
        // Reported asynchronously, so the completion does not run before putJPEG has returned,
        // just as with a real transfer. It gets empty data and a null response, which handlers
        // must tolerate.
        dispatch_async(dispatch_get_main_queue(), [completion, error] { completion(NSData(), nullptr, error); });
        return;
    }
    auto request = NSMutableURLRequest::requestWithURL(address);
    request->setHTTPMethod("PUT");
    // Named, or the transfer calls the bytes a form, which a server may refuse past a few kilobytes.
    request->setValueForHTTPHeaderField("image/jpeg", "Content-Type");
    // A session task is created suspended, so without resume nothing would be sent. The completion
    // runs wherever the session calls it; only the early failure above is put on the main queue
    // here.
    NSURLSession::sharedSession()->uploadTaskWithRequest(request, *jpeg, std::move(completion))->resume();
}

// The transport error, or for a reply outside 2xx an error with the text of failKey: a refused PUT (an
// expired signature) stored nothing, so it must not pass for an upload.
std::optional<NSError> uploadFailure(const std::shared_ptr<NSURLResponse>& response, const std::optional<NSError>& error,
                                     const char* failKey) {
    // A transport error wins and is passed on as it is, including the one putJPEG makes for a bad
    // address or image.
    if (error) return error;
    // A null or non-HTTP response makes the cast null and so counts as a failure: 200 and 204
    // pass, while 304, 403 or no response at all yield the error below.
    auto http = std::dynamic_pointer_cast<NSHTTPURLResponse>(response);
    if (http && http->statusCode() >= 200 && http->statusCode() <= 299) return std::nullopt;
    NSDictionary info;
    // failKey is a key into the localized strings, not the text itself, so each upload can show
    // its own message.
    info[NSLocalizedDescriptionKey] = NSLocalizedString(failKey, "");
    return NSError::errorWithDomain(NSURLErrorDomain, NSURLErrorBadServerResponse, info);
}

}  // namespace

// Changing the sign-in phone is a PUT on change/auth_info, while bindPhoneWithParame is a POST on
// bind/auth_info.
void SAMineModuleRequest::changePhoneWithParame(const NSDictionary& parame, SARequestSuccess success, SARequestFail fail) {
    SARequestManager::PUT("/user/change/auth_info", parame, std::move(success), std::move(fail));
}

void SAMineModuleRequest::bindPhoneWithParame(const NSDictionary& parame, SARequestSuccess success, SARequestFail fail) {
    SARequestManager::POST("/user/bind/auth_info", parame, std::move(success), std::move(fail));
}

// Goes through the account client although its path starts with /v1/ums, as
// cancelAccountWithParame's does on the device client. The prefix does not tell which client a
// method uses.
void SAMineModuleRequest::getChangePhoneAuthCodeWithParame(const NSDictionary& parame, SARequestSuccess success, SARequestFail fail) {
    SARequestManager::POST("/v1/ums/get_modify_phone_auth_code", parame, std::move(success), std::move(fail));
}

void SAMineModuleRequest::changePasswordWithParame(const NSDictionary& parame, SARequestSuccess success, SARequestFail fail) {
    SARequestManager::POST("/user/modify_pwd", parame, std::move(success), std::move(fail));
}

void SAMineModuleRequest::settingPasswordWithParame(const NSDictionary& parame, SARequestSuccess success, SARequestFail fail) {
    SARequestManager::POST("/user/set_pwd", parame, std::move(success), std::move(fail));
}

// Only sends the request; clearing local sign-in data is not done here and is left to the success
// block.
void SAMineModuleRequest::cancelAccountWithParame(const NSDictionary& parame, SARequestSuccess success, SARequestFail fail) {
    SADeviceRequestManager::POST("/v1/ums/cancel", parame, std::move(success), std::move(fail));
}

void SAMineModuleRequest::accountHasDeviceWithParame(const NSDictionary& parame, SARequestSuccess success, SARequestFail fail) {
    SADeviceRequestManager::POST("/v1/udms/device/has_device", parame, std::move(success), std::move(fail));
}

void SAMineModuleRequest::checkMultiBindWithParam(const NSDictionary& parame, SARequestSuccess success, SARequestFail fail) {
    SADeviceRequestManager::POST("/v1/udms/safe/check_multi_bind", parame, std::move(success), std::move(fail));
}

// Clears without calling checkMultiBindWithParam first, so a caller that wants to ask the user
// must check beforehand.
void SAMineModuleRequest::clearMultiBind(const NSDictionary& parame, SARequestSuccess success, SARequestFail fail) {
    SADeviceRequestManager::POST("/v1/udms/safe/clear_multi_bind", parame, std::move(success), std::move(fail));
}

void SAMineModuleRequest::transferDeviceWithParame(const NSDictionary& parame, SARequestSuccess success, SARequestFail fail) {
    SARequestManager::POST("/v1/udms/device/transfer_device", parame, std::move(success), std::move(fail));
}

void SAMineModuleRequest::getUserInfoWithParame(const NSDictionary& parame, SARequestSuccess success, SARequestFail fail) {
    SARequestManager::GET("/user/info", parame, std::move(success), std::move(fail));
}

// A second source of user data, from the device service by POST; getUserInfoWithParame asks the
// account service by GET. Neither fills in for the other.
void SAMineModuleRequest::getSUserInfoWithParame(const NSDictionary& parame, SARequestSuccess success, SARequestFail fail) {
    SADeviceRequestManager::POST("v1/ums/get_user_info", parame, std::move(success), std::move(fail));
}

// Shares /user/icon with getUploadAvatarUrlWithParame, so the verb alone separates them. The order
// for a new avatar is GET for the address, uploadAvatarUrlWithUrl for the bytes, then this PUT
// once the upload has reported no failure.
void SAMineModuleRequest::changeAvatarWithParame(const NSDictionary& parame, SARequestSuccess success, SARequestFail fail) {
    SARequestManager::PUT("/user/icon", parame, std::move(success), std::move(fail));
}

void SAMineModuleRequest::changeUsernameWithParame(const NSDictionary& parame, SARequestSuccess success, SARequestFail fail) {
    SARequestManager::PUT("/user/nickname", parame, std::move(success), std::move(fail));
}

void SAMineModuleRequest::getUploadAvatarUrlWithParame(const NSDictionary& parame, SARequestSuccess success, SARequestFail fail) {
    SARequestManager::GET("/user/icon", parame, std::move(success), std::move(fail));
}

void SAMineModuleRequest::logoutWithParame(const NSDictionary& parame, SARequestSuccess success, SARequestFail fail) {
    SARequestManager::POST("/user/logout", parame, std::move(success), std::move(fail));
}

void SAMineModuleRequest::addFeedbackWithParame(const NSDictionary& parame, SARequestSuccess success, SARequestFail fail) {
    SADeviceRequestManager::POST("/v1/ums/feedback/add", parame, std::move(success), std::move(fail));
}

// Supplies the kind of address uploadPhotoWithUrl needs; that method asks for none itself.
void SAMineModuleRequest::getUploadFeedbackUrlWithParame(const NSDictionary& parame, SARequestSuccess success, SARequestFail fail) {
    SADeviceRequestManager::POST("/v1/ums/get_upload_file_url", parame, std::move(success), std::move(fail));
}

void SAMineModuleRequest::getLoginBindStatusWithParame(const NSDictionary& parame, SARequestSuccess success, SARequestFail fail) {
    SARequestManager::POST("/v1/ums/get_bind_status", parame, std::move(success), std::move(fail));
}

void SAMineModuleRequest::loginedUnBindWXWithParame(const NSDictionary& parame, SARequestSuccess success, SARequestFail fail) {
    SARequestManager::POST("/v1/ums/unbind_openid", parame, std::move(success), std::move(fail));
}

void SAMineModuleRequest::loginedBindWXWithParame(const NSDictionary& parame, SARequestSuccess success, SARequestFail fail) {
    SARequestManager::POST("/user/social_type", parame, std::move(success), std::move(fail));
}

void SAMineModuleRequest::getTerminalListWithParame(const NSDictionary& parame, SARequestSuccess success, SARequestFail fail) {
    SARequestManager::GET("/user/terminals", parame, std::move(success), std::move(fail));
}

// POST on /user/terminal deletes, while PUT on the same path edits in
// editTerminalDeviceWithParame. Mixing up the verbs would turn a rename into a removal.
void SAMineModuleRequest::deleteTerminalDeviceWithParame(const NSDictionary& parame, SARequestSuccess success, SARequestFail fail) {
    SARequestManager::POST("/user/terminal", parame, std::move(success), std::move(fail));
}

void SAMineModuleRequest::editTerminalDeviceWithParame(const NSDictionary& parame, SARequestSuccess success, SARequestFail fail) {
    SARequestManager::PUT("/user/terminal", parame, std::move(success), std::move(fail));
}

void SAMineModuleRequest::getFeedbackListWithParame(const NSDictionary& parame, SARequestSuccess success, SARequestFail fail) {
    SADeviceRequestManager::POST("/v1/ums/feedback/list", parame, std::move(success), std::move(fail));
}

void SAMineModuleRequest::getFeedbackInfoWithParame(const NSDictionary& parame, SARequestSuccess success, SARequestFail fail) {
    SADeviceRequestManager::POST("v1/ums/feedback/info", parame, std::move(success), std::move(fail));
}

void SAMineModuleRequest::getCompanyCertificationStateWithParam(const NSDictionary& parame, SARequestSuccess success, SARequestFail fail) {
    SADeviceRequestManager::POST("/v1/ums/enterprise/get", parame, std::move(success), std::move(fail));
}

void SAMineModuleRequest::addCompanyCertificationWithParam(const NSDictionary& parame, SARequestSuccess success, SARequestFail fail) {
    SADeviceRequestManager::POST("/v1/ums/enterprise/add", parame, std::move(success), std::move(fail));
}

void SAMineModuleRequest::getCertificationFileUploadAdressWithParam(const NSDictionary& parame, SARequestSuccess success, SARequestFail fail) {
    SADeviceRequestManager::POST("/v1/ums/get_upload_enterprise_file_url", parame, std::move(success), std::move(fail));
}

void SAMineModuleRequest::changeTypeWithParam(const NSDictionary& parame, SARequestSuccess success, SARequestFail fail) {
    SADeviceRequestManager::POST("/v1/ums/engineer/switch", parame, std::move(success), std::move(fail));
}

void SAMineModuleRequest::getSupportRemoteListWithParam(const NSDictionary& parame, SARequestSuccess success, SARequestFail fail) {
    SADeviceRequestManager::POST("/v1/udms/enterprise/support_remote_list", parame, std::move(success), std::move(fail));
}

void SAMineModuleRequest::applyRemoteOperationWithParam(const NSDictionary& parame, SARequestSuccess success, SARequestFail fail) {
    SADeviceRequestManager::POST("/v1/udms/enterprise/request_remote_operations", parame, std::move(success), std::move(fail));
}

// Answers a request made through applyRemoteOperationWithParam; the two are separate calls, and
// nothing here checks that a request is pending.
void SAMineModuleRequest::acceptRemoteOperationWithParam(const NSDictionary& parame, SARequestSuccess success, SARequestFail fail) {
    SADeviceRequestManager::POST("/v1/udms/enterprise/accept_remote_operations", parame, std::move(success), std::move(fail));
}

void SAMineModuleRequest::getSupportRemoteListForContractorsWithParam(const NSDictionary& parame, SARequestSuccess success, SARequestFail fail) {
    SADeviceRequestManager::POST("/v1/udms/enterprise/remote_operations_list", parame, std::move(success), std::move(fail));
}

void SAMineModuleRequest::uploadAvatarUrlWithUrl(const std::string& url, const UIImage::Ptr& image,
                                                 UploadFinish finish) {
    // Takes url and finish by value because it may run after this method has returned, when the
    // caller's url reference could be gone.
    auto upload = [url, finish](const UIImage::Ptr& drawn) {
        putJPEG(url, drawn, [finish](const NSData& data, const std::shared_ptr<NSURLResponse>& response,
                                     const std::optional<NSError>& error) {
            // A refused upload is a failure too: registering it would point the avatar at nothing.
            std::optional<NSError> failure = uploadFailure(response, error, "mine_avatar_upload_fail");
            // An empty reply body becomes an empty optional, which is no sign of trouble; the
            // caller must judge success by the failure argument.
            if (finish) finish(data.length() ? std::optional<NSData>(data) : std::nullopt, failure);
        });
    };
    CGSize size = image ? image->size() : CGSizeZero;
    // Guards the division by the width below. A null image counts as zero-sized, and uploading a
    // null image sends nothing but still reports an error through finish, so the caller gets an
    // answer.
    if (size.width <= 0) {
        upload(nullptr);
        return;
    }
    // The redraw runs off the main thread; the upload starts back on it.
    LVImage::lv_asyncDrawImageToSize(CGSizeMake(150, 150 * size.height / size.width), image,
                                     [upload](UIImage::Ptr drawn) {
                                         // If the redraw yields no image, putJPEG turns that into
                                         // a failure, so no check is needed here.
                                         dispatch_async(dispatch_get_main_queue(), [upload, drawn] { upload(drawn); });
                                     });
}

// The image is not resized, only JPEG-encoded, so a large photo gives a large transfer.
void SAMineModuleRequest::uploadPhotoWithUrl(const std::string& url, const UIImage::Ptr& image, PhotoFinish finish) {
    putJPEG(url, image, [finish](const NSData& data, const std::shared_ptr<NSURLResponse>& response,
                                 const std::optional<NSError>& error) {
        // The two arguments are worked out separately: a refused upload with a JSON body delivers
        // both the parsed body and a failure, so the failure has to be looked at first.
        if (finish) finish(returnDictionaryWithDataPath(data), uploadFailure(response, error, "Feedback_Upload_Fail"));
    });
}

// Takes the reply bytes themselves, not a path, and returns whatever JSON value they hold; a
// top-level array comes back as readily as a dictionary, so callers must check the type.
std::optional<PlistValue> SAMineModuleRequest::returnDictionaryWithDataPath(const NSData& data) {
    NSError error;
    // Zero stands for no error, so the code is set before parsing and any other value afterwards
    // means the parse failed.
    error.code = 0;
    PlistValue value = NSJSONSerialization::JSONObjectWithData(data, NSJSONReadingMutableContainers, &error);
    // Malformed JSON and an empty body both give an empty optional, so the caller cannot tell them
    // apart by this result.
    if (error.code != 0 || (value.isNull() && data.length() == 0)) return std::nullopt;
    return value;
}
