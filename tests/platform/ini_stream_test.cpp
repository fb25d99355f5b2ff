// The line-at-a-time INI reader: where its reading blocks meet, after a block
// it passed over, and at its line cap it reads what TIniFile reads.
#include "platform/ini_file.h"
#include "platform/ini_stream.h"
#include "support/qstring_printer.h"
#include "support/test_env.h"
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// The reader's own block size: a change of it moves the seams these cases test.
constexpr qsizetype ReadBlock = TIniStream::ReadBlockSize;

// Every line the stream gives: its kind, its section and what it read.
QStringList Walk(const QString& Path, qsizetype Limit = -1, const QString& SkipSection = QString())
{
    TIniStream in;
    EXPECT_EQ(in.Open(Path), TOpenResult::Opened);
    if (Limit >= 0) in.SetLineLimit(Limit);
    QStringList out;
    while (in.Next()) {
        static const char* const kinds[] = {"H", "K", "O", "B"};
        out << QStringLiteral("%1 %2 %3").arg(QLatin1String(kinds[int(in.LineKind())]), in.Section(),
                                              in.LineAsRead().left(40));
        if (in.LineKind() == TIniStream::Kind::Header && in.Section() == SkipSection) in.SkipBlock();
    }
    EXPECT_FALSE(in.Failed()) << in.Why().toStdString();
    return out;
}

class IniStreamTest : public ::testing::Test {
protected:
    QString put(const QByteArray& Bytes)
    {
        const QString p = dir.filePath("s.ini");
        EXPECT_TRUE(testenv::writeFile(p, Bytes));
        return p;
    }
    QTemporaryDir dir;
};

// A CR LF split by the end of a reading block is one line end: no blank line
// comes between, read straight or while passing over a block; a CR alone
// there ends its line too.
TEST_F(IniStreamTest, ALineEndSplitAtTheEndOfAReadBlockIsOneLineEnd)
{
    const QByteArray head = "[S]\r\na=";
    for (const qsizetype at : {ReadBlock - 2, ReadBlock - 1, ReadBlock}) {
        for (const char* end : {"\r\n", "\r"}) {
            SCOPED_TRACE(std::to_string(at) + (end[1] ? " CR LF" : " CR"));
            // The line end's first byte at offset At.
            QByteArray bytes = head + QByteArray(at - head.size(), 'x') + end + "b=2\r\n[T]\r\nc=3\r\n";
            ASSERT_EQ(bytes.indexOf('\r', head.size()), at);
            const QString p = put(bytes);
            const QString a = "K S a=" + QString(38, 'x');   // as Walk cuts it
            EXPECT_EQ(Walk(p), QStringList({"H S [S]", a, "K S b=2", "H T [T]", "K T c=3"}));
            EXPECT_EQ(Walk(p, -1, "S"), QStringList({"H S [S]", "H T [T]", "K T c=3"}));
            TIniFile ini(p);
            EXPECT_EQ(ini.ReadString("S", "b", "-"), "2");
        }
    }
}

// A byte-order mark counts only before the file's first line: after a block
// that was passed over it is part of its line, so "<BOM>[B]" is no header, as
// for TIniFile.
TEST_F(IniStreamTest, AByteOrderMarkAfterASkippedBlockIsPartOfItsLine)
{
    const QString p = put("\xEF\xBB\xBF[A]\r\nk=1\r\n\xEF\xBB\xBF[B]\r\nx=1\r\n[C]\r\ny=2\r\n");
    EXPECT_EQ(Walk(p, -1, "A"), QStringList({"H A [A]", "H C [C]", "K C y=2"}));
    const QStringList all = Walk(p);
    ASSERT_EQ(all.size(), 6);
    EXPECT_EQ(all[0], "H A [A]") << "the mark before the first line is skipped";
    EXPECT_TRUE(all[2].startsWith("O A ")) << all[2].toStdString();
    EXPECT_EQ(all[3], "K A x=1");
    TIniFile ini(p);
    QStringList sections;
    ini.ReadSections(sections);
    EXPECT_EQ(sections, QStringList({"A", "C"}));
    EXPECT_EQ(ini.ReadString("A", "x", "-"), "1");
}

// Of a line longer than the cap only its first bytes are read, across reading
// blocks too; the next line is read whole, and a header past the cap of a
// skipped block's line is still found.
TEST_F(IniStreamTest, TheLineCapCutsALongLineAndTheNextIsReadWhole)
{
    QByteArray bytes = "[S]\r\nlong=" + QByteArray(3 * ReadBlock, 'y') + "\r\nnext=1\r\n";
    bytes += "[Skip]\r\n" + QByteArray(2 * ReadBlock, 'z') + "\r\n[T]\r\nt=" + QByteArray(50, 'w') + "\r\n";
    const QString p = put(bytes);
    TIniStream in;
    ASSERT_EQ(in.Open(p), TOpenResult::Opened);
    in.SetLineLimit(16);
    QStringList keys;
    while (in.Next()) {
        if (in.LineKind() == TIniStream::Kind::Key) {
            keys << in.Key() + '=' + in.Value();
            EXPECT_LE(in.Text().size(), 16);
        }
        if (in.LineKind() == TIniStream::Kind::Header && in.Section() == "Skip") in.SkipBlock();
    }
    EXPECT_FALSE(in.Failed());
    EXPECT_EQ(keys, QStringList({"long=" + QString(11, 'y'), "next=1", "t=" + QString(14, 'w')}));
}

} // namespace
