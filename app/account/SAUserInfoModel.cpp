/*
 * Makes a user information reply the session's profile and brings the account's avatar into local
 * storage. applyProfile installs the model, stores the nickname and user id, and can start
 * fetchAvatar. fetchAvatar checks the address and the account before it downloads, then checks the
 * answer and the account again before it saves.
 */
#include "account/SAUserInfoModel.h"

#include "Foundation/NSURL.h"
#include "Foundation/NSURLRequest.h"
#include "Foundation/NSURLResponse.h"
#include "Foundation/NSURLSession.h"
#include "Foundation/NSUserDefaults.h"
#include "UIKit/UIImage.h"
#include "network/SAAppSettings.h"
#include "network/SAUserInfo.h"

namespace {

// One session for avatar fetches, with their own time-out and size cap.
std::shared_ptr<NSURLSession> avatarSession() {
    static std::shared_ptr<NSURLSession> session;
    static std::string caFile;
    const std::string wanted = SAAppSettings::shared().caFile;
    // A session keeps the configuration it was created with, so a changed certificate file takes
    // effect only through a new session.
    if (!session || caFile != wanted) {
        auto configuration = NSURLSessionConfiguration::defaultSessionConfiguration();
        configuration->timeoutIntervalForRequest = SAUserInfoModel::avatarTimeout;
        configuration->timeoutIntervalForResource = SAUserInfoModel::avatarTimeout;
        configuration->maximumContentLength = SAUserInfoModel::avatarByteLimit;
        configuration->trustedCertificatesFile = wanted;
        session = NSURLSession::sessionWithConfiguration(configuration);
        caFile = wanted;
    }
    return session;
}

}  // namespace

SAUserInfoModel::Ptr SAUserInfoModel::applyProfile(const PlistValue& data, bool refreshAvatar) {
    // Data that is not a dictionary is read as an empty one, which replaces the held profile with
    // a blank one. A caller that wants to keep the old profile must check the data first, as
    // loadUserInfo does.
    auto model = mj_objectWithKeyValues<SAUserInfoModel>(data.isDictionary() ? data : PlistValue(NSDictionary()));
    if (!model) model = NSNew<SAUserInfoModel>();
    SAUserInfo::userInfo()->setUserInfoModel(model);
    SAUserInfo::saveNickname(model->nickname);
    auto defaults = NSUserDefaults::standardUserDefaults();
    defaults->setObject(PlistValue(model->userId), "SA_USERID_KEY");
    defaults->synchronize();
    if (refreshAvatar) fetchAvatar(model->headPictureUrl);
    return model;
}

bool SAUserInfoModel::isFetchableAvatarURL(const std::string& url) {
    auto parsed = NSURL::URLWithString(url);
    return parsed && parsed->scheme() == "https" && !parsed->host().empty();
}

void SAUserInfoModel::fetchAvatar(const std::string& url, std::function<void(bool saved)> completion) {
    // The completion is optional, and calling an empty std::function would throw, so each exit
    // goes through this wrapper.
    const auto finish = [completion](bool saved) {
        if (completion) completion(saved);
    };
    // The file name comes from the typed account: no file at all unless it is a safe name.
    const auto account = SAUserInfo::getAccount();
    if (!isFetchableAvatarURL(url) || !account || !SAUserInfo::avatarPathForAccount(*account)) {
        // A refusal calls the completion before fetchAvatar returns, so callers must not count on
        // it coming later.
        finish(false);
        return;
    }
    auto request = NSMutableURLRequest::requestWithURL(NSURL::URLWithString(url));
    request->setTimeoutInterval(avatarTimeout);
    auto task = avatarSession()->dataTaskWithRequest(
        request, [finish, expected = *account](const NSData& data, const std::shared_ptr<NSURLResponse>& response,
                                                const std::optional<NSError>& error) {
            // The cast gives null for a missing or non-HTTP response, which then counts as
            // unanswered. Below, a body of exactly 4 * 1024 * 1024 = 4194304 bytes still passes;
            // one byte more does not.
            auto http = std::dynamic_pointer_cast<NSHTTPURLResponse>(response);
            const bool answered = http && http->statusCode() >= 200 && http->statusCode() < 300;
            // The account may have changed while the picture came.
            if (error || !answered || data.isEmpty() || data.length() > avatarByteLimit || SAUserInfo::getAccount() != expected) {
                finish(false);
                return;
            }
            auto image = UIImage::imageWithData(data);
            // Reports true only when the bytes decode to an image and the store has accepted it.
            finish(image && SAUserInfo::saveUserAvatarWithImage(image));
        });
    task->resume();
}
