// A restart with a saved setup, as a user meets it: each of the five programs
// runs on an X server of its own with a window manager at 1600x1000 and at
// 1024x768, once with every tool window marked open (it saves at its close),
// then again with the setup it saved. The second start must show every window
// the setup marks open, at the place it had, listed in the Window menu and
// checked in View; the server must map nothing beyond the screen, and the
// screenshot must show each window painted where it stands. The pictures are
// kept as artefacts.
#include "app/form_mngr.h"
#include "platform/ini_file.h"
#include "streaming_device.h"
#include "support/machine_needs.h"
#include "support/program_run.h"
#include "support/xvfb_server.h"
#include "x_window_grab.h"
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QTcpServer>
#include <gtest/gtest.h>
#include <iostream>
#include <memory>

// The screen size of a case as ctest lists it.
inline void PrintTo(const QSize& S, std::ostream* Os) { *Os << S.width() << "x" << S.height(); }

#if defined(KA_RS_EXE) && defined(TOOL_RS_EXE) && defined(KA_CAN_EXE) && defined(TOOL_CAN_EXE) \
    && defined(CAN_DEVICE_PEER_EXE) && defined(ZESIM_EXE) && defined(ZEL_HAVE_XCB)

namespace {

using Output = testenv::ProgramOutput;

enum class Link { Serial, Can, Sim };

struct Program {
    const char* name;
    const char* exe;
    Link link;
    bool service;
    const char* ini;
};

const Program Programs[] = {
    {"Ka_rs", KA_RS_EXE, Link::Serial, false, "Ka_rs.ini"},
    {"Tool_rs", TOOL_RS_EXE, Link::Serial, true, "KaTool_rs.ini"},
    {"Ka_can", KA_CAN_EXE, Link::Can, false, "Ka_can.ini"},
    {"Tool_can", TOOL_CAN_EXE, Link::Can, true, "KaTool_can.ini"},
    {"ZeSim", ZESIM_EXE, Link::Sim, false, "ZeSim.ini"},
};

// A tool window, the caption it shows (its beginning: some add a state), and the
// View item that shows its check; null: none there.
struct ToolWindow {
    TToolForm kind;
    const char* title;
    const char* viewItem;
};
const ToolWindow FullEdition[] = {
    {tfZeRes, "Measurement Results", "miViewResMaxi"},
    {tfZeSmall, "Input", "miViewResMini"},   // the numeric results of the input reflection
    {tfLog, "Data Logging", "miViewLogWin"},
    {tfSysInfo, "System Info", "miViewSysInfo"},
    {tfTrg, "Single-Shot Commands", "miViewSingleShot"},
    {tfKaSce, "Scenario", "miScenario"},
    {tfKaPic, "Tuner View", "miKaView"},
};
// The service tool keeps the results, the system info and the tuner view.
const ToolWindow ServiceEdition[] = {{tfZeRes, "Measurement Results", "miViewResMaxi"},
                                     {tfSysInfo, "System Info", "miViewSysInfo"},
                                     {tfKaPic, "Tuner View", "miKaView"}};

struct Child {
    QPoint place;   // in the window area
    QRect rect;     // on the screen
    bool shown = false;
};

// "child=x,y gx,gy,w,h shown|hidden Title" by title.
std::map<QString, Child> Children(const Output& O)
{
    std::map<QString, Child> out;
    for (const QString& l : O.Values(QStringLiteral("child"))) {
        const QStringList p = l.split(QLatin1Char(' '));
        if (p.size() < 4) continue;
        const QStringList xy = p[0].split(QLatin1Char(','));
        const QStringList r = p[1].split(QLatin1Char(','));
        if (xy.size() != 2 || r.size() != 4) continue;
        Child c;
        c.place = QPoint(xy[0].toInt(), xy[1].toInt());
        c.rect = QRect(r[0].toInt(), r[1].toInt(), r[2].toInt(), r[3].toInt());
        c.shown = p[2] == QLatin1String("shown");
        out[p.mid(3).join(QLatin1Char(' '))] = c;
    }
    return out;
}

// The child whose title begins with Caption (a window may add to its caption).
const Child* Find(const std::map<QString, Child>& C, const QString& Caption, QString* Title = nullptr)
{
    for (const auto& [t, c] : C)
        if (t.startsWith(Caption)) {
            if (Title) *Title = t;
            return &c;
        }
    return nullptr;
}

double BlackShare(const QImage& Img, const QRect& R)
{
    const QRect r = R.intersected(Img.rect());
    if (r.isEmpty()) return 1.0;
    int64_t black = 0;
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x) black += (Img.pixel(x, y) & 0xFFFFFF) == 0;
    return double(black) / double(int64_t(r.width()) * r.height());
}

