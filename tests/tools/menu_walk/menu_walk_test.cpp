// The menu walk of the serial programs and the simulator: every item's own
// effect, from the menus' and tool bars' descriptions.
#include "menu_walk_tables.h"
#include "app/starters/zesim_shell.h"
#include "simulator/device_model.h"
#include "simulator/simulated_link.h"
#include "simulator/tuner_description.h"

TEST_F(MenuWalk, KaRs)
{
    Walk(Started(Serial), SerialFullTable(prompts),
         {{"miCanBus", {"the serial build has no CAN bus", [] { return true; }}}});
}

TEST_F(MenuWalk, ToolRs)
{
    auto always = [] { return true; };
    device.Renew(Service);
    Walk(Started(Service), ServiceTable(SerialFullTable(prompts)),
         {{"miCanBus", {"the serial build has no CAN bus", always}},
          {"miMakeCfg", {"the service edition writes no power-up state", always}}});
}

TEST_F(MenuWalk, ZeSim)
{
    device.Renew(TBuildProfile{TBuildProfile::Sim, false});
    TTunerDescr d = TTunerDescr::Defaults();
    TTunerState st = TTunerState::Defaults();
    TModelDevice dev = TModelDevice::Defaults();
    TZeModel model{d, st, dev, [] { return 0.5; }};
    TZmLinkSim sim;
    form = new TForm1(TBuildProfile{TBuildProfile::Sim, false}, std::make_unique<TZeSimStarter>(sim, [] { return nullptr; }));
    Start(form);
    // The displays show the model's own records.
    Measured = std::make_unique<TOneSweep>();
    Measured->SetNwanted(4);
    Measured->Init(0);
    for (int i = 0; i < 4; ++i) {
        TMdoBuf rec{};
        model.GetMobBytesAndTune(1, rec);
        TMerObjekt m{};
        std::copy_n(rec.begin(), std::min(rec.size(), m.size()), m.begin());
        Measured->Add(m);
    }
    // The command layer succeeds at once and the model answers: what a command
    // sends shows as its report or the value it stores.
    WalkTable t = SerialFullTable(prompts);
    const QString notHere = "asks Message: This function is not applicable in simulation.";
    for (const char* service : {"miRstSrv", "miSendToZelto", "miLoadFromZelto", "miUpdSrv", "miStartRs232",
                                "miStartCan", "miStartEIP", "miStartDld", "miRestart", "miFactoryRst", "miUsrReset",
                                "miMakeUsrStp", "miMakeCfg", "miCreateFact"})
        t[service] = {notHere};
    t["miAbout"] = {"opens: TZeAbt About ZeSim"};
    // The simulated port passes its link test: the dialog closes without the warning.
    t["miComPort"] = {"opens: COM Port Setting"};
    t["miOpenUserFolder"] = {"desktop: Quarix/ZeSim"};
    // In CW, as this walk leaves it, the button is off; the serial walks choose it.
    t.erase("sbFreqOnly");
    t["miMakeFileList"] = {"asks SaveFile: Save FileList"};
    t["ZmStop1"] = t["sbZmStop"] = {"asks TimedMsg: ZELTO Stop OK"};
    t["miCntOn"] = {"stores: IsCntOn=1", [](TForm1*) { ZmWin->VarPar.IsCntOn = 0; }};
    t["miAtActive"] = {"asks TimedMsg: \"Autotune ON/OFF\" command OK"};
    t["miWaitRF"] = {"asks TimedMsg: \"Wait for RF\" command OK"};
    t["miCntTime"].Effect = "asks TimedMsg: \"Count Time\" command OK";
    t["miFToler"].Effect = "asks TimedMsg: \"Set Frequency Tolerance\" command OK";
    t["miTarget"].Effect = "asks TimedMsg: \"Target\" command OK";
    t["miHyst"].Effect = "asks TimedMsg: \"Hysteresis\" command OK";
    t["miMrefresh"] = Answer("stores: MotRefreshMs=777", prompts, "777");
    t["miAllHome"] = {"stores: StubPos=0,0,0", [](TForm1*) { StubPos = {0, 11, 22, 33}; }};
    t["miRead"] = {"stores: MS1=119", [](TForm1*) { MS1 = 0; }};
    t["miFormatBinary"] = {"checks: miFormatBinary=1", [](TForm1* F) { F->Item("miFormatAscii")->setChecked(true); }};
    t["miFormatAscii"] = {"checks: miFormatAscii=1", [](TForm1* F) { F->Item("miFormatBinary")->setChecked(true); }};
    t["sbCW"] = {"stores: Waveform=0", [](TForm1* F) { F->Item("sbPuls")->trigger(); }};
    t["sbRect"] = {"stores: Waveform=1"};
    t["sbPuls"] = {"stores: Waveform=2", [](TForm1* F) { F->Item("sbRect")->trigger(); }};
    t["sbFreeRun"] = {"asks TimedMsg: \"Free Run\" command OK"};
    t["sbTrgLvl"] = {"asks Input: Trigger level"};
    t["sbSampl"] = {"asks TimedMsg: \"Send Samples ON/OFF\" command OK"};
    t["sbOneShot"] = {"checks: sbOneShot=1", Unchecked("sbOneShot")};
    t["sbPreTrg"] = {"asks Input: Points to show before triggering"};
    Walk(form, t, {{"miCanBus", {"the simulator has no CAN bus", [] { return true; }}}});
}
