/*
 * Turns frames into bytes and bytes back into frames, applying matching header checks in both
 * directions. Encoding validates first and throws before it writes a header byte. Parsing is a
 * state machine in feed(): header bytes gather until takeHeader() accepts them, payload bytes then
 * fill _current, and a full payload marks that frame done. If another header arrives before the
 * frame is read, it moves to _ready, which nextFrame() drains first. A bad header sets _error, and
 * that ends all further parsing.
 */
#include "DeviceStream/DeviceStreamProtocol.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <stdexcept>

namespace DeviceStream {

namespace {

// Overloaded by width so the templates below pick the swap that matches their value's type.
uint16_t byteSwap(uint16_t value) { return __builtin_bswap16(value); }
uint32_t byteSwap(uint32_t value) { return __builtin_bswap32(value); }
uint64_t byteSwap(uint64_t value) { return __builtin_bswap64(value); }

template <typename T>
void storeBigEndian(uint8_t* out, T value)
{
    if constexpr (std::endian::native == std::endian::little)
        value = byteSwap(value);
    // Copied bytewise because a field need not be aligned for its type: the 8-byte timestamp
    // starts at offset 12.
    std::memcpy(out, &value, sizeof value);
}

template <typename T>
T loadBigEndian(const uint8_t* bytes)
{
    T value;
    std::memcpy(&value, bytes, sizeof value);
    if constexpr (std::endian::native == std::endian::little)
        value = byteSwap(value);
    return value;
}

bool isKnownKind(uint8_t kind)
{
    // One unsigned comparison covers both ends of the range. Kind 0 wraps to 255 and fails, 6
    // becomes 5 and passes, 7 becomes 6 and fails.
    return static_cast<uint8_t>(kind - static_cast<uint8_t>(StreamFrameKind::Hello)) <=
           static_cast<uint8_t>(StreamFrameKind::Control) - static_cast<uint8_t>(StreamFrameKind::Hello);
}

// The checks one by one, only once the combined check failed, for the message of the first that fails.
[[gnu::cold, gnu::noinline]] void refuseFrame(const StreamFrame& frame, size_t payloadLimit)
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
    // Reached only when the checks above pass, which leaves the data type as the one condition
    // that can have failed.
    throw std::invalid_argument("only a data frame has a data type");
}

// Names the first fault in a header that takeHeader() has already rejected. Each return is a
// non-empty text, which matters because hasFailed() tests whether the error is empty.
[[gnu::cold, gnu::noinline]] std::string headerFault(const uint8_t* header, size_t payloadLimit)
{
    if (loadBigEndian<uint32_t>(header) != kStreamMagic)
        return "bad stream magic";
    if (header[4] != kStreamVersion)
        return "unsupported stream version " + std::to_string(header[4]);
    if (!isKnownKind(header[5]))
        return "unknown stream frame kind " + std::to_string(header[5]);
    if (header[7] > static_cast<uint8_t>(StreamKind::Sub))
        return "unknown stream " + std::to_string(header[7]);
    if ((loadBigEndian<uint16_t>(header + 8) & ~kStreamKnownFlags) != 0)
        return "unknown stream frame flags";
    if (loadBigEndian<uint16_t>(header + 10) != 0 && header[5] != static_cast<uint8_t>(StreamFrameKind::Data))
        return "reserved stream header bytes are not zero";
    const uint32_t length = loadBigEndian<uint32_t>(header + 20);
    if (length > payloadLimit)
        return "stream frame payload of " + std::to_string(length) + " bytes is over the limit of " +
               std::to_string(payloadLimit);
    return "bad stream header";
}

}  // namespace

void encodeStreamHeader(const StreamFrame& frame, uint8_t (&header)[kStreamHeaderSize], size_t payloadLimit)
{
    // One branch for a good frame; the same checks as the parser's, so a writer cannot send what it refuses.
    const bool good = (frame.payload.size() <= payloadLimit) & ((frame.flags & ~kStreamKnownFlags) == 0) &
                      isKnownKind(static_cast<uint8_t>(frame.kind)) &
                      (static_cast<uint8_t>(frame.stream) <= static_cast<uint8_t>(StreamKind::Sub)) &
                      ((frame.dataType == 0) | (frame.kind == StreamFrameKind::Data));
    if (!good)
        refuseFrame(frame, payloadLimit);
    storeBigEndian(header, kStreamMagic);
    header[4] = kStreamVersion;
    header[5] = static_cast<uint8_t>(frame.kind);
    header[6] = frame.channel;
    header[7] = static_cast<uint8_t>(frame.stream);
    storeBigEndian(header + 8, frame.flags);
    storeBigEndian(header + 10, frame.dataType);
    storeBigEndian(header + 12, frame.timestamp);
    storeBigEndian(header + 20, static_cast<uint32_t>(frame.payload.size()));
}

std::vector<uint8_t> encodeStreamFrame(const StreamFrame& frame, size_t payloadLimit)
{
    uint8_t header[kStreamHeaderSize];
    // Runs before the output is allocated, so a refused frame throws without building anything.
    encodeStreamHeader(frame, header, payloadLimit);
    std::vector<uint8_t> out;
    // One allocation serves both parts: a 100-byte payload reserves 124 bytes.
    out.reserve(kStreamHeaderSize + frame.payload.size());
    out.insert(out.end(), header, header + kStreamHeaderSize);
    out.insert(out.end(), frame.payload.begin(), frame.payload.end());
    return out;
}

