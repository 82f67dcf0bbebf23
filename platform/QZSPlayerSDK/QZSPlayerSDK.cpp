/*
 * Runs the shared player: a fixed set of windows with at most one device connection each, probes
 * of listed devices ahead of a connect, the settings for both, and records of the calls made. A
 * connect text becomes a device target, startWindow opens a connection for it, and the
 * connection's events come back through weak pointers to the delegates. The state is guarded by
 * _mutex. Connections, probes and exchanges are moved out of it under the lock and stopped after
 * its release, because their threads may be waiting for it. Adding a pre-connection starts a probe
 * only between playerPreconnectionInit and playerPreconnectionDeinit.
 */
#include "QZSPlayerSDK/QZSPlayerSDK.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>

#include <nlohmann/json.hpp>

#include "QZSPhoneNetwork.h"

#include "Foundation/NSLog.h"
#include "Foundation/NSNotificationCenter.h"
#include "QZSDeviceTarget.h"
#include "QZSPlayerSDK/QZSCallRecord.h"
#include "QZSPlayerConnection.h"
#include "QZSLanExchange.h"
#include "QZSPreconnectionProbe.h"
#include "QZSTransfer.h"
#include "UIKit/UIApplication.h"

namespace {

// The serial a connect info text names, or "" when it names none or does not parse.
std::string serialOf(const std::string& connectInfo) {
    // The last argument turns exceptions off: malformed text gives a discarded value, which fails
    // the object test below.
    auto json = nlohmann::json::parse(connectInfo, nullptr, false);
    if (!json.is_object()) return {};
    auto sn = json.find("sn");
    return sn != json.end() && sn->is_string() ? sn->get<std::string>() : std::string();
}

void stopConnection(const std::shared_ptr<QZSPlayerConnection>& connection) {
    if (connection) connection->stop();
}

}  // namespace

// The static is initialised once, even when several threads make the first call together. The
// observer's block holds the SDK weakly and ends what is under way when the application
// terminates.
QZSPlayerSDK::Ptr QZSPlayerSDK::shareInstanceSDK() {
    static Ptr sdk = [] {
        auto made = NSNew<QZSPlayerSDK>();
        std::weak_ptr<QZSPlayerSDK> weak = made;
        NSNotificationCenter::defaultCenter()->addObserver(
            made,
            [weak](const NSNotification&) {
                if (auto self = weak.lock()) self->stopAll();
            },
            UIApplicationWillTerminateNotification, nullptr);
        return made;
    }();
    return sdk;
}

// Channels count from 1 and wrap around the windows: channel 1 gives index 0, and channel kWindows
// + 1 gives index 0 again, so the two share a window. Anything below 1 gives -1, which callers
// must check before they index _windows.
int QZSPlayerSDK::windowIndex(int ch) {
    if (ch < 1) return -1;
    return (ch - 1) % kWindows;
}

// Takes _mutex to read the folder, so the callers here release it before they log. Without a log
// folder the line goes to NSLog alone.
void QZSPlayerSDK::log(const std::string& line) const {
    NSLog("QZSPlayerSDK: %@", line);
    std::string folder;
    {
        std::lock_guard lock(_mutex);
        folder = _logPath;
    }
    if (folder.empty()) return;
    const std::string path = folder + "/QZSPlayerSDK.log";
    // The file is opened for each line, is readable by its owner alone when created, and is not
    // opened through a symbolic link. If opening fails, the line is missing from the file and the
    // caller is not told.
    const int file = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (file < 0) return;
    // Text and line break go out in a single appending write, so lines from several threads do not
    // run into each other.
    const std::string text = line + "\n";
    [[maybe_unused]] ssize_t written = ::write(file, text.data(), text.size());
    ::close(file);
}

// ---- Configuration ----

bool QZSPlayerSDK::setDeviceEndpoint(const std::string& host, int port) {
    // The name localhost is replaced before the check, so the stored host is a numeric address.
    const std::string address = host == "localhost" ? "127.0.0.1" : host;
    if (!QZSDeviceLink::isLoopbackAddress(address) || port < 1 || port > 65535) {
        log("the device endpoint must be a loopback address and a port; kept the one before");
        return false;
    }
    // Host and port change under one lock, so a connect cannot pair a new host with an old port.
    // Connections already started keep the target they were made with.
    std::lock_guard lock(_mutex);
    _endpointHost = address;
    _endpointPort = port;
    return true;
}

