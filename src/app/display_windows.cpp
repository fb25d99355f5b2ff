// The display windows as MDI children of the main window: made from a setup
// section or with default settings, written back numbered by their place.
#include "app/main_form.h"
#include "app/main_run_host.h"
#include "platform/ini_file.h"
#include "plots/gdispl_form.h"
#include <QMdiArea>
#include <QMdiSubWindow>

namespace {

const QSize DefaultDisplaySize(480, 400);

} // namespace

QWidget* TForm1::CreateDisplayWindow(TIniFile* Ini, const QString& Section)
{
    auto* w = new TGDisplForm(nullptr, this);
    QMdiSubWindow* sub = MdiArea->addSubWindow(w);
    sub->setAttribute(Qt::WA_DeleteOnClose);
    // The window reads its place from its section, so it must sit in its frame first.
    if (Ini) w->ReadStp(*Ini, Section);
    w->show();
    // Room for the plot beside its button column; a size stored in the section wins.
    if (!Ini || !Ini->ValueExists(Section, QStringLiteral("Width"))) sub->resize(DefaultDisplaySize);
    runLoop_->AssignDisplForm(*w);
    return w;
}

void TForm1::WriteDisplayStps(TIniFile& Ini) const
{
    // Numbered by their place among the MDI children, in the order they were made.
    const QList<QMdiSubWindow*> subs = MdiArea->subWindowList(QMdiArea::CreationOrder);
    for (int i = 0; i < subs.size(); ++i)
        if (auto* d = qobject_cast<TGDisplForm*>(subs[i]->widget())) d->WriteStp(Ini, i);
}
