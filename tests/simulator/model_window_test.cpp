/*
 * Operates the model window as a user would, by typing, clicking and choosing pages, and checks
 * what arrives in the model behind it, in the shared tuner data and in the ini file. A test first
 * opens the form on a temporary home folder, changes controls and presses Apply, then reads the
 * model's fields or asks the form for a record. Some controls reach the model at once and others
 * are read after Apply. Message boxes and file dialogs are answered from a queue that must be
 * filled before the action that raises them. The last test places the window in an MDI area and
 * checks its frame, its stored place and the main window's shortcuts.
 */
#include "simulator/model_window.h"
#include "simulator/results_file.h"
#include "scripted_prompts.h"
#include "platform/ini_file.h"
#include "simulator/two_port.h"
#include "support/test_env.h"
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QLineEdit>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTest>
#include <gtest/gtest.h>
#include <cmath>
#include <memory>

namespace {

// The form is not built in SetUp, so that a test can write the ini file first or open the form a
// second time. F is declared last and therefore destroyed first, before the data and the folder it
// works with.
struct FormFixture : ::testing::Test {
    testenv::TempHome home;
    QString ini = home.file("ZeSim.ini");
    TTunerDescr D = TTunerDescr::Defaults();
    TTunerState St = TTunerState::Defaults();
    TModelDevice Dev = TModelDevice::Defaults();
    std::unique_ptr<TZeMdlForm> F;
    void Open()
    {
        F = std::make_unique<TZeMdlForm>(D, St, Dev, ini, nullptr, [] { return 0.5; });
        F->show();
        // A failed ASSERT leaves only Open(), not the test that called it.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(F.get()));
    }
    void Type(QLineEdit* e, const QString& t)
    {
        e->clear();
        // Real key events are sent, so the text passes through the edit's own input handling,
        // which setText would bypass.
        QTest::keyClicks(e, t);
    }
    void Apply() { QTest::mouseClick(F->bApply, Qt::LeftButton); }
    // Writes a results file of one row and loads it through the File tab's button.
    QString LoadOneResultsRow(ScriptedPrompts& prompts)
    {
        const QString res = home.file("res.txt");
        // EXPECT is used because the ASSERT macros need a function that returns void, and this one
        // returns the path.
        EXPECT_TRUE(testenv::writeFile(res,
            "No\tf_MHz\tMag\tPha_dg\tPi_kW\tPr_kW\tTemp_C\tErr\tMagL\tPhaL_dg\tSt1_mm\tSt2_mm\tSt3_mm\tMS1\tMS2\r\n"
            "1 2450 0.5 90 1 0.25 30 0 0.1 0 1 2 3 0 0\r\n"));
        // The answer is queued before the call because the dialog is asked for while
        // bLoadResultsClick() runs.
        prompts.QueueOpenFile(res);
        F->bLoadResultsClick();
        return res;
    }
};

} // namespace

TEST_F(FormFixture, StartsFromTheDefaults)
{
    Open();
    EXPECT_EQ(F->windowTitle(), "Zelto Model");
    EXPECT_FALSE(F->pcModel->isTabVisible(F->pcModel->indexOf(F->tsFile)));
    EXPECT_TRUE(F->bClose->isHidden());
    EXPECT_EQ(F->DutTypeIndex(), dutDefined);
    EXPECT_NEAR(F->Model.Mg11, 0.2, 1e-12);
    EXPECT_NEAR(F->Model.Faza, 45, 1e-12);      // the setup default of the phase text
    EXPECT_EQ(F->udPha->value(), 45);
    EXPECT_NEAR(F->Model.Pow, 6000, 1e-9);      // "6" kW
    EXPECT_NEAR(F->Model.f_Hz, 2.45e9, 1);
    EXPECT_EQ(F->cbMagStep->currentText(), "0.2");
    EXPECT_EQ(F->cbPhaStep->currentText(), "1");
    EXPECT_EQ(D.MaxMag_mU, 1000);
    EXPECT_EQ(D.TunSendPar.M_MaxSteps, 4540);
    // 0.2 at 45 degrees, so both components are about 0.1414.
    complex expect = Cmplx(0.2 * std::cos(M_PI / 4), 0.2 * std::sin(M_PI / 4));
    EXPECT_NEAR(F->Model.SimulRo.re, expect.re, 1e-12);
    EXPECT_NEAR(F->Model.SimulRo.im, expect.im, 1e-12);
}

