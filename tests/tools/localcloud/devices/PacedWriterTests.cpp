// The paced writer over a socket pair, on a clock the test moves: nothing here sleeps.
#include "PacedWriter.h"

#include <gtest/gtest.h>

#include <sys/socket.h>
#include <unistd.h>

#include <memory>
#include <numeric>

using namespace LocalCloud;
using Clock = PacedWriter::Clock;
using std::chrono::milliseconds;

namespace {

// The writer under test gets the first socket of a connected pair, and the test plays the peer on
// the second. Time is handed in with each call, so a test moves the clock just by passing a later
// moment.
class PacedWriterTest : public testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, _pair), 0); }
    void TearDown() override {
        // closePeer marks its end with -1, so it is not closed again here, when the number might
        // already belong to another descriptor.
        for (int fd : _pair)
            if (fd >= 0) ::close(fd);
    }
    int writerEnd() const { return _pair[0]; }
    // Everything the peer can read now.
    std::vector<uint8_t> drain() {
        std::vector<uint8_t> bytes;
        uint8_t buffer[65536];
        ssize_t count;
        // MSG_DONTWAIT makes an empty socket end the loop with an error instead of blocking the
        // test. The result is empty when nothing has arrived.
        while ((count = ::recv(_pair[1], buffer, sizeof buffer, MSG_DONTWAIT)) > 0)
            bytes.insert(bytes.end(), buffer, buffer + count);
        return bytes;
    }
    void closePeer() {
        ::close(_pair[1]);
        _pair[1] = -1;
    }

    // The values wrap after 255, so a long piece repeats every 256 bytes. Different first values
    // let a comparison notice pieces that changed places.
    static std::vector<uint8_t> counting(size_t size, uint8_t first) {
        std::vector<uint8_t> bytes(size);
        std::iota(bytes.begin(), bytes.end(), first);
        return bytes;
    }

    int _pair[2] = {-1, -1};
    const Clock::time_point _start = Clock::time_point() + std::chrono::hours(1);
};

