#pragma once
// The navigation controller that holds each tab's pages. No state of its own.

#include <memory>

#include "UIKit/UINavigationController.h"

class SANavigationController : public UINavigationController {
public:
    using Ptr = std::shared_ptr<SANavigationController>;
};
