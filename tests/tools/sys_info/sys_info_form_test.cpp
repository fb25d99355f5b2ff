// The system info window: its tables read from the real grids, the clicks on
// the autotune table against the scripted link, and its setup section.
#include "support/tool_host.h"
#include "app/tools/sys_info/sys_info_form.h"
#include "dialog_fixture.h"
#include "device/tuner_state.h"
#include "platform/ini_file.h"
#include "support/test_env.h"
#include <QLabel>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTableWidget>
#include <QTest>

namespace {

using Rows = std::vector<std::pair<QString, QString>>;

// Returns the first two columns of the table, row by row. The item pointers are used without a
// check, so each of these cells must hold an item, even where its text is empty; a missing one
// would crash the test instead of failing it.
Rows Cells(const QTableWidget* G)
{
    Rows r;
    for (int i = 0; i < G->rowCount(); ++i) r.emplace_back(G->item(i, 0)->text(), G->item(i, 1)->text());
    return r;
}

class SysInfo : public DialogFixture {
protected:
    // A release of the mouse over row Row of the autotune table.
    static void ClickRow(TSysInfoForm& F, int Row)
    {
        // For an existing row the click lands 3 pixels below the row's top edge. A row number at
        // or past the count takes the bottom pixel of the viewport instead, which lies below the
        // rows only while the table is taller than they are.
        const int y = Row < F.sgAuto->rowCount() ? F.sgAuto->rowViewportPosition(Row) + 3
                                                 : F.sgAuto->viewport()->height() - 1;
        // The click goes to the viewport because Qt item views take their mouse events there, and
        // rowViewportPosition counts in the viewport's coordinates.
        QTest::mouseClick(F.sgAuto->viewport(), Qt::LeftButton, {}, QPoint(20, y));
    }
};

TEST_F(SysInfo, TablesOfTheFactoryDefaults)
{
    TSysInfoForm f(DeviceProfileHost());
    EXPECT_EQ(f.windowTitle(), "System Info");
    // The leading spaces of the two indented rows are part of the cell text, so the comparison
    // needs them.
    EXPECT_EQ(Cells(f.sgZmDev), (Rows{{"Name", "Zelto"}, {"Model", "QVRT"}, {"Manufacturer", "QUARIX"},
                                      {"   Internal model", "QVRT V1.8"}, {"   Serial No", "0"},
                                      {"Waveguide", "86.36 mm x 43.18 mm"}, {"Nominal frequency", "2.45 GHz"},
                                      {"Peak power", "Unknown"}}));
    EXPECT_EQ(Cells(f.sgKaDev).size(), 7u);
    EXPECT_EQ(Cells(f.sgKaDev)[5], (std::pair<QString, QString>{"Waveguide", "86.36 mm x 43.18 mm"}));
    // The derived values follow from the steps: 4540 steps of 0.005 mm make 22.7 mm, and 4540
    // steps at 1600 Hz take 2837.5 ms, shown rounded as 2838.
    EXPECT_EQ(Cells(f.sgMot), (Rows{{"Step size", "0.005 mm"}, {"Max steps / Travel", "4540 / 22.7 mm"},
                                    {"Pull-in rate", "1600 Hz"}, {"Pull-out rate", "1600 Hz"},
                                    {"Full travel time", "2838 ms"}}));
    // The 87 mU agrees with 5 degrees taken in radians: 0.0873 times 1000. The last row is an
    // action without a value, so its second cell is there but empty.
    EXPECT_EQ(Cells(f.sgAuto), (Rows{{"Target [milliunits]", "0"}, {"Tolerance [milliunits]", "25"},
                                     {"Tuning pause [ms]", "0"}, {"Smoothing count", "1"},
                                     {"Wait if RF power is low", "YES"}, {"Tuning delay (0..31)", "0"},
                                     {"Hysteresis (degrees)", "5  (87 mU)"},
                                     {"Max tune Mag [milliunits]", "Unknown"}, {"[Defaults...]", ""}}));
    EXPECT_EQ(f.pcTunStp->currentWidget()->objectName(), "tsAuto");
    EXPECT_FALSE(f.pcTunStp->isTabVisible(5)) << "the Electrical page stays hidden";
    EXPECT_EQ(f.width(), 300);
    // The form is not shown in this case, so isVisible() would be false for its whole content.
    // isHidden() tells whether the button itself was hidden.
    EXPECT_TRUE(f.bLoadMem->isHidden());
    EXPECT_TRUE(f.bLoadTns->isHidden());
}

// The device and tuner values are set before the form is built, since the case reads the cells
// straight after construction without changing the page.
TEST_F(SysInfo, ValueTextsOfAParticularDevice)
{
    ZmWin->FixPar.IsCoax = 1;
    ZmWin->FixPar.WgA_um = 7000;
    ZmWin->FixPar.WgB_um = 3040;
    ZmWin->FixPar.FnominKHz = 915000;
    ZmWin->PowMax_Win = 2500;
    TunSendPar.M_InRate = 0;   // no travel time without a pull-in rate
    // The pause is stored in units of 10 ms, so 12 appears as 120 in the table.
    AtunPar.Pause_10ms = 12;
    AtunPar.WaitRF = 0;
    MaxMag_mU = 640;
    TunSendPar.Basic.Ltot_um = 300000;
    TunSendPar.Basic.Lcal_um = 12500;
    TunSendPar.Basic.Din_um = {0, 100000, 150000, 200000};
    TSysInfoForm f(DeviceProfileHost());
    // For a coaxial line the smaller WgB_um comes first: 3040 um and 7000 um give "3.04 mm/7 mm".
    EXPECT_EQ(f.sgZmDev->item(5, 1)->text(), "Coaxial 3.04 mm/7 mm");
    // Only the device's IsCoax was changed. The tuner keeps its own 43.18 and 86.36 mm and merely
    // switches to the coaxial wording.
    EXPECT_EQ(f.sgKaDev->item(5, 1)->text(), "Coaxial 43.18 mm/86.36 mm") << "the tuner follows the device's kind";
    EXPECT_EQ(f.sgZmDev->item(6, 1)->text(), "915 MHz");
    EXPECT_EQ(f.sgZmDev->item(7, 1)->text(), PeakPowToStr(2500));
    // Without this check the line above would also pass if PeakPowToStr answered "Unknown" for
    // 2500.
    EXPECT_NE(f.sgZmDev->item(7, 1)->text(), "Unknown");
    EXPECT_EQ(f.sgMot->item(4, 1)->text(), "Unknown");
    EXPECT_EQ(f.sgAuto->item(2, 1)->text(), "120");
    EXPECT_EQ(f.sgAuto->item(4, 1)->text(), "NO");
    EXPECT_EQ(f.sgAuto->item(7, 1)->text(), "640");
    // The labels run against the array: lbD1 shows Din_um[3], lbD2 shows Din_um[2] and lbD3 shows
    // Din_um[1], each divided by 1000 to give millimetres. Entry 0 appears in none of them.
    EXPECT_EQ(f.lbD1->text(), "200");
    EXPECT_EQ(f.lbD2->text(), "150");
    EXPECT_EQ(f.lbD3->text(), "100");
    EXPECT_EQ(f.lbLtotal->text(), "300");
    EXPECT_EQ(f.lbLcal->text(), "12.5");
    EXPECT_EQ(f.lbHmax->text(), "22.7");
    EXPECT_EQ(f.lbLtotal->pos(), QPoint(99, 174));
    EXPECT_EQ(f.lbHmax->pos(), QPoint(135, 79));
    // The case wrote to tuner globals that outlive the form, so they are initialised again. It
    // uses only EXPECT checks, which do not return early, so a failed check still gets here.
    InitTunerGlobals();
}

TEST_F(SysInfo, PagesRefillAndFitTheirTable)
{
    TSysInfoForm f(DeviceProfileHost());
    // The name changes after the form has filled its tables, so the new text can come only from a
    // refill.
    ZmWin->FixPar.Nickname = "Renamed";
    f.pcTunStp->setCurrentIndex(0);
    EXPECT_EQ(f.sgZmDev->item(0, 1)->text(), "Renamed") << "the page change refills its table";
    // The tab control is fitted to the table of the page in front: tab bar, 2 pixels, the table
    // and 4 more.
    EXPECT_EQ(f.pcTunStp->height(), f.pcTunStp->tabBar()->sizeHint().height() + 2 + f.sgZmDev->height() + 4);
    const int rowH = f.sgZmDev->rowHeight(0);
    // Taking the frame off both sides leaves the inner height, which must hold the eight rows of
    // the device table.
    EXPECT_EQ(f.sgZmDev->height() - 2 * f.sgZmDev->frameWidth(), rowH * 8 + 7 + 4) << "all rows show";
    f.pcTunStp->setCurrentIndex(2);
    // The right side is the height just checked for page 0, so this passes only if the tab control
    // shrinks for the shorter page.
    EXPECT_LT(f.pcTunStp->height(), f.pcTunStp->tabBar()->sizeHint().height() + 2 + f.sgZmDev->height() + 4);
    EXPECT_EQ(f.height(), f.pcTunStp->height() + 1);
}

TEST_F(SysInfo, IdentityErrorDisablesTheAutotuneTable)
{
    // Has to be set before the form is built, because the title and the disabled table are checked
    // straight after construction.
    ZmWin->IdFail = true;
    TSysInfoForm f(DeviceProfileHost());
    EXPECT_EQ(f.windowTitle(), "System Info: Autotune disabled (ID Error)");
    EXPECT_FALSE(f.sgAuto->isEnabled());
    // The viewport is disabled together with its table, and Qt drops mouse events for disabled
    // widgets, so neither a prompt nor a link call may follow.
    ClickRow(f, 0);
    EXPECT_TRUE(prompts.Log().empty()) << "no prompt";
    EXPECT_TRUE(link.Calls.empty());
}

TEST_F(SysInfo, AutotuneRowsRunTheirPrompts)
{
    TSysInfoForm f(DeviceProfileHost());
    f.show();
    // The answer is queued before the click because the prompt opens and is answered inside the
    // click's handling.
    prompts.QueueInput("300");
    ClickRow(f, 0);
    ASSERT_EQ(prompts.Of(ScriptedPrompts::Kind::Input).size(), 1u);
    EXPECT_EQ(link.Count("set_at_params"), 1);
    EXPECT_EQ(f.sgAuto->item(0, 1)->text(), "300");

    link.ClearCalls();
    prompts.QueueInput("300");  // the same value: nothing to send
    ClickRow(f, 0);
    EXPECT_EQ(link.Count("set_at_params"), 0);

    link.ClearCalls();
    // ClearCalls empties the link's call list only. The prompt log still holds the earlier inputs,
    // so its size is compared instead of expecting it to be empty.
    const size_t asked = prompts.Log().size();
    ClickRow(f, MaxMagRow);
    ClickRow(f, AutotuneRowCount);  // below the last row
    EXPECT_EQ(prompts.Log().size(), asked) << "row 7 and the space below the rows run nothing";
    EXPECT_TRUE(link.Calls.empty());
    EXPECT_EQ(f.sgAuto->viewport()->cursor().shape(), Qt::ArrowCursor);
    InitTunerGlobals();
}

TEST_F(SysInfo, FailedSendPutsTheOldValueBack)
{
    TSysInfoForm f(DeviceProfileHost());
    f.show();
    prompts.QueueInput("40");
    // The link is told to fail the one send that follows. The queued OK answers the message box,
    // and the cell must then show 25, the tolerance from before the input of 40.
    link.Queue("set_at_params", Ans::Fail());
    prompts.QueueButton(BtnOK);
    ClickRow(f, 1);
    EXPECT_EQ(link.Count("set_at_params"), 1);
    EXPECT_EQ(f.sgAuto->item(1, 1)->text(), "25");
    InitTunerGlobals();
}

TEST_F(SysInfo, SetupSectionWithPlacementBounds)
{
    testenv::TempHome home;
    const QString path = home.file("s.ini");
    // Top lies above the screen and must come back as 0, while Left is in range and stays 30.
    // TunTnsPath is left out on purpose, so its default is what the form must hold.
    ASSERT_TRUE(testenv::writeFile(path, "[SysInfoForm]\r\nTop=-20\r\nLeft=30\r\nTunMemPath=a.mem\r\n"));
    TSysInfoForm f(DeviceProfileHost());
    TIniFile ini(path);
    f.ReadStp(ini);
    EXPECT_EQ(f.y(), 0);
    EXPECT_EQ(f.x(), 30);
    EXPECT_EQ(f.TunMemPath, "a.mem");
    EXPECT_EQ(f.TunTnsPath, "Tun.tns");
    // Moves the form away from the place it read, so the values written can only be its present
    // position.
    f.move(70, 80);
    f.WriteStp(ini);
    EXPECT_EQ(ini.ReadInteger("SysInfoForm", "Top", -1), 80);
    EXPECT_EQ(ini.ReadInteger("SysInfoForm", "Left", -1), 70);
    // The file never had this key, and the fallback here is an empty string, so the text proves
    // that WriteStp wrote the default path.
    EXPECT_EQ(ini.ReadString("SysInfoForm", "TunTnsPath", ""), "Tun.tns");
    ini.DiscardChanges();
}

TEST_F(SysInfo, EveryTabIsReachedByAClickInThe300PixelWindow)
{
    TSysInfoForm f(DeviceProfileHost());
    f.show();
    QCoreApplication::processEvents();
    QTabBar* bar = f.pcTunStp->tabBar();
    EXPECT_LE(f.pcTunStp->width(), 300);
    // Tuner first: afterwards the others must still be there to click.
    for (int i : {1, 0, 2, 3, 4, 1, 4, 0}) {
        const QRect r = bar->tabRect(i);
        SCOPED_TRACE(bar->tabText(i).toStdString());
        // An ASSERT, because a click on the centre of a tab that is scrolled away or cut off would
        // say nothing about reaching it.
        ASSERT_TRUE(bar->rect().contains(r)) << "the tab is cut off";
        EXPECT_LE(bar->mapTo(&f, r.topRight()).x(), f.width()) << "outside the window";
        EXPECT_GE(r.width(), bar->fontMetrics().horizontalAdvance(bar->tabText(i))) << "its text is cut";
        QTest::mouseClick(bar, Qt::LeftButton, {}, r.center());
        // Neighbouring entries of the list differ, so from the second click on the expected index
        // cannot be left over from the click before.
        EXPECT_EQ(f.pcTunStp->currentIndex(), i);
    }
}

TEST_F(SysInfo, SketchLabelsStandClearOfTheGuideAndTheStubsAndOfEachOther)
{
    // Long values: the widest the labels get.
    TunSendPar.Basic.Ltot_um = 1234567;
    // Stored in micrometres and shown in millimetres, 1234567 needs the digits of 1234.567, far
    // more than the 12.5 of an ordinary length.
    TunSendPar.Basic.Lcal_um = 1234567;
    TunSendPar.Basic.Din_um = {0, 1, 2, 3};
    TSysInfoForm f(DeviceProfileHost());
    f.pcTunStp->setCurrentWidget(f.tsSketch);
    f.show();
    QCoreApplication::processEvents();
    // The labels are separate widgets and not part of this pixmap, so the guide and stubs can be
    // looked up underneath them.
    const QImage img = f.imSketch->pixmap().toImage();
    const QList<QLabel*> labels = {f.lbD1, f.lbD2, f.lbD3, f.lbLtotal, f.lbLcal, f.lbHmax};
    for (QLabel* l : labels) {
        SCOPED_TRACE(l->objectName().toStdString() + " \"" + l->text().toStdString() + "\"");
        EXPECT_FALSE(l->text().isEmpty());
        // Label geometry is used directly as pixmap coordinates, which presumes that the picture
        // starts at the origin of the labels' parent. The intersection keeps pixelColor inside the
        // image.
        const QRect r = l->geometry().intersected(img.rect());
        int covered = 0;
        for (int y = r.top(); y <= r.bottom(); ++y)
            for (int x = r.left(); x <= r.right(); ++x) {
                const QColor c = img.pixelColor(x, y);
                // The comparison adds 1 for each pixel in the guide or stub colour and 0 for the
                // others.
                covered += c == SketchGuideColor || c == SketchStubColor;
            }
        EXPECT_EQ(covered, 0) << "the label hides part of the guide or a stub";
        for (QLabel* o : labels) {
            if (o == l) continue;
            EXPECT_FALSE(l->geometry().intersects(o->geometry())) << o->objectName().toStdString();
        }
    }
}

// Zero and negative powers count as not known. For a real value only the difference from "Unknown"
// is fixed here, not the exact text.
TEST(PeakPow, Texts)
{
    EXPECT_EQ(PeakPowToStr(0), "Unknown");
    EXPECT_EQ(PeakPowToStr(-1), "Unknown");
    EXPECT_NE(PeakPowToStr(1500), "Unknown");
}

} // namespace
