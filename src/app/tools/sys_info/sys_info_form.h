#pragma once
// "System Info": the identity and parameters of the selected device, its tuner,
// the stub motors and the autotune settings, in two-column tables on the pages
// of a page control, with a sketch of the tuner; a click on an autotune row
// changes that setting. Section "SysInfoForm".
#include "app/tools/sys_info/sys_info_tables.h"
#include "app/tools/tool_window.h"
#include <QColor>
#include <functional>

class QLabel;
class QPushButton;
class QTabWidget;
class QTableWidget;

class TSysInfoForm : public TToolWindow {
    Q_OBJECT
public:
    explicit TSysInfoForm(const TToolHost& Host);
    ~TSysInfoForm() override;

    QString TunMemPath = QStringLiteral("Tun.mem");
    QString TunTnsPath = QStringLiteral("Tun.tns");

    void FillSgAll();
    void FillSgZmDev();
    void FillSgKaDev();
    void FillSgMot();
    void FillSgAuto();
    void FillSketchLabels();
    // New motor range and autotune table after autotune changes.
    void UpdateAtParams();
    // UpdateAtParams, and the tuner view follows the new parameters.
    void UpdateAtAndKaPicParams();
    void SetTarget();
    void SetToler();
    void SetTuningPause();
    void SetSmooth();
    void SetWaitForRF();
    void SetDelay();
    void SetHyst();
    void SetDefaults();
    // The simulator's row 7: the maximum magnitude the model tunes to.
    void AtSetMaxMag();
    // What a mouse release on row Row of the autotune table does (-1: below the rows).
    void AutotuneRowClicked(int Row);
    // The simulator's motor row 1: the maximum stub insertion of the model.
    void SetMaxStubInsertion();
    // The simulator's "Load &Mem": a tuner memory file into the model.
    void bLoadMemClick();
    void ReadStp(TIniFile& Ini) override;
    void WriteStp(TIniFile& Ini) override;

    QTabWidget* pcTunStp = nullptr;
    QTableWidget* sgZmDev = nullptr;
    QTableWidget* sgKaDev = nullptr;
    QTableWidget* sgMot = nullptr;
    QTableWidget* sgAuto = nullptr;
    QWidget* tsSketch = nullptr;
    QLabel* imSketch = nullptr;
    QLabel* lbD1 = nullptr;
    QLabel* lbD2 = nullptr;
    QLabel* lbD3 = nullptr;
    QLabel* lbLtotal = nullptr;
    QLabel* lbLcal = nullptr;
    QLabel* lbHmax = nullptr;
    QPushButton* bHelp = nullptr;
    QPushButton* bLoadMem = nullptr;
    QPushButton* bLoadTns = nullptr;

protected:
    bool eventFilter(QObject* O, QEvent* E) override;

private:
    QTableWidget* NewGrid(QWidget* Page, const char* Name, int Rows);
    void SizeGrid(QTableWidget* G, bool Autotune);
    void ShowRows(QTableWidget* G, const TInfoRows& Rows);
    void WidenFor(const QTableWidget* G);
    void pcTunStpChange();
    bool SimEdits() const;
    // After the model's tuner changed: motor range, tables, watermark, tuner view.
    void TunerChangedInModel();

    int winW = 0;  // the window's width: its first width, or more for wide values
};

// The fill colours of the sketch's guide and stubs.
inline const QColor SketchGuideColor{210, 210, 230};
inline const QColor SketchStubColor{150, 150, 170};

// The window while it exists.
TSysInfoForm* SysInfoForm();
