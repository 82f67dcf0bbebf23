#pragma once
// Where the files an account uploads are stored: under a name inside the account's own namespace, whatever
// name its client chose, so no account can write or read another's (the names the service makes for its
// own files, the devices' pictures, never contain "/").

#include <string>

namespace LocalCloud {

std::string accountFileName(long long accountId, const std::string& name);

}  // namespace LocalCloud
