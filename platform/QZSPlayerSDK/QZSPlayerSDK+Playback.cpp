// The playback operations of the SDK: recordings of a device (by span or file) or of the cloud played in a
// window, their controls, the lists of a device's recordings, downloads and picture transfers.
#include <sys/stat.h>

#include <algorithm>
#include <cmath>
#include <thread>

#include <nlohmann/json.hpp>

#include "Foundation/NSDispatch.h"
#include "Foundation/NSJSONSerialization.h"
#include "Foundation/NSURL.h"
#include "QZSCloudLink.h"
#include "QZSDeviceLink.h"
#include "QZSDeviceTarget.h"
#include "QZSPlaybackTime.h"
#include "QZSPlayerConnection.h"
#include "QZSPlayerSDK/QZSPlayerSDK.h"
#include "QZSRecorder.h"
#include "QZSTransfer.h"

namespace {

using nlohmann::json;

// In bytes, for names sent to the device; a name of exactly this length still passes.
constexpr size_t kLongestFileName = 512;

// An existing folder named plainly: from the root, without "." or ".." among its parts, so the folder meant is
// the folder written to.
bool isFolder(const std::string& path) {
    // A NUL inside the string would end the path early for stat(), so the folder tested would not
    // be the one named.
    if (path.empty() || path.front() != '/' || path.find('\0') != std::string::npos) return false;
    // Looks at each part between slashes: "/a/../b" stops at its second part. Empty parts pass, so
    // a doubled or trailing slash is accepted, and so is "/" alone.
    for (size_t start = 1; start <= path.size();) {
        const size_t slash = std::min(path.find('/', start), path.size());
        const std::string part = path.substr(start, slash - start);
        if (part == "." || part == "..") return false;
        start = slash + 1;
    }
    struct stat facts{};
    // stat follows links, so a link that leads to a folder counts as a folder.
    return ::stat(path.c_str(), &facts) == 0 && S_ISDIR(facts.st_mode);
}

// The folder must not be empty, as back() reads its last character; downloadPath has isFolder see
// to that.
std::string joined(const std::string& folder, const std::string& name) {
    return folder + (folder.back() == '/' ? "" : "/") + name;
}

// Where a download goes, or "" when the folder or the name will not do.
std::string downloadPath(const std::string& folder, const std::string& name) {
    // The extension test is case-sensitive: "clip" becomes "clip.mp4" and "clip.mp4" stays, while
    // "clip.MP4" becomes "clip.MP4.mp4".
    if (!isFolder(folder) || !QZSRecorder::isPlainFileName(name)) return {};
    return joined(folder, name.ends_with(".mp4") ? name : name + ".mp4");
}

}  // namespace

// ---- Receivers and settings ----

void QZSPlayerSDK::setPlayBackCallBackDelegate(const std::weak_ptr<PlayBackCallBackDelegate>& delegate) {
    std::lock_guard lock(_mutex);
    _playbackDelegate = delegate;
}

void QZSPlayerSDK::setPlayerBackDownDelegate(const std::weak_ptr<DownDelegate>& delegate) {
    std::lock_guard lock(_mutex);
    _downDelegate = delegate;
}

void QZSPlayerSDK::setPlayerBackDownFileDelegate(const std::weak_ptr<DownFileDelegate>& delegate) {
    std::lock_guard lock(_mutex);
    _downFileDelegate = delegate;
}

// The text is kept as given and later compared whole with "host:port", so it must name the port
// even when that is 443.
void QZSPlayerSDK::setCloudRecordHost(const std::string& hostAndPort) {
    std::lock_guard lock(_mutex);
    _cloudRecordHost = hostAndPort;
}

std::string QZSPlayerSDK::cloudRecordHost() const {
    std::lock_guard lock(_mutex);
    return _cloudRecordHost;
}

// Accepts an address only if it is https, carries no user or password, and its host and port
// together equal the configured ones exactly. An address without a port counts as port 443.
// CloudDeviceConnect and playerDownloadForTimeStart both ask this before they use an address.
bool QZSPlayerSDK::isCloudAddress(const std::string& url) const {
    const auto address = NSURL::URLWithString(url);
    if (!address || address->scheme() != "https" || !address->user().empty() || !address->password().empty())
        return false;
    const std::string host = address->host() + ":" + std::to_string(address->port().value_or(443));
    // cloudRecordHost() takes _mutex itself, so callers ask before they lock or after they have
    // let go.
    return host == cloudRecordHost();
}

