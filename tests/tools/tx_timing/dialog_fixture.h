#pragma once
// The setup dialogs of the main window against the scripted link: a device
// object, scripted prompts and a fake clock. The link takes a sent acquisition
// setup into the device object as the device's echo would, and keeps every
// record it was sent.
#include "scripted_prompts.h"
#include "device/command_layer.h"
#include "device/device_object.h"
#include "device/tuner_state.h"
#include "scripted_link.h"
#include "support/qstring_printer.h"
#include "support/scoped_device_object.h"
#include <QAbstractButton>
#include <QCoreApplication>
#include <gtest/gtest.h>

class EchoingLink : public ScriptedLink {
public:
    std::vector<TDaqStp_win> SentDaq;
    int32_t send_daq_setup(const TDaqStp_win& Stp, Byte Page, int32_t Tout_ms) override
    {
        SentDaq.push_back(Stp);
        const int32_t r = ScriptedLink::send_daq_setup(Stp, Page, Tout_ms);
        if (r == 0 && ZmWin) ZmWin->DaqStp = Stp;
        return r;
    }
};

class DialogFixture : public ::testing::Test {
protected:
    DialogFixture() : clockGuard(&clock), promptGuard(&prompts)
    {
        link.Clock = &clock;
        prompts.OnFail = [](const QString& m) { ADD_FAILURE() << m.toStdString(); };
    }
    void SetUp() override { Init(TBuildProfile{TBuildProfile::Serial, false}); }
    void TearDown() override { device.FreeAndUnlink(); }
    void Init(const TBuildProfile& P)
    {
        device.Renew(P, &link);
        link.ClearCalls();
        link.ResetScript();
    }
    // The calls of the given names, in order (the run-state bracket left out).
    QStringList CallsOf(const QStringList& Wanted) const
    {
        QStringList r;
        for (const LinkCall& c : link.Calls)
            if (Wanted.contains(c.Name)) r << c.Name;
        return r;
    }
    // Clicks a button of a modal dialog without its event loop.
    static void Click(QAbstractButton* B)
    {
        B->click();
        QCoreApplication::processEvents();
    }
    QStringList TimedNotices() const
    {
        QStringList r;
        for (const auto& a : prompts.Of(ScriptedPrompts::Kind::TimedMsg)) r << a.Text;
        return r;
    }

    ScopedDeviceObject device;
    FakeClock clock{1000};
    EchoingLink link;
    ScriptedPrompts prompts;
    ScopedClock clockGuard;
    ScopedPrompts promptGuard;
};
