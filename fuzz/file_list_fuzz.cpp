// Reinstallation file list: any bytes are read; every entry has a trimmed,
// non-empty source without "=" and a trimmed, non-empty target, there are never
// more entries than lines, and the entries written again as "SOURCE=TARGET"
// lines read back the same.
#include "app/tools/device_service/file_list.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes = fuzz::Bytes(data, size);
    const TFileList L = ParseFileList(bytes);
    if (L.Entries.size() > bytes.count('\n') + 1) fuzz::Fail("more entries than lines");
    QString again;
    bool latin1 = true;
    for (const TFileListEntry& e : L.Entries) {
        if (e.Source.isEmpty() || e.Target.isEmpty()) fuzz::Fail("empty source or target");
        if (e.Source != e.Source.trimmed() || e.Target != e.Target.trimmed()) fuzz::Fail("untrimmed entry");
        if (e.Source.contains(QLatin1Char('='))) fuzz::Fail("source holds the separator");
        const QString line = e.Source + QLatin1Char('=') + e.Target;
        for (QChar c : line)
            if (c.unicode() > 0xFF) latin1 = false;
        again += line + QLatin1Char('\n');
    }
    if (!latin1) return 0;
    const TFileList back = ParseFileList(again.toLatin1());
    if (back.Entries.size() != L.Entries.size()) fuzz::Fail("entries lost when read again");
    for (qsizetype i = 0; i < back.Entries.size(); ++i)
        if (back.Entries[i].Source != L.Entries[i].Source || back.Entries[i].Target != L.Entries[i].Target)
            fuzz::Fail("entry changed when read again");
    return 0;
}