std::string QZSPlayerSDK::deviceEndpointHost() const {
    std::lock_guard lock(_mutex);
    return _endpointHost;
}

int QZSPlayerSDK::deviceEndpointPort() const {
    std::lock_guard lock(_mutex);
    return _endpointPort;
}

void QZSPlayerSDK::setRelayURL(const std::string& url) {
    std::lock_guard lock(_mutex);
    _relayURL = url;
}

void QZSPlayerSDK::setConnectTimeout(double seconds) {
    std::lock_guard lock(_mutex);
    // A negative, infinite or NaN timeout is stored as 0.
    _connectTimeout = std::isfinite(seconds) && seconds > 0 ? seconds : 0;
}

double QZSPlayerSDK::connectTimeout() const {
    std::lock_guard lock(_mutex);
    return _connectTimeout;
}

void QZSPlayerSDK::setStreamStallTimeout(double seconds) {
    // Unlike the connect timeout, an unusable value here leaves the earlier setting in place. A
    // usable one is capped at kLongestStallTimeout.
    if (!std::isfinite(seconds) || seconds <= 0) return;
    std::lock_guard lock(_mutex);
    _streamStallTimeout = std::min(seconds, kLongestStallTimeout);
}

double QZSPlayerSDK::streamStallTimeout() const {
    std::lock_guard lock(_mutex);
    return _streamStallTimeout;
}

int QZSPlayerSDK::initPlayerSDK(int mode, const std::string& logPath) {
    {
        std::lock_guard lock(_mutex);
        _initialised = true;
        _logPath = logPath;
        // Makes the last folder of the path only; its parents must exist. The result is not looked
        // at, as a folder left from an earlier run also makes mkdir fail.
        if (!logPath.empty()) ::mkdir(logPath.c_str(), 0700);
    }
    // Comes after the block above so that the lock is free and _logPath is set; this line already
    // goes to the new log file.
    log("started, mode " + std::to_string(mode));
    return 0;
}

std::optional<std::string> QZSPlayerSDK::QZSPlayerGetUrl() const {
    std::lock_guard lock(_mutex);
    if (!_initialised || _relayURL.empty()) return std::nullopt;
    // The relay reaches the hotspot address over the phone's network: on a camera's hotspot the address names it.
    const std::string network = QZSPhoneNetwork::joined();
    // A relay URL that already has a query is returned unchanged, as a second question mark would
    // not start another one.
    if (QZSPhoneNetwork::onHotspot(network) && _relayURL.find('?') == std::string::npos)
        return _relayURL + "?wifi=" + QZSPhoneNetwork::queryValue(network);
    return _relayURL;
}

void QZSPlayerSDK::playerSetAkskHost(const std::string& host, int port, const std::string& ak, const std::string& sk) {
    {
        std::lock_guard lock(_mutex);
        _akskHost = host;
        _akskPort = port;
        _accessKey = ak;
        _secretKey = sk;
    }
    // The host and port are logged, the two keys are not.
    log("authentication host " + host + ":" + std::to_string(port));
}

std::string QZSPlayerSDK::akskHost() const {
    std::lock_guard lock(_mutex);
    return _akskHost;
}

int QZSPlayerSDK::akskPort() const {
    std::lock_guard lock(_mutex);
    return _akskPort;
}

bool QZSPlayerSDK::hasAkskKeys() const {
    std::lock_guard lock(_mutex);
    return !_accessKey.empty() && !_secretKey.empty();
}

void QZSPlayerSDK::playerAecSetStatus(bool on) {
    std::lock_guard lock(_mutex);
    _aec = on;
    // Counts the calls, not the changes: setting the same status twice adds two.
    ++_aecSets;
}

bool QZSPlayerSDK::aecStatus() const {
    std::lock_guard lock(_mutex);
    return _aec;
}

int QZSPlayerSDK::aecSetCount() const {
    std::lock_guard lock(_mutex);
    return _aecSets;
}

void QZSPlayerSDK::deviceDiscoveryReset() {
    std::shared_ptr<QZSLanExchange> ended;
    {
        std::lock_guard lock(_mutex);
        _connectionRecord.push_back("deviceDiscoveryReset");
        ++_discoveryResets;
        // The move leaves _discovery empty, so the next discovery has nothing to replace. The
        // exchange itself stays in _lanExchanges until a later start clears out the finished ones.
        ended = std::move(_discovery);
    }
    if (ended) ended->stop();
}