quint16 FreePort()
{
    QTcpServer s;
    return s.listen(QHostAddress::LocalHost, 0) ? s.serverPort() : quint16(0);
}

class RestartWindows : public ::testing::TestWithParam<std::tuple<int, QSize>> {
protected:
    const Program& P() const { return Programs[std::get<0>(GetParam())]; }
    QSize Screen() const { return std::get<1>(GetParam()); }

    void SetUp() override
    {
        ZEL_NEEDS(testenv::CanGrabXWindows(), "built without the X client library");
        if (P().link == Link::Can) ZEL_NEEDS(testenv::HasVirtualCan(), "no virtualcan plugin");
        ASSERT_TRUE(prof.Make(P().link == Link::Sim ? "Quarix/ZeSim" : "Quarix/ZelSoft"));
        if (P().link == Link::Serial) {
            dev = std::make_unique<peer::StreamingDevice>(200);
            ASSERT_TRUE(dev->Ok());
        }
        if (P().link == Link::Can) StartPeer();
    }
    void TearDown() override
    {
        if (peer.state() != QProcess::NotRunning) {
            peer.kill();
            peer.waitForFinished(5000);
        }
    }
    void StartPeer()
    {
        const quint16 port = FreePort();
        ASSERT_NE(port, 0);
        url = QStringLiteral("tcp://127.0.0.1:%1/can0").arg(port);
        peer.start(QStringLiteral(CAN_DEVICE_PEER_EXE), {"--bus", url, "--nodes", "1,2,3", "--rate", "100"});
        ASSERT_TRUE(peer.waitForStarted(10000));
        QByteArray out;
        while (!out.contains("ready") && peer.waitForReadyRead(10000)) out += peer.readAllStandardOutput();
        ASSERT_TRUE(out.contains("ready")) << peer.readAllStandardError().constData();
    }
    const ToolWindow* Tools(size_t& N) const
    {
        N = P().service ? std::size(ServiceEdition) : std::size(FullEdition);
        return P().service ? ServiceEdition : FullEdition;
    }
    // Every tool window wanted open, one display window, the link's own keys.
    void WriteFirstSetup()
    {
        TIniFile set(prof.UserFile(P().ini));
        for (int f = 0; f < tfVerudAve; ++f) set.WriteBool("ZeltoForm", TFormMngr::OpenKey(TToolForm(f)), true);
        if (!P().service) set.WriteInteger("DForm_0", "DsplTyp", 0);
        if (P().service) set.WriteBool("ZeltoForm", "ShowToolWarning", false);
        if (P().link == Link::Can) {
            set.WriteString("CanBus", "PcanPlugin", "virtualcan");
            set.WriteString("CanBus", "PcanInterface", url);
            set.WriteBool("ZeltoForm", "OpenVerudAveForm", true);
        }
        ASSERT_TRUE(set.UpdateFile());
        if (P().link != Link::Can) return;
        QFile list(prof.UserFile("ZeltoList.cfg"));
        ASSERT_TRUE(list.open(QIODevice::WriteOnly));
        list.write("[ZeltoList]\r\nZELTO_LIST=1 2 3\r\n");
    }
    QStringList LinkArgs() const
    {
        return dev ? QStringList{"--extra-port=" + dev->SlavePath()} : QStringList{};
    }
    QString ShotPath(const char* Run) const
    {
        return QStringLiteral(ZEL_ARTEFACT_DIR "/restart_%1_%2x%3_%4.png")
            .arg(QString::fromLatin1(P().name)).arg(Screen().width()).arg(Screen().height()).arg(QString::fromLatin1(Run));
    }
    // The titles of the windows this program must bring back.
    QStringList Expected() const
    {
        QStringList t;
        size_t n = 0;
        const ToolWindow* tools = Tools(n);
        for (size_t i = 0; i < n; ++i) t << QString::fromLatin1(tools[i].title);
        if (P().link == Link::Can) t << QStringLiteral("VerudAVE");
        if (P().link == Link::Sim) t << QStringLiteral("Zelto Model");
        return t;
    }

