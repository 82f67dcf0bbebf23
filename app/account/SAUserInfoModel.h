#pragma once
// The signed-in account's profile, as the account service's user information ("/user/info") gives it.
// The session store holds one and replaces it whole on every load; pages that change one fact write it
// into the held one. Only the exact text "YES" in pwdSet means a password exists.

#include <functional>
#include <memory>
#include <string>

#include "Foundation/NSObjCRuntime.h"
#include "Foundation/NSObject.h"
#include "Foundation/PlistValue.h"
#include "MJExtension/MJExtension.h"

class SAUserInfoModel : public NSObject {
public:
    using Ptr = std::shared_ptr<SAUserInfoModel>;

    std::string realmID;
    // The account id ("userID"); empty before the user information has been loaded.
    std::string userId;
    std::string nickname;
    std::string account;
    std::string phone;
    std::string mail;
    // The avatar's address ("icon").
    std::string headPictureUrl;
    std::string agreementVersion;
    std::string privacyVersion;
    std::string pwdSet;
    bool wxBind = false;
    bool qqBind = false;
    bool iosBind = false;
    bool isEngineer = false;
    bool isSwitchEngineer = false;

    static void mj_describe(MJKeyValues<SAUserInfoModel>& map) {
        map.property("realmID", &SAUserInfoModel::realmID)
            .property("userId", &SAUserInfoModel::userId, "userID")
            .property("nickname", &SAUserInfoModel::nickname)
            .property("account", &SAUserInfoModel::account)
            .property("phone", &SAUserInfoModel::phone)
            .property("mail", &SAUserInfoModel::mail)
            .property("headPictureUrl", &SAUserInfoModel::headPictureUrl, "icon")
            .property("agreementVersion", &SAUserInfoModel::agreementVersion)
            .property("privacyVersion", &SAUserInfoModel::privacyVersion)
            .property("pwdSet", &SAUserInfoModel::pwdSet)
            .property("wxBind", &SAUserInfoModel::wxBind)
            .property("qqBind", &SAUserInfoModel::qqBind)
            .property("iosBind", &SAUserInfoModel::iosBind)
            .property("isEngineer", &SAUserInfoModel::isEngineer)
            .property("isSwitchEngineer", &SAUserInfoModel::isSwitchEngineer);
    }

    // The steps every loader takes on a reply with code 1000: the profile from "data" becomes the session's,
    // its nickname and user id are stored. With `refreshAvatar` the picture at headPictureUrl is fetched and
    // saved as the account's avatar (see fetchAvatar). Returns the new profile.
    static Ptr applyProfile(const PlistValue& data, bool refreshAvatar);

    // The avatar's fetch rules: https only, a time-out and a size cap; the file is written only when the
    // account text is a safe file name. The completion runs on the main queue with whether a picture was saved.
    static constexpr NSTimeInterval avatarTimeout = 20;
    static constexpr size_t avatarByteLimit = 4 * 1024 * 1024;
    static void fetchAvatar(const std::string& url, std::function<void(bool saved)> completion = {});
    // Whether the address may be fetched for an avatar: an https address with a host.
    static bool isFetchableAvatarURL(const std::string& url);
};
