/*
 * Builds and runs the window that makes or loads a list of reflection coefficients and keeps it
 * next to a scenario text. Every new list goes through ShowList, which puts it in meIn and, when
 * it is too large to show whole, keeps the full text in heldList_. Saving and copying the list go
 * through ListLines, so they work on the whole list whichever way it is shown. The button handlers
 * run inside a scope that makes this window the owner of their boxes. ReadStp and WriteStp carry
 * the window's place and option controls to and from the setup section, and ReadStp needs the
 * controls already built.
 */
#include "simulator/make_sce_form.h"
#include "platform/file_reading.h"
#include "common/screen_size.h"
#include "common/edit_check_widgets.h"
#include "common/files.h"
#include "common/format.h"
#include "common/help_dispatcher.h"
#include "common/numeric_helpers.h"
#include "common/prompts.h"
#include "device/bilin_transf.h"
#include "device/device_object.h"
#include "platform/ini_file.h"
#include "platform/known_folders.h"
#include "simulator/model_window.h"
#include "simulator/rho_list.h"
#include "platform/atomic_save.h"
#include <QButtonGroup>
#include <QCheckBox>
#include <QClipboard>
#include <QFile>
#include <QGridLayout>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QSplitter>
#include <QTextStream>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>
#include <functional>

namespace {

const QString NoDataText = QStringLiteral("No data to save - procedure aborted");

// The whole memo, selected as the user then sees it, on the clipboard.
void MemoToClipboard(QPlainTextEdit* M)
{
    // The selection is only for the eye; the text copied is taken from the document as plain text.
    M->selectAll();
    if (QClipboard* c = QGuiApplication::clipboard()) c->setText(M->toPlainText());
}

// Writes Lines with CR LF; the error text on failure.
bool SaveLines(const QString& FileName, const QStringList& Lines, QString& Error)
{
    // The line ends are put into the bytes by hand, one after each line and so also after the
    // last. bLoadClick reads with the same local 8-bit encoding and drops that last line end, so a
    // list saved here comes back with the same number of lines.
    QByteArray bytes;
    for (const QString& l : Lines) bytes += (l + QStringLiteral("\r\n")).toLocal8Bit();
    return SaveFileAtomically(FileName, bytes, &Error);
}

} // namespace

TMakeSceForm::TMakeSceForm(TIniFile* Ini, QWidget* Parent) : QWidget(Parent, Qt::Window)
{
    setObjectName(QStringLiteral("MakeSceForm"));
    setWindowFlag(Qt::WindowStaysOnTopHint);
    setWindowTitle(QStringLiteral("Create Scenario"));
    // The controls must exist before ReadStp and EnableOptions, which use them without a null
    // check.
    BuildControls();
    // This size lasts only without a setup; with one, ReadStp sets place and size itself.
    resize(538, 324);
    if (Ini) ReadStp(*Ini);
    NumberOfDataLines = 0;
    lbFile->setText(NoFile);
    // Needed here for a null Ini, when ReadStp has not set the enabled states.
    EnableOptions();
}

void TMakeSceForm::BuildControls()
{
    auto* lay = new QVBoxLayout(this);
    lay->setContentsMargins(4, 4, 4, 4);
    auto* top = new QHBoxLayout;
    lay->addLayout(top);
    BuildListEdits(top);
    BuildTrajectory(top);
    BuildOptionChecks(top);
    BuildCommandButtons(top);
    BuildMemos(lay);
    ConnectControls();
}

