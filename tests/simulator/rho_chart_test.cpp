// The DUT chart driven through its own widgets: mapping and area borders against
// a computation of their own, the mouse and the edits against the model's load,
// the area export file, and the close back to the model's first DUT type.
#include "simulator/rho_chart.h"
#include "common/format.h"
#include "common/frequency.h"
#include "scripted_prompts.h"
#include "device/about_texts.h"
#include "platform/ini_file.h"
#include "platform/known_folders.h"
#include "simulator/model_window.h"
#include "simulator/two_port.h"
#include "support/test_env.h"
#include <QButtonGroup>
#include <QDir>
#include <QGroupBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <gtest/gtest.h>
#include <cmath>
#include <memory>

namespace {

// C is built on *M, so TearDown destroys the chart before the form. oldUserDir is saved when the
// fixture is constructed, before SetUp changes the global UserDir.
struct ChartFixture : ::testing::Test {
    testenv::TempHome home;
    QString ini = home.file("ZeSim.ini");
    TTunerDescr D = TTunerDescr::Defaults();
    TTunerState St = TTunerState::Defaults();
    TModelDevice Dev = TModelDevice::Defaults();
    ScriptedPrompts sp;
    std::unique_ptr<ScopedPrompts> guard;
    std::unique_ptr<TZeMdlForm> M;
    std::unique_ptr<TRhoChart> C;
    QString oldUserDir = UserDir;

    void SetUp() override
    {
        // A failure reported by the prompt script becomes a failure of the running test.
        sp.OnFail = [](const QString& m) { ADD_FAILURE() << m.toStdString(); };
        guard = std::make_unique<ScopedPrompts>(&sp);
        M = std::make_unique<TZeMdlForm>(D, St, Dev, ini, nullptr, [] { return 0.5; });
        M->Model.Tuner.KA_MdlDerivedData();
        // The slash is needed because file names are appended to UserDir directly.
        UserDir = home.path() + "/";
    }
    void TearDown() override
    {
        C.reset();
        M.reset();
        UserDir = oldUserDir;
    }
    void Open()
    {
        C = std::make_unique<TRhoChart>(*M);
        C->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(C.get()));
    }
    // The mapping as drawn: centre and half width of the usable square.
    double Centre() const { return (2 + (C->pbRho->width() - 3)) / 2.0; }
    // The usable pixels run from 2 to width - 3. For a width of 401 the centre is 200 and the half
    // width 398 - 200 + 1 = 199.
    double Half() const { return (C->pbRho->width() - 3) - Centre() + 1; }
    QPoint Expected(double Re, double Im, double R) const
    {
        const double k = Half() / R;
        // Pixel rows grow downwards, so the imaginary part is subtracted. With width 401 and R =
        // 1, the point (0.3, -0.2) gives 259.7 and 239.8, that is pixel (260, 240).
        return QPoint(int(std::nearbyint(Centre() + Re * k)), int(std::nearbyint(Centre() - Im * k)));
    }
    void Choose(QButtonGroup* G, int Id) { G->button(Id)->click(); }
    void Type(QLineEdit* E, const QString& T)
    {
        E->selectAll();
        QTest::keyClicks(E, T);
    }
};

TEST_F(ChartFixture, MapsThePlaneToPixelsAtEachPolarRadius)
{
    Open();
    EXPECT_EQ(C->windowTitle(), "DUT Reflection Coefficient");
    EXPECT_EQ(C->pbRho->width(), C->pbRho->height());
    // An odd size puts the centre on a whole pixel, which the click tests rely on.
    EXPECT_EQ(C->pbRho->height() % 2, 1);
    struct Case { int radioId; double r; };
    for (Case c : {Case{0, 1}, Case{1, 0.5}, Case{2, 0.25}}) {
        Choose(C->grSmithR, c.radioId);
        EXPECT_EQ(C->PolarRadius(), c.r);
        // At the smaller radii some of these points lie outside the square. The mapping must stay
        // linear there and not be clipped.
        for (auto [re, im] : {std::pair{0.0, 0.0}, {0.3, -0.2}, {-0.7, 0.7}, {1.0, 0.0}, {0.0, -1.0}, {0.1, 0.05}}) {
            SCOPED_TRACE(testing::Message() << "R=" << c.r << " rho=" << re << "," << im);
            EXPECT_EQ(C->PlaneToPixel(Cmplx(re, im)), Expected(re, im, c.r));
            const complex back = C->PixelToPlane(Expected(re, im, c.r));
            // A pixel is c.r / Half() wide in the plane, so the way back may be off by no more
            // than that.
            EXPECT_NEAR(back.re, re, c.r / Half());
            EXPECT_NEAR(back.im, im, c.r / Half());
        }
    }
}

