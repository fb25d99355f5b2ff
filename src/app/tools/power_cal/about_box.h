#pragma once
// The about box: the program's name, version and file, and the connected
// device's hardware, firmware and peak power, from the device object's texts.
#include <QDialog>

class QFrame;
class QLabel;
class QPushButton;

class TZeAbt : public QDialog {
    Q_OBJECT
public:
    explicit TZeAbt(QWidget* Owner);

    QLabel* imgPgmIco = nullptr;
    QLabel* lbPgmName = nullptr;
    QLabel* lbPgmInfo = nullptr;
    QLabel* lbExeInfo = nullptr;
    QLabel* lbInstallNewZelsoft = nullptr;
    QFrame* Bevel1 = nullptr;
    QLabel* lbServer = nullptr;
    QLabel* lbHwInfo = nullptr;
    QLabel* lbFwInfo = nullptr;
    QLabel* lbBestSrv = nullptr;
    QLabel* lbOptInfo = nullptr;
    QLabel* lbAuxInfo = nullptr;
    QPushButton* bOK = nullptr;

    // Fills the texts from the device object and lays the box out around them.
    void FormShow();

private:
    void LayOut();
};
