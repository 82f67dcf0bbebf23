#include "shell/SANavigationController.h"