// The list's range, angles, rotation and the rows' dwell.
void TMakeSceForm::BuildListEdits(QHBoxLayout* Top)
{
    auto* edits = new QGridLayout;
    Top->addLayout(edits);
    // Takes the member pointer by reference and fills it. Each logical column uses two grid
    // columns, label then edit: Col 1 puts the label in column 2 and the edit in column 3. The
    // object name is also the key under which WriteStp and ReadStp store the text, so a changed
    // name loses the user's saved value.
    auto edit = [this, edits](QLineEdit*& E, const char* Name, const char* Label, const char* Text, int Row,
                              int Col) {
        E = new QLineEdit(QString::fromLatin1(Text), this);
        E->setObjectName(QLatin1String(Name));
        E->setMaximumWidth(60);
        edits->addWidget(new QLabel(QString::fromLatin1(Label), this), Row, Col * 2);
        edits->addWidget(E, Row, Col * 2 + 1);
    };
    edit(edRstart, "edRstart", "Start (mU):", "0", 0, 0);
    edit(edRstop, "edRstop", "Stop (mU):", "700", 1, 0);
    edit(edRstep, "edRstep", "Step (mU):", "50", 2, 0);
    edit(edDwell, "edDwell", "Dwell (ms):", "500", 3, 0);
    edit(edStartAngle, "edStartAngle", "Start Angle (dg):", "0", 0, 1);
    edit(edStopAngle, "edStopAngle", "Stop Angle (dg):", "360", 1, 1);
    edit(edRot, "edRot", "Rot (dg):", "0", 2, 1);
}

void TMakeSceForm::BuildTrajectory(QHBoxLayout* Top)
{
    rgTrajectory = new QGroupBox(QStringLiteral("Trajectory"), this);
    rgTrajectory->setObjectName(QStringLiteral("rgTrajectory"));
    auto* tl = new QVBoxLayout(rgTrajectory);
    grTrajectory = new QButtonGroup(rgTrajectory);
    rbRect = new QRadioButton(QStringLiteral("Rect"), rgTrajectory);
    rbCirc = new QRadioButton(QStringLiteral("Circ"), rgTrajectory);
    // The ids are what WriteStp stores and ReadStp looks up, so swapping them would turn a saved
    // Rect into Circ.
    grTrajectory->addButton(rbRect, 0);
    grTrajectory->addButton(rbCirc, 1);
    tl->addWidget(rbRect);
    tl->addWidget(rbCirc);
    // One button must be checked from the start: the exclusive group then always has a checkedId
    // of 0 or 1, which ReadStp uses as its default.
    rbCirc->setChecked(true);
    Top->addWidget(rgTrajectory);
}

void TMakeSceForm::BuildOptionChecks(QHBoxLayout* Top)
{
    auto* checks = new QVBoxLayout;
    Top->addLayout(checks);
    // As with the edits, the object name doubles as the setup key. The state given here is the one
    // ReadStp falls back on when the key is absent.
    auto check = [this, checks](QCheckBox*& C, const char* Name, const char* Text, bool On) {
        C = new QCheckBox(QString::fromLatin1(Text), this);
        C->setObjectName(QLatin1String(Name));
        C->setChecked(On);
        checks->addWidget(C);
    };
    check(cbSegment, "cbSegment", "Segment", false);
    check(cbClockwise, "cbClockwise", "Clockwise", false);
    check(cbShuttle, "cbShuttle", "Shuttle", false);
    check(cbAddMatch, "cbAddMatch", "Add Match", true);
    check(cbSkipMatches, "cbSkipMatches", "Skip Matches", true);
}

// The list's buttons, the scenario's buttons and help.
void TMakeSceForm::BuildCommandButtons(QHBoxLayout* Top)
{
    auto* buttons = new QGridLayout;
    Top->addLayout(buttons);
    auto button = [this, buttons](QPushButton*& B, const char* Name, const char* Text, int Row, int Col) {
        B = new QPushButton(QString::fromLatin1(Text), this);
        B->setObjectName(QLatin1String(Name));
        buttons->addWidget(B, Row, Col);
    };
    button(bCreateRho, "bCreateRho", "Create List", 0, 0);
    button(bLoad, "bLoad", "Load List", 1, 0);
    button(bSaveIn, "bSaveIn", "Save List", 2, 0);
    button(bInpToClipb, "bInpToClipb", "List to Clipb", 3, 0);
    button(bClrIn, "bClrIn", "Clr List", 4, 0);
    button(bMakeSce, "bMakeSce", "Make Sce", 0, 1);
    button(bAddSce, "bAddSce", "Add Sce", 1, 1);
    button(bSaveSce, "bSaveSce", "Save Sce", 2, 1);
    button(bSceToClip, "bSceToClip", "Sce to Clipb", 3, 1);
    button(bClrSce, "bClrSce", "Clr Sce", 4, 1);
    sbHelp = new QToolButton(this);
    sbHelp->setObjectName(QStringLiteral("sbHelp"));
    sbHelp->setText(QStringLiteral("?"));
    Top->addWidget(sbHelp, 0, Qt::AlignTop);
    Top->addStretch(1);
}