TEST_F(FormFixture, MagnitudeFormats)
{
    Open();
    struct Case { int format; const char* text; double mag; };
    // The order of the cases matters, because a refused text keeps the magnitude of the case
    // before it: "1.5" leaves 0.5 and "x" leaves 1. Format 0 is the plain magnitude, 1 is in dB
    // (10^(-6.0206/20) = 0.5) and 2 is the VSWR ((3 - 1)/(3 + 1) = 0.5). A VSWR of 10000 must
    // count as full reflection, since the formula alone gives 0.9998, outside the tolerance. A
    // decimal comma is accepted too.
    const Case cases[] = {
        {0, "0.5", 0.5}, {0, "1.5", 0.5} /* out of range keeps */, {1, "-6.0206", 0.5},
        {1, "-160", 0}, {2, "3", 0.5}, {2, "10000", 1}, {2, "x", 1} /* not a number keeps */,
        {0, "0,25", 0.25},
    };
    for (const Case& c : cases) {
        F->cbRfl->setCurrentIndex(c.format);
        Type(F->edMag, c.text);
        Apply();
        EXPECT_NEAR(F->Model.Mg11, c.mag, 1e-4) << c.format << " " << c.text;
        EXPECT_NEAR(CAbs(F->Model.SimulRo), c.mag, 1e-4) << c.text;
    }
}

TEST_F(FormFixture, PhaseIsClampedAndTheUpDownFollows)
{
    Open();
    Type(F->edPha, "250");
    Apply();
    // 250 is held at the limit of 180; it is not wrapped round to -110.
    EXPECT_EQ(F->Model.Faza, 180);
    EXPECT_EQ(F->udPha->value(), 180);
    F->udPha->setValue(-30);
    // The link works both ways: the up-down also rewrites the text, and Apply then takes the phase
    // from there.
    EXPECT_EQ(F->edPha->text(), "-30");
    Apply();
    EXPECT_NEAR(CArgDeg(F->Model.SimulRo), -30, 1e-9);
}

TEST_F(FormFixture, TypesAndAnimationPage)
{
    Open();
    QTest::mouseClick(F->rbType[dutMatch], Qt::LeftButton);
    // The group follows the type button at once, before Apply is pressed.
    EXPECT_FALSE(F->gbDefined->isEnabled());
    Apply();
    EXPECT_EQ(F->Model.SimulRo.re, 0);
    EXPECT_EQ(F->Model.SimulRo.im, 0);
    F->pcModel->setCurrentWidget(F->tsAnimRho);
    F->udMag1->setValue(10);
    F->udMag2->setValue(30);
    Apply();
    // No type button was clicked for this: showing the animation page and applying is enough to
    // change the type.
    EXPECT_EQ(F->DutTypeIndex(), dutAnimated);
    EXPECT_TRUE(F->Model.AnimRho.Active);
    EXPECT_NEAR(F->Model.AnimRho.R2, 0.3, 1e-12);
    EXPECT_NEAR(F->Model.AnimRho.Rstep, 0.002, 1e-12);
    // On the box itself: the check box is wider than its text.
    QTest::mouseClick(F->cbNoSpiral, Qt::LeftButton, {}, QPoint(6, F->cbNoSpiral->height() / 2));
    EXPECT_FALSE(F->udMag2->isEnabled());
    // The flag is in the model without a further Apply.
    EXPECT_TRUE(F->Model.NoSpiral);
}

