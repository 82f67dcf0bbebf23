#include "shell/NimbravaLoadHooks.h"

#include <mutex>

#include "PLXFoundation/NSString+LVString.h"
#include "common/NSDateFormatter+SADateFormatter.h"
#include "common/NSString+Replace.h"

void NimbravaRunLoadHooks() {
    static std::once_flag once;
    std::call_once(once, [] {
        SADateFormatter::install();
        // The application's emptiness rule answers for the library's operation of the same name.
        LVString::setIsEmptyHook([](std::string_view text) { return Replace::isEmpty(std::string(text)); });
    });
}
