#pragma once
// The model window: the controls of the simulated device and load, its "Model"
// section of the setup file, and the record source that the simulated link reads.
#include "simulator/device_model.h"
#include <QWidget>
#include <functional>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QHBoxLayout;
class QLineEdit;
class QListWidget;
class QListWidgetItem;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QTabWidget;
class TIniFile;

class QMdiArea;
class QMdiSubWindow;

class TZeMdlForm : public QWidget {
    Q_OBJECT
public:
    // Reads its setup from IniPath at once (ReadStp).
    TZeMdlForm(TTunerDescr& D, TTunerState& St, TModelDevice& Dev, const QString& IniPath,
               QWidget* Parent = nullptr, std::function<double()> Uniform = {});
    // Shows the window as a child of Area, where it was placed: a single border
    // and no border icons. Inside the main window its shortcuts keep working
    // while this window has the focus, as from any other child.
    QMdiSubWindow* ShowInMdiArea(QMdiArea* Area);
    ~TZeMdlForm() override;

    int32_t GetMobBytesAndTune(SmallInt Avg, TMdoBuf& Mdo) { return Model.GetMobBytesAndTune(Avg, Mdo); }
    void SetSmpl(bool Nuluj) { Model.SetSmpl(Nuluj); }
    void GetFreAndRo(SmallInt Avg, double& F, complex& Rinp, complex& Rloa)
    {
        Model.GetFreAndRo(Avg, F, Rinp, Rloa);
    }
    bool UseChart() const { return DutTypeIndex() == dutPlot; }
    void DrawChartWatermark() { if (OnDrawChartWatermark) OnDrawChartWatermark(); }

    void ReadStp(const QString& Cesta);
    void WriteStp(TIniFile& Ini);
    void bApplyClick();
    void CitajFre();
    void CitajAnim();
    // The File page's loader and its "Clear" (the page itself stays hidden).
    void bLoadResultsClick();
    void bClearResultsClick();
    int DutTypeIndex() const;
    void SetDutType(int T);

    TZeModel Model;
    QString IniPath;
    QString MdlResPath;

    // Notices to the rest of the program (all optional).
    std::function<void()> OnDrawChartWatermark;
    std::function<bool(complex&)> OnNeedChart;  // Plot: create the chart, give its point
    std::function<void()> OnCloseChart;
    std::function<void(Word, Word)> OnStepSizes; // the tuner view's two step sizes
    std::function<void()> OnClosed;               // the window is gone

    // Controls
    QTabWidget* pcModel = nullptr;
    QWidget *tsRefl = nullptr, *tsAnimRho = nullptr, *tsFile = nullptr, *tsFreq = nullptr;
    QRadioButton* rbType[4] = {};
    QGroupBox* gbDefined = nullptr;
    QLineEdit *edMag = nullptr, *edPha = nullptr, *edRhoUncert = nullptr, *edAddLine = nullptr;
    QComboBox* cbRfl = nullptr;
    QSpinBox* udPha = nullptr;
    QCheckBox* cbAddLine = nullptr;
    QSpinBox *udMagC = nullptr, *udPhaC = nullptr, *udMag1 = nullptr, *udPha1 = nullptr,
             *udMag2 = nullptr, *udPha2 = nullptr, *udDwell = nullptr;
    QComboBox *cbMagStep = nullptr, *cbPhaStep = nullptr;
    QCheckBox *cbReverseMag = nullptr, *cbReversePha = nullptr, *cbNoSpiral = nullptr;
    QLineEdit *edFre = nullptr, *edFuncert = nullptr, *edTemp = nullptr, *edTuncert = nullptr,
              *edPow = nullptr, *edPuncert = nullptr;
    QListWidget* cblErrors = nullptr;
    QSpinBox* udPause = nullptr;
    QPushButton *bApply = nullptr, *bHelp = nullptr, *bClose = nullptr;

protected:
    void closeEvent(QCloseEvent* E) override;

private:
    // What is placed on the screen: the MDI frame around this window, if any.
    QWidget* Frame();
    void BuildControls();
    // The pages of pcModel, in their order, and the row below them.
    void BuildDutPage();
    void BuildAnimationPage();
    void BuildFilePage();
    void BuildMorePage();
    QHBoxLayout* BuildButtonRow();
    void RhoTypeClick();
    void ReadMagnitude();
    void ReadPhase();
    void ShowMagnitude();
    void FillEdits();
    void ChecksFromErrByte();
    void ErrorItemChanged(QListWidgetItem* Item);
    void NoSpiralClick();
    bool updating_ = false;
};
