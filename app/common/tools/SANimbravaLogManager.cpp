#include "common/tools/SANimbravaLogManager.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <mutex>
#include <string_view>

#include "Foundation/NSFileManager.h"
#include "PLXMacros/LVSystemCommon.h"
#include "UIKit/UIDevice.h"
#include "common/tools/SAPathComponent.h"

namespace {

constexpr std::string_view kMask = "***";

// Member names whose values never reach a log (compared without case).
constexpr std::array<std::string_view, 21> kSecretNames = {
    "password",    "newPassword",     "oldPassword",  "pwd",          "passwd",       "devicePwd",
    "devicePassword", "device_pwd",   "verifyValue",  "authValue",    "verifyCode",   "verificationCode",
    "verification_code", "validateCode", "smsCode",   "accessToken",  "refreshToken", "token",
    "controlToken", "UserToken",      "access_token",
};

bool isSecretName(std::string_view name) {
    return std::any_of(kSecretNames.begin(), kSecretNames.end(), [&](std::string_view secret) {
        return secret.size() == name.size() &&
               std::equal(secret.begin(), secret.end(), name.begin(), [](char a, char b) {
                   return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
               });
    });
}

bool isNameChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; }

size_t backslashesBefore(const std::string& text, size_t quote) {
    size_t count = 0;
    while (count < quote && text[quote - 1 - count] == '\\') ++count;
    return count;
}

// The end (index of the closing quote) of a string opened at `open` whose quotes carry `depth`
// backslashes: the first later quote with exactly that many backslashes before it.
size_t closingQuote(const std::string& text, size_t open, size_t depth) {
    for (size_t i = open + 1; i < text.size(); ++i)
        if (text[i] == '"' && backslashesBefore(text, i) == depth) return i;
    return std::string::npos;
}

size_t skipSpaces(const std::string& text, size_t i) {
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
    return i;
}

}  // namespace

std::shared_ptr<SANimbravaLogManager> SANimbravaLogManager::sharedManager() {
    static std::once_flag once;
    static std::shared_ptr<SANimbravaLogManager> shared;
    std::call_once(once, [] { shared = NSNew<SANimbravaLogManager>(); });
    return shared;
}

std::string SANimbravaLogManager::maskedSecrets(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    size_t i = 0;
    while (i < text.size()) {
        // A member name starts here: after a quote (with its escaping), or bare after a non-name character.
        size_t nameStart = i, depth = 0;
        bool quoted = false;
        if (text[i] == '"') {
            quoted = true;
            depth = backslashesBefore(text, i);
            nameStart = i + 1;
        } else if (!isNameChar(text[i]) || (i > 0 && isNameChar(text[i - 1]))) {
            out += text[i++];
            continue;
        }
        size_t nameEnd = nameStart;
        while (nameEnd < text.size() && isNameChar(text[nameEnd])) ++nameEnd;
        std::string_view name(text.data() + nameStart, nameEnd - nameStart);
        size_t after = nameEnd;
        bool closed = true;
        if (quoted) {
            closed = after + depth < text.size() && text.compare(after, depth, std::string(depth, '\\')) == 0 &&
                     text[after + depth] == '"';
            after += depth + 1;
        }
        if (name.empty() || !closed || !isSecretName(name)) {
            size_t stop = quoted ? i + 1 : std::max(nameEnd, i + 1);
            out.append(text, i, stop - i);
            i = stop;
            continue;
        }
        size_t separator = skipSpaces(text, after);
        if (separator >= text.size() || (text[separator] != ':' && text[separator] != '=')) {
            out.append(text, i, after - i);
            i = after;
            continue;
        }
        size_t value = skipSpaces(text, separator + 1);
        out.append(text, i, value - i);
        // A quoted value: its quotes carry the escaping of where it stands.
        size_t valueDepth = 0;
        while (value + valueDepth < text.size() && text[value + valueDepth] == '\\') ++valueDepth;
        if (value + valueDepth < text.size() && text[value + valueDepth] == '"') {
            size_t open = value + valueDepth;
            size_t close = closingQuote(text, open, valueDepth);
            if (close == std::string::npos) {  // cut off: mask the rest
                out.append(text, value, open + 1 - value);
                out += kMask;
                return out;
            }
            out.append(text, value, open + 1 - value);
            out += kMask;
            out.append(text, close - valueDepth, valueDepth + 1);
            i = close + 1;
            continue;
        }
        // A bare value (number, word, query value): up to the next delimiter.
        size_t end = value;
        while (end < text.size() && std::string_view(",;&}]) \t\r\n\\\"").find(text[end]) == std::string_view::npos)
            ++end;
        if (end > value) out += kMask;
        i = end;
    }
    return out;
}

void SANimbravaLogManager::redirectLogToDocumentsWithMainDirect(const std::string& mainDirect,
                                                                const std::string& subDirect,
                                                                const std::string& thirdDirect,
                                                                const std::string& fileName,
                                                                const std::string& content) {
    if (UIDevice::currentDevice()->model() == "Simulator") return;
    // The names come from code and dates, but they are never allowed to leave the documents folder.
    for (const std::string* part : {&mainDirect, &subDirect, &thirdDirect, &fileName})
        if (!SAIsSafePathComponent(*part)) return;
    std::string documents = lvPathDocument();
    if (documents.empty()) return;
    std::string folder = documents + "/" + mainDirect + "/" + subDirect + "/" + thirdDirect;
    auto files = NSFileManager::defaultManager();
    bool isFolder = false;
    if (!files->fileExistsAtPath(folder, &isFolder) || !isFolder) {
        files->createDirectoryAtPath(folder, true, {}, nullptr);
    }
    std::string path = folder + "/" + fileName + ".log";
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
    if (fd < 0) return;
    std::string bytes = maskedSecrets(content);
    const char* data = bytes.data();
    size_t left = bytes.size();
    while (left > 0) {
        ssize_t written = ::write(fd, data, left);
        if (written <= 0) break;
        data += written;
        left -= static_cast<size_t>(written);
    }
    ::fsync(fd);
    ::close(fd);
}