// Called on the connection's thread with the lock already released, so the receiver may use the
// SDK's controls from inside the event.
void QZSPlayerSDK::positionEvent(int ch, const NSDictionary& info) {
    std::shared_ptr<PlayBackCallBackDelegate> delegate;
    {
        std::lock_guard lock(_mutex);
        delegate = _playbackDelegate.lock();
    }
    if (delegate) delegate->playBackTimeInfoChannel(ch, info);
}

// ---- Playback in a window ----

int QZSPlayerSDK::CloudDeviceConnect(const std::string& url, int withChannel, const UIView::Ptr& withShowVideoView,
                                     int withRemoteChannel, int withStream, int /*isratio*/) {
    const int index = windowIndex(withChannel);
    // windowIndex counts from 0 and is negative for a number that names no window; the record, the
    // log and startWindow use index + 1.
    if (index < 0 || !withShowVideoView) return -1;
    {
        std::lock_guard lock(_mutex);
        _connectionRecord.push_back("CloudDeviceConnect:" + std::to_string(index + 1));
    }
    if (!isCloudAddress(url)) {
        // Never the address itself in the log: it is the login.
        log("window " + std::to_string(index + 1) + ": a cloud address of another host or scheme was refused");
        return -1;
    }
    // There is no device login here, so the target is made from an empty object with a loopback
    // endpoint and port 0, and the cloud address travels separately as the last argument.
    const auto target = QZSDeviceTarget::make("{}", withRemoteChannel, withStream, "127.0.0.1", 0);
    return startWindow(index + 1, target, withShowVideoView, int(QZSPlayerConnection::Playback::Cloud), url);
}

// Plays in window 1 whatever the caller shows elsewhere. A target that could not be made from
// connectInfo is still passed to startWindow rather than answered here, while an unreadable span
// is refused before that.
int QZSPlayerSDK::playerBackDeviceInfo(const std::string& connectInfo, const std::optional<int>& withStream,
                                       int withRemoteChannel, const std::string& withStartTime,
                                       const std::string& withEndTime, const UIView::Ptr& withShowVideoView,
                                       const std::string& /*withConnectType*/, int /*isratio*/) {
    const auto begin = QZSPlaybackTime::parse(withStartTime), end = QZSPlaybackTime::parse(withEndTime);
    if (!withShowVideoView) return -1;
    std::optional<QZSDeviceTarget> target;
    {
        // The lock covers the record and the endpoint settings, and is released before log() and
        // startWindow() are called.
        std::lock_guard lock(_mutex);
        _connectionRecord.push_back("playerBackDeviceInfo:1");
        target = QZSDeviceTarget::make(connectInfo, withRemoteChannel, withStream.value_or(1), _endpointHost,
                                       _endpointPort);
    }
    // Equal times are refused as well, since the span between them would be empty.
    if (!begin || !end || *end <= *begin) {
        log("window 1: the span to play does not read as two times, the first before the second");
        return -1;
    }
    // The device is asked in seconds since 1970, the unit that seekPlayback and the reported span
    // use.
    if (target) target->setMode("playback", json{{"begin", *begin}, {"end", *end}}.dump());
    return startWindow(1, target, withShowVideoView, int(QZSPlayerConnection::Playback::Span), {});
}

// The two times are ignored: the file name alone picks the recording, and its span is learned from
// the device, which localPlayBackStepChannel relies on.
int QZSPlayerSDK::playerBackFileDeviceInfo(const std::string& connectInfo, const std::string& withFileName,
                                           int withRemoteChannel, const std::string& /*withStartTime*/,
                                           const std::string& /*withEndTime*/, const UIView::Ptr& withShowVideoView,
                                           int /*isratio*/) {
    if (!withShowVideoView || withFileName.empty() || withFileName.size() > kLongestFileName) return -1;
    std::optional<QZSDeviceTarget> target;
    {
        std::lock_guard lock(_mutex);
        _connectionRecord.push_back("playerBackFileDeviceInfo:1");
        target = QZSDeviceTarget::make(connectInfo, withRemoteChannel, 1, _endpointHost, _endpointPort);
    }
    // The device looks the name up among the files it lists; it is never a path opened here or there.
    if (target) target->setMode("file", json{{"path", withFileName}}.dump());
    log("window 1: playerBackFileDeviceInfo, one of the device's files");
    return startWindow(1, target, withShowVideoView, int(QZSPlayerConnection::Playback::File), {});
}

