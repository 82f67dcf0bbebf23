#include "shell/NimbravaLoadHooks.h"

#include <mutex>

#include "common/NSDateFormatter+SADateFormatter.h"
#include "common/SALanguageTools.h"
#include "common/UIApplication+Keywindow.h"

void NimbravaRunLoadHooks() {
    static std::once_flag once;
    std::call_once(once, [] {
        SADateFormatter::install();
        Keywindow::install();
        SALanguageTools::getPhoneLanguage();
    });
}
