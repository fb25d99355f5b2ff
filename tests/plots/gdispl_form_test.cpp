/*
 * Exercises the plot window through its menus, buttons, keys and dialogs, and checks its caption,
 * its settings and the pixels it paints. A recording host takes the place of the main window,
 * while scripted prompts and a dialog runner answer what would otherwise wait for a user. Windows
 * take their starting type and settings from process-wide defaults, and closing a window writes
 * those defaults, so SetUp resets them before each test. Settings are checked in up to three
 * places: the live plot, the window's own depot, and a settings file read by a second window.
 */
#include "scripted_prompts.h"
#include "platform/ini_file.h"
#include "plots/dlg_attr.h"
#include "plots/gdispl_form.h"
#include "plots/image_box.h"
#include "plots/plot_dialog_runner.h"
#include "support/machine_needs.h"
#include "support/test_env.h"
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QListWidget>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QSpinBox>
#include <QCheckBox>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>
#include <algorithm>

namespace {

// Logs the names of the commands it receives, in order, so that a test can compare the whole list.
// The two queries are not logged; they answer from plain fields that a test may change at any
// time.
struct FakeHost : TDisplHost {
    QStringList calls;
    bool sweeping = false;
    int32_t points = 101;
    void RefreshXaxis() override { calls << "RefreshXaxis"; }
    void miExitNoIniClick() override { calls << "ExitNoIni"; }
    void miExitClick() override { calls << "Exit"; }
    bool IsSweeping() const override { return sweeping; }
    void miSweepClick() override { calls << "Sweep"; }
    int32_t PointsPerSweep() const override { return points; }
};

// Every window starts from the built-in settings unless a test says otherwise.
void ResetDefaults(TDispInterv first)
{
    // These are globals shared by the tests in the process. Without the reset, a window closed in
    // one test would decide the type, scales and trace pens of the first window in the next.
    InitRasterDepot(DefaultRasterDepot());
    DefaultTracesAttrib() = MakeDefaultTracesAttrib();
    NewDisplayType = first;
    OfferedDisplays = StandardDisplays;
}

struct FormFixture : ::testing::Test {
    FakeHost host;
    ScriptedPrompts sp;
    std::unique_ptr<ScopedPrompts> guard;