// Empties the windows whose connection has ended and leaves the running ones alone. Nothing is
// reconnected here.
void QZSPlayerSDK::resetPlayerForEnterForgroud() {
    std::vector<std::shared_ptr<QZSPlayerConnection>> ended;
    {
        std::lock_guard lock(_mutex);
        _connectionRecord.push_back("resetPlayerForEnterForgroud");
        for (auto& window : _windows) {
            // Moving the pointer out sets the window to null, so isPlaying and the data calls see
            // it as empty at once.
            if (window && window->ended()) ended.push_back(std::move(window));
        }
    }
    for (const auto& connection : ended) stopConnection(connection);
}

// ---- Talk settings ----

void QZSPlayerSDK::playerDeviceTalkDeviceInfo(const NSDictionary& info) {
    std::lock_guard lock(_mutex);
    _talkDeviceInfo.push_back(info);
}

std::vector<NSDictionary> QZSPlayerSDK::talkDeviceInfoRecord() const {
    std::lock_guard lock(_mutex);
    return _talkDeviceInfo;
}

void QZSPlayerSDK::clearTalkDeviceInfoRecord() {
    std::lock_guard lock(_mutex);
    _talkDeviceInfo.clear();
}

// ---- Pre-connections ----

std::shared_ptr<QZSPreconnectionProbe> QZSPlayerSDK::startProbeLocked(const std::vector<std::string>& serials) {
    // The caller must hold _mutex. The probe under way is handed back instead of stopped here, and
    // the caller must stop it once the lock is released; changePreconnections does that.
    auto replaced = std::move(_probe);
    std::vector<std::pair<std::string, QZSDeviceTarget>> devices;
    const auto add = [&](const std::string& serial, const std::string& text) {
        // An earlier result is erased only when its device really joins the new round. A text that
        // gives no target is left out of the round and its old result stays.
        if (auto target = QZSDeviceTarget::make(text, 0, 1, _endpointHost, _endpointPort)) {
            devices.emplace_back(serial, *target);
            _preconnectionResults.erase(serial);
        }
    };
    // An empty list means every listed device; otherwise serials that are no longer listed are
    // passed over.
    if (serials.empty()) {
        for (const auto& [serial, text] : _preconnections) add(serial, text);
    } else {
        for (const auto& serial : serials) {
            if (auto found = _preconnections.find(serial); found != _preconnections.end()) add(serial, found->second);
        }
    }
    // With nothing to probe, _probe stays empty, but the old round still goes back to be stopped.
    if (devices.empty()) return replaced;
    std::weak_ptr<QZSPlayerSDK> weak = std::static_pointer_cast<QZSPlayerSDK>(shared_from_this());
    _probe = QZSPreconnectionProbe::start(std::move(devices), _connectTimeout, [weak](const std::string& serial, int code) {
        auto self = weak.lock();
        if (!self) return;
        std::lock_guard lock(self->_mutex);
        // A late result for a device removed in the meantime is dropped, so it does not come back
        // as an entry without a listing.
        if (self->_preconnections.count(serial)) self->_preconnectionResults[serial] = code;
    });
    return replaced;
}

// The common frame of the pre-connection calls: it records the operation, runs change under the
// lock and stops the probe that change returns. A change therefore works on the members directly
// and must neither lock _mutex nor call log. A null return means there is no probe to stop.
void QZSPlayerSDK::changePreconnections(const std::string& operation,
                                       const std::function<std::shared_ptr<QZSPreconnectionProbe>()>& change) {
    std::shared_ptr<QZSPreconnectionProbe> ended;
    {
        std::lock_guard lock(_mutex);
        _connectionRecord.push_back(operation);
        ended = change();
    }
    // Outside the lock: its thread may be waiting for the lock to give a result.
    if (ended) ended->stop();
}

void QZSPlayerSDK::playerPreconnectionAdd(const std::string& connectInfo) {
    changePreconnections("playerPreconnectionAdd", [&]() -> std::shared_ptr<QZSPreconnectionProbe> {
        const std::string serial = serialOf(connectInfo);
        // The list is keyed by serial, so adding a device again replaces its text.
        _preconnections[serial] = connectInfo;
        if (!_preconnectionStarted) return nullptr;
        // One round at a time: a round under way is replaced by one of everything still unanswered.
        std::vector<std::string> unanswered;
        for (const auto& [listed, text] : _preconnections) {
            // The added device is probed even if it has a result, since its text may be new. With
            // A answered, B still open and C added, the new round holds B and C, and A keeps its
            // result.
            if (listed == serial || !_preconnectionResults.count(listed)) unanswered.push_back(listed);
        }
        return startProbeLocked(unanswered);
    });
}

