// The live operations of the SDK's windows: drawing size, pause, key frames only, sound, snapshots,
// recording and talk. Each reaches the window's connection; what needs the stream is carried out on its thread.
#include <sys/stat.h>

#include <algorithm>
#include <cmath>
#include <ctime>

#include <nlohmann/json.hpp>

#include "Foundation/NSDispatch.h"
#include "QZSDeviceTarget.h"
#include "QZSPlayerSDK/QZSCallRecord.h"
#include "QZSPlayerConnection.h"
#include "QZSPlayerSDK/QZSPlayerSDK.h"
#include "QZSRecorder.h"
#include "QZSSnapshotWriter.h"

extern "C" {
#include <libavutil/frame.h>
}

namespace {

// The name carries local time to the second, and a taken name gets a counter: prefix "cam" at
// 09:05:07 gives cam20240131090507.mp4, and a second recording in that same second gets the same
// name with "-1" before the extension. The folder must not be empty, because back() reads its last
// character; playRecordChannel checks that first.
std::string recordingName(const std::string& folder, const std::string& prefix) {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y%m%d%H%M%S", &local);
    const std::string base = folder + (folder.back() == '/' ? "" : "/") + prefix + stamp;
    std::string path = base + ".mp4";
    struct stat info{};
    // lstat does not follow links, so a name held by a dangling link counts as taken too.
    for (int number = 1; ::lstat(path.c_str(), &info) == 0 && number < 100; ++number)
        path = base + "-" + std::to_string(number) + ".mp4";
    return path;
}

}  // namespace

// Made on first use under the lock, so two threads asking at once still share one writer, which
// serves the snapshots of every window.
std::shared_ptr<QZSSnapshotWriter> QZSPlayerSDK::snapshotWriter() {
    std::lock_guard lock(_mutex);
    if (!_snapshotWriter) _snapshotWriter = std::make_shared<QZSSnapshotWriter>();
    return _snapshotWriter;
}

// The shared pointer is copied under the lock, so the caller can go on using the connection after
// the lock is gone, even if the window's slot is emptied meanwhile. Null stands for a bad window
// number as well as for an empty window.
std::shared_ptr<QZSPlayerConnection> QZSPlayerSDK::connection(int ch) const {
    const int index = windowIndex(ch);
    if (index < 0) return nullptr;
    std::lock_guard lock(_mutex);
    return _windows[size_t(index)];
}

// The delegate is pinned under the lock but called without it, so the receiver may call back into
// SDK methods that take _mutex.
void QZSPlayerSDK::recordEvent(int ch, int state, const NSDictionary& info) {
    std::shared_ptr<ConnectDelegate> delegate;
    {
        std::lock_guard lock(_mutex);
        delegate = _connectDelegate.lock();
    }
    if (delegate) delegate->RecordVideoEventCallBackChannel(ch, state, info);
}

void QZSPlayerSDK::chatEvent(int ch, int state, const NSDictionary& json) {
    std::shared_ptr<ChatEventDelegate> delegate;
    {
        std::lock_guard lock(_mutex);
        delegate = _chatDelegate.lock();
    }
    if (delegate) delegate->ChatEventCallBackChannel(ch, state, json);
}

void QZSPlayerSDK::setChatSdkDelegate(const std::weak_ptr<ChatEventDelegate>& delegate) {
    std::lock_guard lock(_mutex);
    _chatDelegate = delegate;
}

// Negative sizes become 0 and fractions round to the nearest whole number, so a width of 319.5 is
// drawn as 320.
void QZSPlayerSDK::changeOpenGLViewFrameChannel(int ch, const CGRect& withFrame) {
    if (auto window = connection(ch))
        window->resize(int(std::lround(std::max(0.0, double(withFrame.size.width)))),
                       int(std::lround(std::max(0.0, double(withFrame.size.height)))));
}

void QZSPlayerSDK::livePauseChannel(int ch, bool withPause) {
    if (auto window = connection(ch)) window->live().setPaused(withPause);
}

void QZSPlayerSDK::playerSetStreamIFrameOnlyLocalChannel(int ch, bool withOpen) {
    if (auto window = connection(ch)) window->live().setKeyFramesOnly(withOpen);
}

void QZSPlayerSDK::playerControlSoundChannel(int ch, bool withSound) {
    if (auto window = connection(ch)) window->live().setSound(withSound);
}

