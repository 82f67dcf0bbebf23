// The playback module: the record masks and lists of a channel, from the device's own storage or from the
// cloud's copies of its recordings (RecordStore.h), and the addresses that play them: the device's connect
// info for its storage, a cloud address minted for the one request (unguessable, expiring, bound to the
// account, the channel and a span of a day at most) for the cloud, read through CloudStreams.h. Times in
// requests and replies are the service's local time, "yyyyMMddHHmmss".
#include <algorithm>
#include <ctime>
#include <memory>

#include "CloudStorageStore.h"
#include "CloudStreams.h"
#include "DevicePlayback.h"
#include "DeviceServiceMembers.h"
#include "RecordStore.h"
#include "RecordingSchedule.h"
#include "Secrets.h"

namespace LocalCloud {

namespace {

// A channel without a cloud-storage package in use has no cloud recordings to play.
constexpr long long kNoCloudStorageCode = 3049;
// The last page a list may ask for: far past any list, and no product of it with a page's size overflows.
constexpr long long kLastPage = 1LL << 31;
// What a recorded second weighs, as the lists give sizes (the devices' own lists weigh the same).
constexpr int64_t kRecordedBytesPerSecond = 64 * 1024;

// A "yyyyMMddHHmmss" member of local time (digits only; numbers read as their digits).
int64_t localMoment(const json& params, const char* name) {
    const std::string value = textOrNumber(params, name, true);
    int64_t moment = 0;
    if (value.size() != 14 || !parseCompactLocalTime(value, &moment))
        throw Refusal(kBadParameter, std::string("\"") + name + "\" must be a local time yyyyMMddHHmmss");
    return moment;
}

// [start, end] of a request as the half-open span [start, end + 1): its end is the last second it names.
std::pair<int64_t, int64_t> requestSpanOf(const json& params, int64_t longest = kLongestListSpan) {
    const int64_t start = localMoment(params, "startTime"), end = localMoment(params, "endTime") + 1;
    if (end <= start || end - start > longest) throw Refusal(kBadParameter, "the span is empty or too long");
    return {start, end};
}

json itemOf(const Recording& recording) {
    // The last second a file covers, as the service writes ends.
    return {{"fileName", recording.fileName},
            {"startTime", compactLocalTime(recording.start)},
            {"endTime", compactLocalTime(recording.end - 1)},
            {"recordType", recording.type},
            {"size", (recording.end - recording.start) * kRecordedBytesPerSecond}};
}

}  // namespace

void Service::addPlaybackRoutes(const std::shared_ptr<DeviceServiceStore>& tables) {
    _cloudStreams = std::make_unique<CloudStreams>();
    const auto onDevice = [&](const std::string& path, Handler handler) { device("POST", path, std::move(handler)); };
    for (const std::string base : {"/v1/udms/device/cloudstorage/", "/v1/udms/device/media/"}) {
        const bool cloud = base.find("cloudstorage") != std::string::npos;
        // What a share's receiver needs to play this source back.
        const char* const right = cloud ? "cloudRecord" : "localRecord";
        // The source's recordings of the channel that overlap [from, to).
        const auto recordings = [this, cloud](const DeviceRow& device, int channel, int64_t from, int64_t to) {
            RecordStore records(_store);
            return cloud ? records.cloudCopies(device.serial, channel, from, to)
                         : records.overlapping(device.serial, channel, from, to);
        };
        onDevice(base + "get_record_mask", [=, this](Call& call) -> json {
            const DeviceRow device = permitted(*tables, call.accountId, call.params, right);
            const int channel = channelOf(call.params, device);
            const long long year = integer(call.params, "year", 0), month = integer(call.params, "month", 0);
            if (year < 1970 || year > 9999 || month < 1 || month > 12) throw Refusal(kBadParameter, "no such month");
            // A test's script of the channel ("recordBitmap") stands over the store's for both sources.
            json mask = tables->setting(device.serial, channel, "recordBitmap", json());
            if (!mask.is_string()) {
                // One character a day of the month: "1" when the source holds a recording of that local day.
                std::tm first{};
                first.tm_year = int(year) - 1900;
                first.tm_mon = int(month) - 1;
                first.tm_mday = 1;
                first.tm_hour = 12;
                first.tm_isdst = -1;
                const int64_t monthStart = localDayStart(int64_t(std::mktime(&first)));
                std::tm next = first;
                next.tm_mon += 1;
                next.tm_isdst = -1;
                const int64_t monthEnd = localDayStart(int64_t(std::mktime(&next)));
                std::vector<int64_t> days;
                for (int64_t day = monthStart; day < monthEnd; day = localDayStart(day + 36 * 3600)) days.push_back(day);
                std::string bits(days.size(), '0');
                for (const Recording& recording : recordings(device, channel, monthStart, monthEnd))
                    for (size_t i = 0; i < days.size(); ++i) {
                        const int64_t dayEnd = i + 1 < days.size() ? days[i + 1] : monthEnd;
                        if (recording.start < dayEnd && recording.end > days[i]) bits[i] = '1';
                    }
                mask = bits;
            }
            // "bitmap" is what the pages read, "mask" what older clients read.
            return ok({{"year", year}, {"month", month}, {"mask", mask}, {"bitmap", mask}});
        });
        onDevice(base + "get_record_list", [=, this](Call& call) -> json {
            const DeviceRow device = permitted(*tables, call.accountId, call.params, right);
            const int channel = channelOf(call.params, device);
            const auto [from, to] = requestSpanOf(call.params);
            // Pages count from 1 ("pageStart" 0 reads as the first page as well).
            const long long asked = integer(call.params, "pageStart", 1);
            const long long size = integer(call.params, "pageSize", 20);
            if (asked < 0 || asked > kLastPage || size < 1 || size > 500)
                throw Refusal(kBadParameter, "\"pageStart\" from 1, \"pageSize\" 1 to 500");
            const long long page = std::max(asked, 1LL) - 1;
            json all = json::array();
            // A test's script of the channel ("cloudRecords" or "mediaRecords", items as the reply gives them)
            // stands over the store's: its items of the asked span's first day.
            const json scripted = tables->setting(device.serial, channel, cloud ? "cloudRecords" : "mediaRecords", json());
            if (scripted.is_array()) {
                const std::string day = compactLocalTime(from).substr(0, 8);
                for (const auto& item : scripted)
                    if (item.is_object() && item.value("startTime", std::string()).rfind(day, 0) == 0) all.push_back(item);
            } else {
                for (const Recording& recording : recordings(device, channel, from, to)) all.push_back(itemOf(recording));
            }
            const long long total = static_cast<long long>(all.size());
            json items = json::array();
            for (long long i = page * size; i < std::min(total, (page + 1) * size); ++i) items.push_back(all[size_t(i)]);
            return ok({{"items", items}, {"total", total}});
        });
        for (const char* name : {"get_playback_url_byfile", "get_playback_url_bytime"}) {
            const bool byFile = std::string(name).find("byfile") != std::string::npos;
            onDevice(base + name, [=, this](Call& call) -> json {
                const DeviceRow device = permitted(*tables, call.accountId, call.params, right);
                const int channel = channelOf(call.params, device);
                RecordStore records(_store);
                if (cloud && !CloudStorageStore(_store).packageInUse(device.serial, channel))
                    throw Refusal(kNoCloudStorageCode, "the channel has no cloud storage in use");
                int64_t begin = 0, end = 0;
                if (byFile) {
                    // Only a file the source lists: the name is looked up, never opened.
                    const std::string fileName = text(call.params, "fileName", true, 256);
                    const long long startPos = integer(call.params, "startPos", 0);
                    std::optional<Recording> file;
                    if (cloud) {
                        for (const Recording& copy : records.cloudCopies(device.serial, channel, 0, int64_t(std::time(nullptr)) + 1))
                            if (copy.fileName == fileName) file = copy;
                    } else {
                        file = records.byName(device.serial, fileName);
                    }
                    if (!file || file->channel != channel) throw Refusal(kNotFound, "the source lists no such file");
                    if (startPos < 0 || startPos >= file->end - file->start)
                        throw Refusal(kBadParameter, "\"startPos\" lies outside the file");
                    begin = file->start + startPos;
                    end = std::min(file->end, begin + kLongestPlayedSpan);
                } else {
                    std::tie(begin, end) = requestSpanOf(call.params, kLongestPlayedSpan);
                }
                if (!cloud) return ok(connectInfo(device, call.accountId, "localRecord", channel, 0));
                if (records.cloudCopies(device.serial, channel, begin, end).empty())
                    throw Refusal(kNotFound, "the cloud holds no recording of the span");
                const std::string token =
                    records.mintAddress(call.accountId, device.serial, channel, begin, end, _recordAddressLifetime);
                if (token.empty()) throw Refusal(500, "cannot store the address");
                return ok({{"url", _baseURL + kCloudRecordPath + "?token=" + token},
                           {"expireTime", _recordAddressLifetime.load()}});
            });
        }
    }
}

// GET kCloudRecordPath?token=...[&speed=-4..4][&start=second | &mode=download]: the recording the address was
// minted for (a day of it at most), while the address is good and its account may still play the channel's cloud
// recordings; its body is the devices' framed stream of a playback (or a download) after the handshake, drawn as
// it is sent, off the server's workers. Past a cap of streams: HTTP 429, and the connection closes.
void Service::cloudRecording(const httplib::Request& request, const json& query, httplib::Response& response) {
    const auto refuse = [&response](int status, const std::string& message) {
        response.status = status;
        response.set_content(reply(status, message).dump(), "application/json");
    };
    if (request.method != "GET") return refuse(405, "the address is read with GET");
    const std::string token = query.value("token", std::string());
    RecordStore records(_store);
    // An address stays good while it is read: a player reads it again from where it seeks.
    auto address = token.empty() || token.size() > 128 ? std::nullopt : _cloudStreams->reading(sha256Hex(token));
    if (!address) address = records.address(token);
    if (!address) return refuse(403, "the address is unknown or has expired");
    DeviceServiceStore tables(_store);
    try {
        permitted(tables, address->accountId, {{"deviceSn", address->serial}}, "cloudRecord");
    } catch (const Refusal&) {
        return refuse(403, "the account may no longer play this channel's cloud recordings");
    }
    if (!_devices || !_server) return refuse(404, "no devices");
    std::string full;
    auto place = _cloudStreams->reserve(*address, &full);
    if (!place) {
        HTTPSServer::closeAfterReply();
        response.set_header("Retry-After", "5");
        return refuse(429, full);
    }
    const auto number = [&query](const char* name, long long fallback) {
        const std::string value = query.value(name, std::string());
        if (value.empty() || value.size() > 12 || value.find_first_not_of("-0123456789") != std::string::npos)
            return fallback;
        return std::stoll(value);
    };
    const bool download = query.value("mode", std::string()) == "download";
    const int speed = int(std::clamp(number("speed", 0), -4LL, 4LL));
    const int64_t end = std::min(address->end, address->begin + kLongestPlayedSpan);
    const int64_t start = std::clamp<int64_t>(number("start", address->begin), address->begin, end);
    const PlaybackFacts facts = _devices->playbackFacts(address->serial, address->channel);
    // Good for a while after each read begins and ends (and while it goes on, above).
    const auto renew = [this, hash = address->hash] {
        RecordStore(_store).renewAddress(hash, int64_t(std::time(nullptr)) + _recordAddressIdle.load());
    };
    renew();
    Store& store = _store;
    const auto produce = [&store, facts, begin = address->begin, end, start, speed, download](int socket) {
        serveCloudRecording(socket, store, facts, begin, end, start, speed, download);
    };
    CloudStreams& streams = *_cloudStreams;
    const bool taken = _server->takeOver([&streams, place, produce, renew](std::unique_ptr<HTTPSServer::Taken> connection) mutable {
        streams.start(std::move(place), std::move(connection), produce, renew);
    });
    if (!taken) return refuse(500, "cannot start the stream");
    response.status = 200;
}

void Service::stopStreams() { _cloudStreams->stop(); }

json Service::cloudStreamsControl(const json& params, bool change) {
    CloudStreams::Limits limits = _cloudStreams->limits();
    if (change) {
        for (auto [name, cap] : {std::pair{"perAddress", &limits.perAddress}, std::pair{"perAccount", &limits.perAccount},
                                 std::pair{"perDevice", &limits.perDevice}, std::pair{"total", &limits.total}}) {
            const long long value = integer(params, name, *cap);
            if (value < 0 || value > 10'000) throw Refusal(kBadParameter, std::string("\"") + name + "\" is out of range");
            *cap = int(value);
        }
        _cloudStreams->setLimits(limits);
    }
    return ok({{"streams", _cloudStreams->count()}, {"perAddress", limits.perAddress}, {"perAccount", limits.perAccount},
               {"perDevice", limits.perDevice}, {"total", limits.total}});
}

}  // namespace LocalCloud
