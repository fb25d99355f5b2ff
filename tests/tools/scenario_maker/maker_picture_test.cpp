// Pictures of the scenario maker and of the DUT chart, taken of the real
// simulator on an X server of its own and kept as test artefacts.
#include "platform/ini_file.h"
#include "support/program_run.h"
#include "support/xvfb_server.h"
#include <QDir>
#include <QHash>
#include <QImage>
#include <gtest/gtest.h>

#if defined(ZESIM_EXE) && defined(ZEL_ARTEFACT_DIR)

namespace {

// Share of the pixels in R that are not its most common colour: a painted
// window has text, frames and lines.
double PaintedShare(const QImage& Img, const QRect& R)
{
    QHash<QRgb, int> count;
    int total = 0;
    for (int y = R.top(); y <= R.bottom(); y += 2)
        for (int x = R.left(); x <= R.right(); x += 2) {
            ++count[Img.pixel(x, y)];
            ++total;
        }
    int most = 0;
    for (int c : count) most = std::max(most, c);
    return total ? 1.0 - double(most) / total : 0.0;
}

TEST(MakerPicture, MakerAndDutChartOfTheRunningSimulator)
{
    testenv::XvfbServer x;
    ZEL_START_XVFB_OR_SKIP(x);
    testenv::ProgramProfile prof;
    ASSERT_TRUE(prof.Make("Quarix/ZeSim"));
    {
        // The model's DUT is the chart's point, with the areas the tuner can match.
        TIniFile set(prof.UserFile("ZeSim.ini"));
        set.WriteInteger("Model", "DutType", 3);
        set.WriteInteger("MakeSce", "Left", 560);
        set.WriteInteger("MakeSce", "Top", 520);
        set.WriteInteger("RhoChart", "Left", 10);
        set.WriteInteger("RhoChart", "Top", 10);
        ASSERT_TRUE(set.UpdateFile());
    }
    const testenv::ProgramShot shot =
        x.Shoot(prof, QStringLiteral(ZESIM_EXE), {"--show-maker-and-chart"},
                QStringLiteral(ZEL_ARTEFACT_DIR) + "/scenario_maker_and_dut_chart_xvfb.png", 60000);
    const QByteArray& out = shot.Out;
    ASSERT_TRUE(shot.Ended) << out.constData();
    const testenv::ProgramOutput s(out);
    ASSERT_EQ(s.Count("screenshot"), 1u) << out.constData();
    ASSERT_EQ(s["screenshot"], "saved") << out.constData();
    const QImage& img = shot.Image;
    ASSERT_FALSE(img.isNull());
    ASSERT_EQ(s.Count("sce_maker"), 1u) << out.constData();
    ASSERT_EQ(s.Count("rho_chart"), 1u) << out.constData();
    const QRect maker = s.Rect(s["sce_maker"]), chart = s.Rect(s["rho_chart"]);
    EXPECT_EQ(maker.topLeft(), QPoint(560, 520)) << "at its stored place";
    EXPECT_GE(maker.width(), 690);
    ASSERT_TRUE(img.rect().contains(maker)) << s["sce_maker"].toStdString();
    ASSERT_TRUE(img.rect().contains(chart)) << s["rho_chart"].toStdString();
    EXPECT_GT(PaintedShare(img, maker), 0.05);
    EXPECT_GT(PaintedShare(img, chart), 0.05);
    // The pictures of each window alone, beside the whole screen.
    EXPECT_TRUE(img.copy(maker).save(QStringLiteral(ZEL_ARTEFACT_DIR) + "/scenario_maker_xvfb.png"));
    EXPECT_TRUE(img.copy(chart).save(QStringLiteral(ZEL_ARTEFACT_DIR) + "/dut_chart_xvfb.png"));
    EXPECT_EQ(s["close"], "Saved");
}

} // namespace

#endif
