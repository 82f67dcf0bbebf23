// The LAN services of the SDK: search, discovery and activation, each one exchange with the simulated
// devices' port on loopback naming the phone's Wi-Fi network (QZSLanExchange.h).
#include <ZXing/ReadBarcode.h>
#include <cairo.h>

#include <algorithm>

#include "Foundation/NSData.h"
#include "QZSLanExchange.h"
#include "QZSPhoneNetwork.h"
#include "QZSPlayerSDK.h"
#include "QZSSoundWave.h"
#include "SystemConfiguration/CaptiveNetwork.h"
#include "UIKit/UIImage.h"

namespace {

// Activation waits this long for its device's answer before it gives up without a reply.
constexpr double kActivationWaitSeconds = 10;
// A chunk of the sound wave is taken at once; the port answers nothing and closes.
constexpr double kSoundChunkWaitSeconds = 2;
// Chunks of a tenth of a second waiting for the one being sent.
constexpr size_t kSoundChunksQueued = 600;


}  // namespace

void QZSPlayerSDK::setDeviceSearchDelegate(const std::weak_ptr<DeviceSearchCallBackDelegate>& delegate) {
    std::lock_guard lock(_mutex);
    _searchDelegate = delegate;
}

// The delegate is turned into a strong pointer under the lock and called after it is released, so
// the callback may call back into the SDK. If the delegate is gone, the reply is dropped.
void QZSPlayerSDK::searchReply(const NSDictionary& reply) {
    std::shared_ptr<DeviceSearchCallBackDelegate> receiver;
    {
        std::lock_guard lock(_mutex);
        receiver = _searchDelegate.lock();
    }
    if (receiver) receiver->deviceSearchCallBackData(PlistValue(reply));
}

// The shared path of the LAN services: it names the phone's network in the request, records a copy
// when asked, starts the exchange and keeps it in _lanExchanges so that stopAll can end it. The
// callbacks hold the SDK weakly, so an exchange does not keep it alive. then runs at the end of
// the exchange whatever the number of replies, as long as the SDK still exists.
std::shared_ptr<QZSLanExchange> QZSPlayerSDK::startLanExchange(NSDictionary request, double timeoutSeconds,
                                                               bool emptyAtEnd, bool recorded,
                                                               std::function<void()> then) {
    const std::string network = QZSPhoneNetwork::joined();
    request["wifi"] = network;
    std::string host;
    int port = 0;
    {
        std::lock_guard lock(_mutex);
        // Ended exchanges go; their threads are done.
        std::erase_if(_lanExchanges, [](const auto& exchange) { return exchange->finished(); });
        // The sound wave's chunks are not kept: ten a second, and the network's password is in them.
        if (recorded) {
            NSDictionary kept = request;
            // Only the copy for the record is masked; the request sent to the port still carries
            // the password.
            if (kept.count("passwd")) kept["passwd"] = "***";
            _lanRequestRecord.push_back(std::move(kept));
        }
        host = _endpointHost;
        port = _endpointPort;
    }
    auto weak = NSWeak(this);
    const auto emptyReply = NSDictionary{{"method", "search_device"}, {"devices", NSArray{}}};
    // The mutex is free here, since the callbacks take it themselves in searchReply and in the
    // sound chunk chain. Without a joined network the wait is cut to zero seconds.
    auto exchange = QZSLanExchange::start(
        host, port, request, network.empty() ? 0 : timeoutSeconds,
        [weak](const NSDictionary& reply) {
            if (auto sdk = weak.lock()) sdk->searchReply(reply);
        },
        [weak, emptyAtEnd, emptyReply, then = std::move(then)](int replies) {
            auto sdk = weak.lock();
            // A search that found nothing still has to tell its delegate so: with emptyAtEnd set
            // and no replies, it gets a reply with an empty device list.
            if (sdk && emptyAtEnd && replies == 0) sdk->searchReply(emptyReply);
            if (sdk && then) then();
        });
    std::lock_guard lock(_mutex);
    _lanExchanges.push_back(exchange);
    return exchange;
}

