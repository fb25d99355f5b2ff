#pragma once
// The wait window kept up during long device operations; the command layer
// adds lines to it while it is shown. Non-modal: its owner pumps events.
#include <QWidget>

class QLabel;
class QProgressBar;

// The system animations the windows may ask for; here every kind shows the
// same busy indicator.
enum TCommonAVI { aviNone, aviFindFolder, aviFindFile, aviFindComputer, aviCopyFiles,
                  aviCopyFile, aviRecycleFile, aviEmptyRecycle, aviDeleteFile };

class TCakaj : public QWidget {
    Q_OBJECT
public:
    explicit TCakaj(QWidget* parent = nullptr);
    ~TCakaj() override;

    // Adds a line (after emptying the message when Clr); a failure to show it
    // never stops the caller.
    void PisSpravu(const QString& Msg, bool Clr);

    QLabel* lbSprava;
    QProgressBar* Animate;
    QString FullMsg;              // the lines shown, joined by CR LF
    TCommonAVI Avi = aviFindComputer;
    int StopFrame = 8;
};

// The one wait window while it is shown.
extern TCakaj* Cakaj;

// Shows the wait window (reusing one that is up); empty Caption: "Wait please...".
void ShowWait(const QString& Caption, const QString& Msg, TCommonAVI Avi = aviFindComputer,
              int StopFrame = 8);
void FreeWait();