    void SetUp() override
    {
        sp.OnFail = [](const QString& m) { ADD_FAILURE() << m.toStdString(); };
        guard = std::make_unique<ScopedPrompts>(&sp);
        ResetDefaults(0);
    }
    std::unique_ptr<TGDisplForm> NewForm(TDispInterv t)
    {
        // The constructor takes no display type, so the wanted one has to be in the global before
        // the window is made.
        NewDisplayType = t;
        auto f = std::make_unique<TGDisplForm>(nullptr, &host);
        // The unique_ptr owns the window; if closing deleted it as well, it would be destroyed
        // twice.
        f->setAttribute(Qt::WA_DeleteOnClose, false);
        f->show();
        return f;
    }
    static QAction* DisplayItem(TGDisplForm& f, TDispInterv t)
    {
        // Separators and submenus are skipped because an action without data converts to 0, which
        // would pass for display type 0. The result is null when the type is not in the menu.
        for (QAction* a : f.miDisplay->actions())
            if (!a->isSeparator() && !a->menu() && a->data().toInt() == t) return a;
        return nullptr;
    }
    static void Choose(TGDisplForm& f, TDispInterv t)
    {
        QAction* a = DisplayItem(f, t);
        // A fatal assertion needs a void function and leaves only this helper, so the calling test
        // carries on after a failure here.
        ASSERT_NE(a, nullptr) << t;
        a->trigger();
    }
};

TEST_F(FormFixture, CaptionsTellInputLoadAndTransform)
{
    struct Case { TDispInterv t; int bilin; bool load; QString caption; };   // bilin: -1 unassigned, 0, 1
    // The input view adds a note when no transform query is assigned or when the query answers
    // true, and adds nothing when it answers false. The load view has no such note even with an
    // active transform, and Power and Freq show the bare type name without a view.
    const Case cases[] = {
        {0, -1, false, "Mag - Input (Bi not assigned)"},
        {1, 0, false, "LogMag - Input"},
        {5, 1, false, "Z-Smith - Input (Transformed)"},
        {2, 1, true, "VSWR - Load"},
        {10, -1, false, "Power"},
        {15, 1, true, "Freq"},
    };
    for (const Case& c : cases) {
        auto f = NewForm(c.t);
        // For -1 the query is deliberately left unassigned, which is a different state from one
        // that answers false.
        if (c.bilin >= 0) f->AssignBilinActive([b = c.bilin == 1] { return b; });
        QTest::mouseClick(c.load ? f->sbGmaL : f->sbGmaI, Qt::LeftButton);
        f->SetCaption();
        EXPECT_EQ(f->windowTitle(), c.caption);
        EXPECT_EQ(f->miShowLoad->isChecked(), c.load);
    }
}

TEST_F(FormFixture, ShowLoadMenuTogglesAndButtonsSelect)
{
    auto f = NewForm(0);
    // The menu item is a toggle, while the two buttons behave as a pair: clicking the one already
    // chosen changes nothing.
    f->miShowLoad->trigger();
    EXPECT_TRUE(f->sbGmaL->isChecked());
    EXPECT_FALSE(f->sbGmaI->isChecked());
    f->miShowLoad->trigger();
    EXPECT_FALSE(f->sbGmaL->isChecked());
    QTest::mouseClick(f->sbGmaL, Qt::LeftButton);
    QTest::mouseClick(f->sbGmaL, Qt::LeftButton);   // stays on the load view
    EXPECT_TRUE(f->miShowLoad->isChecked());
    // Power has no separate load view, so both the button and the menu item disappear, and
    // switching to Phase brings the button back.
    Choose(*f, 10);
    EXPECT_FALSE(f->sbGmaL->isVisibleTo(f.get()));
    EXPECT_FALSE(f->miShowLoad->isVisible());
    Choose(*f, 3);
    EXPECT_TRUE(f->sbGmaL->isVisibleTo(f.get()));
}

TEST_F(FormFixture, DisplayMenuOffersTypesAndUnitsOnlyWhereTheyExist)
{
    auto f = NewForm(4);
    QStringList items;
    for (QAction* a : f->miDisplay->actions())
        if (!a->isSeparator() && !a->menu()) items << a->text();
    EXPECT_EQ(items, QStringList({"&Mag", "&LogMag", "V&SWR", "Ph&ase", "&Polar", "&Z-Smith", "&Y-Smith", "&Oven",
                                  "Po&wer", "LogPow&er", "&Freq"}));

    // Opening the menu is what refreshes the check mark and the Units submenu, so it has to be
    // opened and closed again after each change before either is examined.
    f->miDisplay->popup(QPoint(0, 0));   // as when the menu opens
    f->miDisplay->hide();
    EXPECT_TRUE(DisplayItem(*f, 4)->isChecked());
    EXPECT_FALSE(f->miUnits->menuAction()->isVisible());

    Choose(*f, 10);
    f->miDisplay->popup(QPoint(0, 0));
    f->miDisplay->hide();
    EXPECT_TRUE(DisplayItem(*f, 10)->isChecked());
    // The submenu was hidden for the polar display and appears for Power, with the current unit in
    // its caption.
    QAction* units = f->miUnits->menuAction();
    EXPECT_TRUE(units->isVisible());
    EXPECT_EQ(units->text(), "&Units (W)");
    QStringList subs;
    // The submenu has a fixed set of entries and hides the ones a type does not use, so hidden
    // entries are left out and the checked one gets a star.
    for (QAction* u : f->miUnits->actions())
        if (u->isVisible()) subs << u->text() + (u->isChecked() ? "*" : "");
    EXPECT_EQ(subs, QStringList({"uW", "mW", "W*", "kW"}));

    f->miUnits->actions()[1]->trigger();   // mW
    EXPECT_EQ(f->Plot()->Oy.Stp.Jedn, "mW");
    // Nasob is the factor from the base unit to the shown one: 1 W is 1000 mW.
    EXPECT_EQ(f->Plot()->Oy.Stp.Nasob, 1000);
    f->miDisplay->popup(QPoint(0, 0));
    f->miDisplay->hide();
    EXPECT_EQ(units->text(), "&Units (mW)");

    Choose(*f, 11);
    f->miDisplay->popup(QPoint(0, 0));
    f->miDisplay->hide();
    int visible = 0;
    for (QAction* u : f->miUnits->actions()) visible += u->isVisible();
    // LogPower uses three of the four entries, leaving one hidden.
    EXPECT_EQ(visible, 3);
    // The total is two, although the test makes two type changes and one unit change.
    EXPECT_EQ(host.calls.count("RefreshXaxis"), 2);
}

TEST_F(FormFixture, NarrowOfferHidesTheOthers)
{
    // Each bit stands for the display type of that number, so bits 0 and 3 offer Mag and Phase.
    // Bit 16 is set as well and must still produce no menu item.
    OfferedDisplays = (1u << 0) | (1u << 16) | (1u << 3);
    auto f = NewForm(0);
    QStringList items;
    for (QAction* a : f->miDisplay->actions())
        if (!a->isSeparator() && !a->menu()) items << a->text();
    EXPECT_EQ(items, QStringList({"&Mag", "Ph&ase"}));   // never the time-domain types
}

TEST_F(FormFixture, KeysReachTheMainWindowOnlyWithExactModifiers)
{
    struct Case { int key; Qt::KeyboardModifiers mods; bool sweeping; QStringList calls; };
    // Space starts a sweep whether or not one is running, but Escape reaches the host only during
    // a sweep. The rows with an extra modifier expect an empty list, so a key test that merely
    // looks for Alt among the modifiers would fail here.
    const Case cases[] = {
        {Qt::Key_A, Qt::AltModifier, false, {"ExitNoIni"}},
        {Qt::Key_X, Qt::AltModifier, false, {"Exit"}},
        {Qt::Key_Space, Qt::NoModifier, false, {"Sweep"}},
        {Qt::Key_Escape, Qt::NoModifier, false, {}},
        {Qt::Key_Escape, Qt::NoModifier, true, {"Sweep"}},
        {Qt::Key_A, Qt::AltModifier | Qt::ControlModifier, false, {}},
        {Qt::Key_X, Qt::AltModifier | Qt::ShiftModifier, false, {}},
        {Qt::Key_Space, Qt::ShiftModifier, false, {}},
        {Qt::Key_Escape, Qt::AltModifier, true, {}},
        {Qt::Key_A, Qt::NoModifier, false, {}},
    };
    auto f = NewForm(1);
    for (const Case& c : cases) {
        // One window serves all the rows, so the log is emptied to keep calls from an earlier row
        // out of the comparison.
        host.calls.clear();
        host.sweeping = c.sweeping;
        QTest::keyClick(f.get(), Qt::Key(c.key), c.mods);
        EXPECT_EQ(host.calls, c.calls) << c.key << " " << int(c.mods);
    }
}

TEST_F(FormFixture, CtrlAIsAutoscaleNotExit)
{
    auto f = NewForm(1);
    f->activateWindow();
    // Qt matches shortcuts against the active window, so the key could go unhandled if it were
    // sent before activation is complete.
    ASSERT_TRUE(QTest::qWaitForWindowActive(f.get()));
    f->setFocus();
    // With no trace data the first Ctrl+A ends in a message box, which needs its answer ready
    // beforehand.
    sp.QueueButton(0);
    QTest::keyClick(f.get(), Qt::Key_A, Qt::ControlModifier);
    EXPECT_TRUE(host.calls.isEmpty());
    ASSERT_EQ(sp.MessageTexts().size(), 1);   // no data yet
    EXPECT_TRUE(sp.MessageTexts()[0].startsWith("No data to autoscale:"));

    for (double v : {-20.0, -10.0, -5.0}) f->Dspl->TracesToDraw[0].AddXY(0, v);
    // Cleared so that the flag found set below can only come from this autoscale.
    f->FormDepot.Changed = false;
    QTest::keyClick(f.get(), Qt::Key_A, Qt::ControlModifier);
    EXPECT_EQ(f->Plot()->Oy.Stp.MinAsk, -20);
    EXPECT_EQ(f->Plot()->Oy.Stp.MaxAsk, -5);
    EXPECT_TRUE(f->FormDepot.Changed);
}

struct IniFormTest : FormFixture {
    // Gives the test a temporary home directory, so the settings files it writes stay apart from
    // real ones.
    testenv::TempHome home;
};

TEST_F(IniFormTest, SectionRoundTripKeepsTypeDepotAndTraces)
{
    const QString file = home.file("setup.ini");
    {
        auto f = NewForm(0);
        // The window starts as type 0 and is switched to 10, and the reading window also starts as
        // 0, so the type found there must have come from the file.
        Choose(*f, 10);
        f->Plot()->Oy.Stp.MaxAsk = 4321;
        f->Plot()->Oy.Stp.UseDflt = false;
        // Three different attributes are changed on three different traces, so values stored under
        // the wrong trace index would be noticed.
        f->Dspl->TracesToDraw[1].Attr().LinePen = TPen{0x00AA55, psDash, 3, pmCopy};
        f->Dspl->TracesToDraw[2].Attr().TraceVisible = false;
        f->Dspl->TracesToDraw[0].Attr().Dots.Tvar = 7;
        f->miClrAndGo->trigger();   // off
        f->miPersist->trigger();    // on
        // The limit value is asked for through an input prompt, so the answer is queued before the
        // handler is called.
        sp.QueueInput("777");
        f->miLimValClick();
        TIniFile ini(file);
        // The number selects the section, here DForm_3, which the second window later reads by its
        // full name.
        f->WriteStp(ini, 3);
        ASSERT_TRUE(ini.UpdateFile());
        EXPECT_EQ(ini.ReadInteger("DForm_3", "DsplTyp", -1), 10);
        QStringList keys;
        ini.ReadSection("DForm_3", keys);
        // The list is compared in writing order, so adding, dropping or moving a key in this
        // section requires a change here too.
        EXPECT_EQ(keys, QStringList({"Top", "Left", "Width", "Height", "ClearAndGo", "Persist", "sbGmaL", "DsplTyp",
                                     "X-axis", "AutoX"}));
    }
    // Wipes whatever the first window left in the global defaults, so that the values found in the
    // second one can only come from the file.
    ResetDefaults(0);
    auto g = NewForm(0);
    TIniFile ini(file);
    g->ReadStp(ini, "DForm_3");
    EXPECT_EQ(g->Dspl->GetTypY(), 10);
    EXPECT_EQ(g->windowTitle(), "Power");
    EXPECT_EQ(g->Plot()->Oy.Stp.MaxAsk, 4321);
    EXPECT_FALSE(g->Plot()->Oy.Stp.UseDflt);
    EXPECT_EQ(g->Plot()->LimLine.Value(), 777);
    EXPECT_TRUE(g->Plot()->LimLine.IsVisible());
    EXPECT_EQ(g->Dspl->TracesToDraw[1].Attr().LinePen, (TPen{0x00AA55, psDash, 3, pmCopy}));
    EXPECT_FALSE(g->Dspl->TracesToDraw[2].Attr().TraceVisible);
    EXPECT_EQ(g->Dspl->TracesToDraw[0].Attr().Dots.Tvar, 7);
    EXPECT_FALSE(g->sbClearGo->isChecked());
    EXPECT_TRUE(g->Plot()->Persist);
    EXPECT_TRUE(g->sbPersist->isChecked());
    // The switch to the stored type did not overwrite the depot just read.
    EXPECT_EQ(g->FormDepot.DepotY[10].MaxAsk, 4321);
}

TEST_F(IniFormTest, LoadViewAndUnofferedTypeFromTheFile)
{
    const QString file = home.file("s.ini");
    {
        TIniFile ini(file);
        // The section holds just these two keys, so reading must also cope with missing ones.
        ini.WriteBool("DForm_1", "sbGmaL", true);
        ini.WriteInteger("DForm_1", "DsplTyp", 12);
        ini.UpdateFile();
    }
    auto f = NewForm(3);
    TIniFile ini(file);
    f->ReadStp(ini, "DForm_1");
    // Type 12 is not on offer, so the window falls back to type 0 instead of staying at the 3 it
    // was opened with, while the stored load view is still applied.
    EXPECT_EQ(f->Dspl->GetTypY(), 0);
    EXPECT_EQ(f->windowTitle(), "Mag - Load");
    EXPECT_TRUE(f->miShowLoad->isChecked());
}

TEST_F(FormFixture, NewWindowInheritsTheLastClosed)
{
    QMdiArea area;
    area.resize(900, 700);
    area.show();
    NewDisplayType = 0;
    // No smart pointer here: the subwindow takes the form over and deletes it when closed, which
    // is the path this test is about.
    auto* a = new TGDisplForm(nullptr, &host);
    QMdiSubWindow* sub = area.addSubWindow(a);
    sub->show();
    Choose(*a, 1);
    a->Plot()->Oy.Stp.MinAsk = -66;
    a->Plot()->Oy.Stp.UseDflt = false;
    a->Dspl->TracesToDraw[0].Attr().LinePen.Color = 0x0A0B0C;
    a->Dspl->TracesToDraw[0].Attr().Dots.Visible = true;
    sp.QueueInput("-20");
    a->miLimValClick();
    QPointer<TGDisplForm> gone(a);
    sub->close();
    // Deletion is posted as an event and no event loop runs here, so it has to be delivered by
    // hand. The QPointer turns null once the form is really gone.
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(gone.isNull());
    // Closing stored the window's type as the default, so the next window opens as LogMag although
    // nothing asks for it.
    EXPECT_EQ(NewDisplayType, 1);

    auto* b = new TGDisplForm(nullptr, &host);
    area.addSubWindow(b)->show();
    EXPECT_EQ(b->Dspl->GetTypY(), 1);
    EXPECT_EQ(b->Plot()->Oy.Stp.MinAsk, -66);
    EXPECT_FALSE(b->Plot()->Oy.Stp.UseDflt);
    EXPECT_EQ(b->Dspl->TracesToDraw[0].Attr().LinePen.Color, 0x0A0B0C);
    EXPECT_TRUE(b->Dspl->TracesToDraw[0].Attr().Dots.Visible);
    EXPECT_EQ(b->Plot()->LimLine.Value(), -20);
    Choose(*b, 2);   // the shared magnitude reached VSWR too
    // The limit is kept as one reflection magnitude for the related types: -20 dB is a magnitude
    // of 0.1, and (1 + 0.1) / (1 - 0.1) gives a VSWR of about 1.222.
    EXPECT_NEAR(b->Plot()->LimLine.Value(), 1.1 / 0.9, 1e-9);
}

TEST_F(FormFixture, LimitPromptCancelStillShowsTheLine)
{
    auto f = NewForm(3);
    const double before = f->Plot()->LimLine.Value();
    ASSERT_FALSE(f->Plot()->LimLine.IsVisible());
    // Cancelling keeps the old value but still switches the line on, both on the plot and in the
    // depot entry of type 3.
    sp.QueueInputCancel();
    f->miLimVal->trigger();
    EXPECT_EQ(f->Plot()->LimLine.Value(), before);
    EXPECT_TRUE(f->Plot()->LimLine.IsVisible());
    EXPECT_TRUE(f->FormDepot.DepotIne[3].Lim.Vi);
    ASSERT_EQ(sp.Of(ScriptedPrompts::Kind::Input).size(), 1u);
    EXPECT_TRUE(sp.Of(ScriptedPrompts::Kind::Input)[0].Text.contains("Limit value - Phase"));
    f->miLimVisible->trigger();
    EXPECT_FALSE(f->Plot()->LimLine.IsVisible());
    EXPECT_FALSE(f->FormDepot.DepotIne[3].Lim.Vi);
}

TEST_F(FormFixture, LimitStyleDialogEditsThePen)
{
    auto f = NewForm(1);
    // The runner handles the dialog in place of a user, so it has to be in scope before the menu
    // item is triggered. The lambda works the controls and returns the dialog's result as the
    // modal call would.
    ScopedPlotDialogRunner run([](QDialog& d) {
        EXPECT_EQ(d.windowTitle(), "Limit Line Properties");
        auto* style = d.findChild<QComboBox*>("cobStyle");
        EXPECT_EQ(style->count(), 5);
        style->setCurrentIndex(3);
        d.findChild<QSpinBox*>("udWidth")->setValue(4);
        d.findChild<QPushButton*>("bOK")->click();
        return d.result();
    });
    f->miLimStyle->trigger();
    EXPECT_EQ(f->Plot()->LimLine.LimPen.Style, psDashDot);
    EXPECT_EQ(f->Plot()->LimLine.LimPen.Width, 4);
    // The depot entry is indexed by display type, so the new pen must be found under 1, the type
    // of this window.
    EXPECT_EQ(f->FormDepot.DepotIne[1].Lim.St, psDashDot);
    EXPECT_EQ(f->FormDepot.DepotIne[1].Lim.Wi, 4);
}

TEST_F(FormFixture, TracePropertiesCancelChangesNothingOkApplies)
{
    auto f = NewForm(10);
    // Cancel has to come first, because both passes share one window and the OK pass leaves
    // AtribRewriteEnabled set, which the cancel branch expects to be off.
    for (bool ok : {false, true}) {
        // The attributes are copied before the dialog opens, whereas the later after is a
        // reference to the live ones.
        const TDrawAttrib before = f->Dspl->TracesToDraw[1].Attr();
        const bool clrGo = f->sbClearGo->isChecked();
        ScopedPlotDialogRunner run([ok](QDialog& d) {
            auto* dlg = static_cast<TDlgAttr*>(&d);
            EXPECT_TRUE(dlg->cobTraces->isEnabled());
            dlg->cobTraces->setCurrentIndex(1);
            QTest::mouseClick(dlg->cbLineVisi, Qt::LeftButton);
            dlg->udLineW->setValue(7);
            dlg->cobLStyle->setCurrentIndex(2);
            QTest::mouseClick(dlg->cbClrGo, Qt::LeftButton);
            (ok ? dlg->bOK : dlg->bCancel)->click();
            return d.result();
        });
        QTest::mouseClick(f->sbTraces, Qt::LeftButton);
        const TDrawAttrib& after = f->Dspl->TracesToDraw[1].Attr();
        if (!ok) {
            EXPECT_EQ(after.LinePen, before.LinePen);
            EXPECT_EQ(after.LineVisible, before.LineVisible);
            EXPECT_EQ(f->sbClearGo->isChecked(), clrGo);
            EXPECT_FALSE(f->AtribRewriteEnabled);
        } else {
            EXPECT_EQ(after.LinePen.Width, 7);
            EXPECT_EQ(after.LinePen.Style, psDot);
            EXPECT_EQ(after.LineVisible, !before.LineVisible);
            EXPECT_EQ(f->sbClearGo->isChecked(), !clrGo);
            // OK also updates the window's own copy of the trace attributes, not just the trace
            // being drawn.
            EXPECT_EQ(f->fFormTracesAttrib[1].LinePen.Width, 7);
            EXPECT_TRUE(f->AtribRewriteEnabled);
        }
    }
}

TEST_F(FormFixture, WindowGrabShowsThePlotImage)
{
    auto f = NewForm(0);
    for (int i = 0; i <= 20; ++i) f->Dspl->TracesToDraw[0].AddXY(i * 5, 0.5 + 0.02 * i);
    f->Plot()->pBox1Paint();
    // Converted to RGB32 so that raw pixel values can be compared with those of the plot's image.
    const QImage shot = f->grab().toImage().convertToFormat(QImage::Format_RGB32);
    TRaster* g = f->Plot();
    const QRect area(g->mapTo(f.get(), QPoint(0, 0)), g->size());
    ASSERT_EQ(g->Image().size(), g->size());
    ASSERT_GT(g->width(), 200);
    const QRect legend(f->pnlLgnd->mapTo(f.get(), QPoint(0, 0)), f->pnlLgnd->size());
    int differing = 0, compared = 0;
    for (int y = 0; y < area.height(); ++y)
        for (int x = 0; x < area.width(); ++x) {
            const QPoint p = area.topLeft() + QPoint(x, y);
            // The legend panel lies on top of the plot, so the grabbed pixels there are the
            // legend's and not the plot's.
            if (legend.contains(p)) continue;
            ++compared;
            if (shot.pixel(p) != g->Image().pixel(x, y)) ++differing;
        }
    // Guards against an empty comparison, in which zero differences would prove nothing.
    EXPECT_GT(compared, 30000);
    EXPECT_EQ(differing, 0);
    // QRect::right() is the last column inside the rectangle, hence the extra 1: the plot ends
    // directly where the button column begins.
    EXPECT_EQ(area.right(), f->width() - TGDisplForm::ButtonColumnWidth - 1);
}

TEST_F(FormFixture, ClipboardPictureLandsOnThePlot)
{
    auto f = NewForm(0);
    QImage pic(40, 30, QImage::Format_RGB32);
    pic.fill(QColor(10, 200, 30));
    QGuiApplication::clipboard()->setImage(pic);
    ZEL_NEEDS(!QGuiApplication::clipboard()->image().isNull(), "no clipboard on this platform");
    f->ClipbToBmp();
    const QImage& img = f->Plot()->Image();
    // The 40 by 30 picture is placed unscaled at the top left, so (10, 10) has its colour, while
    // (0, 0) and column 39, its last, belong to the frame.
    EXPECT_EQ(QColor(img.pixel(10, 10)), QColor(10, 200, 30));
    EXPECT_EQ(QColor(img.pixel(0, 0)), ToQColor(clWindow));    // the frame
    EXPECT_EQ(QColor(img.pixel(39, 15)), ToQColor(clWindow));
}

TEST_F(FormFixture, LegendListsVisibleTracesInTheirColours)
{
    auto f = NewForm(10);
    const int wide = f->pnlLgnd->width();
    f->Dspl->TracesToDraw[1].Attr().TraceVisible = false;
    f->SaveAttrib();
    f->PaintLegend();
    // Each listed trace takes 70 pixels, so hiding one narrows the panel by that much. The right
    // edge stays 4 pixels from the button column, which means the panel also has to move.
    EXPECT_EQ(f->pnlLgnd->width(), wide - 70);
    EXPECT_EQ(f->pnlLgnd->geometry().right() + 1, f->pnlClient->width() - TGDisplForm::ButtonColumnWidth - 4);
    const QImage& img = f->pbxLgnd->Image();
    EXPECT_EQ(QColor(img.pixel(6, 10)), ToQColor(f->Dspl->TracesToDraw[0].Attr().LinePen.Color));
    // Slots are 70 pixels apart, so 76 is the same spot in the second slot as 6 in the first. The
    // hidden trace leaves no gap, and trace 2 moves up into its place.
    EXPECT_EQ(QColor(img.pixel(76, 10)), ToQColor(f->Dspl->TracesToDraw[2].Attr().LinePen.Color));
}

} // namespace

