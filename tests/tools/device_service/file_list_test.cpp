// The reinstallation file list: how its lines are read, and the complete list
// "Make FileList" writes, byte for byte.
#include "app/tools/device_service/file_list.h"
#include <gtest/gtest.h>

namespace {

using Entries = std::vector<std::pair<QString, QString>>;

// Turns the parsed entries into ordered pairs, so one comparison checks count, order and repeated
// sources together. The Motors flag is not part of the result and has to be compared on its own.
Entries Of(const TFileList& L)
{
    Entries e;
    for (const TFileListEntry& x : L.Entries) e.emplace_back(x.Source, x.Target);
    return e;
}

// Each row pairs a raw text with the entries and the motor flag expected from it. The flag is
// stated even where no entry is expected, because the two can differ, as the last row shows.
TEST(FileList, LinesAreTrimmedUpperCasedAndCommentsSkipped)
{
    struct Case {
        const char* Name;
        QByteArray Text;
        Entries Want;
        bool Motors;
    };
    // The rows mix CRLF and bare LF line ends, and both must be read. In the last row the text
    // from '+' on is cut before '=' is looked for: "TUN.MEM+MOTORS=C:\SRV\TUN.MEM" shrinks to
    // "TUN.MEM", which has no separator and gives no entry, yet the motor flag is already set.
    const Case cases[] = {
        {"comments only", "; note\r\n[Section]\r\n   \r\n;zel.cfg=c:\\srv\\zel.cfg\r\n", {}, false},
        {"trimmed and upper-cased", "  zel.cfg = c:\\srv\\Zel.cfg  \r\n",
         {{"ZEL.CFG", "C:\\SRV\\ZEL.CFG"}}, false},
        {"no separator or an empty side is no entry", "zel.cfg\n=C:\\X\nZEL.CFG=\n", {}, false},
        {"the first '=' separates", "A=B=C\n", {{"A", "B=C"}}, false},
        {"tuner memory with motors", "TUN.MEM=C:\\SRV\\TUN.MEM + MOTORS\n", {{"TUN.MEM", "C:\\SRV\\TUN.MEM"}}, true},
        {"motor in any case", "tun.mem=c:\\srv\\tun.mem+motor\n", {{"TUN.MEM", "C:\\SRV\\TUN.MEM"}}, true},
        {"the last tuner entry with '+' decides",
         "TUN.MEM=C:\\SRV\\TUN.MEM + MOTORS\nTUN.MEM=C:\\SRV\\FACT\\TUN.MEM + NONE\n",
         {{"TUN.MEM", "C:\\SRV\\TUN.MEM"}, {"TUN.MEM", "C:\\SRV\\FACT\\TUN.MEM"}}, false},
        {"a tuner entry without '+' leaves the flag",
         "TUN.MEM=C:\\SRV\\TUN.MEM + MOTORS\nTUN.MEM=C:\\SRV\\USER\\TUN.MEM\n",
         {{"TUN.MEM", "C:\\SRV\\TUN.MEM"}, {"TUN.MEM", "C:\\SRV\\USER\\TUN.MEM"}}, true},
        {"'+' in other entries stays", "A+B=C:\\A+B\n", {{"A+B", "C:\\A+B"}}, false},
        {"cut before the separator leaves no entry", "TUN.MEM+MOTORS=C:\\SRV\\TUN.MEM\n", {}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        const TFileList L = ParseFileList(c.Text);
        EXPECT_EQ(Of(L), c.Want);
        EXPECT_EQ(L.Motors, c.Motors);
    }
}

// Each file name has three targets in a fixed order: its working place, then FACT, then USER. The
// working place is C:\SRV except for AUTOEXEC.BAT and CONFIG.SYS, which go to the root of C:. A
// blank line parts the groups, and none follows the last one.
const char* const WrittenList =
    "[ZELTO Reinstallation Filelist]\r\n"
    "\r\n"
    "ZEL.MEM=C:\\SRV\\ZEL.MEM\r\nZEL.MEM=C:\\SRV\\FACT\\ZEL.MEM\r\nZEL.MEM=C:\\SRV\\USER\\ZEL.MEM\r\n\r\n"
    "TUN.MEM=C:\\SRV\\TUN.MEM + MOTORS\r\nTUN.MEM=C:\\SRV\\FACT\\TUN.MEM\r\nTUN.MEM=C:\\SRV\\USER\\TUN.MEM\r\n\r\n"
    "ZEL.CFG=C:\\SRV\\ZEL.CFG\r\nZEL.CFG=C:\\SRV\\FACT\\ZEL.CFG\r\nZEL.CFG=C:\\SRV\\USER\\ZEL.CFG\r\n\r\n"
    "TUN.CFG=C:\\SRV\\TUN.CFG\r\nTUN.CFG=C:\\SRV\\FACT\\TUN.CFG\r\nTUN.CFG=C:\\SRV\\USER\\TUN.CFG\r\n\r\n"
    "RS232.CFG=C:\\SRV\\RS232.CFG\r\nRS232.CFG=C:\\SRV\\FACT\\RS232.CFG\r\nRS232.CFG=C:\\SRV\\USER\\RS232.CFG\r\n\r\n"
    "CAN.CFG=C:\\SRV\\CAN.CFG\r\nCAN.CFG=C:\\SRV\\FACT\\CAN.CFG\r\nCAN.CFG=C:\\SRV\\USER\\CAN.CFG\r\n\r\n"
    "DAQ.CFG=C:\\SRV\\DAQ.CFG\r\nDAQ.CFG=C:\\SRV\\FACT\\DAQ.CFG\r\nDAQ.CFG=C:\\SRV\\USER\\DAQ.CFG\r\n\r\n"
    "BBOX.CFG=C:\\SRV\\BBOX.CFG\r\nBBOX.CFG=C:\\SRV\\FACT\\BBOX.CFG\r\nBBOX.CFG=C:\\SRV\\USER\\BBOX.CFG\r\n\r\n"
    "SRVZE.CFG=C:\\SRV\\SRVZE.CFG\r\nSRVZE.CFG=C:\\SRV\\FACT\\SRVZE.CFG\r\nSRVZE.CFG=C:\\SRV\\USER\\SRVZE.CFG\r\n\r\n"
    "START.CFG=C:\\SRV\\START.CFG\r\nSTART.CFG=C:\\SRV\\FACT\\START.CFG\r\nSTART.CFG=C:\\SRV\\USER\\START.CFG\r\n\r\n"
    "SRVZE.EXE=C:\\SRV\\SRVZE.EXE\r\nSRVZE.EXE=C:\\SRV\\FACT\\SRVZE.EXE\r\nSRVZE.EXE=C:\\SRV\\USER\\SRVZE.EXE\r\n\r\n"
    "SRVDLD.EXE=C:\\SRV\\SRVDLD.EXE\r\nSRVDLD.EXE=C:\\SRV\\FACT\\SRVDLD.EXE\r\nSRVDLD.EXE=C:\\SRV\\USER\\SRVDLD.EXE\r\n\r\n"
    "START.EXE=C:\\SRV\\START.EXE\r\nSTART.EXE=C:\\SRV\\FACT\\START.EXE\r\nSTART.EXE=C:\\SRV\\USER\\START.EXE\r\n\r\n"
    "AUTOEXEC.BAT=C:\\AUTOEXEC.BAT\r\nAUTOEXEC.BAT=C:\\SRV\\FACT\\AUTOEXEC.BAT\r\nAUTOEXEC.BAT=C:\\SRV\\USER\\AUTOEXEC.BAT\r\n"
    "\r\n"
    "CONFIG.SYS=C:\\CONFIG.SYS\r\nCONFIG.SYS=C:\\SRV\\FACT\\CONFIG.SYS\r\nCONFIG.SYS=C:\\SRV\\USER\\CONFIG.SYS\r\n";

TEST(FileList, MadeListIsTheCompleteListAndReadsBack)
{
    EXPECT_EQ(MakeFileListText(), QByteArray(WrittenList));
    const TFileList L = ParseFileList(MakeFileListText());
    // Thirteen names under C:\SRV with three targets each, plus three each for AUTOEXEC.BAT and
    // CONFIG.SYS, make 45. The heading and the blank lines add nothing. It is an ASSERT because
    // the lines below index into the list.
    ASSERT_EQ(L.Entries.size(), 13 * 3 + 6);
    EXPECT_TRUE(L.Motors) << "the tuner memory's motor mark";
    // Entries 0 to 2 are ZEL.MEM, so index 3 is the first tuner line, the one written with "+
    // MOTORS". Its target must come back without that mark.
    EXPECT_EQ(L.Entries[3].Source, "TUN.MEM");
    EXPECT_EQ(L.Entries[3].Target, "C:\\SRV\\TUN.MEM");
    EXPECT_EQ(L.Entries.back().Target, "C:\\SRV\\USER\\CONFIG.SYS");
}

} // namespace
