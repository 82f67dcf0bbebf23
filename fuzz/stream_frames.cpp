// A device connection's framed stream: the bytes after the first two, fed in pieces the first byte sizes and
// read as they come (kept frame, value) give what the same bytes fed whole and read at the end give.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "DeviceStream/DeviceStreamProtocol.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2) return 0;
    const size_t step = 1 + data[0] % 64;
    const bool keepFrame = data[1] & 1;
    const size_t limit = 4096;
    data += 2;
    size -= 2;

    DeviceStream::StreamParser whole(limit);
    const bool wholeGood = whole.feed(data, size);
    std::vector<DeviceStream::StreamFrame> expected;
    while (auto frame = whole.nextFrame()) expected.push_back(std::move(*frame));

    DeviceStream::StreamParser pieces(limit);
    std::vector<DeviceStream::StreamFrame> got;
    DeviceStream::StreamFrame kept;
    bool good = true;
    for (size_t at = 0; at < size; at += step) {
        const size_t piece = size - at < step ? size - at : step;
        good = pieces.feed(data + at, piece) && good;
        if (keepFrame) {
            while (pieces.nextFrame(&kept)) got.push_back(kept);
        } else {
            while (auto frame = pieces.nextFrame()) got.push_back(std::move(*frame));
        }
    }
    for (const auto& frame : got)
        if (frame.payload.size() > limit) std::abort();
    if (got != expected || good != wholeGood || pieces.error() != whole.error()) std::abort();
    // A stream stopped by a bad header keeps what of it came, which depends on the pieces.
    if ((wholeGood && pieces.pendingBytes() != whole.pendingBytes()) ||
        pieces.pendingBytes() > DeviceStream::kStreamHeaderSize + limit)
        std::abort();
    return 0;
}
