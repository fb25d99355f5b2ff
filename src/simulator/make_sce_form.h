#pragma once
// "Create Scenario": turns a list of wanted reflection coefficients (made here
// as circles or a grid, or loaded from a text file) into a stub-motion scenario
// whose rows hold the stub insertions at which the model's tuner presents each
// coefficient. The scenario text is saved as a ".sce" file or copied to the
// clipboard for the scenario window. Section "MakeSce" of the program's setup.
#include "common/complex_math.h"
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>
#include <vector>

class QButtonGroup;
class QCheckBox;
class QGroupBox;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QSplitter;
class QToolButton;
class QVBoxLayout;
class TIniFile;
class TZeMdlForm;

// A list of reflection coefficients is read whole: a larger file is refused
// with the reason.
inline constexpr qint64 RhoListMaxFileBytes = qint64(8) << 20;
// Of a list with more lines, or longer ones, the memo shows this many lines and
// characters of a line (what a text edit lays out in a moment): the window
// holds the whole list and its commands take it whole; the memo is then read-only.
inline constexpr int RhoMemoMaxLines = 20000;
inline constexpr int RhoMemoMaxLineChars = 1000;

class TMakeSceForm : public QWidget {
    Q_OBJECT
public:
    // Ini: the program's setup, read at once (null: the defaults).
    explicit TMakeSceForm(TIniFile* Ini, QWidget* Parent = nullptr);

    // The model window whose tuner computes the stubs (null while there is none).
    void SetModelWindow(TZeMdlForm* M) { Mdl = M; }
    TZeMdlForm* ModelWindow() const { return Mdl.data(); }

    QString ScePath() const { return FScePath; }
    void SetScePath(const QString& Value) { FScePath = Value; }

    void bCreateRhoClick();
    // "Make Sce" (Append false) and "Add Sce" (Append true).
    void bMakeSceClick(bool Append) { BuildScenario(Append); }
    bool BuildScenario(bool Append);
    void WriteSceRecord(int Page, const QString& Info, bool Append, const std::vector<complex>& Rho,
                        const std::vector<double>& Freq, int Dwell);
    void EnableOptions();
    void FrmCaption();

    void bLoadClick();
    void bSaveInClick();
    void bInpToClipbClick();
    void bClrInClick();
    void bSaveSceClick();
    void bSceToClipClick();
    void bClrSceClick();

    void WriteStp(TIniFile& Ini);
    void ReadStp(TIniFile& Ini);

    int NumberOfDataLines = 0;
    int LastColor = 0, LastWidth = 0;
    QString RhoListFile = QStringLiteral("RhoList01.txt");
    QString FScePath;

    QLineEdit *edRstart = nullptr, *edRstop = nullptr, *edRstep = nullptr, *edStartAngle = nullptr,
              *edStopAngle = nullptr, *edRot = nullptr, *edDwell = nullptr;
    QGroupBox* rgTrajectory = nullptr;
    QButtonGroup* grTrajectory = nullptr;
    QRadioButton *rbRect = nullptr, *rbCirc = nullptr;
    QCheckBox *cbSegment = nullptr, *cbClockwise = nullptr, *cbShuttle = nullptr, *cbAddMatch = nullptr,
              *cbSkipMatches = nullptr;
    QPushButton *bCreateRho = nullptr, *bLoad = nullptr, *bSaveIn = nullptr, *bInpToClipb = nullptr,
                *bClrIn = nullptr, *bMakeSce = nullptr, *bAddSce = nullptr, *bSaveSce = nullptr,
                *bSceToClip = nullptr, *bClrSce = nullptr;
    QToolButton* sbHelp = nullptr;
    QLabel* lbFile = nullptr;
    QPlainTextEdit *meIn = nullptr, *meOut = nullptr;
    QSplitter* Splitter = nullptr;

    static inline const QString Section = QStringLiteral("MakeSce");
    static inline const QString NoFile = QStringLiteral("No file");

protected:
    void showEvent(QShowEvent* E) override;

private:
    // The memo's lines as it holds them; none for an empty memo.
    static QStringList MemoLines(const QPlainTextEdit* M);
    // The list's lines: the memo's, or all of a list the memo shows in part.
    QStringList ListLines() const;
    // The list Text (lines ended by LF) into the memo, in part when it is too
    // large to show whole; true when shown whole.
    bool ShowList(const QString& Text);
    // Saves Lines under a name the user picks, starting from Start;
    // false (after the message) when empty, cancelled or not written.
    bool SaveMemo(const QStringList& Lines, const QString& Start, const QString& Filter, const QString& Ext,
                  QString& Saved);
    void BuildControls();
    // The window's parts from top left to the memos, then their signals.
    void BuildListEdits(QHBoxLayout* Top);
    void BuildTrajectory(QHBoxLayout* Top);
    void BuildOptionChecks(QHBoxLayout* Top);
    void BuildCommandButtons(QHBoxLayout* Top);
    void BuildMemos(QVBoxLayout* Lay);
    void ConnectControls();
    bool Circ() const;
    // The scenario comment of a list made here: its pattern in words.
    QString CreatedListInfo() const;
    // The model's frequency in Hz (the nominal 2.45 GHz without a model).
    double ModelFreqHz() const;

    QPointer<TZeMdlForm> Mdl;
    // The whole list while the memo shows only part of it; empty otherwise.
    QString heldList_;
};
