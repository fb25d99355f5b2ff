/*
 * Drives the trace attribute dialog and the pen dialog through their widgets, with scripted
 * answers in place of real prompts. Open creates a display form of the wanted type and hands it to
 * the dialog, which edits its own copy in AtrBuf; the form's traces are looked at to see what OK
 * passes on. The preview is judged by counting pixels of one colour. The pen test works without
 * the fixture, directly on a TPen.
 */
#include "scripted_prompts.h"
#include "plots/dlg_attr.h"
#include "plots/gdispl_form.h"
#include "plots/image_box.h"
#include "plots/pen_frm.h"
#include <QCheckBox>
#include <QComboBox>
#include <QListWidget>
#include <QPushButton>
#include <QSpinBox>
#include <gtest/gtest.h>

namespace {

// dlg is declared last and so destroyed first, while the form it was assigned still exists.
struct AttrFixture : ::testing::Test {
    ScriptedPrompts sp;
    std::unique_ptr<ScopedPrompts> guard;
    std::unique_ptr<TGDisplForm> form;
    TDlgAttr dlg;

    void SetUp() override
    {
        sp.OnFail = [](const QString& m) { ADD_FAILURE() << m.toStdString(); };
        guard = std::make_unique<ScopedPrompts>(&sp);
        // The default depot and attributes are shared by the whole process, so they are reset
        // before each test, and before Open builds a form from them.
        InitRasterDepot(DefaultRasterDepot());
        DefaultTracesAttrib() = MakeDefaultTracesAttrib();
    }
    void Open(TDispInterv t)
    {
        // Must be set before the form is created, because the form takes no type argument.
        NewDisplayType = t;
        form = std::make_unique<TGDisplForm>();
        dlg.AssignSenderForm(form.get());
        dlg.show();
    }
    int Count(const QImage& img, TColor c) const
    {
        int n = 0;
        for (int y = 0; y < img.height(); ++y)
            for (int x = 0; x < img.width(); ++x) n += img.pixel(x, y) == ToRgb32(c);
        return n;
    }
};

TEST_F(AttrFixture, SingleTraceIsAlwaysVisibleAndNotSelectable)
{
    Open(1);
    EXPECT_EQ(dlg.Ntraces, 1);
    EXPECT_FALSE(dlg.cblVisibleTraces->isEnabled());
    EXPECT_FALSE(dlg.cobTraces->isEnabled());
    EXPECT_EQ(dlg.cblVisibleTraces->item(0)->checkState(), Qt::Checked);
}

TEST_F(AttrFixture, UncheckingEveryTraceKeepsTheFirst)
{
    Open(10);
    ASSERT_EQ(dlg.cblVisibleTraces->count(), 3);
    for (int i = 0; i < 3; ++i) dlg.cblVisibleTraces->item(i)->setCheckState(Qt::Unchecked);
    // With all three unchecked the first is checked again, so a display cannot end up with no
    // visible trace.
    EXPECT_EQ(dlg.cblVisibleTraces->item(0)->checkState(), Qt::Checked);
    dlg.bOK->click();
    EXPECT_TRUE(form->Dspl->TracesToDraw[0].Attr().TraceVisible);
    EXPECT_FALSE(form->Dspl->TracesToDraw[1].Attr().TraceVisible);
    EXPECT_FALSE(form->Dspl->TracesToDraw[2].Attr().TraceVisible);
}

TEST_F(AttrFixture, FillColourTurnsNoFillOff)
{
    Open(0);
    dlg.cbTransp->click();
    EXPECT_EQ(dlg.AtrBuf[0].Dots.Fill.Style, bsClear);
    // The colour must be queued before the click that asks for it. TColor keeps red in the lowest
    // byte, so (1, 2, 3) becomes 0x030201.
    sp.QueueColor(QColor(1, 2, 3));
    dlg.bFillColor->click();
    EXPECT_FALSE(dlg.cbTransp->isChecked());
    EXPECT_EQ(dlg.AtrBuf[0].Dots.Fill.Style, bsSolid);
    EXPECT_EQ(dlg.AtrBuf[0].Dots.Fill.Color, TColor(0x030201));
    EXPECT_EQ(form->Dspl->TracesToDraw[0].Attr().Dots.Fill.Style, bsSolid);   // not before OK
}

TEST_F(AttrFixture, PreviewDrawsPixelsOnlyWithMarkers)
{
    Open(0);
    dlg.pbPreview->resize(150, 30);
    TDrawAttrib& a = dlg.AtrBuf[0];
    // With no line and a clear fill, only marker borders and single pixels are drawn in the
    // counted green.
    a.LineVisible = false;
    a.Dots.Kakaj = true;
    a.Dots.Border = TPen{0x00FF00, psSolid, 1, pmCopy};
    a.Dots.Fill = TBrush{clWhite, bsClear};
    a.Dots.Tvar = 1;
    struct Case { bool visible, moving; int pixelsAtLeast, pixelsAtMost; };
    const Case cases[] = {{false, false, 0, 0}, {true, false, 12, 1000}, {false, true, 4, 1000}};
    int oneMarker = 0;
    for (const Case& c : cases) {
        a.Dots.Visible = c.visible;
        a.Dots.Moving = c.moving;
        dlg.pbPreview->Repaint();
        const int n = Count(dlg.pbPreview->Image(), 0x00FF00);
        EXPECT_GE(n, c.pixelsAtLeast);
        EXPECT_LE(n, c.pixelsAtMost);
        if (c.moving) oneMarker = n;
    }
    a.Dots.Visible = true;
    a.Dots.Moving = false;
    a.Dots.Kakaj = false;
    dlg.pbPreview->Repaint();
    // The moving case showed one marker and three pixels; this shows three markers alone.
    EXPECT_EQ(Count(dlg.pbPreview->Image(), 0x00FF00), 3 * (oneMarker - 3));
}

TEST_F(AttrFixture, ShapeGridSelectsOnlyRealShapes)
{
    Open(0);
    dlg.SelectShape(2, 1);
    EXPECT_EQ(dlg.AtrBuf[0].Dots.Tvar, 6);
    // Cells are counted along rows of four: column 3 in row 2 is 2 * 4 + 3 = 11, and column 2 in
    // row 1 is 6. An empty cell leaves the earlier choice alone.
    dlg.SelectShape(3, 2);   // cell 11: empty
    EXPECT_EQ(dlg.AtrBuf[0].Dots.Tvar, 6);
}

TEST(PenFrm, OffersFiveStylesAndCancelKeepsThePen)
{
    ScriptedPrompts sp;
    sp.OnFail = [](const QString& m) { ADD_FAILURE() << m.toStdString(); };
    ScopedPrompts guard(&sp);
    TPen pen{clRed, psDash, 2, pmCopy};
    const TPen before = pen;
    TPenFrm f;
    f.AssignSenderPen(&pen);
    QStringList styles;
    for (int i = 0; i < f.cobStyle->count(); ++i) styles << f.cobStyle->itemText(i);
    EXPECT_EQ(styles, QStringList({"Solid", "Dashed", "Dotted", "DashDot", "DashDotDot"}));
    EXPECT_EQ(f.cobStyle->currentIndex(), 1);
    EXPECT_EQ(f.udWidth->value(), 2);
    f.cobStyle->setCurrentIndex(4);
    sp.QueueColor(QColor(0, 0, 255));
    f.bColor->click();
    f.bCancel->click();
    EXPECT_EQ(pen, before);
    // Assigning the pen again starts a new edit after the cancelled one. Only the style is changed
    // this time, so the width must come back as 2.
    f.AssignSenderPen(&pen);
    f.cobStyle->setCurrentIndex(4);
    f.bOK->click();
    EXPECT_EQ(pen.Style, psDashDotDot);
    EXPECT_EQ(pen.Width, 2);
}

} // namespace
