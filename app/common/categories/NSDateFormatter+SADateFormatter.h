#pragma once
// From system version 15.4 on, every date formatter of the process is born with the locale "zh_CN",
// so pattern texts keep Western digits, the Gregorian calendar and 24-hour hours whatever the phone's
// region. Installed once at start-up, before the first screen; a formatter that later sets its own
// locale keeps that one.

#include "Foundation/NSDateFormatter.h"

namespace SADateFormatter {

// Makes every later-made formatter pass through tvm_init.
void install();
// The formatter's own initialisation has run; gives it "zh_CN" on 15.4 and later.
NSDateFormatter& tvm_init(NSDateFormatter& formatter);

}  // namespace SADateFormatter