namespace {
// Builds the text as title[item, item], with a dash for a separator, and calls itself for
// submenus, so a whole menu tree fits in one string such as &Scale[&Set Scale..., &Autoscale,
// &Default].
QString MenuText(const QMenu* M)
{
    QStringList items;
    for (const QAction* a : M->actions())
        items << (a->isSeparator() ? QStringLiteral("-") : a->menu() ? MenuText(a->menu()) : a->text());
    return M->title() + "[" + items.join(", ") + "]";
}
} // namespace

// The tool buttons stand top to bottom in the order they are made (which is
// also the order of the window's children), and the menu bar holds its menus
// and their items in their order.
TEST_F(FormFixture, ButtonColumnAndMenusInTheirOrder)
{
    auto f = NewForm(0);
    // Direct children come back in the order they were created, which is compared separately from
    // the order on screen.
    QList<QToolButton*> made = f->pnlButtons->findChildren<QToolButton*>(Qt::FindDirectChildrenOnly);
    QList<QToolButton*> column = made;
    // The stable sort keeps buttons at the same height in creation order, so the result does not
    // depend on the sorting algorithm.
    std::stable_sort(column.begin(), column.end(), [](auto* a, auto* b) { return a->y() < b->y(); });
    QStringList names, top;
    for (QToolButton* b : made) names << b->objectName() + " " + b->text();
    for (QToolButton* b : column) top << b->objectName();
    EXPECT_EQ(names.join(", ").toStdString(), "sbTraces Tr, sbScale Sc, sbAutoScale Au, sbDflt Dflt, sbClrScr Clr, "
                                              "sbRedraw Rdr, sbClearGo C+G, sbPersist Pst, sbGmaI Gi, sbGmaL GL");
    EXPECT_EQ(top.join(", ").toStdString(), "sbTraces, sbScale, sbAutoScale, sbDflt, sbClrScr, sbRedraw, sbClearGo, "
                                            "sbPersist, sbGmaI, sbGmaL");
    QStringList menus;
    // Taken before the Display menu has been opened, so the Units submenu still has its plain
    // title and its entries 0 to 3 instead of unit names.
    for (const QAction* a : f->GdisplMainMenu->actions()) menus << MenuText(a->menu());
    EXPECT_EQ(menus.join("\n").toStdString(),
              "&Display[&Mag, &LogMag, V&SWR, Ph&ase, &Polar, &Z-Smith, &Y-Smith, &Oven, Po&wer, LogPow&er, &Freq, -, "
              "Units[0, 1, 2, 3]]\n"
              "&Scale[&Set Scale..., &Autoscale, &Default]\n"
              "&Trace[&Properties..., -, &Show Load]\n"
              "&Plot[Legen&d, &Limit Line[Visible, &Value, &Style...], -, Clear, Cl&ear and Go, Pe&rsist]");
}
