/*
 * Writes stream frames as a fixed-size big-endian header followed by the payload, and reads them
 * back from byte pieces cut at any place. The parser alternates between collecting a header and
 * filling a payload: feed passes each full header to takeHeader, which checks it and prepares the
 * current frame, and queues the frame once its payload is complete. nextFrame takes frames from
 * that queue in order of arrival. A bad header stops the parsing, but frames queued before it can
 * still be taken.
 */
#include "DeviceStreamProtocol.h"

#include <algorithm>
#include <stdexcept>

namespace LocalCloud {

namespace {

// Fills from the last byte back, taking the lowest 8 bits each time, so 0x0102 in 2 bytes becomes
// 01 02; bits above the given width are dropped.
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

// All checks come before the first write, so a refused frame leaves the header array untouched.
// The payload's length goes into the header but its bytes do not, so the caller has to send them
// right after it.
void encodeStreamHeader(const StreamFrame& frame, uint8_t (&header)[kStreamHeaderSize], size_t payloadLimit)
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
    putBigEndian(header, kStreamMagic, 4);
    header[4] = kStreamVersion;
    header[5] = static_cast<uint8_t>(frame.kind);
    header[6] = frame.channel;
    header[7] = static_cast<uint8_t>(frame.stream);
    putBigEndian(header + 8, frame.flags, 2);
    putBigEndian(header + 10, frame.dataType, 2);
    putBigEndian(header + 12, frame.timestamp, 8);
    putBigEndian(header + 20, frame.payload.size(), 4);
}

std::vector<uint8_t> encodeStreamFrame(const StreamFrame& frame, size_t payloadLimit)
{
    uint8_t header[kStreamHeaderSize];
    encodeStreamHeader(frame, header, payloadLimit);
    std::vector<uint8_t> out;
    out.reserve(kStreamHeaderSize + frame.payload.size());
    out.insert(out.end(), header, header + kStreamHeaderSize);
    out.insert(out.end(), frame.payload.begin(), frame.payload.end());
    return out;
}

// Returns false once a header was refused; later calls then read nothing, as the start of the next
// frame can no longer be known. One piece may complete several frames or none.
bool StreamParser::feed(const uint8_t* bytes, size_t size)
{
    while (size > 0 && !hasFailed()) {
        // The shortcut needs _headerFill to be 0, since bytes already held from an earlier piece
        // are the start of this header.
        if (!_inPayload && _headerFill == 0 && size >= kStreamHeaderSize) {
            // A whole header in the piece is read where it lies.
            const uint8_t* header = bytes;
            bytes += kStreamHeaderSize;
            size -= kStreamHeaderSize;
            if (!takeHeader(header))
                break;
        } else if (!_inPayload) {
            // Takes only what the header still lacks: with 10 bytes held, at most
            // kStreamHeaderSize - 10 more.
            size_t take = std::min(size, kStreamHeaderSize - _headerFill);
            std::copy(bytes, bytes + take, _header + _headerFill);
            _headerFill += take;
            bytes += take;
            size -= take;
            if (_headerFill == kStreamHeaderSize && !takeHeader(_header))
                break;
        } else {
            // Stops at the payload's end, so the next frame's header stays in the piece for the
            // next turn of the loop.
            size_t take = std::min(size, _payloadLength - _current.payload.size());
            _current.payload.insert(_current.payload.end(), bytes, bytes + take);
            bytes += take;
            size -= take;
        }
        // Tested after the header branches too, so a frame with an empty payload is queued at once
        // and does not wait for more bytes.
        if (_inPayload && _current.payload.size() == _payloadLength) {
            _ready.push_back(std::move(_current));
            // The moved-from frame is replaced with a fresh one because the payload's size serves
            // as the count of bytes received and must start at 0.
            _current = StreamFrame {};
            _inPayload = false;
        }
    }
    return !hasFailed();
}

// Checks each field before changing the current frame, and only success switches feed to the
// payload. The header may lie in the caller's piece or in _header, so it is read only during this
// call.
bool StreamParser::takeHeader(const uint8_t* header)
{
    auto fail = [this](std::string message) {
        _error = std::move(message);
        return false;
    };
    if (readBigEndian(header, 4) != kStreamMagic)
        return fail("bad stream magic");
    if (header[4] != kStreamVersion)
        return fail("unsupported stream version " + std::to_string(header[4]));
    if (!isKnownKind(header[5]))
        return fail("unknown stream frame kind " + std::to_string(header[5]));
    if (header[7] > static_cast<uint8_t>(StreamKind::Sub))
        return fail("unknown stream " + std::to_string(header[7]));
    uint16_t flags = static_cast<uint16_t>(readBigEndian(header + 8, 2));
    if ((flags & ~kStreamKnownFlags) != 0)
        return fail("unknown stream frame flags");
    const auto dataType = static_cast<uint16_t>(readBigEndian(header + 10, 2));
    if (dataType != 0 && header[5] != static_cast<uint8_t>(StreamFrameKind::Data))
        return fail("reserved stream header bytes are not zero");
    uint64_t length = readBigEndian(header + 20, 4);
    // The limit is tested before any memory is reserved, so a header's length field cannot make
    // the parser reserve more than _payloadLimit.
    if (length > _payloadLimit)
        return fail("stream frame payload of " + std::to_string(length) + " bytes is over the limit of " +
                    std::to_string(_payloadLimit));
    // _current was emptied when the last frame was taken. The buffer a reader gave back serves again when
    // it fits, but a small frame never keeps a large one.
    if (_spare.capacity() >= length && _spare.capacity() <= std::max<size_t>(2 * length, 64 * 1024)) {
        // A 100-byte payload takes a spare buffer of up to 65536 bytes, a 50000-byte one up to
        // 100000. A spare that does not fit stays for a later frame. Clearing drops the old bytes
        // but keeps the capacity.
        _current.payload = std::move(_spare);
        _current.payload.clear();
        _spare = {};
    }
    _current.kind = static_cast<StreamFrameKind>(header[5]);
    _current.channel = header[6];
    _current.stream = static_cast<StreamKind>(header[7]);
    _current.flags = flags;
    _current.dataType = dataType;
    _current.timestamp = readBigEndian(header + 12, 8);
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

// Passing the same frame again and again lets its payload buffer be reused by a later header. With
// nothing queued the frame is left as it was; otherwise its old content is lost.
bool StreamParser::nextFrame(StreamFrame* frame)
{
    if (_ready.empty())
        return false;
    // The old buffer is moved out first, since the assignment below would otherwise discard it.
    std::vector<uint8_t> given = std::move(frame->payload);
    *frame = std::move(_ready.front());
    _ready.pop_front();
    _spare = std::move(given);
    return true;
}

}  // namespace LocalCloud
