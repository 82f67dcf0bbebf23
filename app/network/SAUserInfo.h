#pragma once
// The session object: one shared instance for the signed-in account. Main thread only.

#include <memory>

#include "Foundation/NSObject.h"
#include "network/SAUserInfoModel.h"

class SAUserInfo : public NSObject {
public:
    // Created on first use with an empty profile.
    static std::shared_ptr<SAUserInfo> userInfo();

    // The phone's last known position in degrees (the user-information upload sends them).
    double latitude() const { return _latitude; }
    void setLatitude(double latitude) { _latitude = latitude; }
    double longitude() const { return _longitude; }
    void setLongitude(double longitude) { _longitude = longitude; }
    // Never nil: an empty profile until one is set.
    const std::shared_ptr<SAUserInfoModel>& userInfoModel() const { return _userInfoModel; }
    void setUserInfoModel(std::shared_ptr<SAUserInfoModel> model);

private:
    double _latitude = 0;
    double _longitude = 0;
    std::shared_ptr<SAUserInfoModel> _userInfoModel = NSNew<SAUserInfoModel>();
};
