/*
 * Asks the server for the newest version and turns a counted reply into a model in two steps,
 * first the SABaseModel envelope and then its data dictionary. The link stays raw text in the
 * model until downloadURL filters it.
 */
#include "mine/SAAppUpdateModel.h"

#include "Foundation/NSBundle.h"
#include "Foundation/NSString.h"
#include "PLXMacros/LVSystemCommon.h"
#include "network/SABaseModel.h"
#include "network/requests/SAHomeModuleRequest.h"

std::shared_ptr<NSURL> SAAppUpdateModel::downloadURL() const {
    if (NSString::length(bb) <= 2) return nullptr;
    auto url = NSURL::URLWithString(bb);
    if (!url) return nullptr;
    // URL schemes ignore case, so "HTTPS" has to pass like "https".
    const std::string scheme = NSString::lowercaseString(url->scheme());
    return scheme == "http" || scheme == "https" ? url : nullptr;
}

void SAAppUpdateModel::checkVersion(std::function<void(const Ptr& model)> counted) {
    NSDictionary body;
    body["aa"] = PlistValue(NSBundle::mainBundle()->objectForInfoDictionaryKey("CFBundleShortVersionString").stringValue());
    body["ff"] = lvSSystemVersion();
    SAHomeModuleRequest::ACWithParame(
        body,
        [counted](const std::shared_ptr<NSURLSessionDataTask>&, const PlistValue& reply) {
            auto answer = mj_objectWithKeyValues<SABaseModel>(reply);
            // The null test comes first because the other two read the answer; code 1000 with a
            // list as data also ends here.
            if (!answer || answer->code() != 1000 || !answer->data().isDictionary()) return;
            auto model = mj_objectWithKeyValues<SAAppUpdateModel>(answer->data());
            if (model && counted) counted(model);
        },
        [](const std::shared_ptr<NSURLSessionDataTask>&, const NSError&) {});
}
