#pragma once
// The device's data acquisition: how often the signal, its offset, the
// frequency and the temperature are measured, the ADC ranges of signal and
// offset, and the temperature averaging. Works on copies, sends them on
// "&Apply" and then shows what the device object holds.
#include "app/tools/acq_setup/daq_range_lists.h"
#include "device/build_profile.h"
#include "device/daq_records.h"
#include "device/device_params.h"
#include <QDialog>
#include <array>

class QButtonGroup;
class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class TZmWin;

class TMstpForm : public QDialog {
    Q_OBJECT
public:
    // Profile: the program the dialog belongs to (the simulator reports no steps).
    // Device: whose values the dialog shows; none without one.
    TMstpForm(QWidget* Owner, const TBuildProfile& Profile, const TZmWin* Device);

    // "Auto" and the device's ranges; empty until the first showing builds them.
    TDaqRangeLists Ranges;
    TDaqStp_win DqStp;
    TVarPar VPar;
    std::array<bool, 6> mok{};

    // Builds the range lists once, then loads and shows the device object's values.
    void FormShow();
    void PrevezmiNapln();
    void ShowSetupResult();
    // The enabling rule; OnEditExit: the offset period edit was left (or the
    // dialog shown), which also decides whether "Range as Signal " may be used.
    void EnableRule(bool OnEditExit);

    QGroupBox* gbSignal = nullptr;
    QGroupBox* gbOffset = nullptr;
    QGroupBox* gbFreq = nullptr;
    QGroupBox* gbTemp = nullptr;
    QLineEdit* edOnPeri = nullptr;
    QLineEdit* edOfsPeri = nullptr;
    QLineEdit* edFperi = nullptr;
    QLineEdit* edTperi = nullptr;
    QLineEdit* edTrpt = nullptr;
    QGroupBox* rgOnRng = nullptr;
    QGroupBox* rgOfsRng = nullptr;
    QButtonGroup* onRngButtons = nullptr;
    QButtonGroup* ofsRngButtons = nullptr;
    QCheckBox* cbEqual = nullptr;
    QLabel* lbMethod = nullptr;
    QLabel* lbHowOnOff = nullptr;
    QPushButton* bApply = nullptr;
    QPushButton* bDefaults = nullptr;
    QPushButton* bHelp = nullptr;
    QPushButton* bClose = nullptr;

protected:
    void showEvent(QShowEvent* E) override;
    bool eventFilter(QObject* O, QEvent* E) override;

private:
    void BuildRangeLists();
    void LayOut();
    void ShowValues();
    void bApplyClick();
    void bDefaultsClick();
    void SelectPosition(QButtonGroup* G, int Range);
    int ChosenRange(const QButtonGroup* G, int Shown, bool Clicked) const;

    // A range item was clicked since the values were last shown.
    bool onRngClicked = false;
    bool ofsRngClicked = false;
    TBuildProfile profile_;
    const TZmWin* device_;
};

// The name of a signal and offset handling (0 "Off", 1 "On", 2 "On-Off").
QString AkoOnOffName(Byte V);

// "DAQ Setup...": the dialog, modal (the service edition's closes at once).
void ShowMstpDialog(QWidget* Owner, const TBuildProfile& Profile, const TZmWin& Device);
