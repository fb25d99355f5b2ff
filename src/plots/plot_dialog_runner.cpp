/*
 * Keeps one replaceable callable for the whole process, which shows the plot dialogs in place of
 * exec() while one is set.
 */
#include "plots/plot_dialog_runner.h"
#include <QDialog>

namespace {
TPlotDialogRunner& Runner()
{
    static TPlotDialogRunner r;
    return r;
}
} // namespace

int ExecPlotDialog(QDialog& Dlg)
{
    if (Runner()) return Runner()(Dlg);
    return Dlg.exec();
}

TPlotDialogRunner SetPlotDialogRunner(TPlotDialogRunner R)
{
    TPlotDialogRunner old = std::move(Runner());
    Runner() = std::move(R);
    return old;
}