void QZSPlayerSDK::deviceNoIpPortSearchTimeout(int milliseconds) {
    log("LAN search for " + std::to_string(milliseconds) + " ms");
    // Milliseconds become seconds and a negative wait becomes zero: 1500 gives 1.5, -200 gives 0.
    startLanExchange({{"method", "search_device"}}, std::max(0, milliseconds) / 1000.0, true);
}

// Sends the search request marked as a discovery, and gives no empty reply when nothing answers.
// One discovery is held in _discovery, so a new call takes the place of the one before.
void QZSPlayerSDK::deviceDiscoveryStartAutoFast(int milliseconds) {
    log("discovery for " + std::to_string(milliseconds) + " ms");
    auto exchange =
        startLanExchange({{"method", "search_device"}, {"discovery", true}}, std::max(0, milliseconds) / 1000.0, false);
    std::shared_ptr<QZSLanExchange> replaced;
    {
        std::lock_guard lock(_mutex);
        replaced = std::exchange(_discovery, exchange);
    }
    // Stopped after the lock is released, because the old exchange's reply callback takes the same
    // mutex.
    if (replaced) replaced->stop();
}

// Copies just the three known keys, and those only when their values are strings, so other entries
// of info do not reach the device. A missing device_id does not hold the request back; it only
// changes the log line, which leaves the password out.
void QZSPlayerSDK::activeDeviceInfoDic(const NSDictionary& info) {
    NSDictionary request{{"method", "activate_device_req"}};
    for (const char* key : {"device_id", "name", "passwd"}) {
        const auto found = info.find(key);
        if (found != info.end() && found->second.isString()) request[key] = found->second;
    }
    const auto serial = request.find("device_id");
    log("activation of " + (serial == request.end() ? std::string("(no device)") : serial->second.stringValue()));
    startLanExchange(std::move(request), kActivationWaitSeconds, false);
}

size_t QZSPlayerSDK::lanExchangesUnderWay() const {
    std::lock_guard lock(_mutex);
    // Finished exchanges stay in the list until the next one is started, so the size of the list
    // would count too many.
    return size_t(std::count_if(_lanExchanges.begin(), _lanExchanges.end(),
                                [](const auto& exchange) { return !exchange->finished(); }));
}

std::vector<NSDictionary> QZSPlayerSDK::lanRequestRecord() const {
    std::lock_guard lock(_mutex);
    return _lanRequestRecord;
}

void QZSPlayerSDK::clearLanRequestRecord() {
    std::lock_guard lock(_mutex);
    _lanRequestRecord.clear();
}

// The player is made on the first call and used again afterwards, listener included. A count below
// 1 is played as 1.
void QZSPlayerSDK::QZSSendSoundWave(const std::string& ssid, const std::string& wifiPwd, int count) {
    log("sound wave started");
    std::shared_ptr<QZSSoundWave::Player> player;
    {
        std::lock_guard lock(_mutex);
        if (!_soundWave) {
            _soundWave = std::make_shared<QZSSoundWave::Player>();
            // The cameras near the phone hear what the loudspeaker gives out: each chunk goes to the devices'
            // port as the microphone of a camera would take it.
            auto weak = NSWeak(this);
            // The SDK owns the player and the player owns this listener, so a strong pointer here
            // would keep both alive for good.
            _soundWave->setListener([weak](const std::vector<int16_t>& given) {
                auto sdk = weak.lock();
                if (!sdk || given.empty()) return;
                std::string bytes(given.size() * 2, '\0');
                for (size_t i = 0; i < given.size(); ++i) {
                    // Each sample is written as two bytes, low byte first, whatever the byte order
                    // of the machine: -2 is 0xFFFE and becomes FE FF.
                    bytes[2 * i] = char(uint16_t(given[i]) & 0xFF);
                    bytes[2 * i + 1] = char(uint16_t(given[i]) >> 8);
                }
                sdk->sendSoundChunk(NSData::dataWithBytes(bytes.data(), bytes.size()).base64EncodedStringWithOptions(0));
            });
        }
        player = _soundWave;
    }
    player->start(ssid, wifiPwd, std::max(1, count));
}

