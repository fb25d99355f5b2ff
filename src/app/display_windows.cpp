// The display windows as MDI children of the main window: made from a setup
// section or with default settings, written back numbered by their place.
#include "app/main_form.h"
#include "app/main_run_host.h"
#include "platform/ini_file.h"
#include "plots/gdispl_form.h"
#include <QMdiArea>
#include <QMdiSubWindow>

namespace {

bool IsDisplay(const QMdiSubWindow* S) { return S->widget() && S->widget()->inherits("TGDisplForm"); }

// A child that is closed now and freed once the events in hand are through.
void CloseAndFree(QMdiSubWindow* S)
{
    S->close();
    S->deleteLater();
}

} // namespace

void TForm1::RedrawAll() { runLoop_->Feeder.RedrawAll(); }
void TForm1::ClearAll() { runLoop_->Feeder.ClearAll(); }
void TForm1::ImpressLastSweep() { runLoop_->Feeder.ImpressLastSweep(); }
void TForm1::ShowSpanInfo() { runLoop_->Feeder.ShowSpanInfo(); }
bool TForm1::AskPointsPerSweep() { return runLoop_->Feeder.AskPointsPerSweep(); }
void TForm1::AskPreTrigger(int32_t& PreTrigger) { runLoop_->Feeder.AskPreTrigger(PreTrigger); }

QWidget* TForm1::CreateDisplayWindow(TIniFile* Ini, const QString& Section)
{
    auto* w = new TGDisplForm(nullptr, this);
    QMdiSubWindow* sub = MdiArea->addSubWindow(w);
    sub->setAttribute(Qt::WA_DeleteOnClose);
    // The window reads its place from its section, so it must sit in its frame first.
    if (Ini) w->ReadStp(*Ini, Section);
    w->show();
    // The frame fits around the window's first size (its client area and menu
    // bar); a size stored in the section wins.
    if (!Ini || !Ini->ValueExists(Section, QStringLiteral("Width"))) {
        sub->resize(w->FirstSize().grownBy(sub->contentsMargins()));
    }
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

void TForm1::CloseDisplays(int Keep)
{
    const QList<QWidget*> displays = DisplayWindows();
    int left = int(displays.size());
    for (int i = left - 1; i >= 0 && left > Keep; --i, --left) {
        if (auto* s = qobject_cast<QMdiSubWindow*>(displays[i]->parentWidget()))
            CloseAndFree(s);
        else
            displays[i]->close();
    }
}

void TForm1::CloseNonDisplForms()
{
    const QList<QMdiSubWindow*> subs = MdiArea->subWindowList(QMdiArea::CreationOrder);
    for (int i = int(subs.size()) - 1; i >= 0; --i)
        if (!IsDisplay(subs[i])) CloseAndFree(subs[i]);
}
