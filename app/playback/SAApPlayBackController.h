#pragma once
// The time-axis playback page of a camera reached over its own hotspot; opened by the hotspot live page
// with the hotspot channel model, which names the camera at its hotspot address.

#include <string>

#include "playback/SAPlayBackEntry.h"
#include "shell/SABaseViewController.h"

class SAApPlayBackController : public SABaseViewController, public SAPlayBackEntry {
public:
    using Ptr = std::shared_ptr<SAApPlayBackController>;
    void setDevideSn(std::string serial) { devideSn = std::move(serial); }
    // The hotspot connect info, built once for the page's life.
    std::string connectJsonString;
};
