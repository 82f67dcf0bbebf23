#pragma once
// The glue to the outside web-shop SDK. So far its sign-out, which the service clients call when the
// session ends. Main thread only.

class SAMallTool {
public:
    // Signs the user out of the shop SDK; no result.
    static void loginOutMethod();
    // Whether the shop SDK holds a signed-in user (set by the shop login, cleared by loginOutMethod).
    static bool isShopLoggedIn();
    static void setShopLoggedIn(bool loggedIn);
};