// The file label, and the list's and the scenario's memos side by side.
void TMakeSceForm::BuildMemos(QVBoxLayout* Lay)
{
    lbFile = new QLabel(NoFile, this);
    lbFile->setObjectName(QStringLiteral("lbFile"));
    Lay->addWidget(lbFile);

    Splitter = new QSplitter(Qt::Horizontal, this);
    // The order of creation is the order in the splitter: meIn becomes index 0 on the left, meOut
    // index 1.
    meIn = new QPlainTextEdit(Splitter);
    meIn->setObjectName(QStringLiteral("meIn"));
    meIn->setPlaceholderText(QStringLiteral("Input Memo"));
    meOut = new QPlainTextEdit(Splitter);
    meOut->setObjectName(QStringLiteral("meOut"));
    meOut->setPlaceholderText(QStringLiteral("Scenario Memo"));
    for (QPlainTextEdit* m : {meIn, meOut}) m->setLineWrapMode(QPlainTextEdit::NoWrap);
    // Extra width goes to the scenario memo, as only index 1 gets a stretch factor.
    Splitter->setStretchFactor(1, 1);
    Lay->addWidget(Splitter, 1);
}

void TMakeSceForm::ConnectControls()
{
    // Both signals used here come from user clicks only, not from setChecked, so code that sets
    // these controls must call EnableOptions itself, as ReadStp does.
    connect(grTrajectory, &QButtonGroup::idClicked, this, [this](int) { EnableOptions(); });
    connect(cbSegment, &QCheckBox::clicked, this, [this] { EnableOptions(); });
    // The window stays on top: the boxes and dialogs of its commands are its own,
    // else they open behind it.
    auto command = [this](QAbstractButton* B, std::function<void()> Run) {
        connect(B, &QAbstractButton::clicked, this, [this, Run] {
            ScopedBoxOwner owner(this);
            Run();
        });
    };
    command(bCreateRho, [this] { bCreateRhoClick(); });
    command(bLoad, [this] { bLoadClick(); });
    command(bSaveIn, [this] { bSaveInClick(); });
    command(bInpToClipb, [this] { bInpToClipbClick(); });
    command(bClrIn, [this] { bClrInClick(); });
    command(bMakeSce, [this] { bMakeSceClick(false); });
    command(bAddSce, [this] { bMakeSceClick(true); });
    command(bSaveSce, [this] { bSaveSceClick(); });
    command(bSceToClip, [this] { bSceToClipClick(); });
    command(bClrSce, [this] { bClrSceClick(); });
    command(sbHelp, [] { MyHelp.ShowTopic(QStringLiteral("Creating Scenarios of Predefined"), 0, false); });
}

void TMakeSceForm::showEvent(QShowEvent* E)
{
    // The transformation may have been switched while the window was hidden, so the caption is
    // worked out again at each show.
    FrmCaption();
    QWidget::showEvent(E);
}

bool TMakeSceForm::Circ() const { return rbCirc->isChecked(); }

// Angles count only for a segment, Clockwise for circles or a segment, Shuttle for circles. With
// Rect and no segment all four are disabled. Only the enabled state changes: a check mark in a
// disabled box stays and is still passed on by bCreateRhoClick.
void TMakeSceForm::EnableOptions()
{
    const bool seg = cbSegment->isChecked();
    edStartAngle->setEnabled(seg);
    edStopAngle->setEnabled(seg);
    cbClockwise->setEnabled(Circ() || seg);
    cbShuttle->setEnabled(Circ());
}

