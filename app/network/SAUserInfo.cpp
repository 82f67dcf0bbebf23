#include "network/SAUserInfo.h"

std::shared_ptr<SAUserInfo> SAUserInfo::userInfo() {
    static auto shared = NSNew<SAUserInfo>();
    return shared;
}

void SAUserInfo::setUserInfoModel(std::shared_ptr<SAUserInfoModel> model) {
    _userInfoModel = model ? std::move(model) : NSNew<SAUserInfoModel>();
}
