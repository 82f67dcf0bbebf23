#include "UIKitHost/UIKitHost.h"
#include "shell/AppDelegate.h"
#include "shell/NimbravaLoadHooks.h"

int main(int argc, char** argv) {
    NimbravaRunLoadHooks();
    return UIKitHostMain(argc, argv, [] { return NSNew<AppDelegate>(); });
}
