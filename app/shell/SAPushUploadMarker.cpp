/*
 * Keeps the last uploaded pair of push token and access token in one slot for the whole process,
 * which each new upload overwrites.
 */
#include "shell/SAPushUploadMarker.h"

#include <optional>
#include <utility>

namespace {

std::optional<std::pair<std::string, std::string>>& marker() {
    static std::optional<std::pair<std::string, std::string>> uploaded;
    return uploaded;
}

}  // namespace

void SAPushUploadMarker::markUploaded(const std::string& pushToken, const std::string& accessToken) {
    marker() = std::make_pair(pushToken, accessToken);
}

bool SAPushUploadMarker::isUploaded(const std::string& pushToken, const std::string& accessToken) {
    // An empty access token never counts as uploaded, even when it was marked.
    return marker() && !accessToken.empty() && marker()->first == pushToken && marker()->second == accessToken;
}

void SAPushUploadMarker::forget() { marker().reset(); }
