/*
 * Creates the shared manager on the first call and keeps it.
 */
#include "IQKeyboardManager/IQKeyboardManager.h"

IQKeyboardManager::Ptr IQKeyboardManager::sharedManager() {
    static Ptr manager = NSNew<IQKeyboardManager>();
    return manager;
}
