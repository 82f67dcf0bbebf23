#pragma once
// The push token the platform reported (the hex text of its bytes). It names this phone to the push
// service, so it is kept in the keychain item "UserToken", as the session is, never in the preferences
// file. Main thread only.

#include <string>

class SAPushToken {
public:
    SAPushToken() = delete;

    // The stored token; the empty text when there is none.
    static std::string token();
    // Stores the token, replacing the previous one; true when it is stored.
    static bool saveToken(const std::string& token);
    // Start-up: a token that an earlier version left in clear under the user default "UserToken" moves
    // into the keychain (one stored there already is newer and stays) and leaves the preferences; it
    // stays where it is when the keychain cannot take it.
    static void moveFromUserDefaults();
};
