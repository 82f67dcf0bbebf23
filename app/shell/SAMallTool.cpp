#include "shell/SAMallTool.h"

namespace {

// No shop SDK is linked into this build: its signed-in state is what this glue remembers of it.
bool shopLoggedIn = false;

}  // namespace

void SAMallTool::loginOutMethod() { shopLoggedIn = false; }

bool SAMallTool::isShopLoggedIn() { return shopLoggedIn; }

void SAMallTool::setShopLoggedIn(bool loggedIn) { shopLoggedIn = loggedIn; }
