#pragma once
// A started main window whose scripted device confirms what it is sent: the
// records it reads back are the ones the device object held when the signal
// setup went out, unless a test scripts otherwise.
#include "app/tools/signal_commands/signal_commands.h"
#include "app/tools/signal_commands/signal_setup.h"
#include "main_form_fixture.h"
#include "support/qstring_printer.h"
#include <QAction>

class SignalFixture : public MainFormFixture {
protected:
    using K = ScriptedPrompts::Kind;

    void SetUp() override
    {
        MainFormFixture::SetUp();
        link.ReportFactoryRecords();
        Started();
        ASSERT_NE(ZmWin, nullptr);
        EchoSignalSetup();
        link.ClearCalls();
        Mark();
    }
    // The device reads back the setup it was sent.
    void EchoSignalSetup()
    {
        Ans a;
        a.Side = [this] {
            link.VarParRec = ZmWin->VarPar;
            link.RectifRec = ZmWin->Rectif;
            link.PulsedRec = ZmWin->Pulsed;
        };
        link.SetDefault("send_wfrm_all", a);
    }
    // The signal setup fails at its read-back.
    void FailSignalSetup() { link.Queue("read_varpar", Ans::Fail()); }

    void Click(const char* Name) { form->Item(QString::fromLatin1(Name))->trigger(); }
    // Presses a toggle button to Down and lets its handler run.
    void Press(const char* Name, bool Down)
    {
        QAction* a = form->Item(QString::fromLatin1(Name));
        a->setChecked(!Down);
        a->trigger();   // a checkable action toggles, then its handler runs
    }

    // From here on the helpers below see what is asked.
    void Mark() { mark_ = prompts.Log().size(); }
    QStringList Texts(K Kind) const
    {
        QStringList out;
        const auto& log = prompts.Log();
        for (size_t i = mark_; i < log.size(); ++i)
            if (log[i].kind == Kind) out << log[i].Text;
        return out;
    }
    QStringList Notices() const { return Texts(K::TimedMsg); }
    QStringList Boxes() const { return Texts(K::Message); }
    QStringList InputPrompts() const { return Texts(K::Input); }
    int Beeps() const { return int(Texts(K::Beep).size()); }
    size_t mark_ = 0;

    static QString Ok(const QString& Name) { return QLatin1Char('"') + Name + QStringLiteral("\" command OK"); }
    static QString Fail(const QString& Name)
    {
        return QLatin1Char('"') + Name + QStringLiteral("\" command fail: please retry");
    }
    static QString Refused(const QString& Name)
    {
        return QLatin1Char('"') + Name + QStringLiteral("\" command disabled\r\ndue to ZELTO Identity Error");
    }
};
