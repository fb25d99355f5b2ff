// Maker -> ".sce" -> scenario window -> model: what each row really gives.
// The maker writes a row's stubs as stub 3, stub 2, stub 1; the scenario window
// takes the three numbers of a row as stubs 1, 2, 3. This case shows, against
// the tuner model, which reflection the rows give as the window reads them and
// as the maker meant them.
#include "support/tool_host.h"
#include "app/tools/scenario/posit_grid.h"
#include "app/tools/scenario/scenario_form.h"
#include "maker_fixture.h"
#include "simulator/two_port.h"
#include <cstdio>

namespace {

class MakerRoundTrip : public MakerFixture {};

struct TRowCheck {
    complex target;
    std::array<int32_t, 4> steps{};  // stub 1..3 as the scenario window reads the row
    double errAsRead = 0, errSwapped = 0;   // |presented - target|
    double matchAsRead = 0, matchSwapped = 0;  // |input reflection| with the load the row was made for
};

TEST_F(MakerRoundTrip, RowsReadByTheScenarioWindowGiveTheirTargetOnlyWithStubsOneAndThreeSwapped)
{
    SetList({"# No MHz Rfl_Mag Rfl_Deg", "1 2450 0.2 30", "2 2450 0.4 120", "3 2450 0.5 -100", "4 2450 0.3 -20",
             "5 2450 0.6 200", "6 2450 0.25 75", "End"});
    Click(maker->bMakeSce);
    const QString path = home.file("round.sce");
    prompts.QueueSaveFile(path);
    Click(maker->bSaveSce);

    TKaSceForm sce(DeviceProfileHost());
    ASSERT_TRUE(sce.ReadSceFile(path, false));
    TPositSGrid* g = sce.Grid(0);
    ASSERT_NE(g, nullptr);
    ASSERT_EQ(g->LastRow, 6);

    TTunerModel& tm = mdl->Model.Tuner;
    const double f = 2.45e9;
    tm.KA_FillFreqPars(f);
    // The tuner presents S22 at stub 3: the conjugate of the load it matches there.
    auto presented = [&](int32_t P1, int32_t P2, int32_t P3) { return tm.TunerS(P1, P2, P3, 0).S[1][1]; };
    std::vector<TRowCheck> checks;
    std::fprintf(stdout, "row  target(mag,deg)   stubs as read S1/S2/S3 mm   |err| as read  |err| swapped  |match| as read  |match| swapped\n");
    for (int r = 1; r <= g->LastRow; ++r) {
        TRowCheck c;
        const QStringList aux = sce.AuxilSceStrings[r - 1].split('\t', Qt::SkipEmptyParts);
        ASSERT_GE(aux.size(), 5);
        c.target = Cmplx(aux[3].toDouble(), aux[4].toDouble());
        for (int s = 1; s <= 3; ++s) c.steps[size_t(s)] = tm.MmToSteps(g->Cell(r, s).toDouble());
        const complex asRead = presented(c.steps[1], c.steps[2], c.steps[3]);
        const complex swapped = presented(c.steps[3], c.steps[2], c.steps[1]);
        c.errAsRead = CAbs(CSub(asRead, c.target));
        c.errSwapped = CAbs(CSub(swapped, c.target));
        // The model's own view: the load the row was made for, at the tuner output.
        complex load = CConj(c.target);
        CRot(load, 2 * tm.Dv.Theta[3]);
        c.matchAsRead = CAbs(InputRho(load, tm.TunerS(c.steps[1], c.steps[2], c.steps[3], 1)));
        c.matchSwapped = CAbs(InputRho(load, tm.TunerS(c.steps[3], c.steps[2], c.steps[1], 1)));
        std::fprintf(stdout, "%3d  %5.3f %7.2f      %7s %7s %7s        %6.4f         %6.4f         %6.4f          %6.4f\n", r,
                     CAbs(c.target), CArgDeg(c.target), qPrintable(g->Cell(r, 1)), qPrintable(g->Cell(r, 2)),
                     qPrintable(g->Cell(r, 3)), c.errAsRead, c.errSwapped, c.matchAsRead, c.matchSwapped);
        checks.push_back(c);
    }
    int apart = 0;
    for (size_t i = 0; i < checks.size(); ++i) {
        const TRowCheck& c = checks[i];
        // As the maker meant them (stub 3 first), every row gives its target.
        EXPECT_LT(c.errSwapped, 0.02) << "row " << i + 1;
        EXPECT_LT(c.matchSwapped, 0.02) << "row " << i + 1;
        // As the scenario window reads them, stub 1 and stub 3 trade places:
        // the row gives another reflection, near the target only by chance.
        EXPECT_NE(c.steps[1], c.steps[3]) << "row " << i + 1;
        EXPECT_GT(c.errAsRead, 4 * c.errSwapped) << "row " << i + 1;
        if (c.errAsRead > 0.1) ++apart;
    }
    EXPECT_GE(apart, int(checks.size()) - 1) << "rows as read that miss their target by more than 0.1";
}

} // namespace
