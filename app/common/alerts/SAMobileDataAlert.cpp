/*
 * Gates and builds the mobile data reminder. whenDue tests the stored answers and the visible
 * page, then asks for the network state and hands `present` to the main queue; show builds the
 * alert and records the answer through SAUserDefaultsTools, which isDue consults the next time.
 */
#include "common/alerts/SAMobileDataAlert.h"

#include "Foundation/NSBundle.h"
#include "Foundation/NSDispatch.h"
#include "common/tools/SACommonTools.h"
#include "common/tools/SAUserDefaultsTools.h"
#include "common/tools/SAVideoTool.h"

namespace SAMobileDataAlert {

Texts videoTexts() {
    return {NSLocalizedString("tvm_move_net_see_video", ""), NSLocalizedString("tvm_no_alert", ""),
            NSLocalizedString("tvm_pause_play", ""), NSLocalizedString("tvm_continue_play", "")};
}

bool isDue() { return !SAUserDefaultsTools::isCloseMobileNetwork() && !SAUserDefaultsTools::mobileNetworkTodayIsShow(); }

void whenDue(const UIViewController* page, std::function<void()> present) {
    // `page` is compared by address here and not captured below, so `present` has to hold and
    // check its own reference.
    if (!isDue() || !page || SAVideoTool::getCurrentViewController().get() != page) return;
    SACommonTools::getCurrentNetworkState([present = std::move(present)](NSInteger status) {
        // A status other than 1 (mobile data) drops `present` without a word to the caller.
        if (status != 1) return;
        dispatch_async(dispatch_get_main_queue(), present);
    });
}

SAAlertView::Ptr show(const Texts& texts, std::function<void(bool)> ticked, std::function<bool()> isTicked,
                      std::function<void()> pause, std::function<void()> answered) {
    return SAAlertView::showWithTitle(
        texts.title, texts.box, {texts.pause, texts.go}, std::move(ticked),
        [isTicked = std::move(isTicked), pause = std::move(pause), answered = std::move(answered)](NSInteger index) {
            // Index 0 is pause and 1 is go, following the order of the button list above.
            if (answered && (index == 0 || index == 1)) answered();
            if (index == 1) {
                // The box counts only together with continue: ticked and then paused still
                // silences just the day.
                if (isTicked && isTicked())
                    SAUserDefaultsTools::updateNeedMobileNetworkStatus(true);
                else
                    SAUserDefaultsTools::updateMobileNetworkShowDate();
            } else if (index == 0) {
                if (pause) pause();
                SAUserDefaultsTools::updateMobileNetworkShowDate();
            }
        });
}

}  // namespace SAMobileDataAlert