    testenv::ProgramProfile prof;
    std::unique_ptr<peer::StreamingDevice> dev;
    QProcess peer;
    QString url;
};

TEST_P(RestartWindows, EveryWindowTheSetupMarksOpenComesBackOnTheScreen)
{
    testenv::XvfbServer x;
    ZEL_START_XVFB_OR_SKIP(x, Screen().width(), Screen().height());
    ZEL_START_WM_OR_SKIP(x);
    ASSERT_TRUE(testenv::XWindowManagerRuns(x.Display()));
    WriteFirstSetup();
    const QRect screen(QPoint(0, 0), Screen());

    // The first start opens the windows and saves the setup at its close.
    const testenv::ProgramShot first = x.Shoot(prof, P().exe, LinkArgs(), ShotPath("first"), 240000);
    ASSERT_TRUE(first.Ended) << first.Out.constData();
    const Output o1(first.Out);
    ASSERT_EQ(o1["close"], "Saved") << first.Out.constData();
    const std::map<QString, Child> before = Children(o1);
    {
        TIniFile saved(prof.UserFile(P().ini));
        size_t n = 0;
        const ToolWindow* tools = Tools(n);
        for (size_t i = 0; i < n; ++i)
            EXPECT_TRUE(saved.ReadBool("ZeltoForm", TFormMngr::OpenKey(tools[i].kind), false))
                << TFormMngr::OpenKey(tools[i].kind).toStdString();
    }

    // The restart: the user looks, then closes the main window by its close box.
    QProcess p;
    p.setProcessEnvironment(x.Env(prof.Env(QStringLiteral("xcb"))));
    QFile::remove(ShotPath("restart"));
    p.start(P().exe, LinkArgs() << "--screenshot=" + ShotPath("restart"));
    ASSERT_TRUE(p.waitForStarted(10000));
    QByteArray out;
    QList<testenv::XMappedWindow> mapped;
    bool looked = false;
    int closes = 0;
    const bool ended = testenv::FinishProgram(p, out, 240000, [&] {
        if (!out.contains("screenshot=") || out.contains("message=Terminate")) return;
        const int at = out.indexOf("main_title=");
        const int end = out.indexOf('\n', at);
        if (at < 0 || end < 0) return;
        if (!looked) {
            looked = true;
            mapped = testenv::MappedXWindows(x.Display());
        }
        // The close box, clicked once.
        if (closes > 0) return;
        ++closes;
        testenv::CloseXWindow(x.Display(), QString::fromUtf8(out.mid(at + 11, end - at - 11)).trimmed());
    });
    ASSERT_TRUE(ended) << out.constData();
    const Output o(out);
    ASSERT_EQ(o["screenshot"], "saved") << out.constData();
    const QImage shot(ShotPath("restart"));
    ASSERT_EQ(shot.size(), Screen());

    // The server maps the main window, with its frame, inside the screen, and
    // nothing else beyond it.
    bool mainMapped = false;
    for (const testenv::XMappedWindow& w : mapped) {
        SCOPED_TRACE(w.Title.toStdString());
        EXPECT_TRUE(screen.contains(w.Frame)) << w.Frame.x() << "," << w.Frame.y() << " " << w.Frame.width() << "x"
                                              << w.Frame.height();
        if (w.Title == o["main_title"]) mainMapped = true;
    }
    EXPECT_TRUE(mainMapped) << out.constData();
    const QRect main = Output::Rect(o["main_window"]);
    EXPECT_TRUE(screen.contains(main)) << o["main_window"].toStdString();

    const QString areaLine = o["window_area"];
    const QRect area = Output::Rect(areaLine.section(QLatin1Char(' '), 0, 0));
    ASSERT_FALSE(area.isEmpty()) << out.constData();
    const std::map<QString, Child> after = Children(o);
    const QStringList listed = o["window_list"].split(QLatin1Char('|'));
    const QStringList checked = o["view_checked"].split(QLatin1Char(','));
    for (const QString& caption : Expected()) {
        SCOPED_TRACE(caption.toStdString());
        QString title;
        const Child* c = Find(after, caption, &title);
        ASSERT_NE(c, nullptr) << out.constData();
        EXPECT_TRUE(c->shown);
        if (o["window_menu"] == QLatin1String("shown")) {
            EXPECT_TRUE(listed.contains(title)) << o["window_list"].toStdString();
        }
        if (const Child* b = Find(before, caption)) {
            EXPECT_EQ(c->place, b->place) << "where it was saved";
        }
        // In view in the window area, or reached by its scroll bars.
        const QPoint at = c->rect.topLeft();
        EXPECT_TRUE((at.x() < area.right() || areaLine.contains("hscroll"))
                    && (at.y() < area.bottom() || areaLine.contains("vscroll")))
            << "reached in the window area " << areaLine.toStdString();
        // Painted where it can be seen: an X server leaves unpainted parts black
        // (value panels are black by design, so only mostly black counts).
        const QRect seen = c->rect.intersected(area);
        if (seen.width() >= 20 && seen.height() >= 20) {
            EXPECT_LT(BlackShare(shot, seen), 0.5);
            EXPECT_GT(testenv::DistinctColours(shot.copy(seen)), 4);
        }
    }
    size_t n = 0;
    const ToolWindow* tools = Tools(n);
    for (size_t i = 0; i < n; ++i)
        if (tools[i].viewItem) {
            EXPECT_TRUE(checked.contains(tools[i].viewItem)) << tools[i].viewItem;
        }
    // No window hangs about unseen: every child is shown.
    for (const auto& [t, c] : after) EXPECT_TRUE(c.shown) << t.toStdString();
}

