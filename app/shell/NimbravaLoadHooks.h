#pragma once
// What the application changes in system classes for the whole process before its first screen: the
// work the platform's load-time hooks did. The program runs it once at start, before the application
// delegate; tests that need the application's process-wide behaviour run it too.

void NimbravaRunLoadHooks();
