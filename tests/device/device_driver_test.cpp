// Driver object chain, link mode and the block-transfer checks.
#include "device/device_driver.h"
#include "device/link_mode.h"
#include "common/error_codes.h"
#include <gtest/gtest.h>
#include <vector>

TEST(BlockTrailer, ChecksLengthAndSum)
{
    // The three data bytes are followed by a two-byte length and a four-byte sum, both low byte
    // first. The sum includes the length bytes: 1 + 2 + 3 + 3 + 0 = 9. On success len is cut to
    // the data length, 3.
    std::vector<Byte> b = {1, 2, 3, 3, 0, 9, 0, 0, 0};
    int32_t len = int32_t(b.size());
    EXPECT_TRUE(CheckBlockTrailer(b.data(), len));
    EXPECT_EQ(len, 3);

    struct Case { int at; Byte value; };
    // The changes hit a data byte, the length, the low byte of the sum and its high byte, and each
    // must be noticed.
    for (Case c : {Case{1, 7}, Case{3, 4}, Case{5, 10}, Case{8, 1}}) {
        std::vector<Byte> d = b;
        d[size_t(c.at)] = c.value;
        len = int32_t(d.size());
        EXPECT_FALSE(CheckBlockTrailer(d.data(), len)) << c.at;
    }
    // Five bytes cannot hold the six-byte trailer, so the check fails and len stays as it was. Six
    // zero bytes are a valid empty block.
    len = 5;
    EXPECT_FALSE(CheckBlockTrailer(b.data(), len));
    EXPECT_EQ(len, 5);
    std::vector<Byte> empty = {0, 0, 0, 0, 0, 0};
    len = 6;
    EXPECT_TRUE(CheckBlockTrailer(empty.data(), len));
    EXPECT_EQ(len, 0);
}

TEST(BlockTrailer, ByteSumAndText)
{
    // 300 times 255 is 76500, which does not fit in 16 bits. A zero or negative count sums to 0.
    std::vector<Byte> ff(300, 255);
    EXPECT_EQ(ByteSum(ff.data(), 300), 76500);
    EXPECT_EQ(ByteSum(ff.data(), 0), 0);
    EXPECT_EQ(ByteSum(ff.data(), -4), 0);
    // Bytes above 127 map to the character with the same code.
    const Byte t[] = {'O', 'K', 0xE9};
    EXPECT_EQ(BytesToText(t, 3), QStringLiteral("OK") + QChar(0xE9));
    EXPECT_TRUE(BytesToText(t, 0).isEmpty());
}

TEST(LinkMode, BlockSizeFollowsTheMode)
{
    SetLinkMode(2);
    EXPECT_EQ(LinkMode, 2);
    EXPECT_EQ(LinkBlockSize, 1018);
    SetLinkMode(3);
    EXPECT_EQ(LinkBlockSize, 1022);
    EXPECT_EQ(XferBuf.size(), 16385u);
}

TEST(DriverChain, InitValuesAndErrors)
{
    TCommun c;
    // Stale values are set first, to show that Init clears them.
    c.ErrCode = 4;
    c.ErrCount = 9;
    c.Init();
    EXPECT_EQ(c.ErrCode, 0);
    EXPECT_EQ(c.ErrLimit, 5);
    EXPECT_EQ(c.ErrCount, 0);
    EXPECT_EQ(c.DevInfo, QStringLiteral("NoName"));
    EXPECT_EQ(c.DevFlag, 1);
    c.PutData(1);  // a link without a port records the abstract-call code
    // Taking the error also resets it, as the next check shows.
    EXPECT_EQ(c.TakeErr(), AbstractCallErr);
    EXPECT_EQ(c.ErrCode, 0);

    c.ObjName = QStringLiteral("CAN");
    EXPECT_EQ(c.ErrText(999), QStringLiteral("CAN error 999: ") + ErrCodeText(999));
}

TEST(DriverChain, DaqInitAndSetupKeys)
{
    TDaq d;
    d.Init();
    EXPECT_EQ(d.SectHead, QStringLiteral("[DAQ Setup]"));
    EXPECT_EQ(d.ObjName, QStringLiteral("DAQ"));
    EXPECT_EQ(d.Info.InfoText, QStringLiteral("Device Info not Loaded"));
    EXPECT_EQ(d.Info.KindText, QStringLiteral("none"));
    EXPECT_EQ(d.Info.NRanges, 4);
    EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(d.Ranges.ToBytes().data()), 18).toHex(' '),
              "01 00 00 00 07 ff ff ff 07 07 00 00 00 00 00 00 00 00");

    struct Case { const char* key; const char* value; bool autoRng; int comRng; };
    // One object passes through all rows, so each expectation builds on the rows before it: the
    // refused 9 and x leave the 2 set by the first row.
    const Case cases[] = {
        {"ComRng", "2", true, 2},  {"ComRng", "9", true, 2},  // outside the ranges: kept
        {"ComRng", "x", true, 2},  {"AutoRng", "no", false, 2},
        {"autorng", "1", false, 2},  // keys are compared exactly
        {"ComRng", "0", false, 0},
    };
    for (const Case& c : cases) {
        d.SetStpItem(QString::fromLatin1(c.key), QString::fromLatin1(c.value));
        EXPECT_EQ(d.Ranges.AutoRng, c.autoRng) << c.key << "=" << c.value;
        EXPECT_EQ(d.Ranges.ComRng, c.comRng) << c.key << "=" << c.value;
    }
}
