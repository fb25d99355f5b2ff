#include "app/tools/results_files/save_results.h"
#include "app/main_window.h"
#include "common/files.h"
#include "common/input_dialogs.h"
#include "common/prompts.h"
#include "device/device_object.h"
#include "platform/known_folders.h"
#include <QAction>
#include <QFileInfo>

TSaveTxtOptions SaveTxtOptions(const TMainWindow& F)
{
    TSaveTxtOptions o;
    o.Separ = F.Settings().SeparForTxtSave;
    const QAction* sampl = F.Item(QStringLiteral("sbSampl"));
    o.ShowPreTrig = ZmWin && ZmWin->VarPar.Waveform != 0 && sampl && sampl->isChecked();
    o.PreTrig = F.Settings().n_pretrg;
    return o;
}

int32_t SaveAsTxt(const TMainWindow& F, const QString& Path, const QString& Info, QString* Error)
{
    return SaveAsTxt(Path, Info, SaveTxtOptions(F), Error);
}

void SaveAsTxtDlg(TMainWindow& F)
{
    if (!ZmWin || !ZmWin->LastSwp || ZmWin->LastSwp->Count() == 0) {
        ErrorBox(QString(), QStringLiteral("No measured data available"));
        return;
    }
    QString name = QFileInfo(F.Settings().SaveAsTxtPath).fileName();
    if (!CurrentPrompts().SaveFileDlg(QStringLiteral("Save as TXT"), DirOrDefault(F.Settings().SaveAsTxtPath, UserDir),
                                      QStringLiteral("Text file (*.txt)|*.txt|Any file (*.*)|*.*"),
                                      QStringLiteral("txt"), name))
        return;
    const QString previous = F.Settings().SaveAsTxtPath;
    F.Settings().SaveAsTxtPath = name;
    int32_t res = mrCancel;
    QString comment;
    InputDlg(QStringLiteral("Enter Comment"), QStringLiteral("Comment :"), F.Settings().TxtFilCmnt, res, comment);
    F.Settings().TxtFilCmnt = comment;
    if (SaveAsTxt(F, F.Settings().SaveAsTxtPath, F.Settings().TxtFilCmnt) != 0) {
        ErrorBox(QString(), QStringLiteral("File \"") + F.Settings().SaveAsTxtPath + QStringLiteral("\" cannot be opened"));
        F.Settings().SaveAsTxtPath = previous;
    }
}