// Sends one chunk at a time. The first starts the chain; later ones are queued while
// _soundChunkSending is set, and startSoundChunk takes them from there in order.
void QZSPlayerSDK::sendSoundChunk(std::string samples) {
    {
        std::lock_guard lock(_mutex);
        // With 600 chunks waiting, a new one is dropped and the queued ones keep their places.
        if (_soundChunkSending) {
            // Parallel exchanges could reach the port out of order; a loaded phone queues instead, a minute at most.
            if (_soundChunks.size() < kSoundChunksQueued) _soundChunks.push_back(std::move(samples));
            return;
        }
        _soundChunkSending = true;
    }
    startSoundChunk(samples);
}

// Each finished exchange starts the next queued chunk, so the chain feeds itself until the queue
// is empty. The last false keeps the chunk out of the request record.
void QZSPlayerSDK::startSoundChunk(const std::string& samples) {
    auto weak = NSWeak(this);
    startLanExchange({{"method", "sound_wave"}, {"samples", samples}}, kSoundChunkWaitSeconds, false, false, [weak] {
        auto sdk = weak.lock();
        if (!sdk) return;
        std::string next;
        {
            std::lock_guard lock(sdk->_mutex);
            // The empty queue is seen and the flag cleared under one lock. Otherwise a chunk could
            // be queued in between, with no exchange left to send it.
            if (sdk->_soundChunks.empty()) {
                sdk->_soundChunkSending = false;
                return;
            }
            next = std::move(sdk->_soundChunks.front());
            sdk->_soundChunks.pop_front();
        }
        sdk->startSoundChunk(next);
    });
}

// Reads a QR code from the picture and sends its text to the device named by serial. True means
// that a code was read and the exchange started, not that the device answered.
bool QZSPlayerSDK::showToCameraLens(const std::string& serial, const std::shared_ptr<UIImage>& picture) {
    if (!picture || !picture->CGImage() || serial.empty()) return false;
    cairo_surface_t* surface = picture->CGImage()->colorSurface();
    if (!surface) return false;
    // Cairo may still hold drawing back; the flush brings it into the memory read below.
    cairo_surface_flush(surface);
    // Cairo keeps a 32-bit pixel as a native word, which on a little-endian machine lies in memory
    // as blue, green, red and a fourth byte. The stride is passed on because rows can be padded
    // beyond their width.
    const ZXing::ImageView view(cairo_image_surface_get_data(surface), cairo_image_surface_get_width(surface),
                                cairo_image_surface_get_height(surface), ZXing::ImageFormat::BGRX,
                                cairo_image_surface_get_stride(surface));
    const auto result = ZXing::ReadBarcode(view, ZXing::DecodeHints().setFormats(ZXing::BarcodeFormat::QRCode));
    if (!result.isValid()) return false;
    log("a code shown to a camera's lens");
    startLanExchange({{"method", "show_code"}, {"device_id", serial}, {"text", result.text()}},
                     kActivationWaitSeconds, false, false);
    return true;
}

void QZSPlayerSDK::QZSStopSendSoundWave() {
    std::shared_ptr<QZSSoundWave::Player> player;
    {
        std::lock_guard lock(_mutex);
        player = _soundWave;
    }
    // The player stays in _soundWave after the stop, ready for the next QZSSendSoundWave.
    if (player) player->stop();
}

bool QZSPlayerSDK::soundWavePlaying() const {
    std::lock_guard lock(_mutex);
    return _soundWave && _soundWave->playing();
}
