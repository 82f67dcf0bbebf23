/*
 * Forwards the application's sign-out to the shared instance of YZSDK.
 */
#include "shell/SAMallTool.h"

#include "YZBaseSDK/YZBaseSDK.h"

void SAMallTool::loginOutMethod() { YZSDK::shared()->logout(); }
