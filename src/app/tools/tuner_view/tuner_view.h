#pragma once
// "Tuner View": the three-stub tuner drawn between generator and load, whose
// stubs the user moves by dragging, by held step buttons (a 100 ms timer per
// stub repeats the step), by the zero and maximum buttons or by typing a
// position; its tool bar homes the stubs, switches and runs the autotune, reads
// the positions back and opens the scenario window. Section "TunPic".
#include "app/tools/tool_window.h"
#include "app/tools/tuner_view/position_text.h"
#include "app/tools/tuner_view/tuner_layout.h"
#include "common/constants.h"
#include <array>

class QLabel;
class QTimer;
class QToolBar;
class QToolButton;
class TMainItems;
class TShape;
struct TMotorReport;

class TKaPic : public TToolWindow {
    Q_OBJECT
public:
    explicit TKaPic(const TToolHost& Host);
    ~TKaPic() override;

    enum TSmer { Dolu, Hore };  // deeper (larger positions), towards 0

    void ShowMotPositAll(bool ForceJe);
    void ShowMotPosit(int mo);
    // The stubs and their motor status as a motor record reported them.
    void ShowMotors(const TMotorReport& M);
    int32_t ReadAndShowStubPosit();
    int32_t AllStubsHome();
    int32_t NastavAutotune(bool zapni);
    void EnableControls(bool Ena);
    void ZastavTimery();
    void SetStepSize(Word st1, Word st2, Word st3);
    void GetStubDrawParams();
    void UpdateParams();
    QString ShowIndic(int32_t steps, TIndic Ind) const;
    void pbTunPaint();
    void ReadStp(TIniFile& Ini) override;
    void WriteStp(TIniFile& Ini) override;
    // "AT" from the autotune on flag as it stands.
    void ShowAutotuneState();
    // The simulator's tune time of a single tune, in seconds.
    void ShowTuneTime(double Seconds);
    // One step of stub mo on the grid of its step size, in its direction.
    void UrobKrok(int mo);

    double XSizeFactor = 1.0, YSizeFactor = 1.0;
    int TmpMouseY = 0;
    bool MouseActive = false;
    double Kgra = 0;
    Word Qgra = 4;
    std::array<int, 4> Steps{1, 1, 1, 1};      // index 1..3
    std::array<TSmer, 4> Smery{Dolu, Dolu, Dolu, Dolu};
    TIndic fIndic = 0;
    std::array<bool, 4> KrokBezi{};
    int load_x0 = 0;
    std::array<Word, 3> StepSize{1, 10, 100};
    int line_w = 2;
    // Reception held while a stub is dragged.
    bool SuspendReceive = false;
    void SetSuspendReceive(bool On);

    QToolBar* tbTun = nullptr;
    QToolButton *sbAllHome = nullptr, *sbTune1 = nullptr, *sbAuto = nullptr, *sbReadPos = nullptr,
                *sbScenar = nullptr, *sbSoftStop = nullptr, *sbX = nullptr, *sbY = nullptr, *sbHelp = nullptr;
    QWidget* pTun = nullptr;
    TShape *shGen = nullptr, *shFlng1a = nullptr, *shFlng1b = nullptr, *shFlng2a = nullptr, *shFlng2b = nullptr,
           *shGuide = nullptr, *shLoad = nullptr;
    std::array<TShape*, 4> shMot{}, shStub{};  // index 1..3
    std::array<QLabel*, 4> lbMotor{}, lbStubNo{};
    std::array<QToolButton*, 4> sbBott{}, sbTop{}, sbDn{}, sbUp{};
    std::array<QTimer*, 4> tmMo{};
    QLabel *pIndic = nullptr, *lbMotErr = nullptr, *lbExt = nullptr, *pTuneTime = nullptr;
    QLabel *lbGen = nullptr, *lbLoad = nullptr;
    QLabel *imGmaI = nullptr, *imGmaL = nullptr, *imPla1 = nullptr, *imPla2e = nullptr;

    TTunerLayout Lay;

    static inline const QString Section = QStringLiteral("TunPic");

protected:
    bool eventFilter(QObject* O, QEvent* E) override;
    void showEvent(QShowEvent* E) override;

private:
    void BuildWidgets();
    void BuildToolBar();
    void ConnectRunEvents();
    void ApplyLayout();
    void DrawStub(int mo, int32_t Pos);
    void ShowMotErrState(Byte MotErrBits);
    // The travel in steps of the tuner the window was handed.
    int MaxSteps() const;
    void HeldStepStart(int Tag, Qt::KeyboardModifiers Mods, Qt::MouseButton Button);
    void TimerTick(int mo);
    void MoveOneStub(int mo, int32_t Target);
    void PositionPrompt(int mo);
    void ScaleFactorPrompt(bool X);
    void ScaleHints();
    void sbTune1Click();
    void StubMouseDown(int mo, int GlobalY);
    void StubMouseMove(int mo, int GlobalY);
    void StubMouseUp(int mo);
    void TargetsFromPositions();

    int dragHeight_ = 0;
    bool sim_ = false;
};

// Registers the window with the window manager and binds the Tuner menu's
// "&View" and the tool button "sbTun".
void RegisterTunerView(TMainItems& Items, const TToolHost& Host);