// Pausing a playback goes through the connection to the device or cloud address, unlike
// livePauseChannel, which sets the window's live controls. On a live window this has no effect.
void QZSPlayerSDK::playBackPauseChannel(int ch, bool withPause) {
    if (auto window = connection(ch)) window->setPlaybackPaused(withPause);
}

void QZSPlayerSDK::playBackSetSpeedChannel(int ch, int withSpeed) {
    if (auto window = connection(ch)) window->setPlaybackSpeed(withSpeed);
}

// Takes an absolute moment and works for every kind of playback; an unreadable time leaves the
// window as it was.
void QZSPlayerSDK::playBackStepChannel(int ch, const std::string& withTime) {
    const auto moment = QZSPlaybackTime::parse(withTime);
    auto window = connection(ch);
    if (!moment || !window || window->playback() == QZSPlayerConnection::Playback::None) return;
    // A seek that is accepted also ends a pause, so pictures run on from the new moment. One that
    // is refused leaves the pause alone.
    if (window->seekPlayback(*moment)) window->setPlaybackPaused(false);
}

// Takes an offset in seconds from the start of the file, where playBackStepChannel takes a moment,
// so it applies to file playback only. NaN and infinity are turned away because converting them to
// an integer is undefined.
void QZSPlayerSDK::localPlayBackStepChannel(int ch, double withTime) {
    auto window = connection(ch);
    if (!window || window->playback() != QZSPlayerConnection::Playback::File || !std::isfinite(withTime)) return;
    const int64_t begin = window->playbackBegin(), end = window->playbackEnd();
    // Until the device has told the file's span there is no start to count from.
    if (begin <= 0) return;
    // With a file from 1000 to 1060, an offset of 12.7 seeks to 1012, -5 to 1000 and 90 to 1059,
    // the last second inside the file. The inner max keeps the upper bound from falling below the
    // lower one, which clamp requires, when the end is not known yet.
    window->seekPlayback(std::clamp<int64_t>(begin + int64_t(std::max(0.0, withTime)), begin, std::max(begin, end - 1)));
}

// ---- Lists ----

void QZSPlayerSDK::listRequest(bool dates, const std::string& connectInfo, int remoteChannel, int64_t begin,
                               int64_t end) {
    // Both list calls share this path; the flag picks the mode sent to the device, the method name
    // in a failure reply and the delegate method that gets the answer.
    std::optional<QZSDeviceTarget> target;
    double stall;
    {
        std::lock_guard lock(_mutex);
        _connectionRecord.push_back(dates ? "playBackCloudDeviceRecordDatas" : "playBackCloudDeviceRecordList");
        target = QZSDeviceTarget::make(connectInfo, remoteChannel, 1, _endpointHost, _endpointPort);
        // Copied under the lock, so the request's thread needs nothing from the SDK object until
        // it has an answer to deliver.
        stall = _streamStallTimeout;
    }
    if (target) target->setMode(dates ? "dates" : "list", json{{"begin", begin}, {"end", end}}.dump());
    // Held weakly, so a request waiting on a slow device does not keep the SDK alive; its answer
    // is then dropped.
    std::weak_ptr<QZSPlayerSDK> weak = std::static_pointer_cast<QZSPlayerSDK>(shared_from_this());
    // A thread of the request's own: it waits on the device, at most the stall limit for each answer.
    ++*_listQueries;
    // The count was raised before the thread starts, so the request is counted from the moment it
    // is made. The thread holds its own reference to the counter, which may therefore outlive the
    // SDK.
    std::thread([weak, target, dates, stall, queries = _listQueries] {
        // A shared_ptr runs its deleter even for a null pointer, so the count goes down on every
        // way out of the thread, the early returns included.
        const std::shared_ptr<void> counted(nullptr, [queries](void*) { --*queries; });
        const char* method = dates ? "playback_date_list_get" : "playback_file_list_get";
        // Failures are told through the same delegate method as lists, as an object with the
        // method name and an error holding a code and a message.
        const auto failure = [method](int code, const char* why) {
            return PlistValue(NSDictionary{{"method", method},
                                           {"error", NSDictionary{{"errorcode", code}, {"message", why}}}});
        };
        PlistValue reply;
        QZSDeviceLink link;
        DeviceStream::StreamFrame frame;
        // Worked out afresh for each read: with a limit of 10 seconds, the handshake answer may
        // take 9 and the list another 9 without a failure.
        const auto deadline = [stall] {
            return std::chrono::steady_clock::now() +
                   std::chrono::duration_cast<std::chrono::steady_clock::duration>(std::chrono::duration<double>(stall));
        };
        // The steps run left to right and stop at the first that fails: a usable target, the
        // connection, our handshake, then the device's first frame, which is its verdict on the
        // handshake.
        if (!target || !link.open(target->host, target->port) || !target->sendHandshake(link) ||
            link.next(&frame, deadline()) != QZSFrameSource::Read::Frame) {
            reply = failure(1001, "the device could not be reached");
        } else if (const auto result = QZSHandshakeResult(frame); !result || *result != 0) {
            // A first frame that does not read as a handshake result is treated as result -1.
            reply = failure(QZSConnectFailureCode(QZSConnectFailureOf(result.value_or(-1))), "the device refused");
        } else {
            QZSFrameSource::Read read;
            // Frames of other kinds may come before the answer and are skipped, each one starting
            // the wait anew. The loop ends at the first data frame or at a read that gives no
            // frame.
            while ((read = link.next(&frame, deadline())) == QZSFrameSource::Read::Frame &&
                   frame.kind != DeviceStream::StreamFrameKind::Data) {
            }
            if (read != QZSFrameSource::Read::Frame)
                reply = failure(1001, "the device gave no answer");
            else if (!frame.payload.empty())
                // The device's answer as it came, whatever it is; an empty one is nil.
                reply = NSJSONSerialization::JSONObjectWithData(
                    std::string_view(reinterpret_cast<const char*>(frame.payload.data()), frame.payload.size()));
        }
        // The SDK is pinned only now, after all the waiting. The delegate is looked up now too, so
        // one set while the request was running still gets the answer, on this thread and not on
        // the main one.
        auto self = weak.lock();
        if (!self) return;
        std::shared_ptr<PlayBackCallBackDelegate> delegate;
        {
            std::lock_guard lock(self->_mutex);
            delegate = self->_playbackDelegate.lock();
        }
        if (!delegate) return;
        if (dates)
            delegate->playBackDateListData(reply);
        else
            delegate->playBackRecordListData(reply);
    }).detach();
}

