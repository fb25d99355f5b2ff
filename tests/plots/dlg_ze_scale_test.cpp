/*
 * Drives the axis-scale dialog as a user would, typing into its fields and clicking its buttons,
 * then checks what ends up in the display's axis records. Open builds a fresh display of a given
 * type and hands it to the fixture's dialog; X() and Y() then read the display's own records, not
 * copies. A test that alters the display directly calls AssignSenderDispl again, because that is
 * where the dialog's fields are loaded. Message boxes are answered by scripted prompts, whose
 * failures are turned into test failures.
 */
#include "scripted_prompts.h"
#include "plots/displ.h"
#include "plots/dlg_ze_scale.h"
#include "support/tab_order.h"
#include <QButtonGroup>
#include <QCheckBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <gtest/gtest.h>
#include <cmath>
#include <functional>

namespace {

// Members are destroyed in reverse order, so the guard goes before the prompts it points to, and
// the dialog goes before the display it was given.
struct ScaleFixture : ::testing::Test {
    QWidget owner;
    TRasterDepot depot;
    std::unique_ptr<TDispl> d;
    TDlgZeScale dlg;
    ScriptedPrompts sp;
    std::unique_ptr<ScopedPrompts> guard;

    void SetUp() override
    {
        sp.OnFail = [](const QString& m) { ADD_FAILURE() << m.toStdString(); };
        guard = std::make_unique<ScopedPrompts>(&sp);
        InitRasterDepot(depot);
    }
    void Open(TDispInterv t, int32_t points)
    {
        // The assignment deletes the previous display, so the dialog must get the new pointer
        // before it is used again.
        d = std::make_unique<TDispl>(&owner, depot, -1, t);
        dlg.AssignSenderDispl(d.get(), points);
        dlg.show();
    }
    static void Type(QLineEdit* e, const QString& s)
    {
        // Key clicks insert at the cursor, so the old text has to go first. An empty string simply
        // leaves the field empty, which one of the rows below relies on.
        e->clear();
        QTest::keyClicks(e, s);
    }
    TOsData& X() { return d->Grf->Ox.Stp; }
    TOsData& Y() { return d->Grf->Oy.Stp; }
};

TEST_F(ScaleFixture, CartesianSpansAreParsedClampedAndSorted)
{
    struct Case { bool autoX; int32_t points; QString xmin, xmax, ymin, ymax; double ex0, ex1, ey0, ey1; };
    // With automatic X the typed 5 and 6 are ignored: 101 points give 0..100, and a single point
    // gives 0..1 rather than an empty span. Otherwise 7 and 3 are swapped to 3..7, unreadable X
    // text becomes 0 and 100, unreadable Y text becomes 1, a comma counts as a decimal point, and
    // 1e99 is cut to 1e38.
    const Case cases[] = {
        {true, 101, "5", "6", "0", "1", 0, 100, 0, 1},
        {true, 1, "5", "6", "0", "1", 0, 1, 0, 1},
        {false, 101, "7", "3", "5", "2", 3, 7, 2, 5},
        {false, 101, "x", "", "abc", "1e99", 0, 100, 1, 1e38},
        {false, 101, "-2,5", "2.5", "-1e50", "3", -2.5, 2.5, -1e38, 3},
    };
    for (const Case& c : cases) {
        Open(1, c.points);
        EXPECT_EQ(dlg.cbAutoX->isEnabled(), c.points > 1);
        dlg.cbAutoX->setChecked(c.autoX);
        Type(dlg.edXmin, c.xmin);
        Type(dlg.edXmax, c.xmax);
        Type(dlg.edYmin, c.ymin);
        Type(dlg.edYmax, c.ymax);
        QTest::mouseClick(dlg.bOK, Qt::LeftButton);
        EXPECT_EQ(dlg.result(), QDialog::Accepted);
        EXPECT_EQ(X().MinAsk, c.ex0) << c.xmin.toStdString();
        EXPECT_EQ(X().MaxAsk, c.ex1) << c.xmax.toStdString();
        EXPECT_EQ(Y().MinAsk, c.ey0) << c.ymin.toStdString();
        EXPECT_EQ(Y().MaxAsk, c.ey1) << c.ymax.toStdString();
        // OK also records the span as the last one entered by hand, which is what Back later
        // restores.
        EXPECT_EQ(Y().LastMin, c.ey0);
        EXPECT_EQ(Y().LastMax, c.ey1);
        EXPECT_FALSE(X().UseDflt);
        EXPECT_FALSE(Y().UseDflt);
        EXPECT_EQ(d->AutoX, c.autoX);
    }
}

TEST_F(ScaleFixture, PolarRadiusFallsBackAndClamps)
{
    struct Case { QString text; double radius; };
    // Unreadable text gives a radius of 1, and numbers are held within 1e-06..1e6, so 0 becomes
    // 1e-06 and 5e9 becomes 1e6.
    const Case cases[] = {{"abc", 1}, {"0", 1e-06}, {"0.35", 0.35}, {"5e9", 1e6}};
    for (const Case& c : cases) {
        Open(4, 101);
        EXPECT_TRUE(dlg.edPolarR->isEnabled());
        EXPECT_FALSE(dlg.edYmax->isEnabled());
        Type(dlg.edPolarR, c.text);
        QTest::mouseClick(dlg.bOK, Qt::LeftButton);
        EXPECT_EQ(Y().MaxAsk, c.radius) << c.text.toStdString();
        EXPECT_EQ(Y().LastMax, c.radius);
    }
}

TEST_F(ScaleFixture, SmithOffersOnlyTheZoomChoice)
{
    Open(5, 101);
    EXPECT_TRUE(dlg.rgSmithR->isEnabled());
    for (QWidget* w : std::initializer_list<QWidget*>{dlg.edXmin, dlg.edXmax, dlg.edYmin, dlg.edYmax, dlg.edPolarR,
                                                      dlg.cbCeleY, dlg.cbAutoX, dlg.edPoints})
        EXPECT_FALSE(w->isEnabled()) << w->objectName().toStdString();
    // The button's id in the group is the zoom index itself, so id 3 must arrive as iZoom 3.
    dlg.rgSmithRGroup->button(3)->click();
    QTest::mouseClick(dlg.bOK, Qt::LeftButton);
    EXPECT_EQ(d->Grf->iZoom, 3);
}

TEST_F(ScaleFixture, CancelStillTakesIntegral)
{
    Open(0, 11);
    Y().Bcele = true;
    // Bcele was set after Open had loaded the dialog, so the display is assigned again to bring
    // the check box up to date.
    dlg.AssignSenderDispl(d.get(), 11);
    EXPECT_TRUE(dlg.cbCeleY->isChecked());
    dlg.cbCeleY->click();
    Type(dlg.edYmax, "0.9");
    QTest::mouseClick(dlg.bCancel, Qt::LeftButton);
    EXPECT_EQ(dlg.result(), QDialog::Rejected);
    EXPECT_FALSE(Y().Bcele);
    // The typed 0.9 is dropped by Cancel, while the check box change above is kept.
    EXPECT_EQ(Y().MaxAsk, 0.25);
}

TEST_F(ScaleFixture, BackRestoresTheLastHandEnteredSpan)
{
    Open(1, 101);
    Type(dlg.edYmin, "-50");
    Type(dlg.edYmax, "-10");
    QTest::mouseClick(dlg.bOK, Qt::LeftButton);
    // Autoscale takes the span from the trace values, so -3 and -2 give an upper end of -2, well
    // away from the -10 entered by hand.
    for (double v : {-3.0, -2.0}) d->TracesToDraw[0].AddXY(0, v);
    dlg.AssignSenderDispl(d.get(), 101);
    QTest::mouseClick(dlg.bAutoscale, Qt::LeftButton);
    EXPECT_EQ(dlg.result(), QDialog::Accepted);
    EXPECT_EQ(Y().MaxAsk, -2);
    dlg.AssignSenderDispl(d.get(), 101);
    EXPECT_EQ(dlg.edYmax->text(), "-2");
    QTest::mouseClick(dlg.bBack, Qt::LeftButton);
    EXPECT_EQ(dlg.edYmin->text(), "-50");
    EXPECT_EQ(dlg.edYmax->text(), "-10");
    EXPECT_EQ(Y().MaxAsk, -2);   // nothing applied before OK
    QTest::mouseClick(dlg.bOK, Qt::LeftButton);
    EXPECT_EQ(Y().MinAsk, -50);
    EXPECT_EQ(Y().MaxAsk, -10);
}

TEST_F(ScaleFixture, AutoWithoutDataAndDefault)
{
    Open(2, 101);
    // The answer must be queued before the click, since autoscaling without data raises its
    // message while the click is being handled.
    sp.QueueButton(0);
    QTest::mouseClick(dlg.bAutoscale, Qt::LeftButton);
    EXPECT_EQ(dlg.result(), QDialog::Rejected);
    EXPECT_EQ(sp.MessageTexts().size(), 1);
    // Switched off first, so that finding it on again can only come from the Default button.
    Y().UseDflt = false;
    dlg.AssignSenderDispl(d.get(), 101);
    QTest::mouseClick(dlg.bDefault, Qt::LeftButton);
    EXPECT_EQ(dlg.result(), QDialog::Accepted);
    EXPECT_TRUE(Y().UseDflt);
    EXPECT_FALSE(X().UseDflt);
}

TEST_F(ScaleFixture, XAxisFollowsThePointsPerSweep)
{
    Open(4, 101);
    // A copy by value, because X() returns a reference and would show the changed record.
    const TOsData before = X();
    EXPECT_FALSE(dlg.ZmenOsX(51));
    EXPECT_EQ(X().MaxAsk, before.MaxAsk);
    EXPECT_EQ(X().UseDflt, before.UseDflt);

    Open(3, 101);
    EXPECT_TRUE(dlg.ZmenOsX(51));
    EXPECT_EQ(X().MinAsk, 0);
    EXPECT_EQ(X().MaxAsk, 50);
    EXPECT_FALSE(X().UseDflt);
    // With AutoX off the call still returns true but leaves the span alone: 11 points would
    // otherwise give an upper end of 10.
    d->AutoX = false;
    EXPECT_TRUE(dlg.ZmenOsX(11));
    EXPECT_EQ(X().MaxAsk, 50);
}

TEST_F(ScaleFixture, AutomaticShowsTheSpanOfThePointsPerSweep)
{
    // The asked X span still holds the built-in 0..10 while the sweep has 101 points.
    struct Case { int32_t points; const char* xmin; const char* xmax; };
    for (const Case& c : {Case{101, "0", "100"}, Case{2, "0", "1"}, Case{1, "0", "1"}}) {
        Open(0, c.points);
        ASSERT_TRUE(dlg.cbAutoX->isChecked());
        EXPECT_EQ(dlg.edXmin->text(), c.xmin) << c.points;
        EXPECT_EQ(dlg.edXmax->text(), c.xmax) << c.points;
        EXPECT_FALSE(dlg.edXmax->isEnabled());
    }
    // Without "Automatic" the asked span is shown as it is.
    Open(0, 101);
    d->AutoX = false;
    dlg.AssignSenderDispl(d.get(), 101);
    EXPECT_EQ(dlg.edXmax->text(), "10");
}

TEST_F(ScaleFixture, StoredSpansAreOrdered)
{
    struct Case { const char* what; TDispInterv type; std::function<void(ScaleFixture&)> act; bool y; };
    const Case cases[] = {
        {"ZmenOsX with no points", 0, [](ScaleFixture& f) { f.dlg.ZmenOsX(0); }, false},
        {"ZmenOsX with one point", 0, [](ScaleFixture& f) { f.dlg.ZmenOsX(1); }, false},
        {"autoscale over a magnitude of 0 in dB", 1,
         [](ScaleFixture& f) {
             // Minus infinity is the logarithm of a zero magnitude; it sits between finite values
             // so that it is neither the first nor the last point seen.
             for (double v : {-10.0, -double(INFINITY), -30.0}) f.d->TracesToDraw[0].AddXY(0, v);
             EXPECT_EQ(f.d->Autoscale(), 1);
         },
         true},
    };
    for (const Case& c : cases) {
        Open(c.type, 101);
        c.act(*this);
        const TOsData& a = c.y ? Y() : X();
        // Strictly less, because one point taken as 0..points-1 would give the empty span 0..0.
        EXPECT_LT(a.MinAsk, a.MaxAsk) << c.what;
    }
}

} // namespace

// Tab goes through the axes' fields, then the circle groups, then the buttons
// top to bottom; each display type's disabled fields are passed over.
TEST_F(ScaleFixture, TabOrderFollowsTheGroupsThenTheButtons)
{
    struct Case { TDispInterv type; QStringList order; };
    const QStringList buttons = {"bOK", "bAutoscale", "bBack", "bDefault", "bCancel", "bHelp"};
    const Case cases[] = {
        {0, QStringList{"edXmax", "edXmin", "cbAutoX", "edYmax", "edYmin", "cbCeleY"} + buttons},
        {4, QStringList{"edPolarR"} + buttons},
        {5, QStringList{"QRadioButton  1"} + buttons},
    };
    for (const Case& c : cases) {
        Open(c.type, 101);
        // With AutoX on, the X limit fields are disabled and would drop out of the expected tab
        // chain.
        d->AutoX = false;
        dlg.AssignSenderDispl(d.get(), 101);
        EXPECT_EQ(testenv::TabOrder(&dlg).join(" ").toStdString(), c.order.join(" ").toStdString()) << "display type " << c.type;
    }
}
