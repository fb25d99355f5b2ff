/*
 * Tests the DDE wire format and the naming rules without opening a socket. Frames are encoded to
 * bytes, appended to a reader in pieces or with damage added, and drained through ReadAll, whose
 * final result separates a damaged stream from one that has merely run out. The name tests check
 * how a service name comes from a program path, and how service and topic map to one socket path.
 */
#include "platform/dde/dde_frame.h"
#include "platform/dde/dde_names.h"
#include <QDir>
#include <QFileInfo>
#include <gtest/gtest.h>

namespace {

// Drains the reader until Next returns something other than Frame; that closing result goes to
// last when the caller wants it.
std::vector<TDdeFrame> ReadAll(TDdeFrameReader& r, TDdeFrameReader::Result* last = nullptr)
{
    std::vector<TDdeFrame> out;
    TDdeFrame f;
    TDdeFrameReader::Result res;
    while ((res = r.Next(f)) == TDdeFrameReader::Frame)
        out.push_back(f);
    if (last)
        *last = res;
    return out;
}

// Low byte first, as the frame length travels: U32(2) gives 02 00 00 00.
QByteArray U32(uint32_t v)
{
    QByteArray b;
    for (int i = 0; i < 4; ++i)
        b.append(char((v >> (8 * i)) & 0xFF));
    return b;
}

} // namespace

TEST(DdeFrame, FramesSurviveAnyChunking)
{
    // The two-byte UTF-8 character gets split at chunk size 1, and the 300 letters push the frame
    // length past what one byte holds.
    const QString text = QString::fromUtf8("0;0;2450.000;\xC2\xB5;") + QString(300, QChar('x'));
    const QByteArray stream = DdeEncodeFrame(TDdeFrameKind::Welcome, "ZeSim", "ZeltoDdeTopic")
        + DdeEncodeFrame(TDdeFrameKind::Text, "ZeltoDdeItem", text)
        + DdeEncodeFrame(TDdeFrameKind::Subscribe, "ZeltoDdeItem")
        + DdeEncodeFrame(TDdeFrameKind::Text, "ZeltoDdeItem", "");
    // Size 1 cuts through every length field; the full size delivers all four frames in one
    // Append, so one drain must return them all.
    for (int chunk : {1, 2, 3, 7, 255, int(stream.size())}) {
        SCOPED_TRACE(chunk);
        TDdeFrameReader r;
        std::vector<TDdeFrame> got;
        for (qsizetype i = 0; i < stream.size(); i += chunk) {
            r.Append(stream.mid(i, chunk));
            auto part = ReadAll(r);
            got.insert(got.end(), part.begin(), part.end());
        }
        ASSERT_EQ(got.size(), 4u);
        EXPECT_EQ(got[0].Kind, uint8_t(TDdeFrameKind::Welcome));
        EXPECT_EQ(got[0].Item, "ZeSim");
        EXPECT_EQ(got[0].Data, "ZeltoDdeTopic");
        EXPECT_EQ(got[1].Kind, uint8_t(TDdeFrameKind::Text));
        EXPECT_EQ(got[1].Data, text);
        EXPECT_EQ(got[2].Kind, uint8_t(TDdeFrameKind::Subscribe));
        EXPECT_EQ(got[2].Item, "ZeltoDdeItem");
        EXPECT_TRUE(got[2].Data.isEmpty());
        EXPECT_TRUE(got[3].Data.isEmpty());
        EXPECT_EQ(r.BufferedBytes(), 0);
    }
}

