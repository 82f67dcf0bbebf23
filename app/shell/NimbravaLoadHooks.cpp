#include "shell/NimbravaLoadHooks.h"

#include <mutex>

#include "PLXFoundation/NSString+LVString.h"
#include "PLXUIKit/UIButton+LVButton.h"
#include "PLXUIKit/UIControl+FixMultiClick.h"
#include "common/NSDateFormatter+SADateFormatter.h"
#include "common/UIAlertController+Alert.h"
#include "common/NSString+Replace.h"

void NimbravaRunLoadHooks() {
    static std::once_flag once;
    std::call_once(once, [] {
        // The libraries' hooks first: the application's own rules of the same operations replace them.
        LVFixMultiClick::load();
        LVButton::load();
        SADateFormatter::install();
        Alert::install();
        // The application's emptiness rule answers for the library's operation of the same name.
        LVString::setIsEmptyHook([](std::string_view text) { return Replace::isEmpty(std::string(text)); });
    });
}
