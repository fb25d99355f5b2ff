/*
 * Takes three bursts that differ in two fields of the device object's Rectif record, writes each
 * to a text file, then zips the files and removes them. WaveformSampling changes the settings in
 * the global ZmWin and in the shared settings, and MeasureAndSaveTxt applies them, runs one sweep
 * and saves what came in. A TSamplingState on the stack holds the former values and writes them
 * back in its destructor, which also covers the early returns. It must therefore be made before
 * the first change, and the closing question is asked after its scope has ended.
 */
#include "app/tools/waveform_sampling/waveform_sampling.h"
#include "app/form_mngr.h"
#include "app/main_roles.h"
#include "app/tools/file_commands/file_commands.h"
#include "app/tools/results_files/save_results.h"
#include "app/tools/signal_commands/signal_commands.h"
#include "app/tools/signal_commands/signal_setup.h"
#include "app/tools/tuner_view/tuner_view.h"
#include "common/files.h"
#include "common/math_helpers.h"
#include "common/prompts.h"
#include "device/device_object.h"
#include "device/tuner_state.h"
#include "platform/known_folders.h"
#include "platform/zip_files.h"
#include <QAction>
#include <QFile>
#include <QFileInfo>

namespace {

// The result can be null, which both users of it check before calling NastavAutotune.
TKaPic* TunerView(const TFormMngr& Forms) { return OpenToolWindow<TKaPic>(Forms, tfKaPic); }

// What the procedure changes, taken at its start and put back on every way out.
class TSamplingState {
public:
    // ZmWin must not be null here; WaveformSampling returns before this point without one.
    TSamplingState(const TMainItems& Items, TMainDisplays& Displays, TSharedSettings& Settings, const TFormMngr& Forms,
                   const TTunerData& Tuner)
        : items_(Items), displays_(Displays), settings_(Settings), forms_(Forms)
    {
        atOn_ = GetAtOn(Tuner.AtunPar) != 0;
        separ_ = Settings.SeparForTxtSave;
        const TVarPar& v = ZmWin->VarPar;
        wform_ = v.Waveform;
        trgAcc_ = v.TrgMeth_AccLvl;
        trgLvl_ = v.MinMaxTrgLvl;
        cntOn_ = v.IsCntOn;
        rectif_ = ZmWin->Rectif;
        // When the item is missing both flags stay false, and the destructor skips it in the same
        // way.
        if (QAction* a = Items.Item(QStringLiteral("sbOneShot"))) {
            oneShotEnabled_ = a->isEnabled();
            oneShotDown_ = a->isChecked();
        }
    }
    ~TSamplingState()
    {
        if (!ZmWin) return;
        TVarPar& v = ZmWin->VarPar;
        // The records are written back before ApplySamplingSetup is called, so that the setup it
        // applies is the user's and not that of the last burst.
        ZmWin->Rectif = rectif_;
        if (QAction* a = items_.Item(QStringLiteral("sbOneShot"))) {
            a->setEnabled(oneShotEnabled_);
            a->setChecked(oneShotDown_);
        }
        v.IsCntOn = cntOn_;
        v.MinMaxTrgLvl = trgLvl_;
        v.TrgMeth_AccLvl = trgAcc_;
        v.Waveform = wform_;
        ApplySamplingSetup(items_, displays_, forms_);
        // The free-run button is set from the word restored above: it is down exactly when the
        // trigger method in it is 0.
        if (QAction* a = FreeRunButton(items_)) a->setChecked(GetTrgMeth(v.TrgMeth_AccLvl) == 0);
        settings_.SeparForTxtSave = separ_;
        if (TKaPic* t = TunerView(forms_)) t->NastavAutotune(atOn_);
    }
    // A copy would run the destructor a second time and put the settings back at the wrong moment.
    TSamplingState(const TSamplingState&) = delete;
    TSamplingState& operator=(const TSamplingState&) = delete;

private:
    const TMainItems& items_;
    TMainDisplays& displays_;
    TSharedSettings& settings_;
    const TFormMngr& forms_;
    bool atOn_ = false;
    QChar separ_;
    TWaveform wform_ = 0;
    // One word holds both values that SetTrgMeth and SetRectAccLvl change, so this single copy
    // restores the two together.
    Word trgAcc_ = 0;
    Byte trgLvl_ = 0;
    Byte cntOn_ = 0;
    TRectif rectif_;
    bool oneShotEnabled_ = false, oneShotDown_ = false;
};

} // namespace

bool MeasureAndSaveTxt(const TWaveformSamplingRoles& W, const QString& Path, const QString& Info, QString& Error)
{
    // Applied on every call, because the caller changes Periods and TcntUs between bursts.
    ApplySamplingSetup(W.Items, W.Displays, W.Forms);
    W.Run.miSweepClick();
    CurrentPrompts().Beep();
    // Read straight after miSweepClick, so the code relies on the run having ended when that call
    // returns.
    const TRunControl::TReceived s = W.Run.Received();
    // Tested first, so that a run without any record gets its own message instead of the one for
    // an incomplete burst.
    if (s.Records == 0) {
        Error = QStringLiteral("The measurement did not run.");
        return false;
    }
    // A dropped burst fails the step even when another one was counted, for example with Bursts 1
    // and DroppedBurst set.
    if (s.Bursts < 1 || s.DroppedBurst) {
        Error = QStringLiteral("The sampled burst came incomplete.");
        return false;
    }
    QString why;
    if (SaveAsTxt(W.Items, W.Settings, *ZmWin, Path, Info, &why) != 0) {
        Error = QStringLiteral("File \"") + Path + QStringLiteral("\" cannot be written") +
                (why.isEmpty() ? QString() : QStringLiteral(": ") + why);
        return false;
    }
    return true;
}

