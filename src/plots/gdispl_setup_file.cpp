// The display window in the setup file: its display, its traces' attributes
// and its raster depot, one section per window.
#include "plots/gdispl_form.h"
#include "common/numeric_helpers.h"
#include "common/screen_size.h"
#include "platform/ini_file.h"
#include <QToolButton>
#include <algorithm>

QString TGDisplForm::MaxWindowsText()
{
    return QStringLiteral("Max display count has been reached (%1)").arg(MaxWindows);
}

QStringList TGDisplForm::SectionsToRestore(const QStringList& Sections, int Open, bool& LeftOut)
{
    QStringList out;
    LeftOut = false;
    for (const QString& s : Sections) {
        if (!s.contains(QLatin1String("DForm_")) || s.size() > 8) continue;
        if (Open + int(out.size()) >= MaxWindows) {
            LeftOut = true;
            break;
        }
        out << s;
    }
    return out;
}

QRect TGDisplForm::PlaceOnScreen(int Left, int Top, int Width, int Height, QSize Least, QSize Screen)
{
    const int w = Clamp(Least.width(), Width, Screen.width());
    const int h = Clamp(Least.height(), Height, Screen.height());
    // A window larger than the screen (its least size) stands at the top left.
    return QRect(std::max(0, std::min(Left, Screen.width() - w)), std::max(0, std::min(Top, Screen.height() - h)), w, h);
}

void TGDisplForm::WriteStp(TIniFile& Ini, int32_t N)
{
    const QString s = SectionName(N);
    SaveAttrib();
    Dspl->DajDoSkladu();
    QWidget* f = Frame();
    if (!(f->windowState() & (Qt::WindowMinimized | Qt::WindowMaximized | Qt::WindowFullScreen))) {
        Ini.WriteInteger(s, "Top", f->y());
        Ini.WriteInteger(s, "Left", f->x());
        Ini.WriteInteger(s, "Width", f->width());
        Ini.WriteInteger(s, "Height", f->height());
    }
    Ini.WriteBool(s, "ClearAndGo", sbClearGo->isChecked());
    Ini.WriteBool(s, "Persist", PersistBuf);
    Ini.WriteBool(s, "sbGmaL", sbGmaL->isChecked());
    Dspl->WriteStp(Ini, s);
    WriteDepotStp(FormDepot, Ini, s);
    for (int32_t i = 0; i < 4; ++i) fFormTracesAttrib[size_t(i)].WriteStp(Ini, s, i);
}

void TGDisplForm::ReadStp(TIniFile& Ini, const QString& Section)
{
    QWidget* f = Frame();
    if (!(f->windowState() & (Qt::WindowMinimized | Qt::WindowMaximized | Qt::WindowFullScreen))) {
        // The place and size stay within the screen: the plot's image is as
        // large as the window, so a stored size sets what the window costs.
        const QRect r = PlaceOnScreen(Ini.ReadInteger(Section, "Left", f->x()), Ini.ReadInteger(Section, "Top", f->y()),
                                      Ini.ReadInteger(Section, "Width", f->width()),
                                      Ini.ReadInteger(Section, "Height", f->height()),
                                      f->minimumSizeHint().expandedTo(QSize(1, 1)), ScreenSize());
        f->move(r.topLeft());
        f->resize(r.size());
    }
    sbClearGo->setChecked(Ini.ReadBool(Section, "ClearAndGo", sbClearGo->isChecked()));
    PersistBuf = Ini.ReadBool(Section, "Persist", PersistBuf);
    if (Ini.ReadBool(Section, "sbGmaL", sbGmaL->isChecked())) miShowLoadClick(sbGmaL);
    for (int32_t i = 0; i < 4; ++i) fFormTracesAttrib[size_t(i)].ReadStp(Ini, Section, i);
    ReadDepotStp(FormDepot, Ini, Section);
    int32_t tx = 3;
    TDispInterv ty = 0;
    Dspl->ReadStp(Ini, Section, tx, ty);
    // What was just read must not be overwritten by the switch to the read type.
    AtribRewriteEnabled = false;
    FormDepot.Changed = false;
    RecreateDisplay(tx, ty);
}