// A return of 0 means only that the request was started; an unreachable or refusing device is told
// later through playBackRecordListData.
int QZSPlayerSDK::playBackCloudDeviceRecordListConnectInfo(const std::string& connectInfo, int withRemoteChannel,
                                                           const std::optional<int>& /*withStream*/,
                                                           const std::string& withBeginTime,
                                                           const std::string& withEndTime) {
    const auto begin = QZSPlaybackTime::parse(withBeginTime), end = QZSPlaybackTime::parse(withEndTime);
    // Parsing with exceptions off gives a discarded value for malformed text, which is not an
    // object, so bad JSON is answered with -1 here.
    if (!begin || !end || !json::parse(connectInfo, nullptr, false).is_object()) return -1;
    listRequest(false, connectInfo, withRemoteChannel, *begin, *end);
    return 0;
}

// Makes the same checks as the list of files, but asks for dates; the answer or failure arrives at
// playBackDateListData.
int QZSPlayerSDK::playBackCloudDeviceRecordDatasConnectInfo(const std::string& connectInfo, int withRemoteChannel,
                                                            const std::optional<int>& /*withStream*/,
                                                            const std::string& withBeginTime,
                                                            const std::string& withEndTime) {
    const auto begin = QZSPlaybackTime::parse(withBeginTime), end = QZSPlaybackTime::parse(withEndTime);
    if (!begin || !end || !json::parse(connectInfo, nullptr, false).is_object()) return -1;
    listRequest(true, connectInfo, withRemoteChannel, *begin, *end);
    return 0;
}

// ---- Downloads and picture transfers ----

