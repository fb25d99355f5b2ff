#pragma once
// "Stubs Motion Scenario": pages of stub settings that the user edits, stores
// in scenario files and plays, moving the stubs row by row; with "Measure" on
// every row is also measured (scenario_measure.cpp), and "Run Tuner Test..."
// repeats the scenario recording every record. Section "KaSceForm".
#include "app/tools/tool_window.h"
#include "common/complex_math.h"
#include "device/measurement_record.h"
#include "device/scenario_file.h"
#include <QFile>
#include <QStringList>
#include <array>
#include <functional>
#include <memory>
#include <random>
#include <vector>

class QMenu;
class QAction;
class QStatusBar;
class QTabWidget;
class QToolBar;
class QToolButton;
class TPositSGrid;

class TKaSceForm : public TToolWindow {
    Q_OBJECT
public:
    // Items, the host's displays and Settings: the main window's, for a measured
    // run (its "Open User Folder" item, the redraw at the end, the separator of
    // its text files); null without a main window.
    explicit TKaSceForm(const TToolHost& Host, TMainItems* Items = nullptr, const TSharedSettings* Settings = nullptr);
    ~TKaSceForm() override;

    // Page of the tab sheet i, and the active one.
    TPositSGrid* Grid(int i) const;
    TPositSGrid* ActiveGrid() const;
    int PageCount() const;
    QString PageName(int i) const;
    QStringList PageNames() const;

    void PisSBar1(const QString& Msg);
    void ClrSBar1();
    void ReadStp(TIniFile& Ini) override;
    void WriteStp(TIniFile& Ini) override;
    // The pages into a scenario file; false (after an error box) when it could not be saved.
    bool WriteSceFile(const QString& FileName);
    bool ReadSceFile(const QString& FileName, bool ValidateOnly);
    int32_t SetStubsFromRow(TPositSGrid* G, int Row, bool WaitFlag);
    void EnableSceControls(bool On);
    void FillRandom(int Count, int Period, int Dwell, bool Synchro, bool AddZero, bool AddMax);
    void SeedRandom(uint32_t Seed) { rng_.seed(Seed); }
    // Random(N): 0 .. N - 1.
    int Random(int N);

    // Page operations.
    void NewPage();
    void CopyPage();
    void RenamePage();
    void ClearPage();
    void DeletePage();
    void DeleteAll();
    void sbAddClick();
    void sbDelClick();
    void sbOpenClick();
    void sbSaveClick();
    // "Play/Stop Scenario": a press while a scenario runs only asks it to stop.
    void sbPlayClick();
    void RunScenario(bool Measure);
    // Whether the device the play began on is still the selected one, and
    // whether the play goes on: that, and no stop was asked.
    bool OnPlayDevice() const;
    bool PlayGoesOn() const;
    void PlainRun();
    // Measured runs and the tuner test.
    void RunMeasuredScenario();
    bool PrepareTest();
    bool OpenOutputFiles();
    void miTunerTestClick();
    // The user folder's automatic file of this program.
    QString AutoFileName() const;

    int32_t MmToSteps(double Mm) const;
    double StepsToMm(int32_t Steps) const;

    int MinWidth = 0, MaxWidth = 0;
    bool SceBezi = false, SceMaKoncit = false, fKaTestRunning = false;
    QString TmpFrmCaption = QStringLiteral("Scenario");
    int CreatedTabCount = 0;
    QString ScenarioPath, SceInfo;
    Word RndCount = 10, Tdwell_ms = 500, AddPeriod = 50;
    int32_t FMeasPerPosit = 1;
    QStringList AuxilSceStrings;
    QString FSceMeasFile = QStringLiteral("Zuzar01.txt"), FSceMeasInfo;

    // Measured-run state: the records of the current row and their statistics.
    enum TVelicinaD { f, pi, pr, pa, t, e };
    enum TVelicinaC { ri, rl };
    std::vector<TZresults> ZelArray;
    std::array<std::vector<double>, 6> xx;
    std::array<std::vector<complex>, 2> Rho;
    std::array<double, 6> MeanF{}, DeviF{};
    std::array<complex, 2> MeanC{};
    std::array<double, 2> RDeviC{};
    TZresults Statis{};
    // The statistics of ZelArray's records into MeanF .. Statis.
    void RowStatistics();

