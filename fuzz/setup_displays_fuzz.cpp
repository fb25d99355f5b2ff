// A setup file as the main window takes its display windows from it: whatever
// it holds, no more windows are made than the bound leaves room for, each from
// a display section, and each window's stored place and size ends within the
// screen (for the screens the programs meet and a tiny one).
#include "fuzz_support.h"
#include "platform/ini_file.h"
#include "plots/gdispl_form.h"
#include <QRect>
#include <QStringList>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString path = fuzz::InputFile(data, size, ".ini");
    TIniFile ini(path);
    QStringList sections;
    ini.ReadSections(sections);
    const int open = size > 0 ? int(data[0] % (TGDisplForm::MaxWindows + 2)) : 0;
    bool leftOut = false;
    const QStringList made = TGDisplForm::SectionsToRestore(sections, open, leftOut);
    if (open + made.size() > TGDisplForm::MaxWindows && !made.isEmpty()) fuzz::Fail("more windows than the bound");
    int candidates = 0;
    for (const QString& s : sections)
        if (s.contains(QLatin1String("DForm_")) && s.size() <= 8) ++candidates;
    if (leftOut != (candidates > made.size())) fuzz::Fail("sections left out without saying so, or said wrongly");
    for (const QString& s : made) {
        if (!s.contains(QLatin1String("DForm_")) || s.size() > 8) fuzz::Fail("a window from another section");
        const int left = ini.ReadInteger(s, QStringLiteral("Left"), 0), top = ini.ReadInteger(s, QStringLiteral("Top"), 0);
        const int width = ini.ReadInteger(s, QStringLiteral("Width"), 350);
        const int height = ini.ReadInteger(s, QStringLiteral("Height"), 270);
        for (const QSize screen : {QSize(1600, 1000), QSize(1024, 768), QSize(120, 90)}) {
            const QSize least(150, 120);
            const QRect r = TGDisplForm::PlaceOnScreen(left, top, width, height, least, screen);
            if (r.width() > std::max(screen.width(), least.width()) || r.height() > std::max(screen.height(), least.height()))
                fuzz::Fail("a window larger than the screen");
            if (r.x() < 0 || r.y() < 0) fuzz::Fail("a window beyond the screen's top or left");
            if (r.width() <= screen.width() && r.right() >= screen.width()) fuzz::Fail("a window beyond the right edge");
            if (r.height() <= screen.height() && r.bottom() >= screen.height()) fuzz::Fail("a window beyond the bottom");
        }
    }
    return 0;
}