TEST_F(ChartFixture, ClicksSetTheTextsAndTheModelsLoad)
{
    Open();
    // Clicks reach the model's load only with this type; the next test shows the other case.
    M->SetDutType(dutPlot);
    const int c = int(Centre());
    QTest::mouseClick(C->pbRho, Qt::LeftButton, {}, QPoint(c, c));
    EXPECT_EQ(C->edMag->text(), "0.000");
    EXPECT_EQ(C->pVswr->text(), "  1.00");
    EXPECT_NEAR(CAbs(M->Model.SimulRo), 0, 1e-12);
    // Half the radius to the right: 0.5 at 0 degrees.
    const QPoint p(c + int(Half() / 2), c);
    QTest::mouseClick(C->pbRho, Qt::LeftButton, {}, p);
    // The magnitude is worked out again from the pixel, since int() may cut off half a pixel: a
    // half width of 199 gives 99/199 = 0.497 and not 0.5.
    const double mag = (p.x() - Centre()) / Half();
    EXPECT_EQ(C->edMag->text(), Format("%5.3f", {mag}));
    EXPECT_EQ(C->edDeg->text(), "   0.0");
    EXPECT_NEAR(M->Model.SimulRo.re, mag, 1e-12);
    EXPECT_NEAR(M->Model.SimulRo.im, 0, 1e-12);
    EXPECT_EQ(QPoint(C->x0, C->y0), p);
    // A drag follows the mouse; the release ends it.
    QTest::mousePress(C->pbRho, Qt::LeftButton, {}, QPoint(c, c));
    // The event is built by hand so that it reports the left button as held, which makes the move
    // a drag.
    QMouseEvent move(QEvent::MouseMove, QPointF(c, c - Half()), QPointF(), Qt::NoButton, Qt::LeftButton, {});
    QApplication::sendEvent(C->pbRho, &move);
    EXPECT_NEAR(M->Model.SimulRo.im, 1, 1e-12);
    EXPECT_EQ(C->edDeg->text(), "  90.0");
    QTest::mouseRelease(C->pbRho, Qt::LeftButton, {}, QPoint(c, c - int(Half())));
    EXPECT_FALSE(C->Aktivny);
}

