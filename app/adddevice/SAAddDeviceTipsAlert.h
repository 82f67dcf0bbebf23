#pragma once
// A system alert with one dismissing button, presented from the key window's root page.

#include <functional>
#include <string>

#include "Foundation/NSObjCRuntime.h"

class SAAddDeviceTipsAlert {
public:
    using Block = std::function<void(const std::string& text, NSInteger type)>;
    // The content as the message and one cancel-style action ("cloud_service_alert_sub", RGB 255,125,65)
    // that calls the block, when set, with "" and 0.
    static void showAlertWithContent(const std::string& content, Block block);
};
