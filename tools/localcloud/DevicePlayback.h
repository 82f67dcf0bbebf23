#pragma once
// What a simulated device serves of its recordings on the device port (RecordStore.h keeps them), after the
// handshake of DeviceServer.h with a hello that names a mode besides "live". Times are seconds since 1970;
// the device writes its own times in its local time zone with the offset.
//
//   "playback" {"begin", "end"}  the channel's recordings of the span, paced as they were recorded: first a
//                                control {"playback": {"begin", "end"}}, then the pictures (video frames, H.264,
//                                a key frame every recorded second, timestamped with the recorded moment in
//                                microseconds) each with its sound (a talk frame of 40 ms of 16-bit PCM, at
//                                normal speed only), the gaps between files skipped; at the span's end the
//                                control {"event": "span_end"}, and the device closes
//   "file" {"path"}              one listed file from its start, the same way; {"playback"} names the file's
//                                span, and its end is the control {"event": "end"}
//   "list" {"begin", "end"}      one data frame: {"method": "playback_file_list_get", "error": {"errorcode"},
//                                "result": {"records": [{"begin_time", "end_time" ("yyyy-MM-dd'T'HH:mm:ss.SSSZ"),
//                                "file_size" (bytes), "file_name", "type", "file_path"}]}}, the files overlapping
//                                the span, oldest first
//   "dates" {"begin", "end"}     one data frame: {"method": "playback_date_list_get", "error": {"errorcode"},
//                                "result": {"dates": ["yyyy-MM-dd", ...]}}, the local days with recordings
//   "download" {"path"} or {"begin", "end"}
//                                a file or span as fast as the client reads it: {"download": {"begin", "end",
//                                "frames", "width", "height"}}, the frames, {"event": "end"}; a failure {"event":
//                                "failed", "code"}
//   "picture" {"path"}           a timed snapshot (JPEG): {"picture": {"file_size"}}, data frames of its bytes,
//                                {"event": "end"}; a failure {"event": "failed", "code"}
//
// A file, span or picture the store does not list is refused in the handshake (result 6), as is a hello of
// these modes with members of the wrong kind or a span longer than they take (4). While a recording plays, the client may send control frames:
// {"pause": bool}; {"speed": -4 to 4} (2 to the power of it; at 4x and faster only the key frames, one a recorded
// second); {"seek": second, "id": n}, answered by the control {"seeked": n, "at": second} before the pictures
// from there (a paused playback sends the one picture of the new moment and stays paused).

#include <nlohmann/json.hpp>

#include <string>

#include "DeviceServer.h"

namespace LocalCloud {

inline constexpr int kDeviceNoSuchFile = 6;
// The longest span a playback or a download draws: a local day, with the hour a change of clocks adds (the
// pages ask a day's recordings, a record of it, or an alarm's clip). Lists may name a month and a little.
inline constexpr int64_t kLongestPlayedSpan = 25 * 3600;
inline constexpr int64_t kLongestListSpan = 40 * 86400;

struct PlaybackFacts {
    std::string serial;
    std::string accessProtocol;
    int channel = 0;  // from 0
    std::vector<std::string> channelNames;
};

// Checks a hello's mode and members before the device answers: kDeviceOK, kDeviceBadRequest, or
// kDeviceNoSuchFile for what the store does not list.
int checkPlaybackRequest(Store& store, const PlaybackFacts& facts, const std::string& mode, const nlohmann::json& hello,
                         const DeviceFaults& faults);

// Serves an accepted request of one of the modes until it is done or the client goes.
void servePlayback(int socket, Store& store, const PlaybackFacts& facts, const std::string& mode,
                   const nlohmann::json& hello, const DeviceFaults& faults);

// The cloud's copies of a channel's recordings in [begin, end), from `start` at the speed code, written into
// `socket` as the device port writes a playback (or, with `download`, a download); the service's cloud answer
// hands them on.
void serveCloudRecording(int socket, Store& store, const PlaybackFacts& facts, int64_t begin, int64_t end,
                         int64_t start, int speed, bool download);

// Whether the mode is one of the recordings'.
bool isPlaybackMode(const std::string& mode);

}  // namespace LocalCloud