TEST_F(FormFixture, ErrorItemsExcludeEachOther)
{
    Open();
    F->cblErrors->item(0)->setCheckState(Qt::Checked);
    EXPECT_EQ(F->Model.ErrByte, 2);
    F->cblErrors->item(1)->setCheckState(Qt::Checked);
    EXPECT_EQ(F->cblErrors->item(0)->checkState(), Qt::Unchecked);
    // Checking the second item clears the first, so the byte is 16 and not 2 + 16 = 18. The model
    // is updated by the check itself, without Apply.
    EXPECT_EQ(F->Model.ErrByte, 16);
    TMdoBuf mdo{};
    F->GetMobBytesAndTune(1, mdo);
    // The mask 0x12 keeps just these two error bits, so that other flags in the byte do not
    // matter.
    EXPECT_EQ(mdo[1] & 0x12, 16);
}

TEST_F(FormFixture, FrequencyOutsideTheBandFallsBackToNominal)
{
    Open();
    Type(F->edFre, "2460");
    Apply();
    EXPECT_NEAR(F->Model.f_Hz, 2.46e9, 1);
    Type(F->edFre, "3000");
    Apply();
    // The fallback is the nominal 2450 MHz, not the 2460 applied before it.
    EXPECT_NEAR(F->Model.f_Hz, 2.45e9, 1);
    // A bare number is taken as MHz, while a unit letter overrides that.
    Type(F->edFre, "2.5 G");
    Apply();
    EXPECT_NEAR(F->Model.f_Hz, 2.5e9, 1);
}

TEST_F(FormFixture, SetupRoundTripThroughTheIniFile)
{
    Open();
    F->cbRfl->setCurrentIndex(2);
    Type(F->edMag, "2.5");
    Type(F->edPow, "1.25");
    Type(F->edTemp, "61");
    F->udPause->setValue(300);
    F->udDwell->setValue(21);
    F->udPhaC->setValue(-90);
    F->cbReversePha->setChecked(true);
    Apply();
    // These values have no control in this test; they are set straight in the shared descriptor,
    // and the form has to store them as well when it closes.
    D.TunSendPar.Basic.Ltot_um = 270000;
    D.TunStubPar.StubChokeInfo = "A; B";
    D.UserMax_mm = 12.5;
    F->close();
    // The first form must be gone before the second is opened, so that the values can travel only
    // through the file.
    F.reset();

    TIniFile check(ini);
    EXPECT_EQ(check.ReadString("Model", "Pinc", ""), "1.25");
    QStringList keys;
    check.ReadSection("Model", keys);
    ASSERT_FALSE(keys.isEmpty());
    EXPECT_EQ(keys.first(), "MaxInsert_mm");

    // The descriptor is put back to its defaults, so whatever is found in it further down was read
    // from the ini file.
    D = TTunerDescr::Defaults();
    Open();
    EXPECT_EQ(F->cbRfl->currentIndex(), 2);
    EXPECT_EQ(F->edMag->text(), "2.5");
    EXPECT_EQ(F->udPause->value(), 300);
    EXPECT_EQ(F->Model.WaitCyclesCount, 300);
    EXPECT_EQ(F->udDwell->value(), 21);
    EXPECT_EQ(F->udPhaC->value(), -90);
    EXPECT_TRUE(F->cbReversePha->isChecked());
    EXPECT_EQ(F->DutTypeIndex(), dutDefined);
    // (2.5 - 1)/(2.5 + 1) is about 0.4286.
    EXPECT_NEAR(F->Model.Mg11, 1.5 / 3.5, 1e-12);  // VSWR 2.5
    EXPECT_NEAR(F->Model.Pow, 1250, 1e-9);
    EXPECT_NEAR(F->Model.Temp, 61, 1e-12);
    EXPECT_EQ(D.TunSendPar.Basic.Ltot_um, 270000);
    // Many ini readers take a semicolon for the start of a comment, so this text shows that the
    // value survives whole.
    EXPECT_EQ(D.TunStubPar.StubChokeInfo, "A; B");
    EXPECT_NEAR(D.UserMax_mm, 12.5, 1e-12);
    // The step limit is derived again from the stored 12.5 mm: at 200 steps per millimetre that is
    // 2500.
    EXPECT_EQ(D.TunSendPar.M_MaxSteps, 2500);
    TMdoBuf mdo{};
    F->GetMobBytesAndTune(1, mdo);
    // 61 degrees lies above the limit of 55, so the restored temperature reaches the record too.
    EXPECT_EQ(mdo[1] & 8, 8);  // too hot
}

