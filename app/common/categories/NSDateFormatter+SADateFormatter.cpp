/*
 * Sets the locale of date formatters through an initialization hook, so formatters made before
 * install ran keep theirs.
 */
#include "common/categories/NSDateFormatter+SADateFormatter.h"

#include "Foundation/NSLocale.h"
#include "Foundation/NSProcessInfo.h"

namespace SADateFormatter {

void install() {
    NSDateFormatter::setInitializationHook([](NSDateFormatter& formatter) { tvm_init(formatter); });
}

NSDateFormatter& tvm_init(NSDateFormatter& formatter) {
    // Below 15.4 the formatter comes back with its locale untouched.
    if (NSProcessInfo::processInfo()->isOperatingSystemAtLeastVersion({15, 4, 0}))
        formatter.setLocale(NSLocale::localeWithLocaleIdentifier("zh_CN"));
    return formatter;
}

}  // namespace SADateFormatter