void QZSPlayerSDK::playerPreconnectionRemove(const std::string& connectInfo) {
    changePreconnections("playerPreconnectionRemove", [&]() -> std::shared_ptr<QZSPreconnectionProbe> {
        const std::string serial = serialOf(connectInfo);
        _preconnections.erase(serial);
        // A probe of it still under way is not counted.
        _preconnectionResults.erase(serial);
        return nullptr;
    });
}

// Empties the list and the results and ends the round, but leaves _preconnectionStarted as it was:
// after an Init, the next add probes straight away.
void QZSPlayerSDK::playerPreconnectionClear() {
    changePreconnections("playerPreconnectionClear", [&] {
        _preconnections.clear();
        _preconnectionResults.clear();
        return std::move(_probe);
    });
}

void QZSPlayerSDK::playerPreconnectionInit() {
    changePreconnections("playerPreconnectionInit", [&] {
        // From here on each add starts a round of its own. Devices added before this call have
        // waited in the list and are probed now, together.
        _preconnectionStarted = true;
        return startProbeLocked({});
    });
}

void QZSPlayerSDK::playerPreconnectionDeinit() {
    changePreconnections("playerPreconnectionDeinit", [&] {
        // The list and the results stay, so results can still be read and a later Init probes the
        // same devices again.
        _preconnectionStarted = false;
        return std::move(_probe);
    });
}

void QZSPlayerSDK::playerPreconnectionReconnect() {
    changePreconnections("playerPreconnectionReconnect", [&]() -> std::shared_ptr<QZSPreconnectionProbe> {
        // Before an Init this does no more than add its entry to the connection record.
        return _preconnectionStarted ? startProbeLocked({}) : nullptr;
    });
}

std::vector<std::string> QZSPlayerSDK::preconnectionTexts() const {
    std::lock_guard lock(_mutex);
    std::vector<std::string> texts;
    for (const auto& [serial, text] : _preconnections) texts.push_back(text);
    return texts;
}

// No value means that the device has no result at present: it is not listed, was not probed, or
// its current round has not answered yet.
std::optional<int> QZSPlayerSDK::preconnectionResult(const std::string& serial) const {
    std::lock_guard lock(_mutex);
    const auto found = _preconnectionResults.find(serial);
    if (found == _preconnectionResults.end()) return std::nullopt;
    return found->second;
}

bool QZSPlayerSDK::preconnectionProbing() const {
    std::lock_guard lock(_mutex);
    return _probe && !_probe->finished();
}

// ---- Windows ----

void QZSPlayerSDK::videoEvent(int ch, int state, const NSDictionary& msg) {
    // The delegate is called after the lock is released, so it may connect or disconnect from
    // inside the event. An event without a living delegate is dropped.
    std::shared_ptr<ConnectDelegate> delegate;
    {
        std::lock_guard lock(_mutex);
        delegate = _connectDelegate.lock();
    }
    if (delegate) delegate->VideoEventCallBackChannel(ch, state, msg);
}

void QZSPlayerSDK::dataReply(int ch, const NSDictionary& reply) {
    std::shared_ptr<NimbravaSendDataDelegate> delegate;
    {
        std::lock_guard lock(_mutex);
        delegate = _dataDelegate.lock();
    }
    if (delegate) delegate->nimbravaSendDataCallBackChannel(ch, 1, reply);
}

// Returns -1 without touching a window when the channel is below 1 or there is no view. Otherwise
// the call is recorded, even if its text gives no target, and startWindow does the rest. Events
// carry the window's number, index + 1, which differs from the channel passed in once that has
// wrapped.
int QZSPlayerSDK::deviceConnect(const std::string& connectInfo, int withChannel, const UIView::Ptr& withShowVideoView,
                                int withRemoteChannel, int withStream, int /*isratio*/) {
    const int index = windowIndex(withChannel);
    if (index < 0 || !withShowVideoView) return -1;
    std::optional<QZSDeviceTarget> target;
    {
        std::lock_guard lock(_mutex);
        _connectionRecord.push_back("deviceConnect:" + std::to_string(index + 1));
        // Made under the lock because it reads the endpoint host and port, which must belong
        // together.
        target = QZSDeviceTarget::make(connectInfo, withRemoteChannel, withStream, _endpointHost, _endpointPort);
    }
    QZSCallRecord::addConnect({index + 1, target ? target->serial : std::string(), withRemoteChannel, withStream});
    return startWindow(index + 1, target, withShowVideoView, 0, {});
}