// A return of 0 says only that a picture was there and was handed to the writer. A failed write
// comes later and shows up in the log alone.
int QZSPlayerSDK::playSnapshotChannel(int ch, const std::string& withWritePath, int /*imageType*/) {
    auto window = connection(ch);
    if (!window || withWritePath.empty()) return -1;
    // The picture of this moment: a disconnect right after does not take it away.
    AVFrame* frame = window->live().newestFrame();
    if (!frame) return -1;
    std::weak_ptr<QZSPlayerSDK> weak = std::static_pointer_cast<QZSPlayerSDK>(shared_from_this());
    snapshotWriter()->submit(frame, withWritePath, [weak, ch](const std::string& why) {
        if (auto self = weak.lock()) self->log("window " + std::to_string(ch) + ": the snapshot could not be written: " + why);
    });
    return 0;
}

// A return of 0 means the request was left with the window. The request is set before poke(),
// since the poke is what makes the connection thread look at it.
int QZSPlayerSDK::playRecordChannel(int ch, const std::string& withWritePath, const std::string& withNamePrefix,
                                    bool withIsOpen) {
    auto window = connection(ch);
    if (!window) return -1;
    if (!withIsOpen) {
        window->live().requestRecordStop();
        window->poke();
        return 0;
    }
    if (withWritePath.empty() || !QZSRecorder::isPlainFileName(withNamePrefix)) return -1;
    window->live().requestRecord(recordingName(withWritePath, withNamePrefix));
    window->poke();
    return 0;
}

// A talk opens no connection of its own: it rides on a window that already shows the same device
// and channel, and without one the answer is -1.
int QZSPlayerSDK::startTalk(const std::string& connectInfo, int remoteChannel) {
    std::shared_ptr<QZSPlayerConnection> found;
    int chatId;
    {
        std::lock_guard lock(_mutex);
        const auto target = QZSDeviceTarget::make(connectInfo, remoteChannel, 1, _endpointHost, _endpointPort);
        if (!target) return -1;
        // The first match is taken when several windows show the channel; ended connections are
        // passed over because their thread no longer carries out requests.
        for (const auto& window : _windows) {
            if (window && !window->ended() && window->serial() == target->serial &&
                window->deviceChannel() == target->channel) {
                found = window;
                break;
            }
        }
        if (!found) return -1;
        // The id is drawn only once a window is found, and is listed under the same lock so that
        // stopTalk can recognise it.
        chatId = ++_lastChatId;
        _openChats.push_back(chatId);
    }
    QZSCallRecord::talkStarted(chatId);
    found->live().requestTalk(chatId);
    found->poke();
    return chatId;
}

void QZSPlayerSDK::stopTalk(int chatId) {
    std::shared_ptr<QZSPlayerConnection> found;
    {
        std::lock_guard lock(_mutex);
        const auto open = std::find(_openChats.begin(), _openChats.end(), chatId);
        // Taking the id off the list makes a repeated stop, or one for an unknown id, do nothing.
        if (open == _openChats.end()) return;
        _openChats.erase(open);
        for (const auto& window : _windows)
            if (window && window->live().hasTalk(chatId)) found = window;
    }
    QZSCallRecord::talkStopped(chatId);
    // When the window has ended, or does not accept the stop, control falls through to the event
    // given below.
    if (found && !found->ended() && found->live().requestTalkStop(chatId)) {
        found->poke();
        return;
    }
    // Its window is gone: the stop is still told, off the main thread as every chat event.
    std::weak_ptr<QZSPlayerSDK> weak = std::static_pointer_cast<QZSPlayerSDK>(shared_from_this());
    dispatch_async(dispatch_get_global_queue(0, 0), [weak] {
        if (auto self = weak.lock()) self->chatEvent(0, 4, {});
    });
}

// An empty window reads as not paused, the same as a running one.
bool QZSPlayerSDK::isPaused(int ch) const {
    auto window = connection(ch);
    return window && window->live().paused();
}

bool QZSPlayerSDK::isKeyFramesOnly(int ch) const {
    auto window = connection(ch);
    return window && window->live().keyFramesOnly();
}

bool QZSPlayerSDK::isSoundOn(int ch) const {
    auto window = connection(ch);
    return window && window->live().sound();
}

uint64_t QZSPlayerSDK::decodedCount(int ch) const {
    auto window = connection(ch);
    return window ? window->decodedCount() : 0;
}
