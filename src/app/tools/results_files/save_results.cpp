/*
 * Writes the last sweep to a text file, either straight to a given path or by way of dialogs. The
 * dialog route picks the path, asks for a comment, keeps both in the shared settings and then
 * calls the direct route, which gathers its options from the main window and the device. A return
 * of 0 from the writer means success; anything else ends in an error box.
 */
#include "app/tools/results_files/save_results.h"
#include "app/main_roles.h"
#include "app/tools/signal_commands/signal_commands.h"
#include "common/files.h"
#include "common/input_dialogs.h"
#include "common/prompts.h"
#include "device/device_object.h"
#include "platform/known_folders.h"
#include <QAction>
#include <QFileInfo>

TSaveTxtOptions SaveTxtOptions(const TMainItems& Items, const TSharedSettings& Settings, const TZmWin& Device)
{
    TSaveTxtOptions o;
    o.Separ = Settings.SeparForTxtSave;
    const QAction* sampl = SamplesButton(Items);
    // Three conditions must hold together: a nonzero waveform, a samples button that exists, and
    // that button being down. A null button counts as not down.
    o.ShowPreTrig = Device.VarPar.Waveform != 0 && sampl && sampl->isChecked();
    o.PreTrig = Settings.n_pretrg;
    return o;
}

int32_t SaveAsTxt(const TMainItems& Items, const TSharedSettings& Settings, TZmWin& Device, const QString& Path,
                  const QString& Info, QString* Error)
{
    return SaveAsTxt(Device, Path, Info, SaveTxtOptions(Items, Settings, Device), Error);
}

void SaveAsTxtDlg(const TMainItems& Items, TSharedSettings& Settings, TZmWin& Device)
{
    // Checked before any dialog, so without a sweep, or with an empty one, the stored path and
    // comment stay as they are.
    if (!Device.LastSwp || Device.LastSwp->Count() == 0) {
        ErrorBox(QString(), QStringLiteral("No measured data available"));
        return;
    }
    QString name = QFileInfo(Settings.SaveAsTxtPath).fileName();
    if (!CurrentPrompts().SaveFileDlg(QStringLiteral("Save as TXT"), DirOrDefault(Settings.SaveAsTxtPath, UserDir),
                                      QStringLiteral("Text file (*.txt)|*.txt|Any file (*.*)|*.*"),
                                      QStringLiteral("txt"), name))
        return;
    // Held so that a failed write can put the old path back. The comment is not rolled back.
    const QString previous = Settings.SaveAsTxtPath;
    Settings.SaveAsTxtPath = name;
    int32_t res = mrCancel;
    QString comment;
    InputDlg(QStringLiteral("Enter Comment"), QStringLiteral("Comment :"), Settings.TxtFilCmnt, res, comment);
    Settings.TxtFilCmnt = comment;
    QString why;
    if (SaveAsTxt(Items, Settings, Device, Settings.SaveAsTxtPath, Settings.TxtFilCmnt, &why) != 0) {
        ErrorBox(QString(),
                 QStringLiteral("File \"") + Settings.SaveAsTxtPath + QStringLiteral("\" cannot be opened: ") + why);
        Settings.SaveAsTxtPath = previous;
    }
}
