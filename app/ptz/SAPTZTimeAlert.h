#pragma once
// The seconds question of the pan-tilt pages (a patrol node's stay time, the keep-watch idle time): the titled
// input alert with "cancel" and "sure" (a limit of 10 characters; "sure" leaves it open, so a refused value can
// be changed), its field a number pad with the placeholder and, at its right, the text of "second" with a
// clear button (tag clearButtonTag, "field_clear") shown while the field holds text.

#include <functional>
#include <string>

#include "common/alerts/SAAlertView.h"

namespace SAPTZTimeAlert {

inline constexpr NSInteger clearButtonTag = 10010;

// "sure" hands the field's text to `sure`; "cancel" closes the alert and runs `cancelled`; the clear button runs
// `clearTapped` (which empties the field with clearField).
SAAlertView::Ptr show(const std::string& title, const std::string& placeholder, std::function<void()> clearTapped,
                      std::function<void(const std::string& text)> sure, std::function<void()> cancelled);
// Empties the alert's field and hides its clear button.
void clearField(const SAAlertView::Ptr& alert);

}  // namespace SAPTZTimeAlert
