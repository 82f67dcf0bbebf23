#pragma once
// The times the playback operations take and give, in the phone's time zone (NSTimeZone's default) where a
// text carries no offset. Taken: "yyyy-MM-dd'T'HH:mm:ss" with any fraction of a second and an offset ("Z",
// "+08:00", "+0800") or none, "yyyy-MM-dd HH:mm:ss" and "yyyyMMddHHmmss". Given: positions as
// "yyyy-MM-dd'T'HH:mm:ss.SSSZ" ("2024-05-17T08:30:00.040+0800").

#include <cstdint>
#include <optional>
#include <string>

namespace QZSPlaybackTime {

// Seconds since 1970, or nothing for a text of another form or a time that does not exist.
std::optional<int64_t> parse(const std::string& text);
std::string format(uint64_t microsecondsSince1970);

}  // namespace QZSPlaybackTime