// Ends the window's old connection, then starts a new one with callbacks bound to ch. ch must
// already be a window number from 1 to kWindows, as it is used as an index without a check. A
// return of 0 means that the connection was started; how it goes on is reported through the
// receivers.
int QZSPlayerSDK::startWindow(int ch, const std::optional<QZSDeviceTarget>& target, const UIView::Ptr& view,
                              int playback, const std::string& cloudAddress) {
    const size_t index = size_t(ch - 1);
    std::shared_ptr<QZSPlayerConnection> previous;
    double timeout, stall;
    {
        std::lock_guard lock(_mutex);
        timeout = _connectTimeout;
        stall = _streamStallTimeout;
        previous = std::move(_windows[index]);
    }
    // Outside the lock: the old connection's thread may be giving an event that calls back in.
    stopConnection(previous);
    // Tested only after the old connection is stopped, so a connect with an unusable text still
    // leaves the window empty.
    if (!target) {
        log("window " + std::to_string(ch) + ": the connect info is not a JSON object");
        return -1;
    }
    // The SDK owns the connection and the connection owns these receivers, so strong pointers
    // would form a cycle. An event that comes after the SDK is gone does nothing.
    std::weak_ptr<QZSPlayerSDK> weak = std::static_pointer_cast<QZSPlayerSDK>(shared_from_this());
    QZSPlayerConnection::Receivers receivers;
    receivers.video = [weak, ch](int state, const NSDictionary& msg) {
        if (auto self = weak.lock()) self->videoEvent(ch, state, msg);
    };
    receivers.data = [weak, ch](const NSDictionary& reply) {
        if (auto self = weak.lock()) self->dataReply(ch, reply);
    };
    receivers.log = [weak, ch](const std::string& line) {
        if (auto self = weak.lock()) self->log("window " + std::to_string(ch) + ": " + line);
    };
    receivers.record = [weak, ch](int state, const NSDictionary& info) {
        if (auto self = weak.lock()) self->recordEvent(ch, state, info);
    };
    receivers.chat = [weak, ch](int state, const NSDictionary& json) {
        if (auto self = weak.lock()) self->chatEvent(ch, state, json);
    };
    receivers.position = [weak, ch](const NSDictionary& info) {
        if (auto self = weak.lock()) self->positionEvent(ch, info);
    };
    receivers.window = ch;
    QZSPlayerConnection::Source source;
    source.playback = QZSPlayerConnection::Playback(playback);
    source.cloudAddress = cloudAddress;
    std::shared_ptr<QZSPlayerConnection> replaced;
    {
        // Held until the new connection is in its window, so its first event follows this call's return.
        std::lock_guard lock(_mutex);
        auto connection = QZSPlayerConnection::start(*target, view, timeout, stall, std::move(receivers), std::move(source));
        // The old connection is already stopped at this point, so a failed start does not bring it
        // back.
        if (!connection) return -1;
        // A connect from another thread meanwhile loses to this one.
        replaced = std::move(_windows[index]);
        _windows[index] = std::move(connection);
    }
    stopConnection(replaced);
    return 0;
}

void QZSPlayerSDK::disconnect(int ch) {
    std::shared_ptr<QZSPlayerConnection> connection;
    {
        std::lock_guard lock(_mutex);
        // The channel is recorded as it was passed, before the check, so a call with a channel
        // below 1 leaves an entry although it stops nothing.
        _connectionRecord.push_back("disconnect:" + std::to_string(ch));
        const int index = windowIndex(ch);
        if (index >= 0) connection = std::move(_windows[size_t(index)]);
    }
    stopConnection(connection);
}

