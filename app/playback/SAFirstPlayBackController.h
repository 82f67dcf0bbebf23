#pragma once
// The playback page of first-generation ("REDERIRE1") devices.

#include "playback/SAPlayBackEntry.h"
#include "shell/SABaseViewController.h"

class SAFirstPlayBackController : public SABaseViewController, public SAPlayBackEntry {
public:
    using Ptr = std::shared_ptr<SAFirstPlayBackController>;
};
