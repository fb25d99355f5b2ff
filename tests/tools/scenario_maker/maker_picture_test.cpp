// Pictures of the scenario maker and of the DUT chart, taken of the real
// simulator on an X server of its own and kept as test artefacts.
#include "platform/ini_file.h"
#include "support/program_run.h"
#include "support/xvfb_server.h"
#include <QDir>
#include <QHash>
#include <QImage>
#include <gtest/gtest.h>
#include <map>

#if defined(ZESIM_EXE) && defined(ZEL_ARTEFACT_DIR)

namespace {

std::map<QString, QString> Parse(const QByteArray& Out)
{
    std::map<QString, QString> m;
    for (const QString& line : QString::fromUtf8(Out).split('\n', Qt::SkipEmptyParts)) {
        const int eq = line.indexOf('=');
        if (eq > 0) m.emplace(line.left(eq), line.mid(eq + 1).trimmed());
    }
    return m;
}

QRect RectOf(const QString& S)
{
    const QStringList p = S.split(',');
    return p.size() == 4 ? QRect(p[0].toInt(), p[1].toInt(), p[2].toInt(), p[3].toInt()) : QRect();
}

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
        TIniFile set(prof.Data + "/Quarix/ZeSim/ZeSim.ini");
        set.WriteInteger("Model", "DutType", 3);
        set.WriteInteger("MakeSce", "Left", 560);
        set.WriteInteger("MakeSce", "Top", 520);
        set.WriteInteger("RhoChart", "Left", 10);
        set.WriteInteger("RhoChart", "Top", 10);
        ASSERT_TRUE(set.UpdateFile());
    }
    const QString shot = QStringLiteral(ZEL_ARTEFACT_DIR) + "/scenario_maker_and_dut_chart_xvfb.png";
    QByteArray out;
    ASSERT_TRUE(x.RunForScreenshot(prof.Env("xcb"), QStringLiteral(ZESIM_EXE), {"--show-maker-and-chart"}, shot, out,
                                   60000))
        << out.constData();
    const auto s = Parse(out);
    ASSERT_EQ(s.count("screenshot"), 1u) << out.constData();
    ASSERT_EQ(s.at("screenshot"), "saved") << out.constData();
    const QImage img(shot);
    ASSERT_FALSE(img.isNull());
    ASSERT_EQ(s.count("sce_maker"), 1u) << out.constData();
    ASSERT_EQ(s.count("rho_chart"), 1u) << out.constData();
    const QRect maker = RectOf(s.at("sce_maker")), chart = RectOf(s.at("rho_chart"));
    EXPECT_EQ(maker.topLeft(), QPoint(560, 520)) << "at its stored place";
    EXPECT_GE(maker.width(), 690);
    ASSERT_TRUE(img.rect().contains(maker)) << s.at("sce_maker").toStdString();
    ASSERT_TRUE(img.rect().contains(chart)) << s.at("rho_chart").toStdString();
    EXPECT_GT(PaintedShare(img, maker), 0.05);
    EXPECT_GT(PaintedShare(img, chart), 0.05);
    // The pictures of each window alone, beside the whole screen.
    EXPECT_TRUE(img.copy(maker).save(QStringLiteral(ZEL_ARTEFACT_DIR) + "/scenario_maker_xvfb.png"));
    EXPECT_TRUE(img.copy(chart).save(QStringLiteral(ZEL_ARTEFACT_DIR) + "/dut_chart_xvfb.png"));
    EXPECT_EQ(s.count("close") ? s.at("close") : QString(), "Saved");
}

} // namespace

#endif
