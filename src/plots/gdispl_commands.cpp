// The display window's commands: its display, scale, trace, limit-line and
// plot menus, and its keys.
#include "plots/gdispl_form.h"
#include "common/format.h"
#include "common/input_dialogs.h"
#include "platform/deferred_work.h"
#include "plots/dlg_attr.h"
#include "plots/dlg_ze_scale.h"
#include "plots/pen_frm.h"
#include "plots/plot_dialog_runner.h"
#include <QAction>
#include <QActionGroup>
#include <QFrame>
#include <QKeyEvent>
#include <QMenu>
#include <QPointer>
#include <QToolButton>

// ---- display menu

void TGDisplForm::BuildDisplayMenu(TSetOfDisp Set)
{
    // A rebuild starts from empty: the old groups are deleted (null the first time, which delete
    // accepts), so the new ones hold just the actions added below.
    miDisplay->clear();
    delete displayGroup_;
    delete unitGroup_;
    displayGroup_ = new QActionGroup(this);
    unitGroup_ = new QActionGroup(this);
    for (TDispInterv t = 0; t < DisplayTypeCount; ++t) {
        if (!InSet(Set, t) || t >= 16) continue;
        QAction* a = miDisplay->addAction(DisplayMenuCaptions[size_t(t)]);
        a->setCheckable(true);
        a->setData(t);
        displayGroup_->addAction(a);
        connect(a, &QAction::triggered, this, [this, a] { DisplayTypeClick(a); });
    }
    QAction* sep = miDisplay->addSeparator();
    sep->setData(0);
    miUnits = miDisplay->addMenu("Units");
    miUnits->menuAction()->setData(-1);
    // Four unit entries are made once with their number as caption; UpdateDisplayMenu names, hides
    // and checks them each time the menu opens.
    for (int k = 0; k < 4; ++k) {
        QAction* u = miUnits->addAction(QString::number(k));
        u->setCheckable(true);
        u->setData(k);
        unitGroup_->addAction(u);
        connect(u, &QAction::triggered, this, [this, u] { UnitClick(u); });
    }
}

void TGDisplForm::UpdateDisplayMenu()
{
    const TDispInterv t = Dspl->GetTypY();
    for (QAction* a : displayGroup_->actions()) a->setChecked(a->data().toInt() == t);
    TRaster* g = Plot();
    if (!g) return;
    const TUnits& u = YUnits[size_t(t)];
    const QString unit = g->Oy.Stp.Jedn;
    QAction* um = miUnits->menuAction();
    um->setText(unit.isEmpty() ? QString("&Units") : Format("&Units (%s)", {unit}));
    um->setVisible(u.Pocet > 1);
    const QList<QAction*> subs = unitGroup_->actions();
    // The position in the group equals the unit number stored in the action. Nazov is read for the
    // hidden entries too, so it needs four elements.
    for (int k = 0; k < subs.size(); ++k) {
        subs[k]->setVisible(k < u.Pocet);
        const QString name = u.Nazov[size_t(k)];
        subs[k]->setText(name.isEmpty() ? QString("None") : name);
        subs[k]->setChecked(k == g->Oy.Stp.Nunit);
    }
}

void TGDisplForm::DisplayTypeClick(QAction* Item)
{
    if (!Item) return;
    const TDispInterv t = Item->data().toInt();
    // The item carries just the y type; the x type follows from it. The host is told afterwards,
    // when the new x type is already in force.
    RecreateDisplay(TDispl::TypXOf(t), t);
    if (Host) Host->RefreshXaxis();
}

void TGDisplForm::UnitClick(QAction* Item)
{
    if (!Item) return;
    try {
        TRaster* g = Plot();
        if (!g) return;
        const TDispInterv t = Dspl->GetTypY();
        g->Oy.Stp.Nunit = Item->data().toInt();
        // The new unit is applied to the axis before the default scale and the limits are worked
        // out again, and the data is converted last, under the new settings.
        g->Oy.TreatUnit(g->Oy.Stp.Nunit, YUnits[size_t(t)]);
        Dspl->ModifDefaultY();
        Dspl->MagToLim();
        if (SrcData && ConvertAll) ConvertAll(*this, SrcData);
    } catch (...) {
        // The plot simply repaints.
    }
    // Reached after an exception as well, but not when there is no plot.
    Repaint();
}

