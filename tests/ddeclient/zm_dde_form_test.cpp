// The monitor window driven through its real widgets, against a server of the
// DDE layer in this process on a real local socket.
#include "scripted_prompts.h"
#include "ddeclient/radio_group.h"
#include "ddeclient/zm_dde_form.h"
#include "ddeclient/zm_dde_settings.h"
#include "platform/dde/dde_client_item.h"
#include "platform/dde/dde_server_conv.h"
#include "platform/dde/dde_server_item.h"
#include "platform/ini_file.h"
#include "support/qstring_printer.h"
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>
#include <functional>
#include "support/tab_order.h"
#include "support/test_env.h"
#include "support/unique_service.h"
#include <gtest/gtest.h>
#include <memory>

namespace {

using testenv::PumpUntil;
using zmdde::TForm1;

// Numbered fields such as v1, v2, v3. A tag of its own for each text lets a test see which
// publication the labels come from.
QStringList Fields(int n, const QString& tag = QStringLiteral("v"))
{
    QStringList f;
    for (int i = 1; i <= n; ++i)
        f << QStringLiteral("%1%2").arg(tag).arg(i);
    return f;
}

// The server's way of writing a text: every field followed by the delimiter.
QString Terminated(const QStringList& fields, const QString& d)
{
    QString s;
    for (const QString& f : fields)
        s += f + d;
    return s;
}

void Click(QWidget* w) { QTest::mouseClick(w, Qt::LeftButton); }
// A radio button reacts to clicks on its indicator and caption.
void ClickRadio(QRadioButton* b) { QTest::mouseClick(b, Qt::LeftButton, {}, QPoint(6, b->height() / 2)); }

// Types the name by key presses, as a user would. The old text is selected and deleted first,
// since the box starts with a name and the typed one would otherwise mix with it.
void TypeServer(TForm1& f, const QString& name)
{
    QLineEdit* e = f.cbServer->lineEdit();
    e->selectAll();
    QTest::keyClick(e, Qt::Key_Delete);
    QTest::keyClicks(e, name);
}

// The label texts in the order of FieldLabels, so that they can be compared with a list made by
// Fields.
QStringList Shown(const TForm1& f)
{
    QStringList s;
    for (QLabel* l : f.FieldLabels())
        s << l->text();
    return s;
}

// The three panels of the status line: whether the link is set, whether it is open, and the count
// of accepted texts.
QStringList Status(const TForm1& f) { return {f.PanelText(0), f.PanelText(1), f.PanelText(2)}; }

// Gives each test a server with one item and a monitor window already pointed at it, but not
// linked. Tests that use Publish call CountTexts first, then open the link, publish, and look at
// labels, status and counter. Server and window share one thread, so a text or a disconnection
// gets through only while PumpUntil runs the event loop.
class ZmDdeWindow : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A prompt that the script did not foresee becomes a test failure instead of a box waiting
        // for a click.
        sp.OnFail = [](const QString& m) { ADD_FAILURE() << m.toStdString(); };
        // A name of its own for each test keeps it from meeting the server of another test or of a
        // program running at the same time.
        service = UniqueService();
        server = std::make_unique<TDdeServerConv>(service, ZmDdeTopic);
        item = std::make_unique<TDdeServerItem>(ZmDdeItem, server.get());
        // A fatal failure in SetUp keeps the test body from running, so no test goes on without a
        // server.
        ASSERT_TRUE(server->Open()) << server->ErrorString().toStdString();
        ini = dir.filePath(ZmDdeIniName);
        // The settings path lies in the temporary folder, where no file exists yet, and the screen
        // size is passed in, so neither the user's settings nor the real screen affects the
        // result.
        form = std::make_unique<TForm1>(ini, QSize(1920, 1080));
        form->show();
        TypeServer(*form, service);
    }
    void TearDown() override
    {
        // The window goes first, while server and prompts still exist. Any box it raises on the
        // way is then part of the check that all queued answers were used.
        form.reset();
        EXPECT_TRUE(sp.AllUsed());
    }
    // Publishes a text and waits until the window has handled it.
    // The text held at the subscription may still be on its way when a test
    // publishes, so the wait is for this text, not for any.
    void Publish(const QString& text)
    {
        // Taken before SetText, so that the wait asks for an arrival after this point. Without
        // CountTexts the number never rises and the wait runs out.
        const int seen = received;
        item->SetText(text);
        ASSERT_TRUE(PumpUntil([&] { return received > seen && form->ZmDdeClientItem->Text() == text; }))
            << "no text arrived";
    }
    // Opens the link by its button in manual mode. LinkOpen is true as soon as the click returns,
    // but the server sees its client only after the event loop has run, hence the second wait.
    void OpenManually()
    {
        Click(form->bOpenLink);
        ASSERT_TRUE(form->LinkOpen);
        ASSERT_TRUE(PumpUntil([&] { return server->ClientCount() == 1; }));
    }
    // Starts the counting that Publish relies on. It has to come before the link is opened, or the
    // text delivered at subscription is missed.
    void CountTexts()
    {
        QObject::connect(form->ZmDdeClientItem, &TDdeClientItem::onChange, [this] { ++received; });
    }

    // Members are destroyed from the last to the first: the folder outlives the window that may
    // write into it, the item goes before its server, and the guard goes before the prompts it
    // points to.
    QTemporaryDir dir;
    QString ini;
    ScriptedPrompts sp;
    ScopedPrompts guard{&sp};
    QString service;
    std::unique_ptr<TDdeServerConv> server;
    std::unique_ptr<TDdeServerItem> item;
    std::unique_ptr<TForm1> form;
    int received = 0;
};

} // namespace

