// The link's sending: a frame goes out whole and in order however the socket takes it in pieces.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <thread>
#include <vector>

#include "QZSPlayerSDK/QZSDeviceLink.h"

namespace {

using DeviceStream::StreamFrame;
using DeviceStream::StreamFrameKind;
using DeviceStream::StreamKind;

// The two ends run at once: a thread plays the device and parses what comes in, while this thread
// opens the link and sends. Both vectors are shared, but sent is complete before the thread starts
// and received is read only after the join, so neither needs a lock.
TEST(QZSDeviceLink, FramesLargerThanTheSocketTakesAtOnceArriveWholeAndInOrder) {
    const int listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    ASSERT_GE(listener, 0);
    // A small receive buffer, so the link's sends are taken in many pieces.
    const int small = 4096;
    ::setsockopt(listener, SOL_SOCKET, SO_RCVBUF, &small, sizeof small);
    // The port stays zero, so bind picks a free one. getsockname then writes it back into address,
    // and link.open takes it from there.
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    ASSERT_EQ(::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ASSERT_EQ(::listen(listener, 1), 0);
    ASSERT_EQ(::getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length), 0);

    std::vector<StreamFrame> sent;
    // Three MiB is far more than the 4096 byte receive buffer asked for, so the frame cannot go
    // out in one piece.
    std::vector<uint8_t> video(3 * 1024 * 1024);
    // The pattern makes a lost or swapped piece show in the comparison. Byte 7, for example, is
    // 917 + 1 = 918, which is 150 after the cut to eight bits.
    for (size_t i = 0; i < video.size(); ++i) video[i] = uint8_t(i * 131 + i / 7);
    sent.push_back({StreamFrameKind::Video, 1, StreamKind::Sub, DeviceStream::kStreamFlagKeyframe, 40000, video});
    sent.push_back({StreamFrameKind::Talk, 1, StreamKind::Sub, 0, 20000, std::vector<uint8_t>(320, 9)});
    // A frame without payload comes last, so a parser that waits for payload bytes would miss it
    // and the sizes would differ.
    sent.push_back({StreamFrameKind::Control, 1, StreamKind::Sub, 0, 1, {}});

    std::vector<StreamFrame> received;
    std::thread device([&] {
        const int peer = ::accept(listener, nullptr, nullptr);
        if (peer < 0) return;
        DeviceStream::StreamParser parser;
        uint8_t buffer[8192];
        while (received.size() < sent.size()) {
            const ssize_t count = ::recv(peer, buffer, sizeof buffer, 0);
            // One recv may end in the middle of a frame or hold several small ones, hence the
            // inner loop that empties the parser after each feed.
            if (count <= 0 || !parser.feed(buffer, size_t(count))) break;
            while (auto frame = parser.nextFrame()) received.push_back(std::move(*frame));
        }
        ::close(peer);
    });
    {
        QZSDeviceLink link;
        const bool opened = link.open("127.0.0.1", ntohs(address.sin_port));
        EXPECT_TRUE(opened);
        if (opened)
            for (const auto& frame : sent) EXPECT_TRUE(link.send(frame));
        else
            ::shutdown(listener, SHUT_RDWR);  // the device's accept gives up
    }
    device.join();
    ::close(listener);
    // The sizes are asserted first because the loop below indexes received by the positions of
    // sent.
    ASSERT_EQ(received.size(), sent.size());
    for (size_t i = 0; i < sent.size(); ++i) EXPECT_TRUE(received[i] == sent[i]) << "frame " << i;
}

}  // namespace
