#pragma once
// The URLs by which an outside application (WeChat, QQ, the payment application) hands its answer back
// to ours: "<scheme>://<host><path>?<query>". The SDKs' stand-ins write them for tests and read them when
// the application passes them on; a URL that is not theirs, or not readable, is simply not theirs.

#include <map>
#include <memory>
#include <string>

#include "Foundation/Forward.h"

namespace SDKReturnURL {

using Parameters = std::map<std::string, std::string>;

// The query's names and decoded values (a name given twice keeps its first value); empty without a query.
Parameters parameters(const std::shared_ptr<NSURL>& URL);
// The address with the parameters as its query, values percent-encoded; nil when it is no URL.
std::shared_ptr<NSURL> withParameters(const std::string& address, const Parameters& parameters);
inline std::shared_ptr<NSURL> make(const std::string& scheme, const std::string& host, const std::string& path,
                                   const Parameters& parameters) {
    return withParameters(scheme + "://" + host + path, parameters);
}

}  // namespace SDKReturnURL