TEST_F(ZmDdeWindow, StartsClosedWithItsFixedNames)
{
    EXPECT_EQ(Status(*form), (QStringList{"Not set", "Closed", "0"}));
    EXPECT_EQ(form->lbConv->text(), "ZeltoDdeTopic");
    EXPECT_EQ(form->lbItem->text(), "ZeltoDdeItem");
    EXPECT_TRUE(form->windowTitle().startsWith("Zelto DDE Client V"));
    EXPECT_GT(form->windowTitle().size(), QString("Zelto DDE Client V").size());
    EXPECT_EQ(form->rgConnectMode->ItemText(), "Man");
    EXPECT_EQ(form->Delimiter, "\r\n");
    // Single border: the client area is fitted to the controls and fixed.
    EXPECT_EQ(form->width(), form->bSetLink->geometry().right() + 1 + 4);
    EXPECT_EQ(form->centralWidget()->height(), form->lbM3->geometry().bottom() + 1 + 4);
    // Equal minimum and maximum sizes are what makes the window impossible to resize.
    EXPECT_EQ(form->minimumSize(), form->maximumSize());
}

TEST_F(ZmDdeWindow, ManualSetThenOpenReceivesTextsAndCounts)
{
    CountTexts();
    // Set before any client exists, so the server holds this text until somebody subscribes.
    item->SetText(Terminated(Fields(15, "a"), "\r\n"));
    Click(form->bSetLink);
    EXPECT_TRUE(form->LinkSet);
    EXPECT_FALSE(form->LinkOpen);
    EXPECT_EQ(Status(*form), (QStringList{"Set", "Closed", "0"}));
    EXPECT_EQ(server->ClientCount(), 0);   // a manual link waits for "Open Link"

    Click(form->bOpenLink);
    EXPECT_EQ(Status(*form).mid(0, 2), (QStringList{"Set", "Open"}));
    // The text the server holds comes at subscription, then every publication.
    ASSERT_TRUE(PumpUntil([&] { return received == 1; }));
    EXPECT_EQ(Shown(*form), Fields(15, "a"));
    EXPECT_EQ(form->PanelText(2), "1");
    Publish(Terminated(Fields(15, "b"), "\r\n"));
    EXPECT_EQ(Shown(*form), Fields(15, "b"));
    // The held text counts like any other, so one publication makes two events.
    EXPECT_EQ(form->n_events, 2);
    EXPECT_EQ(form->PanelText(2), "2");
}

