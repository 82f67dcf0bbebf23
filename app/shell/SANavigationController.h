#pragma once
// The application's navigation controller: it holds the tabs' pages.

#include "UIKit/UINavigationController.h"

class SANavigationController : public UINavigationController {};
