// Scenario file: any bytes validated and read; validation must leave the held
// scenario alone and agree with the reading pass, every page read keeps within
// the row limit, the reader that streams the file must read what the INI
// document of the whole file holds, and what was read, written again, must read
// back the same.
#include "common/string_conversion.h"
#include "device/scenario_file.h"
#include "fuzz_support.h"
#include "platform/ini_file.h"
#include <QFile>

namespace {

// The file read through the INI document, every section in turn: the pages of
// the good sections, the info, the auxiliary texts, and the faulty sections' rows.
struct Reference {
    TSceFile sce;
    QStringList faulty;   // "section/row" of each faulty section
};

// Builds the expected result by a second route. The info section is taken out first; every other
// section is parsed to its first fault or to SceMaxRows rows, and becomes a page or an entry in
// faulty, not both. A section without rows still gives an empty page.
Reference ReadWhole(const QString& Path)
{
    Reference r;
    const TIniFile ini(Path);
    QStringList sections;
    ini.ReadSections(sections);
    for (qsizetype i = 0; i < sections.size(); ++i)
        if (sections[i].compare(SceInfoSection, Qt::CaseInsensitive) == 0) {
            r.sce.SceInfo = ini.ReadString(sections[i], SceInfoKey, SceNoInfo);
            if (r.sce.SceInfo.isEmpty()) r.sce.SceInfo = SceNoInfo;
            // Takes the section out of the list, so that si == 0 below means the first page
            // section even when the info section leads the file.
            sections.removeAt(i);
            break;
        }
    for (qsizetype si = 0; si < sections.size(); ++si) {
        TScePage page{sections[si], {}};
        QStringList lines, aux;
        ini.ReadSectionLines(sections[si], lines);
        int n = 0;
        bool bad = false;
        for (const QString& l : lines) {
            // Stops before parsing, so a fault behind the first SceMaxRows rows does not make the
            // section faulty.
            if (int(page.Rows.size()) >= SceMaxRows) break;
            ++n;
            QString value = l, key, w;
            CutKey(value, key, true);
            double s[3];
            int32_t t = 0;
            bool ok = !key.isEmpty();
            for (double& x : s) {
                CutWord(value, w);
                ok = ok && TryStrToFloatProgram(w, x);
            }
            CutWord(value, w);
            ok = ok && TryStrToInt(w, t);
            if (!ok) {
                r.faulty << sections[si] + QLatin1Char('/') + QString::number(n);
                bad = true;
                break;
            }
            page.Rows.push_back(SceRow(s[0], s[1], s[2], t));
            // What is left behind the four values is auxiliary text, taken from the first section
            // alone; rows without it add no entry, so aux can be shorter than Rows.
            if (si == 0 && !value.isEmpty()) aux << value;
        }
        // A faulty first section loses its auxiliary texts too, and the second does not take its
        // place.
        if (bad) continue;
        if (si == 0) r.sce.AuxilSceStrings = aux;
        r.sce.Pages.push_back(page);
    }
    return r;
}

void CompareWithWhole(const QString& Path, bool Ok, const TSceFile& Read, const QStringList& Errors)
{
    const Reference ref = ReadWhole(Path);
    if (Ok != ref.faulty.isEmpty()) fuzz::Fail("the streamed and the whole reading disagree on faults");
    if (!ref.faulty.isEmpty()) {
        const QString first = ref.faulty.front();
        // Splits at the last slash, so a slash in the section name survives: "a/b/3" gives Section
        // "a/b", Row 3. The closing full stop keeps Row 1 from matching Row 12.
        const QString where = QStringLiteral("Section \"") + first.section(QLatin1Char('/'), 0, -2) +
                              QStringLiteral("\", Row ") + first.section(QLatin1Char('/'), -1) + QLatin1Char('.');
        // However many sections are faulty, one message is expected, naming the first; a second
        // fault must show as "more section" in it.
        if (Errors.size() != 1 || !Errors[0].contains(where)) fuzz::Fail("not the first faulty section");
        if ((ref.faulty.size() > 1) != Errors[0].contains(QLatin1String("more section")))
            fuzz::Fail("the count of the faulty sections is wrong");
    }
    if (Read.Pages.size() != ref.sce.Pages.size()) fuzz::Fail("the streamed reading has other pages");
    for (size_t i = 0; i < Read.Pages.size(); ++i)
        if (Read.Pages[i].Caption != ref.sce.Pages[i].Caption || Read.Pages[i].Rows != ref.sce.Pages[i].Rows)
            fuzz::Fail("a page reads otherwise streamed");
    if (Read.AuxilSceStrings != ref.sce.AuxilSceStrings) fuzz::Fail("other auxiliary texts streamed");
    if (!ref.sce.SceInfo.isEmpty() && Read.SceInfo != ref.sce.SceInfo) fuzz::Fail("another comment streamed");
}

} // namespace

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
    // A file refused with SceInvalidText alone is not compared, nor is one large enough to hold a
    // line of SceMaxLineBytes bytes.
    bool anySection = errors2 != QStringList{SceInvalidText};
    if (anySection && size < size_t(SceMaxLineBytes)) CompareWithWhole(path, valid, read, errors2);
    if (!valid)
        return 0;
    const QString again = path + QStringLiteral(".again.sce");
    // InputFile gives the same path every call, so the copy of an earlier input may still lie
    // here.
    QFile::remove(again);
    QString err;
    if (!WriteSceFile(again, read, err)) fuzz::Fail("writing what was read failed");
    TSceFile back;
    bool any = false;
    for (const TScePage& p : read.Pages) any = any || !p.Rows.empty();
    if (!any) return 0;
    if (!ReadSceFile(again, false, back, errors2)) fuzz::Fail("a written file does not read");
    // Pages without rows are not expected back: pages of 3, 0 and 2 rows must return as two.
    std::vector<TScePage> filled;
    for (const TScePage& p : read.Pages)
        if (!p.Rows.empty()) filled.push_back(p);
    // The counts must agree before the loop below indexes both lists; an empty comment is expected
    // back as SceNoInfo.
    if (back.Pages.size() != filled.size() || back.SceInfo != (read.SceInfo.isEmpty() ? SceNoInfo : read.SceInfo)) fuzz::Fail("pages lost");
    for (size_t i = 0; i < filled.size(); ++i)
        if (back.Pages[i].Caption != filled[i].Caption || back.Pages[i].Rows != filled[i].Rows)
            fuzz::Fail("a page changed on its way through a file");
    return 0;
}