    QToolBar* tbSce = nullptr;
    QToolButton *sbPlay = nullptr, *sbAdd = nullptr, *sbDel = nullptr, *sbMeasure = nullptr, *sbCyclic = nullptr,
                *sbClr = nullptr, *sbOpen = nullptr, *sbSave = nullptr, *sbRnd = nullptr, *sbHelp = nullptr,
                *sbCreateSce = nullptr;
    QTabWidget* pcPolohy = nullptr;
    QStatusBar* SBar1 = nullptr;
    QMenu* pmSce = nullptr;
    QAction *miRest = nullptr, *miDwellAll = nullptr, *miCount = nullptr, *miSynchro = nullptr, *miAddZero = nullptr,
            *miAddMax = nullptr, *miAddPeriod = nullptr, *miFillRnd = nullptr, *miAutoFill = nullptr,
            *miCreateSce = nullptr, *miMeasPerPosit = nullptr, *miMeasure = nullptr, *miTunerTest = nullptr,
            *miNewPage = nullptr, *miRenamePage = nullptr, *miCopyPage = nullptr, *miClrPage = nullptr,
            *miDeletePage = nullptr, *miDelAll = nullptr;

    static inline const QString Section = QStringLiteral("KaSceForm");

protected:
    void showEvent(QShowEvent* E) override;
    // A close during a play ends the play after the current row.
    void StopLoop() override { SceMaKoncit = true; }

private:
    TMainItems* items_;
    TMainDisplays* displays_;
    int32_t playDevice_ = 0;   // the selected device when the play began
    const TSharedSettings* settings_;
    void BuildToolBar();
    void BuildPopup();
    void PopupShowing();
    TPositSGrid* AddPage(const QString& Caption);
    // True when one more page may be added; else says why (the page bound).
    bool RoomForPage() const;
    void DwellCellPrompt(TPositSGrid* G, int Row);
    void SetCaptionFromFile(const QString& FileName);
    void SetMeasure(bool On);
    void WriteEndBlock(QFile* Out, const QString& StartText, const QString& EndText);

    // The steps of a play that both runs share.
    void ShowPlayProgress(TPositSGrid* G, int& Pass);   // status text; every 10th pass the grid scrolls on
    int32_t PlayRow(TPositSGrid* G, bool WaitFlag);     // stubs to the played row, then its dwell; the move's result
    void NextPlayedRow(TPositSGrid* G, int& Pass);      // cyclic past the last row; then pending events
    void EndPlay(TPositSGrid* G, bool SelectPlayedRow); // back on the last played row, controls enabled again

    // The steps of a measured run.
    struct TRunCounters {
        int Pass = 0, MeasNo = 0, MotErrCount = 0, Consecutive = 0;
        int32_t MoveResult = 0;
        bool Persisting = false, Aborted = false;
    };
    void WriteRunHeaders();
    void PrepareLastSweep(const TPositSGrid& G);
    void MeasureRow(TRunCounters& C, double Stamp);
    // One record into the results file, or the question after an invalid one; whether it was valid.
    bool TakeRecord(int K, TRunCounters& C, double Stamp);
    void WatchMotors(Byte MotErr, TRunCounters& C);
    void WriteRowStatistics(int Row, double Stamp);
    QString RunEndText(const TPositSGrid& G, const TRunCounters& C) const;
    QString CloseOutputFiles(const QString& StartText, const QString& EndText);
    void ReportRunEnd(const QString& EndText, const QString& WriteError);

    std::mt19937 rng_;
    bool firstShown_ = false;
    std::unique_ptr<QFile> Out1, Out2;
};

// Registers the window with the window manager and binds the Tuner menu's
// "&Scenario...".
void RegisterScenarioWindow(TMainItems& Items, const TToolHost& Host, const TSharedSettings& Settings);
