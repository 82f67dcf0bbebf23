#pragma once
// The reminder a video page raises when it plays over mobile data: only while neither silenced for good nor
// answered today, and only for the visible page. Continue with the box ticked silences it for good; continue
// without it, or pause, silences it for the day. Main thread only.

#include <functional>
#include <memory>
#include <string>

#include "common/alerts/SAAlertView.h"

class UIViewController;

namespace SAMobileDataAlert {

struct Texts {
    std::string title, box, pause, go;
};
// The video pages' texts ("tvm_move_net_see_video" ...).
Texts videoTexts();
// Neither silenced for good nor answered today.
bool isDue();
// When due, `page` is the visible page and the network is mobile data, `present` runs on the main queue
// (where it checks the page is still there).
void whenDue(const UIViewController* page, std::function<void()> present);
// The alert itself. `ticked` follows the box, `isTicked` reads it back when a button is pressed; `pause` is the
// first button's; `answered` runs first on either button.
SAAlertView::Ptr show(const Texts& texts, std::function<void(bool)> ticked, std::function<bool()> isTicked,
                      std::function<void()> pause, std::function<void()> answered = nullptr);

// The whole reminder of a video page with the video texts: the page keeps the box's state in
// `isCloseMobileNetAert` (empty for each new alert), the alert in `netAlertView`, and pauses with
// `playVideoActionWithState(true)`. The alert holds the page weakly.
template <class Page>
void remind(const std::shared_ptr<Page>& page) {
    const std::weak_ptr<Page> weak = page;
    whenDue(page.get(), [weak] {
        auto shown = weak.lock();
        if (!shown) return;
        shown->isCloseMobileNetAert = false;
        shown->netAlertView = show(
            videoTexts(),
            [weak](bool selected) {
                if (auto again = weak.lock()) again->isCloseMobileNetAert = selected;
            },
            [weak] {
                auto again = weak.lock();
                return again && again->isCloseMobileNetAert;
            },
            [weak] {
                if (auto again = weak.lock()) again->playVideoActionWithState(true);
            });
    });
}

}  // namespace SAMobileDataAlert
