#pragma once
// "Trace Properties": the line and marker attributes of the traces of one
// display window, which traces are visible, and its Persist and Clear-and-Go
// switches, on private copies with a live preview.
#include "plots/draw_attrib.h"
#include <QDialog>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QListWidget;
class QPushButton;
class QSpinBox;
class TCanvas;
class TDispl;
class TGDisplForm;
class TImageBox;

class TDlgAttr : public QDialog {
    Q_OBJECT
public:
    int32_t Ntraces = 0;
    TGDisplForm* SenderForm = nullptr;
    TDispl* Displ = nullptr;
    TTracesAttrib AtrBuf;
    bool PersBuf = false, ClrGoBuf = false;
    TTraceTitles Mena;
    int32_t SelTrace = 0;

    QComboBox* cobTraces = nullptr;
    TImageBox* pbPreview = nullptr;
    QListWidget* cblVisibleTraces = nullptr;
    QCheckBox* cbLineVisi = nullptr;
    QPushButton* bLineColor = nullptr;
    QSpinBox* udLineW = nullptr;     // edit and up-down in one
    QComboBox* cobLStyle = nullptr;
    TImageBox* dgTvarBodu = nullptr;
    QCheckBox* cbDotsVisi = nullptr;
    QCheckBox* cbMoving = nullptr;
    QCheckBox* cbPix = nullptr;
    QSpinBox* udDotSize = nullptr;
    QSpinBox* udDLineW = nullptr;
    QCheckBox* cbBorder = nullptr;
    QPushButton* bBorderColor = nullptr;
    QSpinBox* udBwidth = nullptr;
    QCheckBox* cbTransp = nullptr;
    QPushButton* bFillColor = nullptr;
    QCheckBox* cbPersist = nullptr;
    QCheckBox* cbClrGo = nullptr;
    QPushButton* bOK = nullptr;
    QPushButton* bCancel = nullptr;
    QPushButton* bHelp = nullptr;

    static constexpr int ShapeCell = 16;

    explicit TDlgAttr(QWidget* Parent = nullptr);

    // The window to edit; loads the working copies from it.
    void AssignSenderForm(TGDisplForm* Fm);
    void FormShow();
    void ShowSelTrace();
    void PaintPreview(TCanvas& C);
    void DrawShapeCell(TCanvas& C, int Col, int Row);
    void SelectShape(int Col, int Row);
    void bOKClick();

private:
    // The dialog's groups, built in the order they are shown.
    QGroupBox* BuildVisibleTracesGroup();
    QGroupBox* BuildLineGroup();
    QGroupBox* BuildMarkersGroup();
    // Persist, Clear and Go and the buttons, with the three groups placed.
    void BuildSwitchesAndButtons(QGroupBox* Traces, QGroupBox* Line, QGroupBox* Markers);
    void ConnectTraceChoice();
    void ConnectEdits();
    TDrawAttrib& Sel() { return AtrBuf[size_t(SelTrace)]; }
    void Changed();
    void PickColor(TColor& C);
    bool loading_ = false;
};

// The program's one "Trace Properties" dialog, when the program entry has made it.
extern TDlgAttr* DlgAttr;