TEST_F(ChartFixture, AClickWithoutThePlotTypeLeavesTheModelAlone)
{
    Open();
    M->SetDutType(dutMatch);
    // The type is set first and the load afterwards, so the values compared below are not ones
    // that SetDutType left behind.
    M->Model.SimulRo = Cmplx(0.1, 0.2);
    QTest::mouseClick(C->pbRho, Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_EQ(M->Model.SimulRo.re, 0.1);
    EXPECT_EQ(M->Model.SimulRo.im, 0.2);
}

TEST_F(ChartFixture, EnterInTheEditsMovesTheMarker)
{
    Open();
    M->SetDutType(dutPlot);
    Type(C->edMag, "0.5");
    Type(C->edDeg, "90");
    // Enter in one edit takes over both, as the magnitude typed before it has not been confirmed
    // on its own.
    QTest::keyClick(C->edDeg, Qt::Key_Return);
    EXPECT_EQ(C->edMag->text(), "0.500");
    EXPECT_EQ(C->edDeg->text(), "  90.0");
    // (1 + 0.5)/(1 - 0.5) = 3.
    EXPECT_EQ(C->pVswr->text(), "  3.00");
    EXPECT_EQ(QPoint(C->x0, C->y0), Expected(0, 0.5, 1));
    EXPECT_NEAR(M->Model.SimulRo.im, 0.5, 1e-12);
    // A text that is no number keeps the value it had.
    Type(C->edMag, "abc");
    QTest::keyClick(C->edMag, Qt::Key_Enter);
    EXPECT_EQ(C->edMag->text(), "0.500");
    // A smaller polar radius keeps the reflection and moves the marker out by four.
    Choose(C->grSmithR, 2);
    EXPECT_NEAR(C->MouseRho.im, 0.5, 1e-12);
    // 0.5 at a radius of 0.25 is two half widths from the centre, so the marker's place is kept
    // even outside the chart.
    EXPECT_EQ(QPoint(C->x0, C->y0), Expected(0, 0.5, 0.25));
}

// Border points walked as the tuner walks them: per stub pair, the second stub
// out, the first out, the second back, the first back, 25 steps each.
TRhoArea IndependentRealizableAtOutput(TTunerModel& T, double F)
{
    // The frequency enters only here. Without this call the borders would belong to whatever
    // frequency the tuner was set to before.
    T.KA_FillFreqPars(F);
    TRhoArea a{};
    const int maxSteps = T.D.TunSendPar.M_MaxSteps;
    const auto& th = T.Dv.Theta;
    for (int i = 0; i < 2; ++i) {
        TMotPos pos{};
        // The pairs are stubs 1 and 2, then 2 and 3. The stub outside the pair stays at position
        // 0.
        const int first = i + 1, second = i + 2;
        int n = 0;
        auto put = [&] {
            complex r = T.TunerS(pos, 0).S[0][0];
            // Turns the reflection by twice the sum of the three line angles, which moves its
            // reference from the input to the output side.
            CRot(r, 2 * (th[1] + th[2] + th[3]));
            // Points are stored as whole numbers in units of 1/30000 and held within 32767 either
            // way.
            a[i][n][0] = int32_t(std::lround(std::clamp(r.re * 30000, -32767.0, 32767.0)));
            a[i][n][1] = int32_t(std::lround(std::clamp(r.im * 30000, -32767.0, 32767.0)));
            ++n;
        };
        // With 4540 steps, k = 1 gives 189.17 and so 189, and k = 24 gives exactly 4540.
        auto at = [&](int k) { return int32_t(std::nearbyint(double(k) * maxSteps / 24)); };  // halves to even
        // Each pass begins where the one before it ended, so the corners appear twice. The four
        // passes fill all 100 entries and finish at the starting position.
        for (int k = 0; k <= 24; ++k) { pos[second] = at(k); put(); }
        for (int k = 0; k <= 24; ++k) { pos[first] = at(k); put(); }
        for (int k = 24; k >= 0; --k) { pos[second] = at(k); put(); }
        for (int k = 24; k >= 0; --k) { pos[first] = at(k); put(); }
    }
    return a;
}

TEST_F(ChartFixture, DrawsTheRealizableBordersOfTheFactoryTuner)
{
    Open();
    EXPECT_FALSE(C->bExportArea->isEnabled());
    EXPECT_FALSE(C->rgRef->isEnabled());
    Choose(C->grWmark, 1);
    EXPECT_TRUE(C->bExportArea->isEnabled());
    EXPECT_TRUE(C->rgRef->isEnabled());
    const TRhoArea want = IndependentRealizableAtOutput(M->Model.Tuner, M->Model.f_Hz);
    int away = 0;
    for (int i = 0; i < 2; ++i)
        for (int k = 0; k < 100; ++k) {
            SCOPED_TRACE(testing::Message() << "border " << i << " point " << k);
            // One unit of 1/30000 is allowed for rounding between the two computations.
            EXPECT_NEAR(C->RhoArea[i][k][0], want[i][k][0], 1);
            EXPECT_NEAR(C->RhoArea[i][k][1], want[i][k][1], 1);
            // The pixel is derived from the chart's own point, so the unit of tolerance above
            // cannot shift it.
            EXPECT_EQ(C->Wmark[i][k], Expected(C->RhoArea[i][k][0] / 30000.0, C->RhoArea[i][k][1] / 30000.0, 1));
            // 3000 units are a reflection of 0.1.
            away += std::hypot(want[i][k][0], want[i][k][1]) > 3000;
        }
    EXPECT_GT(away, 0);  // the borders are curves, not a point at the centre
    // What is on the screen: both borders in their colours.
    QImage img = C->pbRho->grab().toImage();
    int blue = 0, fuchsia = 0;
    for (int i = 0; i < 100; ++i) {
        blue += img.pixelColor(C->Wmark[0][i]) == QColor(Qt::blue);
        fuchsia += img.pixelColor(C->Wmark[1][i]) == QColor(Qt::magenta);
    }
    // Not all 100 points need to show their colour, because points can coincide and one border can
    // cover the other.
    EXPECT_GT(blue, 50);
    EXPECT_GT(fuchsia, 50);
#ifdef ZEL_ARTEFACT_DIR
    QDir().mkpath(QStringLiteral(ZEL_ARTEFACT_DIR));
    C->grab().save(QStringLiteral(ZEL_ARTEFACT_DIR) + "/rho_chart_realizable.png");
#endif
    Choose(C->grWmark, 0);
    EXPECT_FALSE(C->bExportArea->isEnabled());
}

TEST_F(ChartFixture, ExportsTheBordersIntoTheFirstFreeName)
{
    Open();
    Choose(C->grWmark, 2);
    Choose(C->grRef, 1);
    // With the first two names taken, the search has to go on to 002 and leave both files alone.
    ASSERT_TRUE(testenv::writeFile(home.file("Area_000.txt"), "x"));
    ASSERT_TRUE(testenv::writeFile(home.file("Area_001.txt"), "y"));
    // The answers are used in the order asked: first the question whether to export, then the
    // notice with the file name.
    sp.QueueButton("Yes");
    sp.QueueButton("OK");
    QTest::mouseClick(C->bExportArea, Qt::LeftButton);
    const QString name = home.file("Area_002.txt");
    ASSERT_TRUE(QFile::exists(name));
    EXPECT_EQ(sp.MessageTexts().last(), "Saved to\r\n" + UserDir + "Area_002.txt");
    QByteArray want = ("Area=Matchable Referred to=Stub 3 Freq=" + FreLongToStr(HzToFreLong(M->Model.f_Hz), true) +
                       GetSaveTxtInfo() + "\r\n\r\n").toLocal8Bit();
    const auto& sp2 = D.TunSendPar;
    // 25 positions have 24 gaps between them; 4540 steps, for example, give 189 per gap.
    const int steps = int(std::lround(double(sp2.M_MaxSteps) / 24));
    want += Format("Stub: MaxSteps=%d MmPerStep=%1.3f Nquant=25  Steps:\t%d\t%1.3f\tmm\r\n",
                   {int(sp2.M_MaxSteps), sp2.M_MmPerStep, steps, steps * sp2.M_MmPerStep})
                .toLocal8Bit();
    want += "No\tA12.re\tA12.im\tA23.re\tA23.im\r\n";
    for (int i = 0; i < 100; ++i)
        want += Format("%d\t%7.4f\t%7.4f\t%7.4f\t%7.4f\r\n",
                       {i, C->RhoArea[0][i][0] / 30000.0, C->RhoArea[0][i][1] / 30000.0,
                        C->RhoArea[1][i][0] / 30000.0, C->RhoArea[1][i][1] / 30000.0})
                    .toLocal8Bit();
    EXPECT_EQ(testenv::readFile(name), want);
    // No: nothing is written.
    sp.QueueButton("No");
    QTest::mouseClick(C->bExportArea, Qt::LeftButton);
    EXPECT_FALSE(QFile::exists(home.file("Area_003.txt")));
    // An answer left in the queue would mean that a prompt did not appear.
    EXPECT_TRUE(sp.AllUsed());
}

TEST_F(ChartFixture, AFullFolderOfExportsIsReportedNotOverwritten)
{
    Open();
    Choose(C->grWmark, 1);
    // All names from Area_000 to Area_099 are taken, which leaves no free one. The message then
    // names the last, and its content must be unchanged.
    for (int n = 0; n < 100; ++n)
        ASSERT_TRUE(testenv::writeFile(home.file(QString("Area_%1.txt").arg(n, 3, 10, QChar('0'))), "old"));
    sp.QueueButton("Yes");
    sp.QueueButton("OK");
    QTest::mouseClick(C->bExportArea, Qt::LeftButton);
    EXPECT_EQ(sp.MessageTexts().last(), "File write error\r\n" + UserDir + "Area_099.txt");
    EXPECT_EQ(testenv::readFile(home.file("Area_099.txt")), "old");
}

TEST_F(ChartFixture, StubStepOfAQuantisation)
{
    Open();
    int steps = 0;
    double mm = 0;
    // With 2 positions the step is the whole range. With 100000 it rounds down to 0 steps and so
    // to 0 mm.
    for (int ndiv : {2, 25, 100000}) {
        C->GetStubInfo(ndiv, steps, mm);
        const int want = std::min<int>(int(std::lround(double(D.TunSendPar.M_MaxSteps) / (ndiv - 1))),
                                       D.TunSendPar.M_MaxSteps);
        EXPECT_EQ(steps, want) << ndiv;
        EXPECT_DOUBLE_EQ(mm, want * D.TunSendPar.M_MmPerStep);
    }
}

TEST_F(ChartFixture, ClosingSwitchesThePlotTypeBackAndKeepsThePlace)
{
    {
        TIniFile f(ini);
        f.WriteInteger("RhoChart", "Top", 30);
        f.WriteInteger("RhoChart", "Left", 40);
        // The place is written out before Open(), so the chart starts from a stored position that
        // differs from the one it is moved to later.
        ASSERT_TRUE(f.UpdateFile());
    }
    Open();
    M->SetDutType(dutPlot);
    C->move(60, 70);
    C->close();
    EXPECT_EQ(M->DutTypeIndex(), dutDefined);
    TIniFile f(ini);
    // move() takes x first, so 70 is the top and 60 the left.
    EXPECT_EQ(f.ReadInteger("RhoChart", "Top", -1), 70);
    EXPECT_EQ(f.ReadInteger("RhoChart", "Left", -1), 60);
    EXPECT_EQ(f.ReadInteger("RhoChart", "ClientHeight", -1), C->height());
}

} // namespace
