// The paths the application shell fetches beside the web host's: the advertising list, the push service (a
// phone's registration and long poll, and the sending of a push to an account's phone) and WeChat's exchange
// of a sign-in code for its token reply.
#include "Members.h"
#include "Secrets.h"
#include "Service.h"

namespace LocalCloud {

namespace {

using json = nlohmann::json;

// Splash and banner advertising are off at the local service, so a start goes straight on; the order of the
// sources is there for a test that switches them on (through a forced reply).
json advertisingList() {
    const json order = {{"chuanshanjia", 1}, {"guangdiantong", 2}};
    return {{"openAdSwitch", 0}, {"videoAdSwitch", 0},
            {"adInfo", json{{"screenOnAd", order}, {"bottomBannerAd", order}}.dump()}};
}

// How long a poll may wait for a push: at most this, so a client's own time-out stays above it.
constexpr long long kLongestPollSeconds = 25;

}  // namespace

#define CALL [this]([[maybe_unused]] Call& call) -> json

void Service::addShellRoutes() {
    _deviceRoutes[{"POST", "/v1/ums/get_adList"}] = Route{false, CALL {
        text(call.params, "appType", false, 16);
        text(call.params, "userId", false, 64);
        return ok(advertisingList());
    }};

    // The phone's side: a token of its own, then polls with it. The token is the phone's only credential,
    // 256 random bits, and reaches an account only through that account's own upload of its user information.
    _deviceRoutes[{"POST", "/push/register"}] = Route{false, CALL {
        return ok({{"deviceToken", _push.registerDevice()}});
    }};
    // The poll is held only for a token a signed-in account uploaded (nothing can arrive for any other), and
    // while it waits its connection is parked with the server, not on a worker.
    _deviceRoutes[{"GET", "/push/poll"}] = Route{false, CALL {
        const std::string token = text(call.params, "deviceToken", true, 128);
        const long long wait = std::clamp(integer(call.params, "wait", kLongestPollSeconds), 0ll, kLongestPollSeconds);
        const unsigned long long poll = _push.startPoll(token);
        const auto payloads = _push.take(token);
        if (!payloads) return reply(kNotFound, "unknown device token");
        if (!payloads->empty() || wait == 0 || !_server || !_push.isBound(token)) return ok(json(*payloads));
        const auto answer = [this, token, poll](bool expired) -> std::optional<std::string> {
            const bool latest = _push.isLatestPoll(token, poll);
            auto taken = latest ? _push.take(token) : std::optional<std::vector<json>>(std::vector<json>());
            if (!taken) return reply(kNotFound, "unknown device token").dump();
            if (taken->empty() && latest && !expired) return std::nullopt;
            return ok(json(*taken)).dump(-1, ' ', false, json::error_handler_t::replace);
        };
        if (!_server->defer(HTTPSServer::Clock::now() + std::chrono::seconds(wait), answer)) return ok(json::array());
        // An older poll of the same phone ends now.
        _server->wake();
        return ok();
    }};

    // WeChat's open platform: its own reply shapes ({"errcode", "errmsg"} on refusal). Only the configured
    // application with its secret gets an answer. The same code gives the same "openid", so a test can sign in
    // twice as one WeChat user; the secret never comes back.
    _deviceRoutes[{"GET", "/sns/oauth2/access_token"}] = Route{false, CALL {
        const auto member = [&](const char* name) {
            return call.params.contains(name) && call.params[name].is_string() ? call.params[name].get<std::string>()
                                                                               : std::string();
        };
        const std::string code = member("code");
        const auto refuse = [](int code, const char* message) { return json{{"errcode", code}, {"errmsg", message}}; };
        if (!constantTimeEqual(member("appid"), _settings.wechatAppId)) return refuse(40013, "invalid appid");
        if (!constantTimeEqual(member("secret"), _settings.wechatAppSecret)) return refuse(40125, "invalid appsecret");
        if (member("grant_type") != "authorization_code") return refuse(40002, "invalid grant_type");
        if (code.empty() || code.size() > 256) return refuse(40029, "invalid code");
        const std::string openId = "wx" + sha256Hex(member("appid") + "\n" + code).substr(0, 26);
        // The application signs in with this identity next: the exchange vouches for it, to this client only
        // (a ticket the sign-in or a registration spends; the reply the application reads has no member for one).
        grantSocial("WX", openId, call.request.remote_addr);
        return json{{"access_token", randomToken(16)}, {"expires_in", 7200}, {"refresh_token", randomToken(16)},
                    {"openid", openId},
                    {"scope", "snsapi_userinfo"}};
    }};

    // The sender's side: a signed-in account pushes to its own phone only.
    device("POST", "/push/send", CALL {
        if (!call.params.contains("payload") || !call.params["payload"].is_object())
            throw Refusal(kBadParameter, "\"payload\" must be an object");
        const json& payload = call.params["payload"];
        if (!payload.contains("message_type") || !payload["message_type"].is_string())
            throw Refusal(kBadParameter, "\"payload\" needs a \"message_type\" text");
        if (!_push.send(call.accountId, payload)) return reply(kNotFound, "no phone of the account takes pushes");
        return ok();
    });
}

#undef CALL

}  // namespace LocalCloud
