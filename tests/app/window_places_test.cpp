// Where the windows open at a first start (no setup): each tool window at its
// own "Left"/"Top" in the window area, clamped to the screen size less 500, and
// the dialogs that open in the screen centre there, whatever the main window's
// place; at the run's screen and, from one case, at 1600x1000 and 1024x768.
#include "app/form_mngr.h"
#include "main_form_fixture.h"
#include "plots/gdispl_form.h"
#include "support/screen_sizes.h"
#include <QDialog>
#include <QGuiApplication>
#include <QScreen>
#include <QTimer>

namespace {

class WindowPlaces : public MainFormFixture {
protected:
    void TearDown() override
    {
        FormMngr.CloseAll();
        Flush();
        MainFormFixture::TearDown();
    }
};

TEST_F(WindowPlaces, ToolWindowsAtTheirDefaultPlaces)
{
    Started();
    struct Case { const char* item; TToolForm kind; int left, top; };
    const Case cases[] = {
        {"miViewResMaxi", tfZeRes, 160, 80}, {"miViewResMini", tfZeSmall, 40, 20}, {"miViewSysInfo", tfSysInfo, 120, 60},
        {"miViewLogWin", tfLog, 200, 100},   {"miViewSingleShot", tfTrg, 320, 160}, {"miKaView", tfKaPic, 80, 40},
        {"miScenario", tfKaSce, 240, 120},
    };
    const QSize scr = QGuiApplication::primaryScreen()->size();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.item);
        Choose(c.item);
        QWidget* w = FormMngr.Form(c.kind);
        ASSERT_NE(w, nullptr);
        const QWidget* frame = w->parentWidget();
        EXPECT_EQ(frame->pos(), QPoint(std::clamp(c.left, 0, std::max(0, scr.width() - 500)),
                                       std::clamp(c.top, 0, std::max(0, scr.height() - 500))));
    }
    CloseWith(NoSave);
}

// A display window opens with a client area of 350 x 270 below its menu bar, the
// frame fitted around it: the first one at start and each new one.
TEST_F(WindowPlaces, DisplayWindowsOpenWithTheirFirstClientSize)
{
    Started();
    Choose("miNewDisp");
    const QList<QWidget*> displays = form->DisplayWindows();
    ASSERT_EQ(displays.size(), 2);
    for (QWidget* w : displays) {
        auto* d = qobject_cast<TGDisplForm*>(w);
        ASSERT_NE(d, nullptr);
        EXPECT_EQ(d->pnlClient->size(), QSize(350, 270));
        EXPECT_EQ(d->size(), d->FirstSize()) << "the frame adds nothing to the window inside";
    }
    CloseWith(NoSave);
}

TEST_F(WindowPlaces, MenuDialogsInTheScreenCentre)
{
    Started();
    form->move(0, 0);
    Flush();
    const QPoint centre = QGuiApplication::primaryScreen()->availableGeometry().center();
    for (const char* item : {"miDaqSetup", "miTxTiming", "miPowCal"}) {
        SCOPED_TRACE(item);
        bool seen = false;
        QTimer::singleShot(0, form, [&] {
            auto* d = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            if (!d) return;
            seen = true;
            const QPoint at = d->frameGeometry().center();
            EXPECT_LE(std::abs(at.x() - centre.x()), 1) << at.x() << "," << at.y() << " for " << centre.x() << "," << centre.y();
            EXPECT_LE(std::abs(at.y() - centre.y()), 1) << at.x() << "," << at.y() << " for " << centre.x() << "," << centre.y();
            d->reject();
        });
        Choose(item);
        EXPECT_TRUE(seen);
    }
    CloseWith(NoSave);
}

// A layout saved on a screen of 1600x1000 comes back whole on this one: the
// main window with its frame, and the display window within the screen.
TEST_F(WindowPlaces, ALayoutOfALargerScreenComesBackWholeOnThisOne)
{
    WriteIni("[ZeltoForm]\r\nTop=70\r\nLeft=102\r\nWidth=1500\r\nHeight=950\r\n"
             "[DForm_0]\r\nTop=600\r\nLeft=1100\r\nWidth=500\r\nHeight=380\r\n");
    TForm1* f = Started();
    const QRect screen(QPoint(0, 0), QGuiApplication::primaryScreen()->size());
    EXPECT_TRUE(screen.contains(f->frameGeometry())) << f->frameGeometry().x() << "," << f->frameGeometry().y() << " "
                                                     << f->frameGeometry().width() << "x" << f->frameGeometry().height();
    ASSERT_EQ(f->DisplWindowCount(), 1);
    const QRect d = f->DisplayWindows().first()->parentWidget()->geometry();
    EXPECT_TRUE(screen.contains(d)) << d.x() << "," << d.y() << " " << d.width() << "x" << d.height();
    CloseWith(NoSave);
}

TEST(WindowPlacesAtScreenSizes, BothScreens)
{
    if (!testenv::ChildScreenSize().isEmpty()) GTEST_SKIP() << "a child run";
    for (QSize s : testenv::ScreenSizes) EXPECT_TRUE(testenv::RunCasesAtScreenSize(QStringLiteral("WindowPlaces.*"), s));
}

} // namespace
