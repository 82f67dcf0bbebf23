#pragma once
// The base class of the application's pages. Pages derive from it; the navigation bar's item spacing
// fix acts only while such a page is the active one.

#include <memory>

#include "UIKit/UIViewController.h"

class SABaseViewController : public UIViewController {
public:
    using Ptr = std::shared_ptr<SABaseViewController>;
};