void WaveformSampling(const TWaveformSamplingRoles& W)
{
    if (!ZmWin) return;
    const QString ask = QStringLiteral(
        "Sampling for waveform determining is about to start.\r\n  -  Connect an appropriate load.\r\n  -  Set "
        "tuning stubs to desired positions (usually \r\n      but not necessarily All Home).\r\n  -  Set generator "
        "power.\r\nNotes:\r\n  -  The procedure takes about one minute.\r\n  -  With high-ripple magnetrons, "
        "consider repeating\r\n      for various power levels.\r\nContinue?");
    // The result is the index in the button list: 0 is Yes, and anything else leaves before a
    // setting is touched.
    if (CurrentPrompts().MessageDlg(QString(), ask, MsgKind::Confirmation, {BtnYes, BtnCancel}, 0,
                                    QStringLiteral("Waveform Sampling")) != 0)
        return;
    // Declared outside the block because the closing message needs the name after the settings are
    // back.
    QString zipName;
    {
        TSamplingState saved(W.Items, W.Displays, W.Settings, W.Forms, W.Tuner);
        // One stamp is used for all four names, so the archive and its text files can be matched.
        const QString s = StampSuffix(true, UtcNow().toLocalTime());
        const QStringList files = {UserDir + QStringLiteral("FastSmpl") + s + QStringLiteral(".txt"),
                                   UserDir + QStringLiteral("MediSmpl") + s + QStringLiteral(".txt"),
                                   UserDir + QStringLiteral("SlowSmpl") + s + QStringLiteral(".txt")};
        zipName = UserDir + QStringLiteral("WForm") + s + QStringLiteral(".zip");

        // Runs are stopped and the autotune is switched off before the settings change, but after
        // TSamplingState has noted the autotune state.
        W.Run.ZmStop1Click();
        if (TKaPic* t = TunerView(W.Forms)) t->NastavAutotune(false);
        // SaveAsTxt is given these settings, so the files get a point whichever separator the user
        // has chosen.
        W.Settings.SeparForTxtSave = QLatin1Char('.');
        TVarPar& v = ZmWin->VarPar;
        v.Waveform = 1;
        // This call and the next change the same word, each its own part of it.
        SetTrgMeth(0, v.TrgMeth_AccLvl);
        SetRectAccLvl(5, v.TrgMeth_AccLvl);
        v.MinMaxTrgLvl = 50;
        v.IsCntOn = 1;
        if (QAction* a = W.Items.Item(QStringLiteral("sbOneShot"))) {
            a->setEnabled(true);
            a->setChecked(true);
        }
        // These three fields hold for all bursts; the loop below sets just Periods and TcntUs.
        TRectif& r = ZmWin->Rectif;
        r.Bsamples = true;
        r.RippleFreq = 50;
        r.Nvzoriek = 4001;
        struct Step {
            Word Periods;
            int32_t TcntUs;
            // Goes into the saved file as its info text and into the error box as the name of the
            // step.
            const char* Comment;
        } const steps[] = {{1, 16, "Fast sampling"}, {10, 992, "Medium sampling"}, {100, 992, "Slow sampling"}};
        // Steps and files are paired by index, so both lists must keep the same order and length.
        for (int i = 0; i < 3; ++i) {
            r.Periods = steps[i].Periods;
            r.TcntUs = steps[i].TcntUs;
            QString err;
            if (!MeasureAndSaveTxt(W, files[i], QString::fromLatin1(steps[i].Comment), err)) {
                ErrorBox(QString(), QStringLiteral("Waveform sampling stopped at \"") +
                                        QString::fromLatin1(steps[i].Comment) + QStringLiteral("\":\r\n") + err);
                // Leaving here restores the settings. Text files of the earlier steps stay in the
                // user folder: if the second step fails, the FastSmpl file remains.
                return;
            }
        }
        QString err;
        const int32_t z = ZipFiles(files, zipName, &err);
        if (z != 0) {
            // The text files stay where they are, so nothing measured is lost.
            ErrorBox(QString(), QStringLiteral("The archive \"") + zipName +
                                    QStringLiteral("\" could not be written") +
                                    (err.isEmpty() ? QString() : QStringLiteral(": ") + err) +
                                    QStringLiteral(".\r\nThe sampled files are kept in the user folder."));
            return;
        }
        // Reached only once the archive is written. Write permission is added first because
        // Windows refuses to delete a read-only file.
        for (const QString& f : files) {
            QFile::setPermissions(f, QFile::permissions(f) | QFileDevice::WriteOwner);
            QFile::remove(f);
        }
    }
    const QString done = QStringLiteral("Sampling Completed. Results zipped in\r\n    ") +
                         QFileInfo(zipName).fileName() + QStringLiteral("\r\nin User Folder.\r\nOpen User Folder?");
    // Index 0 is Yes; the user's settings are already back while this question waits.
    if (CurrentPrompts().MessageDlg(QString(), done, MsgKind::Confirmation, {BtnYes, BtnNo}, 0) == 0)
        TriggerOpenUserFolder(W.Items);
}

void RegisterWaveformSampling(const TWaveformSamplingRoles& W)
{
    // The handler keeps a copy of W, but its members are references, so the objects behind them
    // must outlive the binding.
    W.Items.Bind(QStringLiteral("miWformDeterm"), [W] { WaveformSampling(W); });
}
