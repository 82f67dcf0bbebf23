// What the playback page's source files share: the SDK window it plays in, its texts and its day keys.
#pragma once

#include <string>

#include "Foundation/NSBundle.h"
#include "PLXFoundation/NSDate+LVDate.h"
#include "timeline/SAVideoPlayBackViewController.h"

namespace SAVideoPlayBackPage {

inline constexpr int kPageWindow = 1;  // the page always plays in the SDK's window 1

inline std::string playbackPageText(const char* key) { return NSLocalizedString(key, ""); }
inline std::string pageDayOf(const NSDate& date) { return LVDate::lv_getDateStringWithDate(date, "yyyyMMdd"); }
inline QZSPlayerSDK::Ptr pageSdk() { return QZSPlayerSDK::shareInstanceSDK(); }

}  // namespace SAVideoPlayBackPage
