#pragma once
// The push token last uploaded with the user information, remembered for one access token only: after
// sign-in, renewal or sign-out nothing counts as uploaded until the next completed upload. Kept in
// memory; the access token is never written anywhere for it. Main thread only.

#include <string>

class SAPushUploadMarker {
public:
    SAPushUploadMarker() = delete;

    // Remembers the push token as uploaded for the access token.
    static void markUploaded(const std::string& pushToken, const std::string& accessToken);
    // YES when exactly this push token was uploaded for exactly this access token.
    static bool isUploaded(const std::string& pushToken, const std::string& accessToken);
    // Forgets the upload (sign-out).
    static void forget();
};