void TMakeSceForm::FrmCaption()
{
    // Tested from left to right, so neither a missing window nor a missing transformation is
    // dereferenced; both give the "Not Transformed" caption.
    const bool on = ZmWin && ZmWin->BiTr && ZmWin->BiTr->Active();
    setWindowTitle(on ? QStringLiteral("Create Scenario (Transformed)") : QStringLiteral("Create Scenario (Not Transformed)"));
}

double TMakeSceForm::ModelFreqHz() const { return Mdl ? Mdl->Model.f_Hz : 2.45e9; }

// Checks the edits, gathers them with the options into one parameter record, and sends the
// resulting lines through ShowList to the memo and on to the clipboard. The list replaces the one
// held before, and the clipboard's former content is lost.
void TMakeSceForm::bCreateRhoClick()
{
    // The list no longer comes from a file, so the label must not go on naming one.
    lbFile->setText(NoFile);
    QString msgs;
    int32_t r1, r2, dr, a1, a2, rot, dwell;
    // Each call gives the lowest and highest value allowed and then the default. All the edits are
    // checked before the message, so the user sees the complaints together, and the list is still
    // made with the defaults put in. The default for Stop is 800, not the 700 the edit starts
    // with.
    CheckEditInt(edRstart, QStringLiteral("Start"), 0, 1000, 0, r1, msgs);
    CheckEditInt(edRstop, QStringLiteral("Stop"), 0, 1000, 800, r2, msgs);
    // The lower limit of 10 keeps a zero or negative step out of the list's making.
    CheckEditInt(edRstep, QStringLiteral("Step"), 10, 1000, 100, dr, msgs);
    CheckEditInt(edStartAngle, QStringLiteral("Start Angle"), -360, 360, -45, a1, msgs);
    CheckEditInt(edStopAngle, QStringLiteral("Stop Angle"), -360, 360, 45, a2, msgs);
    CheckEditInt(edRot, QStringLiteral("Rot"), 0, 359, 0, rot, msgs);
    CheckEditInt(edDwell, QStringLiteral("Dwell"), 0, 2147483647, 500, dwell, msgs);
    if (!msgs.isEmpty())
        ErrorBox(QString(), Format("Incorrect inputs: %s.\r\nChanged to defaults.", {msgs}));
    TRhoListParams p;
    p.R1 = r1;
    p.R2 = r2;
    p.dR = dr;
    p.A1 = a1;
    p.A2 = a2;
    p.Rot = rot;
    p.Circ = Circ();
    p.Segment = cbSegment->isChecked();
    p.Clockwise = cbClockwise->isChecked();
    p.Shuttle = cbShuttle->isChecked();
    p.AddMatch = cbAddMatch->isChecked();
    HzToMHzText(p.FreqText, ModelFreqHz());
    ShowList(CreateRhoList(p).join(QLatin1Char('\n')));
    bInpToClipbClick();
}

// Reads the edits as they stand when called, so it describes the last list only while they are
// unchanged. The starting values give "0 to 700 step 50 mU. Rot=0 dg."; with Segment and Shuttle
// checked, "Segm 0 to 360 dg cclkw+shtl. " comes before the Rot part.
QString TMakeSceForm::CreatedListInfo() const
{
    QString s = Format("%s to %s step %s mU. ", {edRstart->text(), edRstop->text(), edRstep->text()});
    if (cbSegment->isChecked()) {
        QString dir = cbClockwise->isChecked() ? QStringLiteral("clkw") : QStringLiteral("cclkw");
        if (cbShuttle->isChecked()) dir += QStringLiteral("+shtl");
        s += Format("Segm %s to %s dg %s. ", {edStartAngle->text(), edStopAngle->text(), dir});
    }
    return s + Format("Rot=%s dg.", {edRot->text()});
}

