#pragma once
// A main window in a temporary user folder, with scripted prompts, a fake clock
// and a scripted device behind the serial start-up path (or, for the
// simulator, its own link start over the simulated link).
#include "app/form_mngr.h"
#include "app/starters/serial_starter.h"
#include "app/starters/zesim_shell.h"
#include "app/main_form.h"
#include "scripted_prompts.h"
#include "device/command_layer.h"
#include "device/zm_link.h"
#include "device/daq_records.h"
#include "device/device_object.h"
#include "platform/known_folders.h"
#include "scripted_link.h"
#include "support/scoped_device_object.h"
#include "support/test_env.h"
#include <QAction>
#include <QApplication>
#include <QFileInfo>
#include <QPointer>
#include <gtest/gtest.h>

// The serial start-up with the port and its link test replaced: the scripted
// link stands where the COM port would be.
class ScriptedSerialStarter : public TSerialStarter {
public:
    ScriptedSerialStarter(ScriptedLink* L, bool OpenOk = true, bool ConnectOk = true)
        : link_(L), openOk_(OpenOk), connectOk_(ConnectOk) {}
protected:
    bool OpenLink(const TIniFile&, QStringList& Msgs) override
    {
        if (!openOk_) {
            Msgs << QStringLiteral("No COM ports are available.\r\nPlease check the PC hardware.");
            return false;
        }
        SetCurrentLink(link_);
        return true;
    }
    bool ZmConnect(QString& Msg) override
    {
        if (!connectOk_) Msg = QStringLiteral("RS232 connection could not be established.");
        return connectOk_;
    }
private:
    ScriptedLink* link_;
    bool openOk_, connectOk_;
};

class MainFormFixture : public ::testing::Test {
public:
    MainFormFixture() : clockGuard(&clock), promptGuard(&prompts)
    {
        link.Clock = &clock;
        prompts.OnFail = [](const QString& m) { ADD_FAILURE() << m.toStdString(); };
    }
    void SetUp() override
    {
        oldAppName = QCoreApplication::applicationName();
        InitKnownFolders();
        device.Renew(Serial, nullptr);
        ScriptHealthyDevice(60);
    }
    void TearDown() override
    {
        if (form) delete form.data();
        device.FreeAndUnlink();
        QCoreApplication::setApplicationName(oldAppName);
    }

    // A device that answers everything the initialisation asks.
    void ScriptHealthyDevice(Word Firmware)
    {
        link.ResetScript();
        link.SetDefault("srv_num", Ans::Ok({Firmware}));
        Ans info;
        info.Text = QStringLiteral("Server\r\nV test");
        link.SetDefault("srv_info", info);
        QueueDaqObjects();
    }
    // The two data objects the initialisation reads first: acquisition info and ranges.
    void QueueDaqObjects()
    {
        TDaqInfo di;
        di.InfoKind = 1;
        di.InfoText = QStringLiteral("DAQ");
        const auto a = di.ToBytes();
        Ans ai;
        ai.Data = QByteArray(reinterpret_cast<const char*>(a.data()), int(a.size()));
        link.Queue("Command", ai);
        TDaqRanges dr;
        const auto b = dr.ToBytes();
        Ans ar;
        ar.Data = QByteArray(reinterpret_cast<const char*>(b.data()), int(b.size()));
        link.Queue("Command", ar);
    }

    // N records of a CW run with Flags for the scripted link, told apart by their
    // incident power: 1 W to N W.
    void QueueCw(int N, TMerPresence Flags = {true, false})
    {
        for (int i = 1; i <= N; ++i) {
            ScriptedRecord r;
            r.Bytes[3] = Byte(i);
            r.Bytes[4] = 10;
            r.Flags = Flags;
            link.QueueRecord(r);
        }
    }

    QString UserFolder() const { return home.path() + QStringLiteral("/Quarix/ZelSoft/"); }
    QString IniPath(const QString& Name = QStringLiteral("Ka_rs.ini")) const { return UserFolder() + Name; }
    void WriteIni(const QByteArray& Bytes, const QString& Name = QStringLiteral("Ka_rs.ini"))
    {
        QDir().mkpath(UserFolder());
        ASSERT_TRUE(testenv::writeFile(IniPath(Name), Bytes));
    }

    TForm1* Make(const TBuildProfile& P, bool OpenOk = true, bool ConnectOk = true)
    {
        form = new TForm1(P, std::make_unique<ScriptedSerialStarter>(&link, OpenOk, ConnectOk));
        return form.data();
    }
    TForm1* Make() { return Make(Serial); }
    // Shows the window and lets its start-up run.
    void Start(TForm1* F)
    {
        F->show();
        for (int i = 0; i < 20 && form && !F->StartUpDone(); ++i) QCoreApplication::processEvents();
        Flush();
    }
    TForm1* Started(const TBuildProfile& P = Serial)
    {
        TForm1* f = Make(P);
        Start(f);
        return f;
    }
    // Closes the window answering the question with Button (empty: no question).
    void CloseWith(const QString& Button)
    {
        if (!Button.isEmpty()) prompts.QueueButton(Button);
        form->close();
        Flush();
    }
    // Chooses the enabled item Name of the main window and lets what it started settle.
    void Choose(const char* Name)
    {
        QAction* a = form->Item(QString::fromLatin1(Name));
        ASSERT_NE(a, nullptr) << Name;
        ASSERT_TRUE(a->isEnabled()) << Name;
        a->trigger();
        Flush();
    }
    static void Flush()
    {
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    static inline const TBuildProfile Serial{TBuildProfile::Serial, false};
    static inline const TBuildProfile Service{TBuildProfile::Serial, true};
    static inline const QString Yes = QStringLiteral("&Yes");
    static inline const QString NoSave = QStringLiteral("&Terminate without saving setup");

    ScopedDeviceObject device;
    testenv::TempHome home;
    FakeClock clock{1000};
    ScriptedLink link;
    ScriptedPrompts prompts;
    ScopedClock clockGuard;
    ScopedPrompts promptGuard;
    QPointer<TForm1> form;
    QString oldAppName;
};
