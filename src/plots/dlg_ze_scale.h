#pragma once
// "Plot Scaling": X and Y spans of a Cartesian display, the polar radius, the
// Smith and oven zoom, the Integral switch, the automatic X range; and the X
// axis adaptation to the points per sweep.
#include <QDialog>
#include <cstdint>

class QButtonGroup;
class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class TDispl;

class TDlgZeScale : public QDialog {
    Q_OBJECT
public:
    TDispl* SenderDispl = nullptr;
    int32_t Npts = 0;
    double Xmin = 0, Xmax = 100, Ymin = 1, Ymax = 10;
    double PolarR = 1;
    int32_t SmithZoom = 0;
    bool Kruhovy = false, Pravouhly = true, Polar = false, Smith = false;

    QGroupBox* gbX = nullptr;
    QGroupBox* gbY = nullptr;
    QLabel* lXmax = nullptr;
    QLabel* lXmin = nullptr;
    QLabel* lPoints = nullptr;
    QLabel* lYmax = nullptr;
    QLabel* lYmin = nullptr;
    QLineEdit* edXmax = nullptr;
    QLineEdit* edXmin = nullptr;
    QLineEdit* edPoints = nullptr;
    QCheckBox* cbAutoX = nullptr;
    QLineEdit* edYmax = nullptr;
    QLineEdit* edYmin = nullptr;
    QCheckBox* cbCeleY = nullptr;
    QGroupBox* rgSmithR = nullptr;
    QButtonGroup* rgSmithRGroup = nullptr;
    QGroupBox* gbPolar = nullptr;
    QLineEdit* edPolarR = nullptr;
    QPushButton* bOK = nullptr;
    QPushButton* bAutoscale = nullptr;
    QPushButton* bBack = nullptr;
    QPushButton* bDefault = nullptr;
    QPushButton* bCancel = nullptr;
    QPushButton* bHelp = nullptr;

    explicit TDlgZeScale(QWidget* Parent = nullptr);

    // The display to edit and the points of the current sweep; loads the controls.
    void AssignSenderDispl(TDispl* D, int32_t PointsPerSweep);
    // The X axis of the assigned display follows the points per sweep; true when
    // that axis is the sample index.
    bool ZmenOsX(int32_t PointsPerSweep);

    void FormShow();
    void ApplyValues();
    void ShowRectValues();
    void ShowCircValues();
    void ReadRectValues();
    void ReadCircValues();
    void EnableControls();
    void FocusFirstEdit();

    void done(int r) override;

private:
    // The steps of the constructor, in the order the widgets are made.
    void BuildXAxisGroup();
    void BuildYAxisGroup();
    void BuildSmithGroup();
    void BuildPolarGroup();
    void BuildButtons();
    void LayOutGroups();
    void ConnectControls();

    void bOKClick();
    void bAutoscaleClick();
    void bDefaultClick();
    void bBackClick();
    void bHelpClick();
};

// The upper end of the automatic X span for the points per sweep (the lower is 0).
double AutoXmax(int32_t PointsPerSweep);

// The program's one "Plot Scaling" dialog, when the program entry has made it.
extern TDlgZeScale* DlgZeScale;