TEST_F(PacedWriterTest, UnpacedWritesEverythingInOrderAtOnce) {
    PacedWriter writer(writerEnd(), std::nullopt, _start);
    const auto first = counting(1000, 0), second = counting(70'000, 3);
    writer.push(first);
    writer.push({});
    writer.push(second);
    // The empty piece pushed in between adds nothing: 1,000 + 70,000 bytes are queued.
    EXPECT_EQ(writer.queued(), 71'000u);
    EXPECT_LE(writer.nextAllowed(), _start);
    std::vector<uint8_t> received;
    // The socket's buffer may not hold all 71,000 bytes, so writing and reading take turns. The
    // limit of ten rounds ends the test with a failure if the writer stops getting on.
    for (int i = 0; i < 10 && !writer.empty(); ++i) {
        ASSERT_TRUE(writer.write(_start));
        const auto bytes = drain();
        received.insert(received.end(), bytes.begin(), bytes.end());
    }
    const auto more = drain();
    received.insert(received.end(), more.begin(), more.end());
    auto expected = first;
    expected.insert(expected.end(), second.begin(), second.end());
    EXPECT_EQ(received, expected);
    EXPECT_TRUE(writer.empty());
    EXPECT_EQ(writer.written(), 71'000u);
}

// 1000 bytes a second: buckets of 40 bytes, never more in any second than the rate and one bucket, however
// often or seldom the loop comes by.
TEST_F(PacedWriterTest, PacedWritesNoMoreThanTheRateAllows) {
    // The bucket is what the rate gives in 40 ms: 1000 * 0.04 = 40 bytes. It starts full, so the
    // first write sends at once, and a second write at the same moment finds it empty.
    PacedWriter writer(writerEnd(), 1000, _start);
    writer.push(counting(5000, 0));
    ASSERT_TRUE(writer.write(_start));
    EXPECT_EQ(drain().size(), 40u);
    ASSERT_TRUE(writer.write(_start));
    EXPECT_TRUE(drain().empty());
    EXPECT_EQ(writer.nextAllowed(), _start + milliseconds(40));

    // A loop waking at every allowed moment for a second.
    size_t total = 40;
    auto now = _start;
    while (now < _start + std::chrono::seconds(1)) {
        // At least one millisecond is added each round, so the loop ends even if nextAllowed does
        // not move on.
        now = std::max(writer.nextAllowed(), now + milliseconds(1));
        ASSERT_TRUE(writer.write(now));
        total += drain().size();
    }
    // The bucket at the start and 25 more, one every 40 ms up to the full second, make 40 + 25 *
    // 40 = 1040 bytes, exactly the upper limit.
    EXPECT_LE(total, 1000u + 40u);
    EXPECT_GE(total, 1000u);

    // A loop that polls every millisecond gets no more.
    const auto busyStart = now;
    size_t busy = 0;
    for (int i = 1; i <= 1000; ++i) {
        ASSERT_TRUE(writer.write(busyStart + milliseconds(i)));
        busy += drain().size();
    }
    // At most 2,080 of the 5,000 bytes have gone by now, so the small final write below is held
    // down by the bucket and not by an empty queue.
    EXPECT_LE(busy, 1000u + 40u);

    // Ten idle seconds do not save up a burst.
    ASSERT_TRUE(writer.write(busyStart + std::chrono::seconds(12)));
    EXPECT_EQ(drain().size(), 40u);
}

TEST_F(PacedWriterTest, TheLastBytesGoWithoutWaitingForAWholeBucket) {
    PacedWriter writer(writerEnd(), 1000, _start);
    writer.push(counting(50, 0));
    ASSERT_TRUE(writer.write(_start));
    EXPECT_EQ(drain().size(), 40u);
    // Ten bytes left: ten milliseconds' worth, not forty.
    EXPECT_EQ(writer.nextAllowed(), _start + milliseconds(10));
    ASSERT_TRUE(writer.write(_start + milliseconds(10)));
    EXPECT_EQ(drain().size(), 10u);
    EXPECT_TRUE(writer.empty());
}

// At 2 bytes a second, 40 ms is worth 0.08 of a byte. The bucket must not round down to nothing,
// or the writer would never send; it holds one byte, refilled every 500 ms.
TEST_F(PacedWriterTest, ARateBelowABucketSendsAByteAtATime) {
    PacedWriter writer(writerEnd(), 2, _start);
    writer.push(counting(4, 0));
    ASSERT_TRUE(writer.write(_start));
    EXPECT_EQ(drain().size(), 1u);
    EXPECT_EQ(writer.nextAllowed(), _start + milliseconds(500));
    ASSERT_TRUE(writer.write(_start + milliseconds(499)));
    EXPECT_TRUE(drain().empty());
    ASSERT_TRUE(writer.write(_start + milliseconds(500)));
    EXPECT_EQ(drain().size(), 1u);
}

// A piece shared with another writer goes out whole on each, in its place; many small pieces gathered into
// sends, a pace cutting some in two, keep their order.
TEST_F(PacedWriterTest, SharedAndManySmallPiecesGoOutInOrder) {
    int other[2];
    ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, other), 0);
    const auto shared = std::make_shared<const std::vector<uint8_t>>(counting(3000, 7));
    // 1250 bytes a second: a bucket of 50 bytes, each 40 ms.
    PacedWriter paced(writerEnd(), 1250, _start);
    PacedWriter second(other[0], std::nullopt, _start);
    std::vector<uint8_t> expected;
    // The values run on from piece to piece, 0 to 119 over 40 pieces. A bucket of 50 takes 16
    // whole pieces, 48 bytes, and two bytes of the next, so the rest of that piece must lead the
    // following send.
    for (int i = 0; i < 40; ++i) {
        const auto piece = counting(3, uint8_t(3 * i));
        paced.push(piece);
        expected.insert(expected.end(), piece.begin(), piece.end());
    }
    paced.pushShared(shared);
    expected.insert(expected.end(), shared->begin(), shared->end());
    second.pushShared(shared);
    second.push(counting(5, 1));
    // pushed counts what was handed in, 120 + 3,000 bytes, whether or not it has been sent;
    // written reaches the same number once the queue is empty.
    EXPECT_EQ(paced.pushed(), expected.size());

    std::vector<uint8_t> got;
    // The 3,120 bytes need 63 ticks of 50, well inside the 200 allowed.
    for (int tick = 0; tick < 200 && !paced.empty(); ++tick) {
        ASSERT_TRUE(paced.write(_start + milliseconds(40 * tick)));
        const auto bytes = drain();
        EXPECT_LE(bytes.size(), 50u) << tick;
        got.insert(got.end(), bytes.begin(), bytes.end());
    }
    EXPECT_EQ(got, expected);
    EXPECT_EQ(paced.written(), expected.size());

    ASSERT_TRUE(second.write(_start));
    std::vector<uint8_t> theirs(4000);
    const ssize_t count = ::recv(other[1], theirs.data(), theirs.size(), MSG_DONTWAIT);
    // The buffer is larger than the 3,005 bytes expected, so bytes sent twice would show in the
    // count.
    ASSERT_EQ(count, 3005);
    theirs.resize(size_t(count));
    std::vector<uint8_t> wanted = *shared;
    const auto tail = counting(5, 1);
    wanted.insert(wanted.end(), tail.begin(), tail.end());
    EXPECT_EQ(theirs, wanted);
    ::close(other[0]);
    ::close(other[1]);
}

TEST_F(PacedWriterTest, APeerThatStopsReadingStallsAndOneThatClosesFails) {
    PacedWriter writer(writerEnd(), std::nullopt, _start);
    // 16 MiB is meant to exceed what the socket buffers while nobody reads, so part of it stays
    // queued.
    writer.push(std::vector<uint8_t>(16 * 1024 * 1024, 0x5A));
    ASSERT_TRUE(writer.write(_start));
    EXPECT_FALSE(writer.empty());
    EXPECT_FALSE(writer.stalled(_start + std::chrono::seconds(4), std::chrono::seconds(5)));
    // A full socket is no failure: write still returns true, and stalled is what tells that the
    // peer has stopped reading.
    ASSERT_TRUE(writer.write(_start + std::chrono::seconds(1)));
    EXPECT_TRUE(writer.stalled(_start + std::chrono::seconds(6), std::chrono::seconds(5)));
    // Progress clears the stall.
    drain();
    ASSERT_TRUE(writer.write(_start + std::chrono::seconds(6)));
    EXPECT_FALSE(writer.stalled(_start + std::chrono::seconds(7), std::chrono::seconds(5)));

    closePeer();
    bool failed = false;
    // A few tries are allowed until the closed peer is noticed. The failure must arrive as false
    // from write, so the SIGPIPE that such a send can raise must not end the process.
    for (int i = 0; i < 4 && !failed; ++i) failed = !writer.write(_start + std::chrono::seconds(8));
    EXPECT_TRUE(failed);
}

}  // namespace
