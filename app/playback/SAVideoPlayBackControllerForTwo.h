#pragma once
// The playback page of second-generation ("ROROZEDA2") devices.

#include "playback/SAPlayBackEntry.h"
#include "shell/SABaseViewController.h"

class SAVideoPlayBackControllerForTwo : public SABaseViewController, public SAPlayBackEntry {
public:
    using Ptr = std::shared_ptr<SAVideoPlayBackControllerForTwo>;
};
