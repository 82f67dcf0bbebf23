#pragma once
// What the files of the service share in reading a request: the body's limit, the connection's ports, the wall clock the stored
// moments use, a JSON body read within the depth any request of the application has, and a URL's query.

#include <httplib.h>

#include <cstddef>
#include <string>

#include <nlohmann/json.hpp>

namespace LocalCloud {

constexpr size_t kBodyLimit = 1024 * 1024;

// The ports of the connection's two ends. The server gives them as headers of its own, added after the
// client's, so the last value is the server's.
int endPort(const httplib::Request& request, const char* header, int given);
double wallClockSeconds();
// A JSON text's value, discarded when it is malformed or nests deeper than any request of the application
// (a hostile body then builds no deep value that would take deep recursion to free).
nlohmann::json parsedBody(const std::string& text);
// The members of the URL's query only (the server would also read a form body as parameters).
nlohmann::json queryOf(const std::string& target);

}  // namespace LocalCloud