// ---- scale

void TGDisplForm::SetScale1Click()
{
    // The shared dialog is used if there is one; otherwise a temporary one is made, which own
    // frees on return.
    std::unique_ptr<TDlgZeScale> own;
    TDlgZeScale* d = DlgZeScale;
    if (!d) {
        own = std::make_unique<TDlgZeScale>(this);
        d = own.get();
    }
    d->AssignSenderDispl(Dspl.get(), Host ? Host->PointsPerSweep() : 0);
    if (ExecPlotDialog(*d) == QDialog::Accepted) {
        FormDepot.Changed = true;
        Repaint();
    }
}

void TGDisplForm::Autoscale1Click()
{
    // Any result other than mrOk leaves the depot unmarked and the plot as it is.
    if (Dspl->Autoscale() == mrOk) {
        FormDepot.Changed = true;
        Repaint();
    }
}

void TGDisplForm::ScaDflt1Click()
{
    Dspl->DefaultY();
    FormDepot.Changed = true;
    Repaint();
}

// ---- traces

void TGDisplForm::miTracePropertiesClick()
{
    std::unique_ptr<TDlgAttr> own;
    TDlgAttr* d = DlgAttr;
    if (!d) {
        own = std::make_unique<TDlgAttr>(this);
        d = own.get();
    }
    d->AssignSenderForm(this);
    if (ExecPlotDialog(*d) == QDialog::Accepted) {
        // SaveAttrib copies the traces' attributes into the form's array. Setting the flag lets
        // the next change of display type save them again instead of skipping that step.
        SaveAttrib();
        AtribRewriteEnabled = true;
        PaintLegend();
        PutTrace();
    }
}

// ---- limit line

void TGDisplForm::miLimitLineClick()
{
    if (TRaster* g = Plot()) miLimVisible->setChecked(g->LimLine.IsVisible());
}

void TGDisplForm::miLimVisibleClick()
{
    TRaster* g = Plot();
    if (!g) return;
    g->LimLine.fVisible = !g->LimLine.fVisible;
    StoreLimVisible(FormDepot, g->LimLine, Dspl->GetTypY());
    // The raster is cleared first, so that nothing drawn with the line's previous state stays
    // under the new trace.
    g->ClrRaster();
    PutTrace();
}

void TGDisplForm::miLimValClick()
{
    TRaster* g = Plot();
    if (!g) return;
    const TDispInterv t = Dspl->GetTypY();
    Dspl->MagToLim();
    QString prompt = "Limit value - " + LimitTitles[size_t(t)];
    const QString unit = g->Oy.Stp.Jedn;
    // A unit is appended just when it comes in parentheses: "(dB)" ends the prompt with " (dB)",
    // while "dB" adds nothing.
    if (unit.startsWith('(')) prompt += " " + unit;
    double factor = 1;
    QChar prefix = ' ';
    g->LimLine.fValue = InputValue(prompt, factor, prefix, g->LimLine.Value());
    StoreLimValue(FormDepot, g->LimLine, t);
    if (IsMagLimitType(t)) {
        Dspl->LimToMag();
        Dspl->SpreadLimMag();
    }
    // Entering a value also shows the line, even if it was hidden before, and stores that state
    // for this display type.
    g->LimLine.fVisible = true;
    StoreLimVisible(FormDepot, g->LimLine, t);
    g->ClrRaster();
    PutTrace();
}