// A layout saved on a screen of 1600x1000, started on a smaller one: every part
// of the main window, frame and title too, is on the screen, and the device
// list the service tool arranges is whole in the window area.
class RestartOnASmallerScreen : public RestartWindows {};

TEST_P(RestartOnASmallerScreen, ALayoutOfALargerScreenComesBackWholeOnThisOne)
{
    testenv::XvfbServer x;
    ZEL_START_XVFB_OR_SKIP(x, Screen().width(), Screen().height());
    ZEL_START_WM_OR_SKIP(x);
    WriteFirstSetup();
    {
        TIniFile set(prof.UserFile(P().ini));
        set.WriteInteger("ZeltoForm", "Left", 102);
        set.WriteInteger("ZeltoForm", "Top", 70);
        set.WriteInteger("ZeltoForm", "Width", 1500);
        set.WriteInteger("ZeltoForm", "Height", 950);
        ASSERT_TRUE(set.UpdateFile());
    }
    const testenv::ProgramShot shot = x.Shoot(prof, P().exe, LinkArgs(), ShotPath("larger_layout"), 240000);
    ASSERT_TRUE(shot.Ended) << shot.Out.constData();
    const Output o(shot.Out);
    const QRect screen(QPoint(0, 0), Screen());
    const QRect main = Output::Rect(o["main_window"]);
    ASSERT_FALSE(main.isEmpty()) << shot.Out.constData();
    EXPECT_TRUE(screen.contains(main)) << o["main_window"].toStdString();
    EXPECT_GT(main.width(), 1000) << "as wide as the screen takes";
    if (P().link != Link::Can || !P().service) return;
    const QRect area = Output::Rect(o["window_area"].section(QLatin1Char(' '), 0, 0));
    const auto children = Children(o);
    const Child* verud = Find(children, QStringLiteral("VerudAVE"));
    ASSERT_NE(verud, nullptr) << shot.Out.constData();
    EXPECT_LE(verud->rect.right(), area.right()) << "cut at the window area's right edge: " << o["window_area"].toStdString();
    EXPECT_GE(verud->rect.left(), area.left());
}

std::string CaseName(const ::testing::TestParamInfo<std::tuple<int, QSize>>& I)
{
    const QSize s = std::get<1>(I.param);
    std::string n = Programs[std::get<0>(I.param)].name;
    n.erase(std::remove(n.begin(), n.end(), '_'), n.end());
    return n + "_" + std::to_string(s.width()) + "x" + std::to_string(s.height());
}

INSTANTIATE_TEST_SUITE_P(AllPrograms, RestartWindows,
                         ::testing::Combine(::testing::Range(0, int(std::size(Programs))),
                                            ::testing::Values(QSize(1600, 1000), QSize(1024, 768))),
                         CaseName);
INSTANTIATE_TEST_SUITE_P(AllPrograms, RestartOnASmallerScreen,
                         ::testing::Combine(::testing::Range(0, int(std::size(Programs))),
                                            ::testing::Values(QSize(1024, 768))),
                         CaseName);

} // namespace

#endif
