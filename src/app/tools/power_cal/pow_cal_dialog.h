#pragma once
// The user calibration factor of the power reading: the user picks a multiplier
// of the present factor, linear or in dB, kept so that the product stays within
// 0.1..10, and writes the product to the device (or resets it to unity).
#include <QDialog>

class QLabel;
class QPushButton;
class QRadioButton;

class TPowCal : public QDialog {
    Q_OBJECT
public:
    explicit TPowCal(QWidget* Owner);

    double OriPowCorr = 1;   // the factor when the dialog opened; "Cancel" puts it back
    double LinCalFact = 1;
    double LogCalFact = 0;   // dB
    double LinMultMax = 10, LinMultMin = 0.1;
    double LogMultMax = 10, LogMultMin = -10;
    double LinMult = 1, LogMult = 0;

    // The bounds the "&Modify" prompt offers for the form chosen now (linear or dB).
    void MultiplierBounds(double& Lo, double& Hi) const;

    QLabel* lbCurrCal = nullptr;
    QLabel* lbNewCal = nullptr;
    QLabel* lbMult = nullptr;
    QRadioButton* rbLin = nullptr;
    QRadioButton* rbLog = nullptr;
    QPushButton* bWrite = nullptr;
    QPushButton* bRestore = nullptr;
    QPushButton* bModify = nullptr;
    QPushButton* bCancel = nullptr;
    QPushButton* bHelp = nullptr;

private:
    void ShowMult();
    void bModifyClick();
    void bWriteClick();
    void bRestoreClick();
    void bCancelClick();
};

// "&Pow Cal Factor": refused while the device reports an identity error,
// otherwise the dialog, modal.
void ShowPowCalDialog(QWidget* Owner);