void TGDisplForm::miLimStyleClick()
{
    TRaster* g = Plot();
    if (!g) return;
    TPenFrm dlg(this);
    // The dialog gets the address of the plot's own pen, not a copy; the depot takes the pen over
    // on acceptance only.
    dlg.AssignSenderPen(&g->LimLine.LimPen);
    dlg.setWindowTitle("Limit Line Properties");
    if (ExecPlotDialog(dlg) == QDialog::Accepted) {
        StoreLimPen(FormDepot, g->LimLine, Dspl->GetTypY());
        g->ClrRaster();
        PutTrace();
    }
}

// ---- plot menu

void TGDisplForm::miPlotClick()
{
    // isVisibleTo asks whether the legend itself is hidden, whatever the state of the window
    // around it.
    miLegend->setChecked(pnlLgnd->isVisibleTo(this));
    miClrAndGo->setChecked(sbClearGo->isChecked());
    if (TRaster* g = Plot()) miPersist->setChecked(g->Persist);
}

void TGDisplForm::miLegendClick()
{
    pnlLgnd->setVisible(!pnlLgnd->isVisibleTo(this));
    if (pnlLgnd->isVisibleTo(this)) PaintLegend();
}

void TGDisplForm::miBlankScrClick()
{
    if (TRaster* g = Plot()) {
        g->ClrRaster();
        g->update();
    }
}

void TGDisplForm::sbRedrawClick()
{
    if (TRaster* g = Plot()) g->Redraw();
}

void TGDisplForm::miClrAndGoClick()
{
    // The button holds this setting; the menu's check mark is read from it when the menu opens.
    sbClearGo->setChecked(!sbClearGo->isChecked());
}

void TGDisplForm::miPersistClick()
{
    if (TRaster* g = Plot()) {
        g->Persist = !g->Persist;
        // setChecked does not emit clicked, so the button's own handler is not started from here.
        sbPersist->setChecked(g->Persist);
    }
}

void TGDisplForm::miShowLoadClick(QObject* Sender)
{
    bool load;
    // Each button names the state it stands for; any other sender, such as the menu item, flips
    // the current one.
    if (Sender == sbGmaL || Sender == sbGmaI) load = Sender == sbGmaL;
    else load = !sbGmaL->isChecked();
    // The buttons form an exclusive group, where the checked one can't be released directly.
    // Switching to input, this call has no effect and the next one, by checking sbGmaI, releases
    // sbGmaL.
    sbGmaL->setChecked(load);
    sbGmaI->setChecked(!load);
    miShowLoad->setChecked(load);
    SetCaption();
}

// ---- keys

void TGDisplForm::keyPressEvent(QKeyEvent* E)
{
    // Keys on the numeric pad count as unmodified.
    const Qt::KeyboardModifiers m = E->modifiers() & ~Qt::KeypadModifier;
    if (m == Qt::AltModifier) {
        if (E->key() == Qt::Key_A) {
            if (Host) Host->miExitNoIniClick();
            return;
        }
        if (E->key() == Qt::Key_X) {
            if (Host) Host->miExitClick();
            return;
        }
    } else if (m == Qt::NoModifier) {
        if (E->key() == Qt::Key_Space) {
            if (Host) {
                // Counted before the call, because the run happens inside it and closeEvent must
                // see that this handler is still on the stack.
                ++runsFromKey_;
                QPointer<TGDisplForm> self(this);
                Host->miSweepClick();
                // Freed meanwhile by its owner (the main window going): nothing more to do.
                if (!self) return;
                // Only the outermost handler closes the window. A second Space during a run raises
                // the count to 2 and returns it to 1; the first then brings it to 0.
                if (--runsFromKey_ == 0 && closeWanted_) {
                    closeWanted_ = false;
                    // Closed once this handler has returned and no wait or loop is
                    // on the stack (with its frame, as the close box closes it).
                    Defer(this, [this] { Frame()->close(); }, TDeferUntil::LoopsDone);
                }
            }
            return;
        }
        if (E->key() == Qt::Key_Escape) {
            // Escape can stop a run but never start one, as miSweepClick serves for both.
            if (Host && Host->IsSweeping()) Host->miSweepClick();
            return;
        }
    }
    QWidget::keyPressEvent(E);
}
