#include "DeviceStreamProtocol.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>

namespace LocalCloud {

namespace {

void putBigEndian(uint8_t* out, uint64_t value, int bytes)
{
    for (int i = bytes - 1; i >= 0; --i, value >>= 8)
        out[i] = static_cast<uint8_t>(value);
}

uint64_t readBigEndian(const uint8_t* bytes, int count)
{
    uint64_t value = 0;
    for (int i = 0; i < count; ++i)
        value = (value << 8) | bytes[i];
    return value;
}

bool isKnownKind(uint8_t kind)
{
    return kind >= static_cast<uint8_t>(StreamFrameKind::Hello) &&
           kind <= static_cast<uint8_t>(StreamFrameKind::Control);
}

}  // namespace

void encodeStreamFrame(const StreamFrame& frame, std::vector<uint8_t>* out, size_t payloadLimit)
{
    if (frame.payload.size() > payloadLimit)
        throw std::invalid_argument("stream frame payload of " + std::to_string(frame.payload.size()) +
                                    " bytes is over the limit of " + std::to_string(payloadLimit));
    if ((frame.flags & ~kStreamKnownFlags) != 0)
        throw std::invalid_argument("stream frame has unknown flags");
    if (!isKnownKind(static_cast<uint8_t>(frame.kind)))
        throw std::invalid_argument("stream frame has an unknown kind");
    if (frame.stream != StreamKind::Main && frame.stream != StreamKind::Sub)
        throw std::invalid_argument("stream frame has an unknown stream");
    if (frame.dataType != 0 && frame.kind != StreamFrameKind::Data)
        throw std::invalid_argument("only a data frame has a data type");
    out->resize(kStreamHeaderSize + frame.payload.size());
    uint8_t* header = out->data();
    putBigEndian(header, kStreamMagic, 4);
    header[4] = kStreamVersion;
    header[5] = static_cast<uint8_t>(frame.kind);
    header[6] = frame.channel;
    header[7] = static_cast<uint8_t>(frame.stream);
    putBigEndian(header + 8, frame.flags, 2);
    putBigEndian(header + 10, frame.dataType, 2);
    putBigEndian(header + 12, frame.timestamp, 8);
    putBigEndian(header + 20, frame.payload.size(), 4);
    if (!frame.payload.empty())
        std::memcpy(header + kStreamHeaderSize, frame.payload.data(), frame.payload.size());
}

std::vector<uint8_t> encodeStreamFrame(const StreamFrame& frame, size_t payloadLimit)
{
    std::vector<uint8_t> out;
    encodeStreamFrame(frame, &out, payloadLimit);
    return out;
}

bool StreamParser::feed(const uint8_t* bytes, size_t size)
{
    while (size > 0 && !hasFailed()) {
        if (!_inPayload) {
            size_t take = std::min(size, kStreamHeaderSize - _headerFill);
            std::copy(bytes, bytes + take, _header + _headerFill);
            _headerFill += take;
            bytes += take;
            size -= take;
            if (_headerFill == kStreamHeaderSize && !takeHeader())
                break;
        } else {
            size_t take = std::min(size, _payloadLength - _current.payload.size());
            _current.payload.insert(_current.payload.end(), bytes, bytes + take);
            bytes += take;
            size -= take;
        }
        if (_inPayload && _current.payload.size() == _payloadLength) {
            _ready.push_back(std::move(_current));
            _current = StreamFrame {};
            _inPayload = false;
        }
    }
    return !hasFailed();
}

bool StreamParser::takeHeader()
{
    auto fail = [this](std::string message) {
        _error = std::move(message);
        return false;
    };
    if (readBigEndian(_header, 4) != kStreamMagic)
        return fail("bad stream magic");
    if (_header[4] != kStreamVersion)
        return fail("unsupported stream version " + std::to_string(_header[4]));
    if (!isKnownKind(_header[5]))
        return fail("unknown stream frame kind " + std::to_string(_header[5]));
    if (_header[7] > static_cast<uint8_t>(StreamKind::Sub))
        return fail("unknown stream " + std::to_string(_header[7]));
    uint16_t flags = static_cast<uint16_t>(readBigEndian(_header + 8, 2));
    if ((flags & ~kStreamKnownFlags) != 0)
        return fail("unknown stream frame flags");
    const auto dataType = static_cast<uint16_t>(readBigEndian(_header + 10, 2));
    if (dataType != 0 && _header[5] != static_cast<uint8_t>(StreamFrameKind::Data))
        return fail("reserved stream header bytes are not zero");
    uint64_t length = readBigEndian(_header + 20, 4);
    if (length > _payloadLimit)
        return fail("stream frame payload of " + std::to_string(length) + " bytes is over the limit of " +
                    std::to_string(_payloadLimit));
    _current = StreamFrame {};
    // The buffer a reader gave back serves again when it fits, but a small frame never keeps a large one.
    if (_spare.capacity() >= length && _spare.capacity() <= std::max<size_t>(2 * length, 64 * 1024)) {
        _current.payload = std::move(_spare);
        _current.payload.clear();
        _spare = {};
    }
    _current.kind = static_cast<StreamFrameKind>(_header[5]);
    _current.channel = _header[6];
    _current.stream = static_cast<StreamKind>(_header[7]);
    _current.flags = flags;
    _current.dataType = dataType;
    _current.timestamp = readBigEndian(_header + 12, 8);
    _current.payload.reserve(length);
    _payloadLength = length;
    _inPayload = true;
    _headerFill = 0;
    return true;
}

std::optional<StreamFrame> StreamParser::nextFrame()
{
    if (_ready.empty())
        return std::nullopt;
    StreamFrame frame = std::move(_ready.front());
    _ready.pop_front();
    return frame;
}

bool StreamParser::nextFrame(StreamFrame* frame)
{
    if (_ready.empty())
        return false;
    StreamFrame& ready = _ready.front();
    std::swap(frame->payload, ready.payload);
    frame->kind = ready.kind;
    frame->channel = ready.channel;
    frame->stream = ready.stream;
    frame->flags = ready.flags;
    frame->timestamp = ready.timestamp;
    frame->dataType = ready.dataType;
    _spare = std::move(ready.payload);
    _ready.pop_front();
    return true;
}

}  // namespace LocalCloud
