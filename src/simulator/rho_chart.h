#pragma once
// The chart "DUT Reflection Coefficient": a polar chart of the reflection plane
// on which a left-button drag (or the two edits) sets the simulated DUT
// reflection of the model window, optionally shaded with the borders of the
// areas the tuner can reach or match. Drawn directly with QPainter.
#include "common/complex_math.h"
#include "simulator/tuner_model.h"
#include <QPoint>
#include <QRect>
#include <QStringList>
#include <QWidget>
#include <array>
#include <functional>

class QButtonGroup;
class QMdiArea;
class QMdiSubWindow;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class TIniFile;
class TZeMdlForm;
class TRhoChart;

// The paint box: forwards painting and the mouse to the chart.
class TRhoPaintBox : public QWidget {
public:
    explicit TRhoPaintBox(TRhoChart& Chart, QWidget* Parent);

protected:
    void paintEvent(QPaintEvent*) override;
    void mousePressEvent(QMouseEvent* E) override;
    void mouseMoveEvent(QMouseEvent* E) override;
    void mouseReleaseEvent(QMouseEvent* E) override;

private:
    TRhoChart& chart_;
};

class TRhoChart : public QWidget {
    Q_OBJECT
public:
    // Reads its section of the model window's setup file (ReadStp).
    TRhoChart(TZeMdlForm& Mdl, QWidget* Parent = nullptr);
    ~TRhoChart() override;
    // Shows the window as a child of Area at its remembered place.
    QMdiSubWindow* ShowInMdiArea(QMdiArea* Area);

    // The stub step of an Ndiv-point quantisation of the full travel.
    void GetStubInfo(int Ndiv, int& MotSteps, double& MmStep) const;
    // Fetches the area borders again and redraws (while visible).
    void PutWtrMark();
    void WriteStp(TIniFile& Ini);
    void ReadStp(TIniFile& Ini);

    // Plane <-> pixel of the paint box at the current polar radius.
    QPoint PlaneToPixel(const complex& Rho) const;
    complex PixelToPlane(const QPoint& P) const;
    double PolarRadius() const;

    void bGoClick();
    void bExportAreaClick();
    void rgSmithRClick();
    void rgWmarkClick();

    complex MouseRho{0, 0};
    double fMag = 0, fDeg = 0;
    int X1 = 0, X2 = 0, x0 = -100, y0 = -100;
    int BodSize = 3;
    double Stred = 0, Dlzka = 0, Rshift = 0, Rmult = 1, Pshift = 0, Pmult = 1;
    bool Aktivny = false, MatchAreaOn = false;
    TRhoArea RhoArea{};
    std::array<std::array<QPoint, 100>, 2> Wmark{};
    int Medzera = 2;
    int MinClientHeight = 0;

    // Told with false when the window is gone (the window manager's flag).
    std::function<void(bool)> OnAssigned;
    // The lines of the area export file.
    QStringList AreaExportLines() const;

    QWidget *pnlChart = nullptr, *pnlControls = nullptr;
    TRhoPaintBox* pbRho = nullptr;
    QGroupBox *rgSmithR = nullptr, *rgWmark = nullptr, *rgRef = nullptr;
    QButtonGroup *grSmithR = nullptr, *grWmark = nullptr, *grRef = nullptr;
    QLineEdit *edMag = nullptr, *edDeg = nullptr;
    QPushButton *bGo = nullptr, *bExportArea = nullptr, *bExportHills = nullptr;
    QLabel* pVswr = nullptr;

protected:
    void showEvent(QShowEvent* E) override;
    void resizeEvent(QResizeEvent* E) override;
    void closeEvent(QCloseEvent* E) override;
    void keyPressEvent(QKeyEvent* E) override;
    bool eventFilter(QObject* O, QEvent* E) override;

private:
    friend class TRhoPaintBox;
    void FormShow();
    void Scale();
    void FetchArea();
    void MapArea();
    void UpdateEdits();
    void PlaceMarker();
    void SetFromMouse(const QPoint& P);
    // The chosen coefficient: edits, the model's DUT when it follows the chart, marker.
    void SetMouseRho(const complex& Rho);
    void Paint(QPaintEvent*);
    void DrawAreas(class QPainter& Cv);
    QString FrequencyText() const;

    QPoint at_;
    TZeMdlForm& mdl_;
};
