#pragma once
// The plot dialogs are shown modally through here, so that tests can answer
// them by driving their widgets instead of entering exec().
#include <functional>

class QDialog;

using TPlotDialogRunner = std::function<int(QDialog& Dlg)>;

// Shows the dialog and returns its result (QDialog::Accepted is 1 = OK).
int ExecPlotDialog(QDialog& Dlg);
// Installs a runner (empty: exec()); returns the previous one.
TPlotDialogRunner SetPlotDialogRunner(TPlotDialogRunner Runner);

class ScopedPlotDialogRunner {
public:
    explicit ScopedPlotDialogRunner(TPlotDialogRunner R) : prev_(SetPlotDialogRunner(std::move(R))) {}
    ~ScopedPlotDialogRunner() { SetPlotDialogRunner(std::move(prev_)); }
    ScopedPlotDialogRunner(const ScopedPlotDialogRunner&) = delete;
    ScopedPlotDialogRunner& operator=(const ScopedPlotDialogRunner&) = delete;
private:
    TPlotDialogRunner prev_;
};