TEST_F(ZmDdeWindow, AutomaticModeOpensOnSetLink)
{
    CountTexts();
    // Button 1 is the automatic mode; the mode must be chosen before Set Link, which acts on it.
    ClickRadio(form->rgConnectMode->Button(1));
    ASSERT_EQ(form->rgConnectMode->ItemText(), "Auto");
    Click(form->bSetLink);
    EXPECT_EQ(Status(*form).mid(0, 2), (QStringList{"Set", "Open"}));
    ASSERT_TRUE(PumpUntil([&] { return server->ClientCount() == 1; }));
    // The item was given no text before this one, so the counter must show exactly 1.
    Publish(Terminated(Fields(15), "\r\n"));
    EXPECT_EQ(Shown(*form), Fields(15));
    EXPECT_EQ(form->PanelText(2), "1");
}

// With no link set, the one button does both steps; nothing has been published, so the counter
// stays at 0.
TEST_F(ZmDdeWindow, OpenLinkFromNotSetSetsAndOpens)
{
    OpenManually();
    EXPECT_EQ(Status(*form), (QStringList{"Set", "Open", "0"}));
}

TEST_F(ZmDdeWindow, OpenOrSetWhileOpenOnlySaysSoAndKeepsTheCounter)
{
    CountTexts();
    OpenManually();
    Publish(Terminated(Fields(15), "\r\n"));
    Publish(Terminated(Fields(15, "x"), "\r\n"));
    ASSERT_EQ(form->n_events, 2);

    // The answer has to be queued before the click, because the message box opens and closes
    // inside it.
    sp.QueueButton(0);
    Click(form->bOpenLink);
    sp.QueueButton(0);
    Click(form->bSetLink);
    EXPECT_EQ(sp.MessageTexts(), (QStringList{"Link is alsready open", "Link is open"}));
    EXPECT_EQ(form->n_events, 2);
    EXPECT_EQ(Status(*form), (QStringList{"Set", "Open", "2"}));
    // Still one client: the refused clicks made no second connection.
    EXPECT_EQ(server->ClientCount(), 1);
}

TEST_F(ZmDdeWindow, OnlyTextsOfTenOrFifteenFieldsAreShownAndCounted)
{
    CountTexts();
    OpenManually();
    // Fills all fifteen labels with known texts, so that later rows show both what changed and
    // what did not.
    Publish(Terminated(Fields(15, "base"), "\r\n"));
    ASSERT_EQ(form->n_events, 1);

    struct Case { int fields; bool accepted; };
    const Case cases[] = {{12, false}, {14, false}, {16, false}, {1, false}, {0, false}, {10, true}, {15, true}};
    // Starts at 1 because the base text has been counted already.
    int count = 1;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fields);
        const QStringList before = Shown(*form);
        const QString tag = QStringLiteral("n%1_").arg(c.fields);
        // A text of separators only is as empty as one of no fields.
        Publish(c.fields == 0 ? QStringLiteral("\r\n\r\n") : Terminated(Fields(c.fields, tag), "\r\n"));
        if (c.accepted) {
            ++count;
            // The expectation is the old label list with the first fields replaced. After the
            // ten-field text labels 1 to 10 read n10_1 to n10_10, while 11 to 15 still read base11
            // to base15.
            QStringList expect = before;
            for (int i = 0; i < c.fields; ++i)
                expect[i] = Fields(c.fields, tag)[i];
            EXPECT_EQ(Shown(*form), expect);   // ten fields leave the motor labels as they were
        } else {
            EXPECT_EQ(Shown(*form), before);
        }
        EXPECT_EQ(form->n_events, count);
        EXPECT_EQ(form->PanelText(2), QString::number(count));
    }
}

TEST_F(ZmDdeWindow, EachDelimiterSplitsTheServersText)
{
    CountTexts();
    OpenManually();
    // In the order of the radio buttons, since the index i picks both.
    const QString delims[] = {"\r\n", "\t", " ", ";"};
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        ClickRadio(form->rgDelim->Button(i));
        // Checked first, so that a click that missed its button is not taken for a splitting
        // error.
        ASSERT_EQ(form->rgDelim->ItemIndex(), i);
        EXPECT_EQ(form->Delimiter, delims[i]);
        const QStringList f = Fields(15, QStringLiteral("d%1_").arg(i));
        Publish(Terminated(f, delims[i]));   // with the server's trailing delimiter
        EXPECT_EQ(Shown(*form), f);
        EXPECT_EQ(form->n_events, i + 1);
    }
    // A text written with another delimiter is one field here: ignored.
    const QStringList before = Shown(*form);
    // The semicolon is still selected from the last round, so the tabs do not divide this text.
    Publish(Terminated(Fields(15, "tab"), "\t"));
    EXPECT_EQ(Shown(*form), before);
    EXPECT_EQ(form->n_events, 4);
}

