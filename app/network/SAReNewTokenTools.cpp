#include "network/SAReNewTokenTools.h"

#include "network/SAAppSettings.h"

std::shared_ptr<SAReNewTokenTools> SAReNewTokenTools::sharedManager() {
    static auto shared = NSNew<SAReNewTokenTools>();
    return shared;
}

void SAReNewTokenTools::saveRequest(const std::string& apiName, const std::string& realmId, const PlistValue& parames,
                                    const std::string& netType, bool serverType, SARequestSuccess success,
                                    SARequestFail fail) {
    auto model = NSNew<SAReNewModel>();
    model->isDeviceServer = serverType;
    model->apiName = apiName;
    model->realmId = realmId.empty() ? "/v1/whale/api/realm/" + SAAppSettings::shared().realm : realmId;
    model->parames = parames;
    model->netType = netType;
    model->success = std::move(success);
    model->fail = std::move(fail);
    std::lock_guard<std::mutex> guard(_lock);
    _requests.push_back(std::move(model));
}

void SAReNewTokenTools::clearSaceRequest() {
    std::lock_guard<std::mutex> guard(_lock);
    _requests.clear();
}

std::vector<std::shared_ptr<SAReNewModel>> SAReNewTokenTools::requests() const {
    std::lock_guard<std::mutex> guard(_lock);
    return _requests;
}
