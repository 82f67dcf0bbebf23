/*
 * Sends HTTPS requests over one curl easy handle and returns each outcome as a CloudReply, holding
 * the transport result, the HTTP status and the parsed body. Every request ends in send: call adds
 * the JSON headers and places the members in the body or the query, account adds the realm prefix,
 * and login and signIn build on account. Since all of them share the handle, a client serves one
 * thread at a time.
 */
#pragma once
// A plain libcurl client of a LocalCloud instance for its tests: one kept connection, TLS verified with the
// instance's CA, every call bounded in time.

#include <curl/curl.h>

#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "support/LocalCloud.h"

namespace NimbravaTest {

// A transport failure shows in result, a refusal by the service in status or in the body's own
// code.
struct CloudReply {
    CURLcode result = CURLE_OK;
    long status = 0;
    std::string body;
    std::string contentType;
    nlohmann::json json;  // discarded when the body is not JSON
    // -1 stands for a body that is not a JSON object or has no code, so a failed transfer can be
    // compared like any other reply.
    long long code() const { return json.is_object() && json.contains("code") ? json["code"].get<long long>() : -1; }
    // Throws when the body has no data member, so check code() first.
    const nlohmann::json& data() const { return json.at("data"); }
};

class CloudClient {
public:
    // `source`: the loopback address it connects from (the service tells clients apart by address).
    explicit CloudClient(const LocalCloud& cloud, std::string source = {})
        : _cloud(cloud), _curl(curl_easy_init()), _source(std::move(source)) {}
    ~CloudClient() { curl_easy_cleanup(_curl); }
    CloudClient(const CloudClient&) = delete;
    CloudClient& operator=(const CloudClient&) = delete;

    // `target`: a path on the instance or a whole URL.
    CloudReply send(const std::string& method, const std::string& target, const std::string& body = {},
                    const std::vector<std::string>& headers = {}) {
        CloudReply reply;
        const std::string url = target.rfind("https://", 0) == 0 ? target : _cloud.baseURL() + target;
        // Clears the previous request's options, such as NOBODY after a HEAD, but keeps the open
        // connection for reuse.
        curl_easy_reset(_curl);
        curl_slist* list = nullptr;
        for (const auto& header : headers) list = curl_slist_append(list, header.c_str());
        curl_easy_setopt(_curl, CURLOPT_URL, url.c_str());
        curl_easy_setopt(_curl, CURLOPT_CAINFO, _cloud.caFile().c_str());
        curl_easy_setopt(_curl, CURLOPT_TIMEOUT_MS, 20'000L);
        curl_easy_setopt(_curl, CURLOPT_NOSIGNAL, 1L);
        curl_easy_setopt(_curl, CURLOPT_HTTPHEADER, list);
        // The "host!" prefix makes curl take the value as an address or host name and not as a
        // network interface's name.
        const std::string interface = "host!" + _source;
        if (!_source.empty()) curl_easy_setopt(_curl, CURLOPT_INTERFACE, interface.c_str());
        // The plus turns the lambda into a plain function pointer, which the variadic setopt
        // needs. Returning fewer bytes than were given would abort the transfer.
        curl_easy_setopt(_curl, CURLOPT_WRITEFUNCTION, +[](char* data, size_t size, size_t count, void* target) {
            static_cast<std::string*>(target)->append(data, size * count);
            return size * count;
        });
        curl_easy_setopt(_curl, CURLOPT_WRITEDATA, &reply.body);
        if (method == "HEAD") {
            curl_easy_setopt(_curl, CURLOPT_NOBODY, 1L);
        } else if (method != "GET") {
            curl_easy_setopt(_curl, CURLOPT_CUSTOMREQUEST, method.c_str());
            // curl does not copy the body, so it must live until the transfer ends; the explicit
            // size below keeps any zero bytes in it.
            curl_easy_setopt(_curl, CURLOPT_POSTFIELDS, body.data());
            curl_easy_setopt(_curl, CURLOPT_POSTFIELDSIZE_LARGE, curl_off_t(body.size()));
        }
        reply.result = curl_easy_perform(_curl);
        curl_easy_getinfo(_curl, CURLINFO_RESPONSE_CODE, &reply.status);
        // The string belongs to the handle, so it is copied into the reply; it stays null when the
        // response had no content type.
        char* type = nullptr;
        curl_easy_getinfo(_curl, CURLINFO_CONTENT_TYPE, &type);
        reply.contentType = type ? type : "";
        curl_slist_free_all(list);
        // With exceptions off, an empty or malformed body gives a discarded value instead of
        // throwing.
        reply.json = nlohmann::json::parse(reply.body, nullptr, false);
        return reply;
    }

    // A JSON request; GET sends the members in the query.
    CloudReply call(const std::string& method, const std::string& path, const nlohmann::json& members = nlohmann::json::object(),
                    const std::string& token = {}) {
        std::vector<std::string> headers = {"Content-Type: application/json"};
        if (!token.empty()) headers.push_back("Authorization: Bearer " + token);
        if (method != "GET") return send(method, path, members.dump(), headers);
        std::string query;
        for (const auto& [name, value] : members.items()) {
            // Members of a GET must be strings, as get throws on other types. For example {"a": "x
            // y", "b": "1"} becomes ?a=x%20y&b=1.
            char* escaped = curl_easy_escape(_curl, value.get<std::string>().c_str(), 0);
            query += (query.empty() ? "?" : "&") + name + "=" + escaped;
            curl_free(escaped);
        }
        return send("GET", path + query, {}, headers);
    }
    // An account-service path under the default realm prefix.
    CloudReply account(const std::string& method, const std::string& path,
                       const nlohmann::json& members = nlohmann::json::object(), const std::string& token = {}) {
        return call(method, accountPath(path), members, token);
    }
    std::string accountPath(const std::string& path) const { return "/v1/whale/api/realm/" + _cloud.realm() + path; }

    nlohmann::json loginBody(const std::string& account, const std::string& password,
                             const std::string& terminal = "terminal-1") const {
        return {{"account", account},       {"password", password},         {"grantType", "PASSWORD"},
                {"clientID", _cloud.clientId()}, {"attributes", {{"tenantId", _cloud.tenantId()}}},
                {"terminalID", terminal},   {"phoneModel", "Test Phone"}};
    }
    CloudReply login(const std::string& name, const std::string& password, const std::string& terminal = "terminal-1") {
        return account("POST", "/user/login", loginBody(name, password, terminal));
    }
    // The access token of a password sign-in; empty when it failed.
    std::string signIn(const std::string& account, const std::string& password, const std::string& terminal = "terminal-1") {
        const CloudReply reply = login(account, password, terminal);
        // Code 1000 marks success; checking it first keeps data() from throwing on a refused
        // sign-in.
        return reply.code() == 1000 ? reply.data()["accessToken"].get<std::string>() : std::string();
    }

private:
    // Held by reference: the LocalCloud must outlive this client.
    const LocalCloud& _cloud;
    CURL* _curl;
    std::string _source;
};

}  // namespace NimbravaTest
