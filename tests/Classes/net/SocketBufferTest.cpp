/*
 * Exercises SocketBuffer first as plain memory, then on a non-blocking socket pair. The memory
 * tests follow length, capacity and content through appends and erases at the front. The socket
 * test plays both ends on one thread, so it depends on read and write returning instead of
 * waiting.
 */
#include <sys/socket.h>
#include <unistd.h>

#include <string>

#include <gtest/gtest.h>

#include "net/codec/SocketApi.h"
#include "net/codec/SocketBuffer.h"

namespace {

std::string contentOf(const SocketBuffer& buffer) { return std::string(buffer.getData(), buffer.getLength()); }

TEST(SocketBuffer, GrowsToTwiceTheNeedOnlyWhenFull) {
    struct Step {
        int append;
        int capacity;
    };
    // Starting at 16 bytes.
    const Step steps[] = {{10, 16}, {6, 16}, {1, 34}, {17, 34}, {100, 268}};
    // The steps traced: 10 and 6 bytes fill the 16 exactly, one more needs 17 and gives 34,
    // another 17 fill those 34, and 100 more need 134 and give 268.
    SocketBuffer buffer(16);
    int length = 0;
    for (const Step& step : steps) {
        const std::string bytes(step.append, static_cast<char>('a' + length % 26));
        ASSERT_TRUE(buffer.append(bytes.data(), step.append));
        length += step.append;
        EXPECT_EQ(buffer.getLength(), length);
        EXPECT_EQ(buffer.getCapacity(), step.capacity) << "after appending " << step.append;
    }
    EXPECT_EQ(SocketBuffer().getCapacity(), 32768);
}

TEST(SocketBuffer, EraseRemovesAPrefixAndKeepsTheRestInOrder) {
    SocketBuffer buffer(8);
    buffer.append("0123456789", 10);
    buffer.erase(0, 4);
    EXPECT_EQ(contentOf(buffer), "456789");
    buffer.erase(0, 6);
    EXPECT_TRUE(buffer.isEmpty());
    buffer.append("abc", 3);
    // Erasing more than is held empties the buffer: 100 is asked for and 3 are there.
    buffer.erase(0, 100);
    EXPECT_TRUE(buffer.isEmpty());
    EXPECT_FALSE(buffer.expand(-1));
}

TEST(SocketBuffer, RoomFreedAtTheFrontIsReusedBeforeGrowing) {
    SocketBuffer buffer(16);
    buffer.append("abcdefghijkl", 12);
    // Leaves the 4 bytes "ijkl" and 8 erased at the front. The next 10 fit only if that room is
    // used again, as 12 + 10 would pass 16.
    buffer.erase(0, 8);
    buffer.append("0123456789", 10);  // 14 bytes in use: fits the 16 allocated
    EXPECT_EQ(buffer.getCapacity(), 16);
    EXPECT_EQ(contentOf(buffer), "ijkl0123456789");
    buffer.erase(0, 2);
    buffer.append("XY", 2);
    EXPECT_EQ(contentOf(buffer), "kl0123456789XY");
    buffer.append("!!!", 3);  // 17 > 16: grows to twice the need
    EXPECT_EQ(buffer.getCapacity(), 34);
    EXPECT_EQ(contentOf(buffer), "kl0123456789XY!!!");
}

TEST(SocketBuffer, ReadTakesWhatIsReadableAndWriteKeepsTheUnwrittenRest) {
    int fds[2];
    ASSERT_EQ(socket_pair(fds), 0);
    // With blocking ends, the read of an empty socket and the large write below would each wait
    // for a partner that this same thread has to play.
    ASSERT_EQ(socket_set_nonblock(fds[0]), 0);
    ASSERT_EQ(socket_set_nonblock(fds[1]), 0);

    // Smaller than the 5 bytes sent, so the read has to make room before it can return them all.
    SocketBuffer in(4);
    EXPECT_EQ(in.read(fds[1]), 0) << "nothing readable yet";
    ASSERT_EQ(write(fds[0], "hello", 5), 5);
    EXPECT_EQ(in.read(fds[1]), 5);
    EXPECT_EQ(contentOf(in), "hello");

    // More than the pair can hold: the first write takes a piece, the rest stays queued in order.
    std::string big(4 * 1024 * 1024, '\0');
    // The pattern repeats every 251 bytes, a prime, so a lost or doubled block of a power-of-two
    // size shifts it and shows up: 4096 bytes are 16 repeats and 80 bytes more.
    for (size_t i = 0; i < big.size(); ++i) big[i] = static_cast<char>(i * 13 % 251);
    SocketBuffer out;
    out.append(big.data(), static_cast<int>(big.size()));
    const int first = out.write(fds[0]);
    ASSERT_GT(first, 0);
    ASSERT_LT(first, static_cast<int>(big.size()));
    EXPECT_EQ(contentOf(out), big.substr(static_cast<size_t>(first)));

    std::string received;
    SocketBuffer sink;
    // Reading makes room in the pair for the next write, so the two must alternate. sink is
    // emptied after each read, or its old bytes would be added to received again.
    while (static_cast<int>(received.size()) < static_cast<int>(big.size())) {
        if (!out.isEmpty()) out.write(fds[0]);
        if (sink.read(fds[1]) > 0) {
            received += contentOf(sink);
            sink.erase(0, sink.getLength());
        }
    }
    // Compared inside EXPECT_TRUE, so a mismatch does not print two strings of 4 MB.
    EXPECT_TRUE(received == big);
    close(fds[0]);
    // The same 0 as for an open socket with nothing to read, so the count alone does not tell the
    // two apart.
    EXPECT_EQ(sink.read(fds[1]), 0) << "closed peer: nothing readable";
    close(fds[1]);
}

}  // namespace
