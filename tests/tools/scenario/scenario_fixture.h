#pragma once
// The scenario window against the scripted link: a device object, scripted
// prompts, a fake clock (dwell times pass at once) and a tuner of 10 mm travel
// in 0.01 mm steps.
#include "support/tool_host.h"
#include "app/tools/scenario/posit_grid.h"
#include "app/tools/scenario/scenario_form.h"
#include "dialog_fixture.h"
#include "device/tuner_state.h"
#include "platform/known_folders.h"
#include "support/test_env.h"

class ScenarioFixture : public DialogFixture {
protected:
    void SetUp() override
    {
        DialogFixture::SetUp();
        TunSendPar.M_MmPerStep = 0.01;
        TunSendPar.M_MaxSteps = 1000;
        oldUserDir = UserDir;
        UserDir = home.path() + QLatin1Char('/');
        form = std::make_unique<TKaSceForm>(DeviceProfileHost());
        form->show();
    }
    void TearDown() override
    {
        form.reset();
        UserDir = oldUserDir;
        DialogFixture::TearDown();
    }
    TPositSGrid& G() { return *form->ActiveGrid(); }
    // Fills the active page with N rows: stubs at r, r, r mm and a dwell of 10 r ms.
    void FillRows(int N)
    {
        for (int r = 1; r <= N; ++r) G().AppendRow(SceRow(r, r, r, 10 * r));
    }
    // The stub targets of every move, in order.
    std::vector<std::array<int64_t, 3>> Moves() const
    {
        std::vector<std::array<int64_t, 3>> m;
        for (const LinkCall& c : link.CallsOf("set_mot")) m.push_back({c.Args[0], c.Args[1], c.Args[2]});
        return m;
    }
    static std::array<int64_t, 3> At(int Mm) { return {Mm * 100, Mm * 100, Mm * 100}; }

    testenv::TempHome home;
    QString oldUserDir;
    std::unique_ptr<TKaSceForm> form;
};
