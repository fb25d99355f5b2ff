#pragma once
// How the device samples: continuous wave, rectified or pulsed (one page each),
// with the trigger, pre-trigger, counter and single-shot settings below. Works
// on copies of the device object's records and of two settings of the main
// window, corrects every input to its bounds, lists the corrections in one
// message, and writes the copies back only on "&Apply".
#include "device/device_params.h"
#include "device/sampling_records.h"
#include <QDialog>

class QAction;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;
class TIniFile;

class TZeSamplForm : public QDialog {
    Q_OBJECT
public:
    explicit TZeSamplForm(QWidget* Owner);

    // The records the dialog edits and the main window's two settings.
    void AssignPointers(TFixPar* Fix, TVarPar* Var, TRectif* Rect, TPulsed* Puls, int32_t* Pretrg,
                        QAction* OneShotBtn);
    // Takes the working copies from the records and shows them on the page of
    // the current waveform.
    void TakeCopies();
    void NaplnVsetko();
    // Reads the shown page and the common panel into the copies, corrected to
    // their bounds, refills the page and reports the corrections.
    void ReadInputs();
    void ReadStp(TIniFile& Ini);
    void WriteStp(TIniFile& Ini);

    TFixPar* fPFix = nullptr;
    TVarPar* fPVar = nullptr;
    TRectif* fPRect = nullptr;
    TPulsed* fPPuls = nullptr;
    int32_t* fPPretrg = nullptr;
    QAction* fOneShotBtn = nullptr;
    TFixPar MyFix;
    TVarPar MyVar;
    TRectif MyRect;
    TPulsed MyPuls;
    int32_t MyPreTrg = 0;
    bool MyOneShot = false;
    int32_t MyTrgMethod = 0;
    QString error_str;

    QTabWidget* pcWform = nullptr;
    // CW page
    QLineEdit* edCwN = nullptr;
    QLineEdit* edCwFs = nullptr;
    QLineEdit* edCwTc = nullptr;
    QLineEdit* edCwTsampl = nullptr;
    QLineEdit* edCwStep = nullptr;
    QLabel* lbCwLong = nullptr;
    QPushButton* bCwDef = nullptr;
    // Rectified page
    QLineEdit* edRpFreq = nullptr;
    QLineEdit* edRpPeri = nullptr;
    QLineEdit* edRcN = nullptr;
    QLineEdit* edRcAcc = nullptr;
    QLineEdit* edRcTc = nullptr;
    QLineEdit* edRcTsampl = nullptr;
    QLineEdit* edRcFs = nullptr;
    QLineEdit* edRcStep = nullptr;
    QCheckBox* cbRcSampl = nullptr;
    QPushButton* bRcDef = nullptr;
    // Pulsed page
    QLineEdit* edPuTs = nullptr;
    QComboBox* cbPuTsUnit = nullptr;
    QLineEdit* edPuN = nullptr;
    QLineEdit* edPuTmax = nullptr;
    QComboBox* cbPuTmaxUnit = nullptr;
    QLineEdit* edPuAcc = nullptr;
    QLineEdit* edPuTc = nullptr;
    QLineEdit* edPuFs = nullptr;
    QLineEdit* edPuStep = nullptr;
    QCheckBox* cbPuSampl = nullptr;
    QPushButton* bPuDef = nullptr;
    // Common panel
    QLineEdit* edTrgLvl = nullptr;
    QLineEdit* edPreTrg = nullptr;
    QCheckBox* cbFreeRun = nullptr;
    QCheckBox* cbCntOn = nullptr;
    QCheckBox* cbOneShot = nullptr;
    QPushButton* bApply = nullptr;
    QPushButton* bCancel = nullptr;
    QPushButton* bHelp = nullptr;
    QPushButton* bRefresh = nullptr;

protected:
    void showEvent(QShowEvent* E) override;

private:
    void BuildCwPage();
    void BuildRectPage();
    void BuildPulsPage();
    void BuildCommonPanel(QWidget* Panel);
    void ApplyPageRule();
    void FillCw();
    void FillRect();
    void FillPuls();
    void FillCommon();
    void FillShownPage();
    void ReportCorrections();
    void bApplyClick();
    void SetCwDefaults();
    void SetRectDefaults();
    void SetPulsDefaults();
    // The counter, trigger, pre-trigger and single-shot defaults of the two
    // triggered waveforms.
    void SetTriggeredDefaults();
};

// The dialog's one instance while the main window exists (made at its first showing).
TZeSamplForm* ZeSamplForm();
