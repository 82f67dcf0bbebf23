#include "shell/NimbravaLoadHooks.h"

#include <mutex>

#include "common/NSDateFormatter+SADateFormatter.h"

void NimbravaRunLoadHooks() {
    static std::once_flag once;
    std::call_once(once, [] {
        SADateFormatter::install();
    });
}