TEST_F(ZmDdeWindow, LinksToAnAbsentServerAreReportedAndLeaveTheFlags)
{
    TypeServer(*form, "NoSuchServer");
    sp.QueueButton(0);
    Click(form->bOpenLink);   // manual: the names are set, the opening fails
    // In manual mode setting the link only stores the names and needs no server, so this step
    // stands although the opening failed.
    EXPECT_TRUE(form->LinkSet);
    EXPECT_FALSE(form->LinkOpen);
    EXPECT_EQ(Status(*form), (QStringList{"Set", "Closed", "0"}));

    // Back to "Not set", so that the automatic attempt starts without what the manual one left
    // behind.
    Click(form->bCloseLink);
    ClickRadio(form->rgConnectMode->Button(1));
    sp.QueueButton(0);
    Click(form->bSetLink);    // automatic: setting the link is opening it
    // In automatic mode the failed opening leaves the link not set either, unlike the manual case
    // above.
    EXPECT_FALSE(form->LinkSet);
    EXPECT_FALSE(form->LinkOpen);
    EXPECT_EQ(Status(*form), (QStringList{"Not set", "Closed", "0"}));
    // The wording tells which step failed, opening in manual mode and setting in automatic mode.
    EXPECT_EQ(sp.MessageTexts(), (QStringList{"Error occured while opening link with NoSuchServer DdeServer",
                                              "Error occured while setting link with NoSuchServer DdeServer"}));
}

TEST_F(ZmDdeWindow, CloseLinkReturnsToNotSetAndClearCounterZeroes)
{
    CountTexts();
    OpenManually();
    Publish(Terminated(Fields(15), "\r\n"));
    // An equal text published again must still arrive as an event of its own. The text alone could
    // not show this; the rise of received does.
    Publish(Terminated(Fields(15), "\r\n"));
    Click(form->bClearCounter);
    EXPECT_EQ(form->n_events, 0);
    // Only the counter goes back to 0; the link stays open and the next text counts as 1.
    EXPECT_EQ(Status(*form), (QStringList{"Set", "Open", "0"}));
    Publish(Terminated(Fields(15), "\r\n"));
    EXPECT_EQ(form->PanelText(2), "1");

    Click(form->bCloseLink);
    EXPECT_EQ(Status(*form), (QStringList{"Not set", "Closed", "0"}));
    EXPECT_FALSE(form->LinkSet);
    // The server learns of the closing through the event loop, so its count drops a little later
    // than the panels change.
    ASSERT_TRUE(PumpUntil([&] { return server->ClientCount() == 0; }));
    // From not set, "Open Link" starts again with a fresh count; the text the
    // server holds arrives afterwards as the first update.
    Click(form->bOpenLink);
    // The server still holds the last text, but it cannot arrive before the event loop runs, so
    // the count is 0 at this point.
    EXPECT_EQ(Status(*form), (QStringList{"Set", "Open", "0"}));
    ASSERT_TRUE(PumpUntil([&] { return form->PanelText(2) == "1"; }));
}

TEST_F(ZmDdeWindow, AServerThatGoesAwayShowsTheLinkClosedAndCanBeReopened)
{
    CountTexts();
    OpenManually();
    Publish(Terminated(Fields(15), "\r\n"));
    // The server ends the link here, not the user; the window notices it only while events are
    // processed.
    server->Close();
    ASSERT_TRUE(PumpUntil([&] { return form->PanelText(1) == "Closed"; }));
    EXPECT_FALSE(form->LinkOpen);
    // The names remain set and the count remains, unlike after Close Link, which returns to "Not
    // set" and 0.
    EXPECT_EQ(Status(*form), (QStringList{"Set", "Closed", "1"}));
    EXPECT_EQ(Shown(*form), Fields(15));   // the last values stay

    ASSERT_TRUE(server->Open());
    // Open Link is enough to connect again, because the server has the same service name and the
    // link is still set.
    OpenManually();
    Publish(Terminated(Fields(15, "again"), "\r\n"));
    EXPECT_EQ(Shown(*form), Fields(15, "again"));
}

