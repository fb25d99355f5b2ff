// The display window in the setup file: its display, its traces' attributes
// and its raster depot, one section per window.
#include "plots/gdispl_form.h"
#include "platform/ini_file.h"
#include <QToolButton>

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
        const int top = Ini.ReadInteger(Section, "Top", f->y());
        const int left = Ini.ReadInteger(Section, "Left", f->x());
        const int w = Ini.ReadInteger(Section, "Width", f->width());
        const int h = Ini.ReadInteger(Section, "Height", f->height());
        f->move(left, top);
        f->resize(w, h);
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