int QZSPlayerSDK::startTransfer(bool picture, std::unique_ptr<QZSFrameSource> source, const QZSDeviceTarget& target,
                                const std::string& path) {
    std::weak_ptr<QZSPlayerSDK> weak = std::static_pointer_cast<QZSPlayerSDK>(shared_from_this());
    // Held until the transfer is in the map. The transfer's events take this lock to find their
    // delegate, so none is delivered from its thread before the id can be found by a stop call.
    std::lock_guard lock(_mutex);
    // Transfers that ended by themselves and have nothing more to tell go.
    for (auto it = _transfers.begin(); it != _transfers.end();)
        it = it->second->ended() && (it->second->kind() == QZSTransfer::Kind::Picture || it->second->finished())
                 ? _transfers.erase(it)
                 : std::next(it);
    // Clips and pictures draw from one counter, so an id belongs to one transfer of one kind; the
    // stop methods check the kind because of that.
    const int id = ++_lastTransferId;
    QZSTransfer::Receivers receivers;
    // The delegate is looked up anew for each event, so a change of receiver takes effect in the
    // middle of a transfer.
    receivers.event = [weak, id, picture](int state, const NSDictionary& event) {
        auto self = weak.lock();
        if (!self) return;
        if (picture) {
            std::shared_ptr<DownFileDelegate> delegate;
            {
                std::lock_guard lock(self->_mutex);
                delegate = self->_downFileDelegate.lock();
            }
            if (delegate) delegate->downFilePlayerId(id, state, event);
        } else {
            std::shared_ptr<DownDelegate> delegate;
            {
                std::lock_guard lock(self->_mutex);
                delegate = self->_downDelegate.lock();
            }
            if (delegate) delegate->downPlayerId(id, state, event);
        }
    };
    receivers.log = [weak, id](const std::string& line) {
        if (auto self = weak.lock()) self->log("transfer " + std::to_string(id) + ": " + line);
    };
    _transfers[id] = QZSTransfer::start(picture ? QZSTransfer::Kind::Picture : QZSTransfer::Kind::Clip,
                                        std::move(source), target, path, _streamStallTimeout, std::move(receivers));
    _connectionRecord.push_back(std::string(picture ? "playerStartDownloadPicture:" : "playerDownload:") +
                                std::to_string(id));
    return id;
}

// The name given for saving serves as the whole file name, with .mp4 added if it lacks it. The
// times are ignored, as the device's file name already says what to fetch.
int QZSPlayerSDK::playerDownloadForFileStart(const std::string& connectInfo, const std::string& withFileName,
                                             const std::string& /*withBeginTime*/, const std::string& /*withEndTime*/,
                                             const std::optional<int>& /*withFileFormat*/,
                                             const std::string& withSavePath, const std::string& withSaveFileNamePrefix) {
    // Folder and name are checked before a target is made, so a download that could not be saved
    // never reaches the device.
    const std::string path = downloadPath(withSavePath, withSaveFileNamePrefix);
    if (path.empty() || withFileName.empty() || withFileName.size() > kLongestFileName) {
        log("a download into a folder that is not there, or under a name that is not one plain file name, was refused");
        return -1;
    }
    std::optional<QZSDeviceTarget> target;
    {
        std::lock_guard lock(_mutex);
        target = QZSDeviceTarget::make(connectInfo, 0, 1, _endpointHost, _endpointPort);
    }
    if (!target) return -1;
    target->setMode("download", json{{"path", withFileName}}.dump());
    return startTransfer(false, std::make_unique<QZSDeviceLink>(), *target, path);
}

// The first argument is either a device's login, which is a JSON object, or a cloud address;
// whether it parses as an object decides which. Only the device way reads the two times.
int QZSPlayerSDK::playerDownloadForTimeStart(const std::string& urlOrConnectInfo, int withRemoteChannel, int withStream,
                                             const std::string& withBeginTime, const std::string& withEndTime,
                                             int /*withFileFormat*/, const std::string& withSavePath,
                                             const std::string& withSaveFileNamePrefix) {
    const std::string path = downloadPath(withSavePath, withSaveFileNamePrefix);
    if (path.empty()) {
        log("a download into a folder that is not there, or under a name that is not one plain file name, was refused");
        return -1;
    }
    if (!json::parse(urlOrConnectInfo, nullptr, false).is_object()) {
        // A cloud recording: its address names the span, bound when it was made.
        if (!isCloudAddress(urlOrConnectInfo)) {
            log("a download from a cloud address of another host or scheme was refused");
            return -1;
        }
        const auto target = QZSDeviceTarget::make("{}", withRemoteChannel, withStream, "127.0.0.1", 0);
        double stall;
        {
            std::lock_guard lock(_mutex);
            stall = _streamStallTimeout;
        }
        // The cloud link takes whole seconds, so the limit is rounded up: 7.5 becomes 8, never
        // less than the limit asked for.
        return startTransfer(false, std::make_unique<QZSCloudLink>(urlOrConnectInfo, true, long(std::ceil(stall))),
                             *target, path);
    }
    const auto begin = QZSPlaybackTime::parse(withBeginTime), end = QZSPlaybackTime::parse(withEndTime);
    // Reached only for a device; a cloud download has returned already, so unreadable times do not
    // matter to it.
    if (!begin || !end || *end <= *begin) return -1;
    std::optional<QZSDeviceTarget> target;
    {
        std::lock_guard lock(_mutex);
        target = QZSDeviceTarget::make(urlOrConnectInfo, withRemoteChannel, withStream, _endpointHost, _endpointPort);
    }
    if (!target) return -1;
    target->setMode("download", json{{"begin", *begin}, {"end", *end}}.dump());
    return startTransfer(false, std::make_unique<QZSDeviceLink>(), *target, path);
}