// ---- settings ---------------------------------------------------------------

namespace {

// A stored coordinate and the one the window must take from it.
struct Placement { int stored; int shown; };

// A window that has read the given file for a screen of the given size; it is not shown, so tests
// that click in it call show() first.
std::unique_ptr<TForm1> FormWith(const QString& ini, const QSize& screen)
{
    auto f = std::make_unique<TForm1>(ini, screen);
    return f;
}

// Replaces the whole file. It is opened without text translation, so the CR LF in the given bytes
// reach the file as they stand. A failed ASSERT only leaves this helper, not the test that called
// it.
void WriteIni(const QString& path, const QByteArray& text)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(text);
}

} // namespace

TEST(ZmDdeSettings, PlacementIsKeptOnTheScreen)
{
    QTemporaryDir dir;
    const QString ini = dir.filePath(ZmDdeIniName);
    const QSize screen(1920, 1080);
    // The position is limited to 500 pixels before the screen's edge: 1080 - 500 = 580, so 580
    // stays and 581 is pulled back. A negative value is not limited to 0 but replaced by the
    // default 50.
    const Placement tops[] = {{120, 120}, {580, 580}, {581, 580}, {900, 580}, {0, 0}, {-5, 50}};
    for (const Placement& p : tops) {
        SCOPED_TRACE(p.stored);
        WriteIni(ini, QByteArray("[ZmDde]\r\nTop=") + QByteArray::number(p.stored) + "\r\nLeft=10\r\n");
        auto f = FormWith(ini, screen);
        EXPECT_EQ(f->pos().y(), p.shown);
        EXPECT_EQ(f->pos().x(), 10);
    }
    // The same rule across the width: 1920 - 500 = 1420, and a negative value gives the default
    // 100.
    const Placement lefts[] = {{300, 300}, {1420, 1420}, {1500, 1420}, {-1, 100}};
    for (const Placement& p : lefts) {
        SCOPED_TRACE(p.stored);
        WriteIni(ini, QByteArray("[ZmDde]\r\nTop=10\r\nLeft=") + QByteArray::number(p.stored) + "\r\n");
        auto f = FormWith(ini, screen);
        EXPECT_EQ(f->pos().x(), p.shown);
        EXPECT_EQ(f->pos().y(), 10);
    }
    // A screen smaller than the margin would push the window off its top left.
    WriteIni(ini, "[ZmDde]\r\nTop=200\r\nLeft=200\r\n");
    // 400 - 500 and 300 - 500 are both negative, so the limit itself has to be held at 0.
    auto small = FormWith(ini, QSize(400, 300));
    EXPECT_EQ(small->pos(), QPoint(0, 0));
}

