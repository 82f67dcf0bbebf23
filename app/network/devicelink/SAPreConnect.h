#pragma once
// The pre-connection list: the connect info of every device of the signed-in account that the player
// SDK keeps pre-connected, by serial number, kept in step with the SDK's own list. Main thread only.

#include "Foundation/PlistValue.h"

class SAPreConnect {
public:
    SAPreConnect() = delete;

    // The list itself: serial number -> connect info text; empty on first use.
    static NSDictionary& preconnectDic();
    // Clears the SDK's list, then this one (sign-out).
    static void preconnectClear();
};
