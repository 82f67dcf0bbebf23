/*
 * Carries the two agreement addresses from the service to the in-app browser by way of user
 * defaults. A successful fetch writes the addresses and versions there, and later page requests
 * read only the stored copy, so opening a page sends no request for its address. Until a fetch has
 * succeeded once on this phone, there may be nothing to open.
 */
#include "account/SAAgreementLinks.h"

#include "Foundation/NSUserDefaults.h"
#include "MJExtension/MJExtension.h"
#include "PLXFoundation/NSString+LVString.h"
#include "UIKit/UINavigationController.h"
#include "network/SABaseModel.h"
#include "network/requests/SAShareRequest.h"
#include "shell/SAWebViewController.h"

namespace SAAgreementLinks {

void fetch(std::function<void(bool stored)> completion) {
    SAShareRequest::getAgreementUrlWithParame(
        NSDictionary(),
        [completion](const std::shared_ptr<NSURLSessionDataTask>&, const PlistValue& reply) {
            auto model = mj_objectWithKeyValues<SABaseModel>(reply);
            // The dictionary check comes before any write, so a reply with code 1000 but no usable
            // data leaves the earlier values in place and reports false.
            const bool ok = model && model->code() == 1000 && model->data().isDictionary();
            if (ok) {
                auto defaults = NSUserDefaults::standardUserDefaults();
                const PlistValue& data = model->data();
                for (const char* key : {"agreementLink", "privacyLink", "agreementVersion", "privacyVersion"}) {
                    const PlistValue& value = data[key];
                    // A version sent as the number 3 is kept as the text "3". A value of any other
                    // type becomes an empty text and replaces what was stored, so an old address
                    // doesn't outlive a reply that dropped it.
                    defaults->setObject(PlistValue(value.isString() ? value.stringValue()
                                                   : value.isNumber() ? value.description()
                                                                      : std::string()),
                                        key);
                }
                defaults->synchronize();
            }
            if (completion) completion(ok);
        },
        [completion](const std::shared_ptr<NSURLSessionDataTask>&, const NSError&) {
            if (completion) completion(false);
        });
}

std::string storedLink(NSInteger page) {
    if (page != 1 && page != 2) return {};
    const PlistValue value = NSUserDefaults::standardUserDefaults()->objectForKey(page == 1 ? "agreementLink" : "privacyLink");
    if (LVString::lv_checkEmptyWithString(value)) return {};
    return value.stringValue();
}

bool pushStoredPage(const std::shared_ptr<UIViewController>& controller, NSInteger page) {
    const std::string link = storedLink(page);
    auto navigation = controller ? controller->navigationController() : nullptr;
    // Both conditions are tested before the browser is created, so a false result means the
    // navigation stack is unchanged.
    if (link.empty() || !navigation) return false;
    auto web = NSNew<SAWebViewController>();
    web->loadWebURLSring(link);
    navigation->pushViewController(web, true);
    return true;
}

}  // namespace SAAgreementLinks