TEST(ZmDdeSettings, RoundTripRewritesTheFileWithItsOwnSectionAlone)
{
    QTemporaryDir dir;
    const QString ini = dir.filePath(ZmDdeIniName);
    // Foreign sections and a stray key are put in on purpose, to show that saving keeps none of
    // them.
    WriteIni(ini, "[Other]\r\nx=1\r\n[ZmDde]\r\nTop=120\r\nLeft=300\r\ncbServer.Text=Ka_can\r\n"
                  "rgConnectMode.ItemIndex=1\r\nrgDelim.ItemIndex=3\r\nStray=yes\r\n[More]\r\ny=2\r\n");
    {
        auto f = FormWith(ini, QSize(1920, 1080));
        EXPECT_EQ(f->cbServer->currentText(), "Ka_can");
        EXPECT_EQ(f->rgConnectMode->ItemText(), "Auto");
        EXPECT_EQ(f->rgDelim->ItemIndex(), 3);
        EXPECT_EQ(f->Delimiter, ";");
        f->show();
        // x comes back as Left and y as Top; two different numbers reveal a mix-up.
        f->move(140, 160);
        TypeServer(*f, "Ze_rs");
        ClickRadio(f->rgDelim->Button(1));
        // Closing the window writes the settings, and the block ends before the file is read, so
        // that nothing is still open on it.
        f->close();
    }
    TIniFile back(ini);
    QStringList sections, keys;
    back.ReadSections(sections);
    back.ReadSection(ZmDdeSection, keys);
    EXPECT_EQ(sections, QStringList{"ZmDde"});
    // The keys are compared as a list, so their order in the file matters too.
    EXPECT_EQ(keys, (QStringList{"Top", "Left", "cbServer.Text", "rgConnectMode.ItemIndex", "rgDelim.ItemIndex"}));
    EXPECT_EQ(back.ReadInteger("ZmDde", "Top", -1), 160);
    EXPECT_EQ(back.ReadInteger("ZmDde", "Left", -1), 140);
    EXPECT_EQ(back.ReadString("ZmDde", "cbServer.Text", ""), "Ze_rs");
    EXPECT_EQ(back.ReadInteger("ZmDde", "rgConnectMode.ItemIndex", -1), 1);
    EXPECT_EQ(back.ReadInteger("ZmDde", "rgDelim.ItemIndex", -1), 1);

    // A second window must start from what the first one saved, which closes the circle.
    auto again = FormWith(ini, QSize(1920, 1080));
    EXPECT_EQ(again->pos(), QPoint(140, 160));
    EXPECT_EQ(again->cbServer->currentText(), "Ze_rs");
    EXPECT_EQ(again->Delimiter, "\t");
}

// A settings file that cannot be read (a folder or a FIFO in its place,
// unreadable for root too; the FIFO would hold a plain open for ever): told
// once as the window reads it, not written over and not told again when the
// window closes.
TEST(ZmDdeSettings, AnUnreadableFileIsToldOnceAndNotWrittenOver)
{
    QTemporaryDir dir;
    const auto cases = testenv::MakeUnreadableFiles(dir.path(), ".ini");
    ASSERT_FALSE(cases.empty());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Path.toStdString());
        // New prompts for each case, so that the message count starts at 0 every time.
        ScriptedPrompts sp;
        sp.OnFail = [](const QString& m) { ADD_FAILURE() << m.toStdString(); };
        ScopedPrompts guard{&sp};
        // Queued before the window is made, because the message already comes from its
        // constructor.
        sp.QueueButton("&OK");
        {
            auto f = FormWith(c.Path, QSize(1920, 1080));
            ASSERT_EQ(sp.MessageTexts().size(), 1);
            EXPECT_TRUE(sp.MessageTexts()[0].startsWith("The setup file\r\n   " + c.Path + "\r\ncould not be read: "))
                << sp.MessageTexts()[0].toStdString();
            EXPECT_TRUE(sp.MessageTexts()[0].contains("could not be read: " + QString::fromLatin1(c.Why) + "\r\n")) << sp.MessageTexts()[0].toStdString();
            f->show();
            f->close();
        }
        // Counted again after the window was closed and destroyed; a failed attempt to save would
        // have added a second message.
        EXPECT_EQ(sp.MessageTexts().size(), 1) << sp.MessageTexts().join("|").toStdString();
        EXPECT_TRUE(QFileInfo::exists(c.Path));
        // Still the folder or FIFO it was: had the window put a settings file in its place, it
        // would be a regular file now.
        EXPECT_FALSE(QFileInfo(c.Path).isFile());
    }
}