void TMakeSceForm::bLoadClick()
{
    QString name = RhoListFile;
    const QString dir = DirOrDefault(RhoListFile, UserDir);
    if (!CurrentPrompts().OpenFileDlg(QStringLiteral("Load Text File"), dir,
                                      QStringLiteral("Text file (*.txt)|*.txt|Any file (*.*)|*.*"),
                                      QStringLiteral("txt"), name) ||
        name.isEmpty()) {
        lbFile->setText(NoFile);
        return;
    }
    QFile f(name);
    // The list goes whole into the memo.
    if (QString why; OpenRegularFile(f, why, RhoListMaxFileBytes) != TOpenResult::Opened) {
        // The list in the memo stays as it was.
        ErrorBox(QString(), QStringLiteral("Cannot open file\r\n") + name + QStringLiteral("\r\n") + why);
        lbFile->setText(NoFile);
        return;
    }
    // Remembered only once the file is open, so a failed attempt leaves the next dialog starting
    // from the earlier name.
    RhoListFile = name;
    QString text = QString::fromLocal8Bit(f.readAll());
    // The pairs go first: replacing single CRs first would turn each CR LF into two line ends and
    // put an empty line after every row.
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(QLatin1Char('\r'), QLatin1Char('\n'));
    // ShowList would count an empty line after a final LF. Only one is dropped, so further empty
    // lines at the end are kept.
    if (text.endsWith(QLatin1Char('\n'))) text.chop(1);
    const bool whole = ShowList(text);
    lbFile->setText(whole ? name
                          : name + Format("  (shown in part: its first %d lines, of a line %d characters)",
                                          {RhoMemoMaxLines, RhoMemoMaxLineChars}));
}

// Walks the text line by line, building the shortened view as it goes, and stops at the first line
// beyond RhoMemoMaxLines. An empty text counts as one empty line and is shown whole.
bool TMakeSceForm::ShowList(const QString& Text)
{
    // Reset before anything else, so that a small list after a large one leaves no old text for
    // ListLines and the memo can be edited again.
    heldList_.clear();
    meIn->setReadOnly(false);
    // Counted, and cut where too large, without splitting the whole text.
    QString view;
    int lines = 0;
    bool cut = false;
    // The test is <= so that a text ending in LF yields its empty last line. For "a\nb", size 3,
    // at goes 0, 2, 4 and two lines are counted.
    for (qsizetype at = 0; at <= Text.size();) {
        qsizetype end = Text.indexOf(QLatin1Char('\n'), at);
        if (end < 0) end = Text.size();
        if (++lines > RhoMemoMaxLines) {
            cut = true;
            break;
        }
        const qsizetype len = end - at;
        // A long line marks the list as cut but does not end the loop: later lines still go into
        // the view, each up to its first 1000 characters.
        if (len > RhoMemoMaxLineChars) cut = true;
        if (lines > 1) view += QLatin1Char('\n');
        view += QStringView(Text).mid(at, std::min<qsizetype>(len, RhoMemoMaxLineChars));
        at = end + 1;
    }
    if (!cut) {
        meIn->setPlainText(Text);
        return true;
    }
    // A cut text is never empty, so a filled heldList_ is a sure sign of a partial view. The memo
    // is made read-only with it, as edits there would not reach the list that is saved.
    heldList_ = Text;
    meIn->setPlainText(view);
    meIn->setReadOnly(true);
    return false;
}

QStringList TMakeSceForm::ListLines() const
{
    // With nothing held the memo is the list, including what the user typed into it.
    if (heldList_.isEmpty()) return MemoLines(meIn);
    return heldList_.split(QLatin1Char('\n'));
}

bool TMakeSceForm::SaveMemo(const QStringList& Lines, const QString& Start, const QString& Filter, const QString& Ext,
                            QString& Saved)
{
    // Asked before the dialog, so the user does not pick a name for nothing.
    if (Lines.isEmpty()) {
        ErrorBox(QString(), NoDataText);
        return false;
    }
    QString name = Start;
    if (!CurrentPrompts().SaveFileDlg(QString(), DirOrDefault(Start, UserDir), Filter, Ext, name) || name.isEmpty())
        return false;
    QString err;
    if (!SaveLines(name, Lines, err)) {
        ErrorBox(QString(), QStringLiteral("File write error\r\n") + name + QStringLiteral("\r\n") + err);
        return false;
    }
    // Set only after a good write; the callers take over the name as their new path only on true,
    // so a failure keeps the old one.
    Saved = name;
    return true;
}

