// The display windows as MDI children of the main window: made from a setup
// section or with default settings, written back numbered by their place.
#include "app/main_form.h"
#include "platform/ini_file.h"
#include "plots/gdispl_form.h"
#include <QMdiArea>
#include <QMdiSubWindow>

namespace {

const QSize DefaultDisplaySize(480, 400);

QWidget* CreateDisplay(QMdiArea* Parent, TIniFile* Ini, const QString& Section)
{
    auto* w = new TGDisplForm(nullptr, Form1);
    QMdiSubWindow* sub = Parent->addSubWindow(w);
    sub->setAttribute(Qt::WA_DeleteOnClose);
    // The window reads its place from its section, so it must sit in its frame first.
    if (Ini) w->ReadStp(*Ini, Section);
    w->show();
    // Room for the plot beside its button column; a size stored in the section wins.
    if (!Ini || !Ini->ValueExists(Section, QStringLiteral("Width"))) sub->resize(DefaultDisplaySize);
    return w;
}

void WriteDisplay(QWidget* W, TIniFile& Ini, int Pos)
{
    if (auto* d = qobject_cast<TGDisplForm*>(W)) d->WriteStp(Ini, Pos);
}

} // namespace

TDisplayHooks DisplayHooks{CreateDisplay, WriteDisplay, {}};
