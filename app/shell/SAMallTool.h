#pragma once
// The glue to the outside web-shop SDK: its sign-out, which the service clients call when the session
// ends. Main thread only.

class SAMallTool {
public:
    // Asks the shop SDK's shared instance to log out; no result.
    static void loginOutMethod();
};