TEST_F(FormFixture, SetupValuesAreClampedToTheControls)
{
    // The file has to exist before Open(), as the form takes its setup from it.
    ASSERT_TRUE(testenv::writeFile(ini, "[Model]\r\nDutType=9\r\nRFormat=-4\r\nAniDwell=5000\r\n"
                                        "AniPause=-1\r\nErrByte=999\r\nUpDnPha=400\r\n"));
    Open();
    EXPECT_EQ(F->DutTypeIndex(), dutPlot);
    EXPECT_EQ(F->cbRfl->currentIndex(), 0);
    EXPECT_EQ(F->udDwell->value(), 1000);
    EXPECT_EQ(F->udPause->value(), 0);
    // 999 is limited to 255; keeping only the low byte would have given 231.
    EXPECT_EQ(F->Model.ErrByte, 255);
    EXPECT_EQ(F->udPha->value(), 180);  // a Plot source does not read the phase text
}

TEST_F(FormFixture, ResultsFileSourceAndItsEmptyCase)
{
    Open();
    ScriptedPrompts prompts;
    ScopedPrompts guard(&prompts);
    const QString res = LoadOneResultsRow(prompts);
    // Loading a file selects the File type by itself, without Apply.
    EXPECT_EQ(F->DutTypeIndex(), dutFile);
    EXPECT_EQ(F->MdlResPath, res);
    TMdoBuf mdo{};
    EXPECT_EQ(F->GetMobBytesAndTune(1, mdo), 31);
    EXPECT_EQ(mdo[0] & 0x40, 0x40);
    // Asking for the record moves the stubs of the shared state: 3 mm in the row is 600 steps.
    EXPECT_EQ(St.StubPos[3], 600);

    F->Model.ResArray.clear();
    // The box appears while Apply() runs, so its button is queued beforehand.
    prompts.QueueButton(0);
    Apply();
    auto boxes = prompts.Of(ScriptedPrompts::Kind::Message);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].Text, "DUT Type = \"File\" but the results file is empty:\r\nPlease load first "
                             "in File tab\r\n\r\nDUT set to \"Match\"");
    // With no rows left the form does not stay on File but falls back to the matched load.
    EXPECT_EQ(F->DutTypeIndex(), dutMatch);
    EXPECT_EQ(F->Model.SimulRo.re, 0);
}

