// Scenario file: any bytes validated and read; validation must leave the held
// scenario alone and agree with the reading pass, every page read keeps within
// the row limit, and what was read, written again, must read back the same.
#include "device/scenario_file.h"
#include "fuzz_support.h"
#include <QFile>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString path = fuzz::InputFile(data, size, ".sce");
    TSceFile held;
    held.SceInfo = QStringLiteral("held");
    held.Pages.push_back({QStringLiteral("Held"), {SceRow(1, 2, 3, 4)}});
    QStringList errors, errors2;
    const bool valid = ReadSceFile(path, true, held, errors);
    if (held.SceInfo != QStringLiteral("held") || held.Pages.size() != 1 || !held.AuxilSceStrings.isEmpty())
        fuzz::Fail("validation changed the held scenario");
    TSceFile read;
    if (ReadSceFile(path, false, read, errors2) != valid || errors2 != errors)
        fuzz::Fail("validation and reading disagree");
    for (const TScePage& p : read.Pages)
        if (p.Rows.size() > size_t(SceMaxRows)) fuzz::Fail("row limit broken");
    if (!valid)
        return 0;
    const QString again = path + QStringLiteral(".again.sce");
    QFile::remove(again);
    QString err;
    if (!WriteSceFile(again, read, err)) fuzz::Fail("writing what was read failed");
    TSceFile back;
    bool any = false;
    for (const TScePage& p : read.Pages) any = any || !p.Rows.empty();
    if (!any) return 0;
    if (!ReadSceFile(again, false, back, errors2)) fuzz::Fail("a written file does not read");
    std::vector<TScePage> filled;
    for (const TScePage& p : read.Pages)
        if (!p.Rows.empty()) filled.push_back(p);
    if (back.Pages.size() != filled.size() || back.SceInfo != (read.SceInfo.isEmpty() ? SceNoInfo : read.SceInfo)) fuzz::Fail("pages lost");
    for (size_t i = 0; i < filled.size(); ++i)
        if (back.Pages[i].Caption != filled[i].Caption || back.Pages[i].Rows != filled[i].Rows)
            fuzz::Fail("a page changed on its way through a file");
    return 0;
}
