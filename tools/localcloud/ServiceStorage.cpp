// The service's stored files: the signed upload and download addresses, the storage path and the web pages.
#include "Service.h"

#include <algorithm>
#include <chrono>
#include <ctime>

#include "AccountFiles.h"
#include "AttemptLimits.h"
#include "DevicePictures.h"
#include "DeviceServiceStore.h"
#include "Members.h"
#include "RecordingSchedule.h"
#include "Secrets.h"
#include "ServiceRequests.h"
#include "deviceadding/WorldDevices.h"
#include "deviceservice/RecordStore.h"

namespace LocalCloud {

namespace {

using json = nlohmann::json;

// Seconds an upload address stays usable after it is made. Download addresses carry "0" instead,
// and storage() compares the time for uploads only.
constexpr double kUploadLifetime = 3600;

// Keeps letters, digits and - _ . ~ and writes other bytes as % with two hex digits, so an & or =
// inside a name cannot split the query: "a b&c" becomes "a%20b%26c". The bytes are taken unsigned
// because std::isalnum needs a non-negative value and the shift must give an index from 0 to 15.
std::string percentEncoded(const std::string& text) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    for (unsigned char c : text) {
        if (std::isalnum(c) || c == '-' || c == '_' || c == '.' || c == '~') {
            out.push_back(char(c));
        } else {
            out.push_back('%');
            out.push_back(kHex[c >> 4]);
            out.push_back(kHex[c & 15]);
        }
    }
    return out;
}

}  // namespace

// ---- Storage ----

std::string Service::signature(const std::string& method, const std::string& name, const std::string& expires) const {
    // The method is part of the signed text, so a signature made for GET does not match a PUT of
    // the same name. The expiry goes in exactly as the address spells it, which is why storage()
    // hands over the query's text and not a number made from it.
    return hmacSha256Hex(_signingKey, method + "\n" + name + "\n" + expires);
}

std::string Service::uploadURL(long long accountId, const std::string& name) const {
    // The stored name is signed before it is percent-encoded, and storage() signs the name it gets
    // from queryOf().
    const std::string stored = accountFileName(accountId, name);
    // The cast drops the fraction: an address made at 1000.7 carries 4600.
    const std::string expires = std::to_string(static_cast<long long>(wallClockSeconds() + kUploadLifetime));
    return _baseURL + "/storage/object?name=" + percentEncoded(stored) + "&expires=" + expires +
           "&signature=" + signature("PUT", stored, expires);
}

std::string Service::accountFileURL(long long accountId, const std::string& name) const {
    return downloadURL(accountFileName(accountId, name));
}

// The "0" in the address and the "0" that is signed must stay the same text, or storage() answers
// 403.
std::string Service::downloadURL(const std::string& name) const {
    return _baseURL + "/storage/object?name=" + percentEncoded(name) + "&expires=0&signature=" +
           signature("GET", name, "0");
}

void Service::storage(const httplib::Request& request, httplib::Response& response) {
    const json query = queryOf(request.target);
    const std::string name = query.value("name", ""), expires = query.value("expires", "");
    // HEAD counts as a read and is checked against a GET signature, so one download address serves
    // both.
    const bool isPut = request.method == "PUT", isGet = request.method == "GET" || request.method == "HEAD";
    const auto refuse = [&](int status, const std::string& message) {
        response.status = status;
        response.set_content(reply(status, message).dump(), "application/json");
    };
    if ((!isPut && !isGet) || name.empty() || expires.empty()) return refuse(404, "not found");
    // Checked before the expiry is read or the store is touched, so both work only on values this
    // service signed.
    if (!constantTimeEqual(query.value("signature", ""), signature(isPut ? "PUT" : "GET", name, expires)))
        return refuse(403, "bad signature");
    if (isPut) {
        char* end = nullptr;
        // The whole text must be a number: "4600x" stops at the x and is refused.
        const double until = std::strtod(expires.c_str(), &end);
        if (*end || until < wallClockSeconds()) return refuse(403, "the address has expired");
        // A second upload under the same name replaces the content and its time instead of failing
        // on the duplicate.
        if (_store.execute("INSERT INTO files (name, content, uploaded) VALUES (?, ?, ?) ON CONFLICT (name) DO UPDATE "
                           "SET content = excluded.content, uploaded = excluded.uploaded",
                           {name, Blob{request.body}, localTime()}) != 1)
            return refuse(500, "cannot store the file");
        response.set_content(ok().dump(), "application/json");
        return;
    }
    const auto rows = _store.query("SELECT content FROM files WHERE name = ?", {name});
    // A picture is drawn only when no row exists, so an uploaded file of the same name wins.
    const std::optional<std::string> drawn = rows.empty() ? devicePicture(_store, name) : std::nullopt;
    if (rows.empty() && !drawn) return refuse(404, "not found");
    // The type follows the name's ending, case included: "a.JPG" goes out as
    // application/octet-stream.
    const bool jpeg = name.ends_with(".jpg") || name.ends_with(".jpeg");
    response.set_content(drawn ? *drawn : Store::text(rows[0], 0),
                         jpeg ? "image/jpeg" : name.ends_with(".png") ? "image/png" : "application/octet-stream");
}

// The pages the web host's link list points at: a title and a line, enough for a web view to show.
void Service::webPage(const httplib::Request& request, httplib::Response& response) {
    // The cloud storage web application: its share button hands "id:1" to the page's "share" handler.
    if (request.path == "/cloudH5/index.html" && (request.method == "GET" || request.method == "HEAD")) {
        response.set_content(
            "<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>NimbravaPro cloud storage</title></head><body>"
            "<h1>NimbravaPro cloud storage</h1><p>Keep your cameras' recordings in the cloud.</p>"
            "<button id=\"share\" onclick=\"window.webkit.messageHandlers.share.postMessage('id:1')\">Share</button>"
            "</body></html>",
            "text/html;charset=UTF-8");
        return;
    }
    // The path must start with "/web/", whose five characters are cut off: "/web/help" gives
    // "help".
    const std::string kind = request.path.substr(std::string("/web/").size());
    // The kind is put into the HTML below unescaped, so only a value found in kWebKinds may get
    // that far.
    const auto known = std::find(std::begin(kWebKinds), std::end(kWebKinds), kind);
    if ((request.method != "GET" && request.method != "HEAD") || known == std::end(kWebKinds)) {
        response.status = 404;
        response.set_content(reply(404, "not found").dump(), "application/json");
        return;
    }
    response.set_content("<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>" + kind +
                             "</title></head><body><h1>NimbravaPro " + kind +
                             "</h1><p>A page of the local cloud service.</p></body></html>",
                         "text/html;charset=UTF-8");
}

}  // namespace LocalCloud
