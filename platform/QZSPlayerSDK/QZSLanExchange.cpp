/*
 * Runs one request to a device and its replies on a thread of its own. start() arms a time-out on
 * the main run loop and launches run(), which connects, sends the request as a control frame and
 * passes on the replies that QZSReadLanReply accepts until the link ends. Time-out and stop() both
 * end it by aborting the link, but after stop() no end is reported. _mutex guards the link
 * pointer; _handlerMutex covers the handler calls and the stopped flag, and is taken first where
 * both are held.
 */
#include "QZSLanExchange.h"

#include <algorithm>
#include <string_view>

#include "Foundation/NSClock.h"
#include "Foundation/NSJSONSerialization.h"
#include "Foundation/NSRunLoop.h"
#include "QZSDeviceLink.h"

namespace {

// A member is kept when it is listed here or below and has the list's type: a "channel_count" sent
// as the text "4" is dropped, while its record stays.
constexpr const char* kTextMembers[] = {"sn",         "ip",         "port",       "protocol",
                                        "verification_code", "device_name", "deviceType", "deviceState"};
constexpr const char* kNumberMembers[] = {"active_status", "channel_count"};

bool shortText(const PlistValue& value) { return value.isString() && value.stringValue().size() <= kLanTextLimit; }

bool wholeNumber(const PlistValue& value) { return value.isInteger(); }

// A record without a usable serial is dropped whole; any other unfit member costs just itself.
std::optional<NSDictionary> searchRecord(const PlistValue& record) {
    if (!record.isDictionary()) return std::nullopt;
    const PlistValue& serial = record["sn"];
    if (!shortText(serial) || serial.stringValue().empty()) return std::nullopt;
    NSDictionary kept;
    for (const char* key : kTextMembers)
        if (shortText(record[key])) kept[key] = record[key];
    for (const char* key : kNumberMembers)
        if (wholeNumber(record[key])) kept[key] = record[key];
    return kept;
}

}  // namespace

// Builds a new dictionary from the members it knows instead of passing the device's own on. A
// method it does not know still gives a reply, holding the method alone.
std::optional<NSDictionary> QZSReadLanReply(const uint8_t* bytes, size_t size) {
    if (!bytes || size == 0 || size > kLanReplyBytesLimit) return std::nullopt;
    const PlistValue reply =
        NSJSONSerialization::JSONObjectWithData(std::string_view(reinterpret_cast<const char*>(bytes), size));
    if (!reply.isDictionary() || !shortText(reply["method"])) return std::nullopt;
    const std::string method = reply["method"].stringValue();
    NSDictionary kept{{"method", method}};
    if (method == "search_device") {
        const PlistValue& devices = reply["devices"];
        if (devices.isArray()) {
            // Too many devices refuse the whole reply; the list is not cut to the limit.
            if (devices.count() > kLanReplyDevicesLimit) return std::nullopt;
            NSArray records;
            for (const PlistValue& record : devices.arrayValue())
                if (auto read = searchRecord(record)) records.emplace_back(std::move(*read));
            kept["devices"] = std::move(records);
        }
    } else if (method == "activate_device_resp") {
        if (wholeNumber(reply["errorcode"])) kept["errorcode"] = reply["errorcode"];
        if (shortText(reply["device_id"])) kept["device_id"] = reply["device_id"];
    }
    return kept;
}

std::shared_ptr<QZSLanExchange> QZSLanExchange::start(const std::string& host, int port, const NSDictionary& request,
                                                      double timeoutSeconds, ReplyHandler onReply, EndHandler onEnd) {
    std::shared_ptr<QZSLanExchange> exchange(
        new QZSLanExchange(host, port, request, timeoutSeconds, std::move(onReply), std::move(onEnd)));
    // The time-out counts from the call, whenever the thread gets going.
    exchange->_link = std::make_shared<QZSDeviceLink>();
    const int64_t due = NSClock::uptimeNanoseconds() + NSClock::nanosecondsFromSeconds(exchange->_timeoutSeconds);
    // The block holds the link weakly, so a time-out still pending neither keeps it alive nor
    // touches one already released.
    exchange->_timeout = NSRunLoop::mainRunLoop()->scheduleBlock(
        due, [weakLink = std::weak_ptr<QZSDeviceLink>(exchange->_link)] {
            if (auto held = weakLink.lock()) held->abort();
        },
        false);
    // Started last, because run() reads the link and the time-out set above. The raw pointer keeps
    // the thread from owning the exchange, whose destructor stops and joins it.
    exchange->_thread = std::thread([raw = exchange.get()] { raw->run(); });
    return exchange;
}

// A negative time-out becomes 0 and is due at once.
QZSLanExchange::QZSLanExchange(std::string host, int port, NSDictionary request, double timeoutSeconds,
                               ReplyHandler onReply, EndHandler onEnd)
    : _host(std::move(host)), _port(port), _request(std::move(request)), _timeoutSeconds(std::max(0.0, timeoutSeconds)),
      _onReply(std::move(onReply)), _onEnd(std::move(onEnd)) {}

QZSLanExchange::~QZSLanExchange() { stop(); }

void QZSLanExchange::stop() {
    {
        // Waits for a handler running on the exchange's thread; once the flag is set under this
        // lock, run() calls no further one.
        std::lock_guard handlers(_handlerMutex);
        std::lock_guard lock(_mutex);
        _stopped = true;
        if (_link) _link->abort();
    }
    NSRunLoop::mainRunLoop()->cancelScheduledBlock(_timeout);
    // A handler may call stop() on the exchange's own thread, which cannot join itself.
    if (_thread.joinable() && _thread.get_id() != std::this_thread::get_id()) _thread.join();
}

void QZSLanExchange::run() {
    std::shared_ptr<QZSDeviceLink> link;
    {
        std::lock_guard lock(_mutex);
        // This copy keeps the link alive through the blocking calls below, which run without the
        // lock so that stop() can take it and abort.
        link = _link;
    }
    int replies = 0;
    const auto text = NSJSONSerialization::stringWithJSONObject(PlistValue(_request));
    DeviceStream::StreamFrame frame;
    frame.kind = DeviceStream::StreamFrameKind::Control;
    if (text) frame.payload.assign(text->begin(), text->end());
    // A request that cannot be written as JSON, a failed connection and a failed send all fall
    // through to the end handler with 0 replies.
    if (text && link->open(_host, _port) && link->send(frame)) {
        while (true) {
            // Read without a deadline: the time-out's abort ends the wait when the device stays
            // silent.
            const auto read = link->next(&frame);
            if (read == QZSDeviceLink::Read::Woken) continue;
            if (read != QZSDeviceLink::Read::Frame) break;
            if (frame.kind != DeviceStream::StreamFrameKind::Control) continue;
            const auto reply = QZSReadLanReply(frame.payload.data(), frame.payload.size());
            if (!reply) continue;
            // Taken after the read, not around it, or stop() would wait here for a reply before it
            // could abort the link. A reply read just before stop() is dropped by the check below.
            std::lock_guard handlers(_handlerMutex);
            if (_stopped) break;
            ++replies;
            if (_onReply) _onReply(*reply);
        }
    }
    NSRunLoop::mainRunLoop()->cancelScheduledBlock(_timeout);
    {
        std::lock_guard lock(_mutex);
        _link.reset();
    }
    {
        std::lock_guard handlers(_handlerMutex);
        // Receives the number of replies passed on, after a time-out too; unreadable ones are not
        // counted.
        if (!_stopped && _onEnd) _onEnd(replies);
    }
    // Set last, once the end handler has returned or been passed over.
    _finished = true;
}