// Stops clips only. The call is recorded before the lookup, so stops for unknown ids are in the
// record too.
void QZSPlayerSDK::playerDownloadStop(int playerId) {
    std::shared_ptr<QZSTransfer> transfer;
    {
        std::lock_guard lock(_mutex);
        _connectionRecord.push_back("playerDownloadStop:" + std::to_string(playerId));
        const auto found = _transfers.find(playerId);
        if (found == _transfers.end() || found->second->kind() != QZSTransfer::Kind::Clip) return;
        // Moved out and erased under the lock, so of two stops for one id only the first finds it.
        // stop() itself runs after the lock is released, since the transfer's own callbacks take
        // that lock.
        transfer = std::move(found->second);
        _transfers.erase(found);
    }
    transfer->stop();
    // Asked after stop(), when the outcome is settled: a transfer that had already finished gets
    // no stop event on top.
    if (transfer->finished()) return;
    // The one event after a stop, off the calling thread as every download event. Its own thread: the shared
    // pool's few workers may all be waiting on devices, and this event must not wait behind them.
    std::weak_ptr<QZSPlayerSDK> weak = std::static_pointer_cast<QZSPlayerSDK>(shared_from_this());
    std::thread([weak, playerId] {
        auto self = weak.lock();
        if (!self) return;
        std::shared_ptr<DownDelegate> delegate;
        {
            std::lock_guard lock(self->_mutex);
            delegate = self->_downDelegate.lock();
        }
        if (delegate) delegate->downPlayerId(playerId, 7, {});
    }).detach();
}

// The target path is given whole and kept as it is, with no extension added. It is split only to
// check the folder and the name separately.
int QZSPlayerSDK::playerStartDownloadPictureInfo(const std::string& connectInfo, const std::string& fileName,
                                                 const std::string& downFilePath) {
    const size_t slash = downFilePath.rfind('/');
    // For "/b.jpg" the slash is at 0, and the max keeps one character so the folder is "/" and not
    // empty. A path without a slash gives an empty folder, which isFolder refuses.
    const std::string folder = slash == std::string::npos ? std::string() : downFilePath.substr(0, std::max<size_t>(slash, 1));
    const std::string name = slash == std::string::npos ? std::string() : downFilePath.substr(slash + 1);
    if (!isFolder(folder) || !QZSRecorder::isPlainFileName(name) || fileName.empty() || fileName.size() > kLongestFileName) {
        log("a picture transfer into a folder that is not there, or under a name that is not one plain file name, "
            "was refused");
        return -1;
    }
    std::optional<QZSDeviceTarget> target;
    {
        std::lock_guard lock(_mutex);
        target = QZSDeviceTarget::make(connectInfo, 0, 1, _endpointHost, _endpointPort);
    }
    if (!target) return -1;
    target->setMode("picture", json{{"path", fileName}}.dump());
    return startTransfer(true, std::make_unique<QZSDeviceLink>(), *target, downFilePath);
}

// Unlike playerDownloadStop, this sends no event of its own after the stop. An id that belongs to
// a clip is left untouched.
void QZSPlayerSDK::playerStopDownLoadPicturePlayerId(int playerId) {
    std::shared_ptr<QZSTransfer> transfer;
    {
        std::lock_guard lock(_mutex);
        const auto found = _transfers.find(playerId);
        if (found == _transfers.end() || found->second->kind() != QZSTransfer::Kind::Picture) return;
        transfer = std::move(found->second);
        _transfers.erase(found);
    }
    // Outside the lock, as the transfer's callbacks need it to look up their delegate.
    transfer->stop();
}

// Counts clips and pictures together. Ended transfers can stay in the map until the next
// startTransfer clears them, so the size of the map would be too high.
size_t QZSPlayerSDK::transfersUnderWay() const {
    std::lock_guard lock(_mutex);
    return size_t(std::count_if(_transfers.begin(), _transfers.end(), [](const auto& entry) { return !entry.second->ended(); }));
}