// A results file past its limit, or one that cannot be read, is refused with
// one box naming the reason, and the rows loaded before stay as they were.
TEST_F(FormFixture, ResultsFileTooLargeOrUnreadableIsRefusedWithItsReason)
{
    Open();
    ScriptedPrompts prompts;
    ScopedPrompts guard(&prompts);
    const QString res = LoadOneResultsRow(prompts);
    ASSERT_EQ(F->Model.ResArray.size(), 1u);

    const QString big = home.file("big.txt");
    ASSERT_TRUE(testenv::writeFile(big,
        "No\tf_MHz\tMag\tPha_dg\tPi_kW\tPr_kW\tTemp_C\tErr\tMagL\tPhaL_dg\tSt1_mm\tSt2_mm\tSt3_mm\tMS1\tMS2\r\n"
        "1 2450 0.5 90 1 0.25 30 0 0.1 0 1 2 3 0 0\r\n2 2450 0.5 90 1 0.25 30 0 0.1 0 1 2 3 0 0\r\n"));
    // The rows at the start remain valid, so the size, one byte over the limit, is the only reason
    // for the refusal.
    ASSERT_TRUE(QFile::resize(big, ResultsFileMaxBytes + 1));   // sparse: no time, no room
    const QString folder = home.file("folder.txt");
    // A folder with a .txt name exists but cannot be read as a file, which gives the second
    // reason.
    ASSERT_TRUE(QDir().mkpath(folder));
    const struct { QString Path, Reason; } cases[] = {
        {big, QStringLiteral("File too large (more than 8 MB)")},
        {folder, QStringLiteral("Is a directory")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Path.toStdString());
        // Boxes add up over the cases, so each case is measured against the count it started with.
        const size_t before = prompts.Of(ScriptedPrompts::Kind::Message).size();
        prompts.QueueOpenFile(c.Path);
        prompts.QueueButton(0);
        F->bLoadResultsClick();
        const auto boxes = prompts.Of(ScriptedPrompts::Kind::Message);
        ASSERT_EQ(boxes.size(), before + 1);
        EXPECT_EQ(boxes.back().Text, "Cannot read file\r\n" + c.Path + "\r\n" + c.Reason);
        EXPECT_EQ(F->Model.ResArray.size(), 1u);
        EXPECT_EQ(F->MdlResPath, res);
        EXPECT_EQ(F->DutTypeIndex(), dutFile);
    }
    // Just within the limit it is read (the zeros past the rows are no rows).
    ASSERT_TRUE(QFile::resize(big, ResultsFileMaxBytes));
    const size_t before = prompts.Of(ScriptedPrompts::Kind::Message).size();
    prompts.QueueOpenFile(big);
    F->bLoadResultsClick();
    EXPECT_EQ(prompts.Of(ScriptedPrompts::Kind::Message).size(), before);
    EXPECT_TRUE(prompts.Errors().isEmpty()) << prompts.Errors().join('\n').toStdString();
    EXPECT_EQ(F->MdlResPath, big);
    EXPECT_GE(F->Model.ResArray.size(), 2u);
}

// The model window is a child of the main window's MDI area: single border, no
// border icons, its stored place inside the area, and the main window's
// shortcuts work while one of its controls has the focus.
TEST_F(FormFixture, LivesInTheMdiAreaWhereTheMainWindowsShortcutsWork)
{
    {
        TIniFile set(ini);
        set.WriteInteger("Model", "Left", 30);
        set.WriteInteger("Model", "Top", 40);
        // The settings are flushed here because the form opens the same path through an object of
        // its own.
        ASSERT_TRUE(set.UpdateFile());
    }
    QMainWindow main;
    auto* area = new QMdiArea(&main);
    main.setCentralWidget(area);
    main.resize(900, 700);
    int runs = 0;
    QAction* run = main.menuBar()->addMenu("&Zelto")->addAction("&Run-Pause");
    run->setShortcut(QKeySequence("F9"));
    QObject::connect(run, &QAction::triggered, [&] { ++runs; });
    main.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&main));

    // There is no smart pointer because the subwindow becomes the parent, as checked below, and Qt
    // deletes children with their parent. The fixture's data outlives the local main window.
    auto* m = new TZeMdlForm(D, St, Dev, ini, nullptr, [] { return 0.5; });
    QMdiSubWindow* sub = m->ShowInMdiArea(area);
    ASSERT_NE(sub, nullptr);
    EXPECT_EQ(m->parentWidget(), sub);
    EXPECT_FALSE(sub->windowFlags() & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint |
                                       Qt::WindowCloseButtonHint | Qt::WindowSystemMenuHint));
    EXPECT_EQ(sub->pos(), QPoint(30, 40));
    area->setActiveSubWindow(sub);
    m->bApply->setFocus();
    // The key goes to the button and not to the main window; the action must still fire, exactly
    // once.
    QTest::keyClick(m->bApply, Qt::Key_F9);
    EXPECT_EQ(runs, 1);
    // The place it is stored with is the frame's, inside the area.
    sub->move(50, 60);
    TIniFile out(ini);
    m->WriteStp(out);
    // The values are read back from the same object that WriteStp filled.
    EXPECT_EQ(out.ReadInteger("Model", "Left", -1), 50);
    EXPECT_EQ(out.ReadInteger("Model", "Top", -1), 60);
}
