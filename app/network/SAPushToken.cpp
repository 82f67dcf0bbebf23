#include "network/SAPushToken.h"

#include "Foundation/NSUserDefaults.h"
#include "Security/SAMKeychain.h"

namespace {

constexpr const char* kTokenItem = "UserToken";

}  // namespace

std::string SAPushToken::token() { return SAMKeychain::passwordForService(kTokenItem, kTokenItem).value_or(""); }

bool SAPushToken::saveToken(const std::string& token) {
    return SAMKeychain::setPassword(token, kTokenItem, kTokenItem);
}

void SAPushToken::moveFromUserDefaults() {
    auto defaults = NSUserDefaults::standardUserDefaults();
    if (defaults->objectForKey(kTokenItem).isNull()) return;
    auto clear = defaults->stringForKey(kTokenItem).value_or("");
    if (!clear.empty() && token().empty() && !saveToken(clear)) return;
    defaults->removeObjectForKey(kTokenItem);
    defaults->synchronize();
}
