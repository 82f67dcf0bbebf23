#include "network/SAPushToken.h"

#include "Foundation/NSUserDefaults.h"
#include "Security/SAMKeychain.h"

namespace {

constexpr const char* kPushTokenItem = "UserToken";

}  // namespace

std::string SAPushToken::token() {
    return SAMKeychain::passwordForService(kPushTokenItem, kPushTokenItem).value_or("");
}

bool SAPushToken::saveToken(const std::string& token) {
    return SAMKeychain::setPassword(token, kPushTokenItem, kPushTokenItem);
}

void SAPushToken::moveFromUserDefaults() {
    auto defaults = NSUserDefaults::standardUserDefaults();
    if (defaults->objectForKey(kPushTokenItem).isNull()) return;
    auto clear = defaults->stringForKey(kPushTokenItem).value_or("");
    if (!clear.empty() && token().empty() && !saveToken(clear)) return;
    defaults->removeObjectForKey(kPushTokenItem);
    // A credential leaves the clear file at once, even while the launch holds its other saves back.
    defaults->synchronizeAndWait();
}