TEST(DdeFrame, DamagedStreamsAreDetectedAndStayDamaged)
{
    struct Case { const char* name; QByteArray bytes; uint32_t limit; };
    const QByteArray good = DdeEncodeFrame(TDdeFrameKind::Text, "I", "T");
    // A body is one kind byte, a two-byte item length, the item, then the data, so it needs at
    // least 3 bytes. In the last case the body of 5 leaves 2 bytes for an item claiming 9. The
    // over-limit cases send a length alone: damage must show before any body arrives.
    const Case cases[] = {
        {"body shorter than kind and item length", U32(2) + QByteArray("T\0", 2), DdeMaxFrameBody},
        {"length beyond the limit", U32(DdeMaxFrameBody + 1), DdeMaxFrameBody},
        {"all ones length", QByteArray(4, char(0xFF)), DdeMaxFrameBody},
        {"client frame over the client limit", U32(DdeMaxClientFrameBody + 1), DdeMaxClientFrameBody},
        {"item longer than the body", U32(5) + QByteArray("S\x09", 2) + QByteArray(1, '\0') + QByteArray("ab"), DdeMaxFrameBody},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TDdeFrameReader r(c.limit);
        r.Append(good + c.bytes);
        TDdeFrameReader::Result last;
        auto frames = ReadAll(r, &last);
        EXPECT_EQ(frames.size(), 1u);   // the good frame before the damage is still delivered
        EXPECT_EQ(last, TDdeFrameReader::Damaged);
        // After a bad length nobody knows where the next frame starts, so even valid bytes must
        // not revive the reader.
        r.Append(good);
        TDdeFrame f;
        EXPECT_EQ(r.Next(f), TDdeFrameReader::Damaged);
        EXPECT_TRUE(r.IsDamaged());
    }
}

TEST(DdeFrame, EncodingRefusesWhatCannotTravel)
{
    // The item length has two bytes: 0xFFFF is the longest that fits, 0x10000 is one too many.
    EXPECT_TRUE(DdeEncodeFrame(TDdeFrameKind::Text, QString(0x10000, QChar('i')), "t").isEmpty());
    EXPECT_FALSE(DdeEncodeFrame(TDdeFrameKind::Text, QString(0xFFFF, QChar('i')), "t").isEmpty());
    // The data alone fills the limit, so kind, item length and item push the body over it.
    EXPECT_TRUE(DdeEncodeFrame(TDdeFrameKind::Text, "i", QString(int(DdeMaxFrameBody), QChar('t'))).isEmpty());
}

TEST(DdeNames, ServiceNameIsTheExecutableNameWithoutExe)
{
    // Just a trailing .exe goes, in either case; other dots, as in Ka.v2, stay.
    const std::pair<const char*, const char*> cases[] = {
        {"/usr/local/bin/ZeSim", "ZeSim"},
        {"/opt/zel/Ka_rs.exe", "Ka_rs"},
        {"C:/Programs/Ka_can.EXE", "Ka_can"},
        {"/opt/a.b/Ka.v2", "Ka.v2"},
        {"ZmDdeClient", "ZmDdeClient"},
    };
    for (const auto& [path, name] : cases)
        EXPECT_EQ(DdeServiceNameOf(path), name) << path;
}

TEST(DdeNames, SocketPathIgnoresCaseAndStaysInTheRuntimeFolder)
{
    const QString folder = DdeSocketFolder();
    ASSERT_FALSE(folder.isEmpty());
    const QString p = DdeSocketPath("ZeSim", "ZeltoDdeTopic");
    EXPECT_EQ(p, DdeSocketPath("zesim", "ZELTODDETOPIC"));
    EXPECT_NE(p, DdeSocketPath("Ka_rs", "ZeltoDdeTopic"));
    EXPECT_NE(p, DdeSocketPath("ZeSim", "OtherTopic"));
    // Names that look like paths or contain the separator neither escape the
    // folder nor collide.
    const QString sneaky = DdeSocketPath("../../etc/x", "a+b");
    EXPECT_EQ(QFileInfo(sneaky).absolutePath(), QDir(folder).absolutePath());
    // Joined by a bare plus sign, both pairs would read a+b+c.
    EXPECT_NE(DdeSocketPath("a+b", "c"), DdeSocketPath("a", "b+c"));
    // Long names still give a usable socket path, distinct per name.
    const QString longA = DdeSocketPath(QString(200, QChar('A')), "t");
    const QString longB = DdeSocketPath(QString(200, QChar('B')), "t");
    // A Unix socket address holds only about 100 bytes of path, so long names must be shortened
    // yet stay distinct.
    EXPECT_LE(QFile::encodeName(longA).size(), 100);
    EXPECT_NE(longA, longB);
    // Case must be folded before shortening, or these two would part.
    EXPECT_EQ(longA, DdeSocketPath(QString(200, QChar('a')), "T"));
}