void TMakeSceForm::bSaveInClick()
{
    QString name;
    if (SaveMemo(ListLines(), RhoListFile, QStringLiteral("Mem Sweep text file (*.txt)|*.txt|Any file (*.*)|*.*"),
                 QStringLiteral("txt"), name))
        RhoListFile = name;
}

void TMakeSceForm::bInpToClipbClick()
{
    // Only the shown part can be highlighted, but the text copied comes from ListLines and is the
    // whole list.
    meIn->selectAll();
    if (QClipboard* c = QGuiApplication::clipboard()) c->setText(ListLines().join(QLatin1Char('\n')));
}

void TMakeSceForm::bClrInClick()
{
    // Clearing the memo alone would not do: ListLines would still hand out the held list to saving
    // and copying.
    heldList_.clear();
    meIn->setReadOnly(false);
    meIn->clear();
    lbFile->clear();
}

void TMakeSceForm::bSaveSceClick()
{
    QString name;
    if (SaveMemo(MemoLines(meOut), FScePath, QStringLiteral("Scenario file (*.sce)|*.sce|Any file (*.*)|*.*"),
                 QStringLiteral("sce"), name))
        SetScePath(name);
}

void TMakeSceForm::bSceToClipClick() { MemoToClipboard(meOut); }

void TMakeSceForm::bClrSceClick() { meOut->clear(); }

void TMakeSceForm::WriteStp(TIniFile& Ini)
{
    // geometry() leaves out the window frame, and ReadStp gives the same values to setGeometry, so
    // the window does not creep by the frame's width from run to run.
    const QRect g = geometry();
    Ini.WriteInteger(Section, QStringLiteral("Top"), g.y());
    Ini.WriteInteger(Section, QStringLiteral("Left"), g.x());
    Ini.WriteInteger(Section, QStringLiteral("Height"), g.height());
    Ini.WriteInteger(Section, QStringLiteral("Width"), g.width());
    Ini.WriteInteger(Section, QStringLiteral("rgTrajectory"), grTrajectory->checkedId());
    for (QLineEdit* e : {edRstart, edRstop, edRstep, edStartAngle, edStopAngle, edRot, edDwell})
        Ini.WriteString(Section, e->objectName(), e->text());
    for (QCheckBox* c : {cbClockwise, cbSegment, cbAddMatch, cbSkipMatches, cbShuttle})
        Ini.WriteBool(Section, c->objectName(), c->isChecked());
}

// Each control's present value is the default, so missing keys leave it as it is. The limits keep
// the window's corner at least 500 pixels from the right and bottom edges: on a 1920 by 1080
// screen Left ends at 1420 and Top at 580.
void TMakeSceForm::ReadStp(TIniFile& Ini)
{
    const QSize scr = ScreenSize();
    const int top = Clamp(0, Ini.ReadInteger(Section, QStringLiteral("Top"), 220), scr.height() - 500);
    const int left = Clamp(0, Ini.ReadInteger(Section, QStringLiteral("Left"), 440), scr.width() - 500);
    const int h = Clamp(450, Ini.ReadInteger(Section, QStringLiteral("Height"), 450), scr.height() - 500);
    const int w = Clamp(690, Ini.ReadInteger(Section, QStringLiteral("Width"), 690), scr.width() - 500);
    setGeometry(left, top, w, h);
    const int traj = Clamp(0, Ini.ReadInteger(Section, QStringLiteral("rgTrajectory"), grTrajectory->checkedId()), 1);
    grTrajectory->button(traj)->setChecked(true);
    for (QLineEdit* e : {edRstart, edRstop, edRstep, edStartAngle, edStopAngle, edRot, edDwell})
        e->setText(Ini.ReadString(Section, e->objectName(), e->text()));
    for (QCheckBox* c : {cbClockwise, cbSegment, cbAddMatch, cbSkipMatches, cbShuttle})
        c->setChecked(Ini.ReadBool(Section, c->objectName(), c->isChecked()));
    // Setting the boxes from code sends no clicked signal, so the enabled states are brought up to
    // date here.
    EnableOptions();
}
