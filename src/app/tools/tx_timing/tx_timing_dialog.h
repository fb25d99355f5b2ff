#pragma once
// When the device sends its results: the measurement, results-refresh and
// motor-data periods and the mask of events that make it send. Works on copies
// and sends them on "&Apply".
#include "device/build_profile.h"
#include "device/daq_records.h"
#include "device/device_params.h"
#include <QDialog>
#include <array>

class QCheckBox;
class QGroupBox;
class QLineEdit;
class QPushButton;
class TZmWin;

class TTxTimingForm : public QDialog {
    Q_OBJECT
public:
    // Profile: the program the dialog belongs to (the simulator reports no steps).
    // Device: whose values the dialog shows; none without one.
    TTxTimingForm(QWidget* Owner, const TBuildProfile& Profile, const TZmWin* Device);

    TDaqStp_win DqStp;
    TVarPar VPar;
    int32_t MotPer = 0;
    std::array<bool, 3> mok{};   // the sending steps of the last "&Apply"

    // Copies the device object's records into the working copies and shows them.
    void PrevezmiNapln();
    void ShowSetupResult();
    // The mask the three boxes make now.
    Byte MaskFromBoxes() const;

    QLineEdit* edOnPeri = nullptr;
    QLineEdit* edTxPeri = nullptr;
    QLineEdit* edMotPeri = nullptr;
    QGroupBox* gbMask = nullptr;
    QCheckBox* cbZmData = nullptr;
    QCheckBox* cbZmTime = nullptr;
    QCheckBox* cbMotTime = nullptr;
    QPushButton* bHelp = nullptr;
    QPushButton* bDefaults = nullptr;
    QPushButton* bCancel = nullptr;
    QPushButton* bApply = nullptr;

private:
    void ShowValues();
    void ShowMaskCaption(Byte M);
    void bApplyClick();
    void bDefaultsClick();

    TBuildProfile profile_;
    const TZmWin* device_;
};

// "SEND EVENT MASK: %2d = %s" of the low three bits of M.
QString TxMaskCaption(Byte M);

// "TX Timing...": the dialog, modal (the service edition has none to show).
void ShowTxTimingDialog(QWidget* Owner, const TBuildProfile& Profile, const TZmWin& Device);
