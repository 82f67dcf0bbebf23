#include "account/SALoginHelper.h"

#include "network/SABaseModel.h"
#include "network/requests/SALoginModuleRequest.h"

namespace {

SALoginHelper::Ptr& slot() {
    static SALoginHelper::Ptr helper;
    return helper;
}

}  // namespace

SALoginHelper::Ptr SALoginHelper::shareHelper() {
    if (!slot()) slot() = NSNew<SALoginHelper>();
    return slot();
}

void SALoginHelper::clearData() { slot().reset(); }

void SALoginHelper::uploadUserInfoComplete(UploadComplete complete) {
    auto shared = std::make_shared<UploadComplete>(std::move(complete));
    SALoginModuleRequest::upLoadUserInfoWithParame(
        NSDictionary{},
        [shared](const auto&, const PlistValue& reply) {
            if (*shared) (*shared)(reply["code"].integerValue() == 1000, reply);
        },
        [shared](const auto&, const NSError& error) {
            if (*shared) (*shared)(false, PlistValue(error.description()));
        });
}
