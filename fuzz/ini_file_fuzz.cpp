// INI file: any bytes read, every key read back in all its forms, then one change
// saved; reading the saved file again must give every old key its old value,
// and the saved file is no larger than the reader takes.
#include "fuzz_support.h"
#include "platform/ini_file.h"
#include <QFileInfo>
#include <QStringList>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString path = fuzz::InputFile(data, size, ".ini");
    QStringList sections;
    QStringList values;   // section, key, value for every key
    {
        TIniFile ini(path);
        ini.ReadSections(sections);
        for (const QString& s : sections) {
            QStringList keys, lines;
            ini.ReadSection(s, keys);
            ini.ReadSectionValues(s, lines);
            if (lines.size() != keys.size()) fuzz::Fail("ReadSectionValues and ReadSection differ");
            // Every key line is among the section's lines, in the same order.
            QStringList all;
            ini.ReadSectionLines(s, all);
            qsizetype at = 0;
            for (const QString& l : all)
                if (at < lines.size() && l == lines[at]) ++at;
            if (at != lines.size()) fuzz::Fail("ReadSectionLines misses a key line");
            for (const QString& k : keys) {
                (void)ini.ReadInteger(s, k, 0);
                (void)ini.ReadFloat(s, k, 0);
                (void)ini.ReadBool(s, k, false);
                values << s << k << ini.ReadString(s, k, QString());
            }
            (void)ini.SectionExists(s);
        }
        (void)ini.ReadRawLines();
        ini.WriteString(QStringLiteral("Fuzz"), QStringLiteral("Added"), QStringLiteral("1"));
        if (!ini.UpdateFile()) fuzz::Fail("save failed");
    }
    // What the save wrote, the reader takes.
    if (QFileInfo(path).size() > IniMaxFileBytes) fuzz::Fail("saved more than the reader takes");
    TIniFile again(path);
    for (qsizetype i = 0; i + 2 < values.size(); i += 3) {
        if (values[i].compare(QStringLiteral("Fuzz"), Qt::CaseInsensitive) == 0
            && values[i + 1].compare(QStringLiteral("Added"), Qt::CaseInsensitive) == 0)
            continue;   // the one key that was meant to change
        if (again.ReadString(values[i], values[i + 1], QStringLiteral("\x01missing")) != values[i + 2])
            fuzz::Fail("a key changed when the file was saved");
    }
    if (again.ReadString(QStringLiteral("Fuzz"), QStringLiteral("Added"), QString()) != QStringLiteral("1"))
        fuzz::Fail("the added key was not saved");
    return 0;
}
