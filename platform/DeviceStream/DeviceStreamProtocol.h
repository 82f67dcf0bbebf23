#pragma once
// The framed protocol of a simulated device's connection on loopback TCP. Every frame is a fixed 24-byte
// big-endian header, then its payload:
//   magic "NBVS" (4) | version (1) | kind (1) | channel (1) | stream (1) | flags (2) | data type (2) |
//   timestamp in microseconds (8) | payload length (4)
// The data type is the player SDK's kind of a data frame (a setting packet, a pan-tilt word ...); it is zero
// in every other frame.
// One connection carries the hello and authentication, video, the data channel, talk audio and control.

#include <cstddef>
#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <vector>

namespace DeviceStream {

enum class StreamFrameKind : uint8_t { Hello = 1, Auth = 2, Video = 3, Data = 4, Talk = 5, Control = 6 };

enum class StreamKind : uint8_t { Main = 0, Sub = 1 };

constexpr uint32_t kStreamMagic = 0x4E425653;  // "NBVS"
constexpr uint8_t kStreamVersion = 1;
constexpr size_t kStreamHeaderSize = 24;
constexpr size_t kStreamPayloadLimit = 4 * 1024 * 1024;
constexpr uint16_t kStreamFlagKeyframe = 0x0001;
constexpr uint16_t kStreamKnownFlags = kStreamFlagKeyframe;

struct StreamFrame {
    StreamFrameKind kind = StreamFrameKind::Hello;
    uint8_t channel = 0;
    StreamKind stream = StreamKind::Main;
    uint16_t flags = 0;
    uint64_t timestamp = 0;  // microseconds
    std::vector<uint8_t> payload;
    uint16_t dataType = 0;  // data frames only

    bool isKeyframe() const { return (flags & kStreamFlagKeyframe) != 0; }
    bool operator==(const StreamFrame&) const = default;
};

// The header and payload of one frame; throws std::invalid_argument for a payload over the limit or an
// unknown flag, so a writer cannot send what a parser must refuse.
std::vector<uint8_t> encodeStreamFrame(const StreamFrame& frame, size_t payloadLimit = kStreamPayloadLimit);
// Only the header, checked the same way: a writer that sends the payload from where it lies copies nothing.
void encodeStreamHeader(const StreamFrame& frame, uint8_t (&header)[kStreamHeaderSize],
                        size_t payloadLimit = kStreamPayloadLimit);

// Fed the bytes of a connection in pieces of any size, it yields whole frames in order. The first bad header
// stops it for good with an error; nothing past the limit is ever allocated.
class StreamParser {
public:
    explicit StreamParser(size_t payloadLimit = kStreamPayloadLimit) : _payloadLimit(payloadLimit) {}

    // False once the stream is bad (this piece or an earlier one); frames parsed before the fault stay readable.
    bool feed(const uint8_t* bytes, size_t size);
    bool feed(const std::vector<uint8_t>& bytes) { return feed(bytes.data(), bytes.size()); }

    std::optional<StreamFrame> nextFrame();
    // The next frame into *frame, or false. The payload buffer *frame held is kept for a later frame, so a
    // reader that keeps its frame allocates nothing per frame once the buffers have grown.
    bool nextFrame(StreamFrame* frame);
    bool hasFailed() const { return !_error.empty(); }
    const std::string& error() const { return _error; }
    // Bytes of a frame begun but not finished: a connection that ends with some is cut short.
    size_t pendingBytes() const { return _inPayload ? kStreamHeaderSize + _payloadFill : _headerFill; }

private:
    bool takeHeader(const uint8_t* header);
    [[gnu::cold, gnu::noinline]] bool refuseHeader(const uint8_t* header);
    [[gnu::cold, gnu::noinline]] void queueCurrent();


    size_t _payloadLimit;
    uint8_t _header[kStreamHeaderSize] = {};
    size_t _headerFill = 0;
    bool _inPayload = false;
    size_t _payloadLength = 0;
    size_t _payloadFill = 0;
    // A finished frame stays in _current until it is read or the next header comes, so a reader that keeps
    // up never goes through the queue; _ready holds only frames older than that one.
    StreamFrame _current;
    bool _currentDone = false;
    std::deque<StreamFrame> _ready;
    std::vector<uint8_t> _spare;  // a reader's last payload buffer, for the next frame
    std::string _error;
};

}  // namespace DeviceStream
