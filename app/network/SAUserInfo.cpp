#include "network/SAUserInfo.h"

#include "account/SAUserInfoModel.h"

namespace {

std::shared_ptr<SAUserInfo>& sharedSlot() {
    static auto shared = NSNew<SAUserInfo>();
    return shared;
}

}  // namespace

SAUserInfo::SAUserInfo() : _userInfoModel(NSNew<SAUserInfoModel>()) {}

std::shared_ptr<SAUserInfo> SAUserInfo::userInfo() { return sharedSlot(); }

void SAUserInfo::resetDefaultValue() { sharedSlot() = NSNew<SAUserInfo>(); }

void SAUserInfo::setUserInfoModel(std::shared_ptr<SAUserInfoModel> model) {
    _userInfoModel = model ? std::move(model) : NSNew<SAUserInfoModel>();
}
