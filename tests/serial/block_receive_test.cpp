// The line is read in blocks into one buffer and handed out byte by byte: what
// a device streams arrives whole and in order however the blocks fall, and a
// purge drops what the buffer still holds, not only what the line holds.
#include "pty_line.h"
#include <gtest/gtest.h>

namespace {

using Line = PtyLine;

TEST(BlockReceiveTest, AStreamLongerThanManyBlocksArrivesWholeAndInOrder)
{
    // Lengths around the line's and the buffer's block sizes, and well beyond them.
    for (size_t len : {size_t(1), size_t(4095), size_t(4097), size_t(70000), size_t(200000)}) {
        Line l;
        ASSERT_TRUE(l.Open());
        peer::Bytes sent(len);
        uint32_t x = 12345u + uint32_t(len);
        for (auto& b : sent) {
            x = x * 1103515245u + 12345u;
            b = uint8_t(x >> 24);
        }
        l.dev.Send(sent);
        peer::Bytes got;
        got.reserve(len);
        Byte b = 0;
        while (got.size() < len && l.line.ReadByte(b, 5000)) got.push_back(b);
        ASSERT_EQ(got.size(), len) << "bytes of " << len;
        EXPECT_TRUE(got == sent) << "a stream of " << len << " bytes came changed";
        EXPECT_FALSE(l.line.ReadByte(b, 50)) << "nothing more than was sent, after " << len;
    }
}

TEST(BlockReceiveTest, PurgeDropsWhatWasReadAheadOfTheCaller)
{
    Line l;
    ASSERT_TRUE(l.Open());
    l.dev.Send(peer::Bytes(1000, 'a'));
    Byte b = 0;
    ASSERT_TRUE(l.line.ReadByte(b, 5000));
    EXPECT_EQ(b, 'a');
    l.line.Purge();
    l.dev.Send(peer::Bytes{'Z'});
    ASSERT_TRUE(l.line.ReadByte(b, 5000));
    EXPECT_EQ(b, 'Z') << "a byte from before the purge";
}

} // namespace
