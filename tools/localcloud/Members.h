#pragma once
// Reading request members: a missing or null member is the default; a member of another kind than the one
// asked, or too long, is refused with reply code 1001 and a message naming it.

#include <cctype>
#include <ctime>
#include <stdexcept>
#include <string>

#include <nlohmann/json.hpp>

namespace LocalCloud {

// The reply codes of the service: the ones the application reads, and its own (1001, 1002, 2210, 2211, 2241).
enum ReplyCode : long long {
    kSuccess = 1000,
    kBadParameter = 1001,  // a body that is not a JSON object, a member missing, too long or of the wrong kind
    kNotFound = 1002,      // no such record
    kUnknownTenant = 2001,
    kLoginFailed = 2202,
    kWrongCode = 2204,
    kAccountExists = 2210,
    kNoAccount = 2211,
    kPasswordFormat = 2219,
    kSocialBound = 2222,
    kLocked = 2227,
    kTooManyAttempts = 2230,  // codes sent or given wrong too often: wait
    kWrongPassword = 2231,
    kSocialNotBindable = 2234,  // an identity this client cannot bind (not vouched for to it)
    kSocialUnbound = 2240,
    kQrCodeInvalid = 2241,  // a login code that is unknown, expired, or not at the step asked
    kTokenExpired = 2301,
    kTokenInvalid = 2302,
};

struct Refusal : std::runtime_error {
    Refusal(long long code, const std::string& message) : std::runtime_error(message), code(code) {}
    long long code;
};

inline std::string text(const nlohmann::json& params, const char* name, bool required = false, size_t limit = 4096) {
    const auto found = params.find(name);
    if (found == params.end() || found->is_null()) {
        if (required) throw Refusal(kBadParameter, std::string("\"") + name + "\" is missing");
        return {};
    }
    if (!found->is_string()) throw Refusal(kBadParameter, std::string("\"") + name + "\" must be a text");
    std::string value = found->get<std::string>();
    if (required && value.empty()) throw Refusal(kBadParameter, std::string("\"") + name + "\" is empty");
    if (value.size() > limit) throw Refusal(kBadParameter, std::string("\"") + name + "\" is too long");
    return value;
}

// A whole number, given as a number or (query parameters arrive as text) as its decimal text.
inline long long integer(const nlohmann::json& params, const char* name, long long fallback) {
    const auto found = params.find(name);
    if (found == params.end() || found->is_null()) return fallback;
    if (found->is_number_integer()) return found->get<long long>();
    if (found->is_string()) {
        const std::string value = found->get<std::string>();
        if (!value.empty() && value.size() < 18 && value.find_first_not_of("0123456789") == std::string::npos)
            return std::stoll(value);
    }
    throw Refusal(kBadParameter, std::string("\"") + name + "\" must be a whole number");
}

// "fileSuffix": letters and digits only (it becomes part of a stored name), "png" when missing.
inline std::string fileSuffix(const nlohmann::json& params) {
    std::string suffix = text(params, "fileSuffix", false, 8);
    if (suffix.empty()) suffix = "png";
    for (char c : suffix)
        if (!std::isalnum(static_cast<unsigned char>(c))) throw Refusal(kBadParameter, "\"fileSuffix\" is not a suffix");
    return suffix;
}

// A password an account may take: 6 to 64 bytes, else reply code 2219 (the password's format).
inline void checkNewPassword(const std::string& password) {
    if (password.size() < 6 || password.size() > 64) throw Refusal(kPasswordFormat, "the password must have 6 to 64 characters");
}

// "yyyy-MM-dd HH:mm:ss" in local time, `offset` seconds from now.
inline std::string localTime(long offset = 0) {
    const std::time_t seconds = std::time(nullptr) + offset;
    std::tm parts{};
    localtime_r(&seconds, &parts);
    char buffer[32];
    std::strftime(buffer, sizeof buffer, "%Y-%m-%d %H:%M:%S", &parts);
    return buffer;
}

}  // namespace LocalCloud
