#pragma once
// The simulator's wiring: the model of device, tuner and load with the simulated
// link over it, the model window, the DUT chart and the scenario maker with their
// lifetimes, and the link start that installs the link in place of a COM port.
// The ZeSim program hands its parts to the shared program entry; tests start the
// main window with the same link start.
#include "app/program_entry.h"
#include "app/starters/serial_starter.h"
#include "simulator/make_sce_form.h"
#include "simulator/model_window.h"
#include "simulator/rho_chart.h"
#include "simulator/simulated_link.h"
#include <QPointer>
#include <functional>

// Instead of a COM port: the simulated link over the model that Model answers
// when the link opens, whose device identity the device object takes (none: the
// link has no model until the model window gives it one). The connection always
// stands and the model's firmware needs no check.
class TZeSimStarter : public TSerialStarter {
public:
    TZeSimStarter(TZmLinkSim& Link, std::function<TZeModel*()> Model);
    ~TZeSimStarter() override;
    QString CaptionSuffix() const override { return QString(); }
    bool ChecksFirmware() const override { return false; }
    QString UseRunPort(const QString&) override { return QString(); }  // the model is the device

protected:
    bool OpenLink(const TIniFile& Ini, QStringList& Msgs) override;
    bool ZmConnect(QString& Msg) override;

private:
    TZmLinkSim& link_;
    std::function<TZeModel*()> model_;
};

// The model and the link over it, for the whole run of the program.
class TZeSimShell {
public:
    TTunerDescr D = TTunerDescr::Defaults();
    TTunerState St = TTunerState::Defaults();
    TModelDevice Dev = TModelDevice::Defaults();
    TZmLinkSim Link;
    QPointer<TZeMdlForm> Mdl;
    QPointer<TRhoChart> Chart;
    // The scenario maker: made before the main window is shown, it lives with
    // the program.
    QPointer<TMakeSceForm> Maker;

    // What the program entry needs: the link start (with the model window known
    // to the window manager), the maker and the model's sample counter before
    // the main window shows, and the windows gone after it. ShowMakerAndChart:
    // see ShowMakerAfterStartUp.
    TProgramParts Parts(bool ShowMakerAndChart);

    // The model window the window manager makes at start, with its chart and
    // the listeners of the main window's tools; Owner is unused (the window
    // lives in the main window's MDI area).
    QWidget* MakeModelWindow(QWidget* Owner);
    // Once the start-up is done: the maker is shown as the scenario window's
    // create button shows it and makes a list and its scenario from its inputs,
    // the model window's DUT type "Plot" is applied (which opens the DUT chart),
    // and the places of both are printed ("sce_maker=x,y,w,h", "rho_chart=...",
    // for the pictures of the tests).
    void ShowMakerAfterStartUp(TForm1& F);

private:
    // The DUT chart of the "Plot" type: made on first use, then raised.
    bool NeedChart(TZeMdlForm& M, complex& Rho);
    void CloseChart();
    void RegisterModelWindow();
    void MakeMaker(TForm1& F);
    void DeleteWindows();
};