// Takes the running work out of the members in one locked step, then stops it piece by piece. The
// pre-connection list and its started flag are not touched, so a later add can begin a new probe.
void QZSPlayerSDK::stopAll() {
    std::array<std::shared_ptr<QZSPlayerConnection>, kWindows> windows;
    std::map<int, std::shared_ptr<QZSTransfer>> transfers;
    std::vector<std::shared_ptr<QZSLanExchange>> exchanges;
    std::shared_ptr<QZSPreconnectionProbe> probe;
    {
        std::lock_guard lock(_mutex);
        _connectionRecord.push_back("stopAll");
        // The exchange leaves empty windows behind, so calls from other threads find no connection
        // while the old ones are still being stopped.
        windows = std::exchange(_windows, {});
        transfers = std::exchange(_transfers, {});
        // The discovery under way is one of the exchanges.
        exchanges = std::exchange(_lanExchanges, {});
        _discovery = nullptr;
        // A stopped exchange does not hand on; what it would have sent next goes too.
        _soundChunks.clear();
        _soundChunkSending = false;
        probe = std::exchange(_probe, nullptr);
    }
    // Outside the lock: the threads may be waiting for it.
    for (const auto& connection : windows) stopConnection(connection);
    for (const auto& [id, transfer] : transfers) transfer->stop();
    for (const auto& exchange : exchanges) exchange->stop();
    // This takes _mutex itself, which is why it stands outside the block above.
    QZSStopSendSoundWave();
    if (probe) probe->stop();
}

// Sends bytes to the device in a window and records the attempt. The type must fit in 16 bits, 0
// to 65535, and null data is accepted only with size 0. It returns -1 when the window has no
// connection or the connection does not take the data.
int QZSPlayerSDK::QZSNimbravaSendData(int ch, int dataType, const uint8_t* data, int dataSize) {
    const int index = windowIndex(ch);
    if (index < 0 || dataSize < 0 || (dataSize > 0 && !data) || dataType < 0 || dataType > 0xFFFF) return -1;
    // The copy lets the caller reuse its buffer after the return. The record gets a copy of its
    // own, and this one is moved into the connection.
    std::vector<uint8_t> bytes(data, data + dataSize);
    std::shared_ptr<QZSPlayerConnection> connection;
    size_t recorded;
    {
        std::lock_guard lock(_mutex);
        connection = _windows[size_t(index)];
        // Entered as not sent before the outcome is known, so a failed attempt stays visible in
        // the record; the flag is set below once sendData succeeds.
        _dataSendRecord.push_back({index + 1, dataType, bytes, false});
        recorded = _dataSendRecord.size() - 1;
    }
    // Called without the lock; the local shared pointer keeps the connection alive even if another
    // thread empties the window now.
    if (!connection || !connection->sendData(dataType, std::move(bytes))) return -1;
    std::lock_guard lock(_mutex);
    // The record may have been cleared meanwhile.
    if (recorded < _dataSendRecord.size()) _dataSendRecord[recorded].sent = true;
    return 0;
}

std::vector<QZSPlayerSDK::DataSend> QZSPlayerSDK::dataSendRecord() const {
    std::lock_guard lock(_mutex);
    return _dataSendRecord;
}

void QZSPlayerSDK::clearDataSendRecord() {
    std::lock_guard lock(_mutex);
    _dataSendRecord.clear();
}

void QZSPlayerSDK::setConnectDelegate(const std::weak_ptr<ConnectDelegate>& delegate) {
    std::lock_guard lock(_mutex);
    _connectDelegate = delegate;
}

void QZSPlayerSDK::setNimbravaSendDataDelegate(const std::weak_ptr<NimbravaSendDataDelegate>& delegate) {
    std::lock_guard lock(_mutex);
    _dataDelegate = delegate;
}

bool QZSPlayerSDK::isPlaying(int ch) const {
    const int index = windowIndex(ch);
    if (index < 0) return false;
    std::lock_guard lock(_mutex);
    const auto& connection = _windows[size_t(index)];
    // A connection that has ended stays in its window until it is replaced or cleared, so playing
    // alone is not enough.
    return connection && connection->playing() && !connection->ended();
}

size_t QZSPlayerSDK::decoderHighestQueueLength(int ch) const {
    const int index = windowIndex(ch);
    if (index < 0) return 0;
    std::lock_guard lock(_mutex);
    const auto& connection = _windows[size_t(index)];
    // An empty window and a channel below 1 both give 0, the same as a queue that was not used.
    return connection ? connection->highestQueueLength() : 0;
}

// ---- Record ----

std::vector<std::string> QZSPlayerSDK::connectionRecord() const {
    std::lock_guard lock(_mutex);
    return _connectionRecord;
}

void QZSPlayerSDK::clearConnectionRecord() {
    std::lock_guard lock(_mutex);
    _connectionRecord.clear();
    // deviceConnect writes to both records, so they are cleared together; otherwise the connects
    // would outlive the entries they belong to.
    QZSCallRecord::clearConnects();
}