TEST(ZmDdeSettings, MissingOrBadValuesGiveTheControlsOwnValues)
{
    QTemporaryDir dir;
    const QString ini = dir.filePath(ZmDdeIniName);
    {
        auto f = FormWith(ini, QSize(1920, 1080));   // no file at all
        EXPECT_EQ(f->pos(), QPoint(0, 0));
        EXPECT_EQ(f->cbServer->currentText(), "ZeSim");
        EXPECT_EQ(f->rgConnectMode->ItemIndex(), 0);
        EXPECT_EQ(f->rgDelim->ItemIndex(), 0);
        EXPECT_EQ(f->Delimiter, "\r\n");
        // Five names are offered in the list even when no file exists.
        EXPECT_EQ(f->cbServer->count(), 5);
    }
    struct Case { const char* mode; const char* delim; int modeIdx; int delimIdx; };
    // Numbers outside the range go to the nearer end, 7 to the last mode 1 and 9 to the last
    // delimiter 3. Text that is no number, or an empty value, gives the first button.
    const Case cases[] = {{"abc", "", 0, 0}, {"7", "9", 1, 3}, {"-3", "-1", 0, 0}, {"1", "2", 1, 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.mode) + "/" + c.delim);
        WriteIni(ini, QByteArray("[ZmDde]\r\nTop=x\r\nrgConnectMode.ItemIndex=") + c.mode + "\r\nrgDelim.ItemIndex=" + c.delim
                          + "\r\n");
        auto f = FormWith(ini, QSize(1920, 1080));
        EXPECT_EQ(f->pos().y(), 0);
        EXPECT_EQ(f->rgConnectMode->ItemIndex(), c.modeIdx);
        EXPECT_EQ(f->rgDelim->ItemIndex(), c.delimIdx);
        // Whatever the file says, a delimiter must be in force, since the received texts are split
        // by it.
        EXPECT_FALSE(f->Delimiter.isEmpty());
    }
}

TEST(ZmDdeSettings, FileLivesBesideTheProgramOrInTheUserConfigFolder)
{
    QTemporaryDir exeDir, config;
    // The variable belongs to the whole process, so its old value is kept and put back for the
    // tests that follow.
    const QByteArray old = qgetenv("XDG_CONFIG_HOME");
    qputenv("XDG_CONFIG_HOME", config.path().toLocal8Bit());
    EXPECT_EQ(ZmDdeIniPathFor(exeDir.path(), true), exeDir.filePath("ZmDde.ini"));
    const QString fallback = ZmDdeIniPathFor(exeDir.path(), false);
    EXPECT_EQ(fallback, config.path() + "/Quarix/ZmDde.ini");
    // Asking for the path has also created the folder, so the file can be written there at once.
    EXPECT_TRUE(QFileInfo(config.path() + "/Quarix").isDir());
    // A null array means the variable did not exist, which differs from an empty value, so it is
    // removed again instead of being set.
    if (old.isNull()) qunsetenv("XDG_CONFIG_HOME"); else qputenv("XDG_CONFIG_HOME", old);

    EXPECT_TRUE(FolderWritable(exeDir.path()));
    EXPECT_FALSE(FolderWritable(exeDir.filePath("missing/folder")));
    EXPECT_EQ(QDir(exeDir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{});   // the probe is gone

    // A folder others may write is no place for the settings, writable or not.
    EXPECT_FALSE(FolderOthersMayWrite(exeDir.path()));
    for (QFileDevice::Permissions extra : {QFileDevice::WriteGroup, QFileDevice::WriteOther}) {
        // The owner keeps full access and one foreign write bit is added each time, so either bit
        // alone must be enough to refuse the folder.
        ASSERT_TRUE(QFile::setPermissions(exeDir.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner
                                                             | QFileDevice::ExeOwner | extra));
        EXPECT_TRUE(FolderOthersMayWrite(exeDir.path()));
    }
    // A folder that cannot be examined counts as one others may write, so a doubtful case leads to
    // refusal.
    EXPECT_TRUE(FolderOthersMayWrite(exeDir.filePath("missing/folder")));
}

// Tab goes from the server's name through both radio groups (each at its
// chosen button) to the buttons.
TEST_F(ZmDdeWindow, TabOrderRunsDownTheLeftColumnThenTheButtons)
{
    // Each radio group is one stop, at its checked button: "Man" and "CRLF" are the first buttons,
    // chosen here because there is no settings file.
    EXPECT_EQ(testenv::TabOrder(form.get()).join(" | ").toStdString(),
              "QComboBox | QRadioButton Man | QRadioButton CRLF | QPushButton &Set Link | QPushButton &Open Link"
              " | QPushButton &Close Link | QPushButton Clear Counter");
}