bool StreamParser::feed(const uint8_t* bytes, size_t size)
{
    // Each pass consumes a header, part of one, or payload. For a 30-byte piece whose header
    // announces 10 payload bytes, the first pass takes 24 and the second 6, so pendingBytes() is
    // then 30.
    while (size > 0 && !hasFailed()) {
        if (_inPayload) {
            const size_t take = std::min(size, _payloadLength - _payloadFill);
            std::vector<uint8_t>& payload = _current.payload;
            // A kept buffer already the frame's size is written in place, a smaller one grows as bytes come.
            if (payload.size() == _payloadLength)
                std::memcpy(payload.data() + _payloadFill, bytes, take);
            else
                payload.insert(payload.end(), bytes, bytes + take);
            _payloadFill += take;
            bytes += take;
            size -= take;
        } else if (_headerFill == 0 && size >= kStreamHeaderSize) {
            // A whole header in the piece is read where it lies.
            const uint8_t* header = bytes;
            bytes += kStreamHeaderSize;
            size -= kStreamHeaderSize;
            if (!takeHeader(header))
                break;
        } else {
            // Takes only what the header still lacks. With 10 bytes held and 20 arriving, 14
            // complete it and the other 6 are left for the payload.
            const size_t take = std::min(size, kStreamHeaderSize - _headerFill);
            std::copy(bytes, bytes + take, _header + _headerFill);
            _headerFill += take;
            bytes += take;
            size -= take;
            if (_headerFill == kStreamHeaderSize && !takeHeader(_header))
                break;
        }
        // Tested after a header as well as after payload bytes, so a frame of length 0 is finished
        // at once, without waiting for more input.
        if (_inPayload && _payloadFill == _payloadLength) {
            _inPayload = false;
            _currentDone = true;
        }
    }
    return !hasFailed();
}

bool StreamParser::takeHeader(const uint8_t* header)
{
    const uint8_t kind = header[5];
    const uint16_t flags = loadBigEndian<uint16_t>(header + 8);
    const uint16_t dataType = loadBigEndian<uint16_t>(header + 10);
    const uint32_t length = loadBigEndian<uint32_t>(header + 20);
    // One branch for a good header; the message is made only for a bad one.
    const bool good = (loadBigEndian<uint32_t>(header) == kStreamMagic) & (header[4] == kStreamVersion) &
                      isKnownKind(kind) & (header[7] <= static_cast<uint8_t>(StreamKind::Sub)) &
                      ((flags & ~kStreamKnownFlags) == 0) &
                      ((dataType == 0) | (kind == static_cast<uint8_t>(StreamFrameKind::Data))) &
                      (length <= _payloadLimit);
    if (!good) [[unlikely]]
        return refuseHeader(header);
    // Comes after the validity check, so a bad header leaves the finished frame in _current for
    // the reader. It must precede the writes below, which would overwrite that frame.
    if (_currentDone) [[unlikely]]
        queueCurrent();
    // _current holds no buffer here. The one a reader gave back serves again when it fits, but a small frame
    // never keeps a large one.
    if (_spare.capacity() >= length && _spare.capacity() <= std::max<size_t>(2 * length, 64 * 1024))
        _current.payload.swap(_spare);
    // A reused buffer still holds old bytes, and its size tells feed() how to write. For a
    // 1000-byte frame, a buffer of size 1500 is cut to 1000 and overwritten in place; one of size
    // 600 is cleared and grows by insertion, which avoids zero-filling it first.
    if (_current.payload.size() >= length)
        _current.payload.resize(length);
    else
        _current.payload.clear();
    _current.kind = static_cast<StreamFrameKind>(kind);
    _current.channel = header[6];
    _current.stream = static_cast<StreamKind>(header[7]);
    _current.flags = flags;
    _current.dataType = dataType;
    _current.timestamp = loadBigEndian<uint64_t>(header + 12);
    // The length has passed the limit check by now, so a header cannot make this reserve more than
    // the payload limit.
    _current.payload.reserve(length);
    _payloadLength = length;
    _payloadFill = 0;
    _inPayload = true;
    // The gathered header is used up, so the next one starts from an empty buffer.
    _headerFill = 0;
    return true;
}

bool StreamParser::refuseHeader(const uint8_t* header)
{
    // Nothing clears the error afterwards, so later calls to feed() return false without reading
    // their bytes.
    _error = headerFault(header, _payloadLimit);
    return false;
}

void StreamParser::queueCurrent()
{
    // The finished frame nobody read yet waits behind the older ones.
    _ready.push_back(std::move(_current));
    // Leaves _current without a buffer, as takeHeader() expects when it decides whether to swap in
    // the spare one.
    _current.payload = {};
    _currentDone = false;
}

std::optional<StreamFrame> StreamParser::nextFrame()
{
    // Queued frames are older than _current, so they go first to keep the order of arrival.
    if (!_ready.empty()) {
        StreamFrame frame = std::move(_ready.front());
        _ready.pop_front();
        return frame;
    }
    if (!_currentDone)
        return std::nullopt;
    _currentDone = false;
    // The payload buffer leaves with the frame; unlike the other overload, this one gets none back
    // for reuse.
    return std::move(_current);
}

bool StreamParser::nextFrame(StreamFrame* frame)
{
    const bool queued = !_ready.empty();
    // Returning here leaves *frame untouched, its buffer included.
    if (!queued && !_currentDone)
        return false;
    // The finished frame's buffer goes to the reader, the reader's comes back for a later frame.
    std::vector<uint8_t> given = std::move(frame->payload);
    *frame = std::move(queued ? _ready.front() : _current);
    // Replaces any earlier spare, so the parser keeps at most one returned buffer.
    _spare = std::move(given);
    if (queued)
        _ready.pop_front();
    else
        _currentDone = false;
    return true;
}

}  // namespace DeviceStream
