/*
 * Turns the text of a reinstallation list into source and target pairs, and produces the complete
 * list as text. Parsing skips what it cannot use instead of failing, so a useless list shows only
 * as empty Entries. Both directions share the "+ MOTORS" mark, so the complete list, read back,
 * asks for the motors.
 */
#include "app/tools/device_service/file_list.h"
#include <QStringList>

TFileList ParseFileList(const QByteArray& Bytes)
{
    TFileList L;
    // Latin-1 takes every byte as it is, so no line is lost to a decoding error.
    const QStringList lines = QString::fromLatin1(Bytes).split(QLatin1Char('\n'));
    for (const QString& raw : lines) {
        // Trimming also drops the CR that splitting at LF leaves at the end of a line.
        QString line = raw.trimmed().toUpper();
        if (line.isEmpty() || line.startsWith(QLatin1Char(';')) || line.startsWith(QLatin1Char('[')))
            continue;
        // "TUN.MEM=C:\SRV\TUN.MEM + MOTORS" sets Motors and is cut before the plus, so the mark
        // never becomes part of the target. A TUN.MEM line without a plus leaves Motors as it was.
        if (line.contains(QLatin1String("TUN.MEM"))) {
            const qsizetype plus = line.indexOf(QLatin1Char('+'));
            if (plus >= 0) {
                L.Motors = line.mid(plus + 1).contains(QLatin1String("MOTOR"));
                line.truncate(plus);
            }
        }
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        if (eq < 0) continue;
        TFileListEntry e{line.left(eq).trimmed(), line.mid(eq + 1).trimmed()};
        if (e.Source.isEmpty() || e.Target.isEmpty()) continue;
        L.Entries.push_back(e);
    }
    return L;
}

namespace {

void AddFileListLines(QStringList& Out, const QString& N)
{
    const QString srv = QStringLiteral("=C:\\SRV\\");
    // Three targets for each name, then a blank line; only the first TUN.MEM line carries the
    // mark.
    Out << N + srv + N + (N == QLatin1String("TUN.MEM") ? QStringLiteral(" + MOTORS") : QString())
        << N + srv + QStringLiteral("FACT\\") + N << N + srv + QStringLiteral("USER\\") + N << QString();
}

} // namespace

QByteArray MakeFileListText()
{
    QStringList out{QStringLiteral("[ZELTO Reinstallation Filelist]"), QString()};
    for (const char* n : {"ZEL.MEM", "TUN.MEM", "ZEL.CFG", "TUN.CFG", "RS232.CFG", "CAN.CFG", "DAQ.CFG", "BBOX.CFG",
                          "SRVZE.CFG", "START.CFG", "SRVZE.EXE", "SRVDLD.EXE", "START.EXE"})
        AddFileListLines(out, QString::fromLatin1(n));
    out << QStringLiteral("AUTOEXEC.BAT=C:\\AUTOEXEC.BAT") << QStringLiteral("AUTOEXEC.BAT=C:\\SRV\\FACT\\AUTOEXEC.BAT")
        << QStringLiteral("AUTOEXEC.BAT=C:\\SRV\\USER\\AUTOEXEC.BAT") << QString()
        << QStringLiteral("CONFIG.SYS=C:\\CONFIG.SYS") << QStringLiteral("CONFIG.SYS=C:\\SRV\\FACT\\CONFIG.SYS")
        << QStringLiteral("CONFIG.SYS=C:\\SRV\\USER\\CONFIG.SYS");
    QByteArray text;
    for (const QString& l : out) text += l.toLatin1() + "\r\n";
    return text;
}
