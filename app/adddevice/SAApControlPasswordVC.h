#pragma once
// The page of a camera reached over its own hotspot: the camera's serial comes from the hotspot's name.

#include <string>

#include "shell/SABaseViewController.h"

class SAApControlPasswordVC : public SABaseViewController {
public:
    using Ptr = std::shared_ptr<SAApControlPasswordVC>;
    std::string deviceSn;
};
