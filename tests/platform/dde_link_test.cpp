// The DDE layer over real local sockets: our server and client against each
// other, and each against a scripted peer that speaks raw frames.
#include "platform/dde/dde_client_conv.h"
#include "platform/dde/dde_client_item.h"
#include "platform/dde/dde_frame.h"
#include "platform/dde/dde_names.h"
#include "platform/dde/dde_server_client.h"
#include "platform/dde/dde_server_conv.h"
#include "platform/dde/dde_server_item.h"
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <functional>
#include "support/test_env.h"
#include "support/unique_service.h"
#include <gtest/gtest.h>
#include <memory>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

const QString Topic = QStringLiteral("ZeltoDdeTopic");
const QString Item = QStringLiteral("ZeltoDdeItem");

using testenv::PumpUntil;

// A client conversation with one item that records every text it gets.
struct Client {
    TDdeClientConv conv;
    TDdeClientItem item;
    QStringList texts;
    int closed = 0;
    QStringList refusedItems;

    explicit Client(const QString& itemName = Item)
    {
        item.SetDdeConv(&conv);
        item.SetDdeItem(itemName);
        QObject::connect(&item, &TDdeClientItem::onChange, [this](const QString& t) { texts << t; });
        QObject::connect(&conv, &TDdeClientConv::linkClosed, [this] { ++closed; });
        QObject::connect(&conv, &TDdeClientConv::refused,
                         [this](const QString& i, const QString&) { refusedItems << i; });
    }
    bool Open(const QString& service, const QString& topic = Topic)
    {
        return conv.SetLink(service, topic) && conv.OpenLink();
    }
    bool WaitText(const QString& t) { return PumpUntil([&] { return !texts.isEmpty() && texts.last() == t; }); }
};

// A scripted client that writes raw frames and reads the server's answers.
struct RawPeer {
    QLocalSocket sock;
    TDdeFrameReader reader;
    std::vector<TDdeFrame> frames;
    bool damaged = false;

    bool Connect(const QString& path)
    {
        sock.connectToServer(path);
        return sock.state() == QLocalSocket::ConnectedState || sock.waitForConnected(1000);
    }
    void Send(const QByteArray& bytes)
    {
        sock.write(bytes);
        sock.flush();
    }
    void Poll()
    {
        reader.Append(sock.readAll());
        TDdeFrame f;
        TDdeFrameReader::Result r;
        while ((r = reader.Next(f)) == TDdeFrameReader::Frame)
            frames.push_back(f);
        damaged = damaged || r == TDdeFrameReader::Damaged;
    }
    bool WaitFrames(size_t n)
    {
        return PumpUntil([&] { Poll(); return frames.size() >= n; });
    }
    bool WaitGone()
    {
        return PumpUntil([&] { return sock.state() == QLocalSocket::UnconnectedState; });
    }
};

class DdeLink : public ::testing::Test {
protected:
    void SetUp() override
    {
        service = UniqueService("ZeSim");
        server = std::make_unique<TDdeServerConv>(service, Topic);
        item = std::make_unique<TDdeServerItem>(Item, server.get());
        ASSERT_TRUE(server->Open()) << server->ErrorString().toStdString();
    }
    QString service;
    std::unique_ptr<TDdeServerConv> server;
    std::unique_ptr<TDdeServerItem> item;
};

} // namespace

// An item that has published nothing sends nothing: the client has its link and
// its subscription, and its first text is the first one published.
TEST_F(DdeLink, SubscriberOfAnItemNeverPublishedGetsNoTextUntilTheFirst)
{
    Client c;
    ASSERT_TRUE(c.Open(service)) << c.conv.ErrorString().toStdString();
    ASSERT_TRUE(PumpUntil([&] { return server->SubscriberCount() == 1; }));
    // A frame sent meanwhile would have arrived before this one.
    item->SetText("first");
    ASSERT_TRUE(c.WaitText("first"));
    EXPECT_EQ(c.texts, QStringList{"first"});
    EXPECT_EQ(c.closed, 0);
}

TEST_F(DdeLink, SubscriberGetsCurrentTextAtOnceThenEveryPublication)
{
    item->SetText("first");
    Client c;
    ASSERT_TRUE(c.Open(service)) << c.conv.ErrorString().toStdString();
    EXPECT_TRUE(c.conv.IsOpen());
    ASSERT_TRUE(c.WaitText("first"));
    ASSERT_TRUE(PumpUntil([&] { return server->ClientCount() == 1; }));
    for (const char* t : {"second", "third", "third"}) {   // an unchanged text is still a publication
        const qsizetype before = c.texts.size();
        item->SetText(t);
        ASSERT_TRUE(PumpUntil([&] { return c.texts.size() > before; }));
        EXPECT_EQ(c.texts.last(), t);
    }
    EXPECT_EQ(c.texts, QStringList({"first", "second", "third", "third"}));
    EXPECT_EQ(c.item.Text(), "third");
}

TEST_F(DdeLink, LateSubscriberGetsOnlyTheLastText)
{
    for (const char* t : {"1", "2", "3"})
        item->SetText(t);
    PumpUntil([] { return false; }, 0);
    Client c;
    ASSERT_TRUE(c.Open(service));
    ASSERT_TRUE(c.WaitText("3"));
    EXPECT_EQ(c.texts, QStringList({"3"}));
}

TEST_F(DdeLink, TextWithLineBreaksArrivesWhole)
{
    const QString text = QStringLiteral("0\r\n0\r\n2450.000\r\n");
    item->SetText(text);
    Client c;
    ASSERT_TRUE(c.Open(service));
    ASSERT_TRUE(c.WaitText(text));
    EXPECT_EQ(c.item.Lines(), QStringList({"0", "0", "2450.000"}));
}

TEST(DdeNamesOnTheWire, ServiceTopicAndItemCompareWithoutCase)
{
    struct Case { QString serverService, clientService, serverTopic, clientTopic, clientItem; };
    const QString tag = UniqueService("");
    const Case cases[] = {
        {"ZeSim" + tag, "zesim" + tag, Topic, Topic, Item},
        {"ka_CAN" + tag, "KA_can" + tag, Topic, "zeltoddetopic", Item},
        {"Ze_rs" + tag, "Ze_rs" + tag, "ZELTODDETOPIC", Topic, "zeltoddeitem"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.clientService.toStdString());
        TDdeServerConv server(k.serverService, k.serverTopic);
        TDdeServerItem item(Item, &server);
        item.SetText("hello");
        ASSERT_TRUE(server.Open()) << server.ErrorString().toStdString();
        Client c(k.clientItem);
        ASSERT_TRUE(c.Open(k.clientService, k.clientTopic));
        ASSERT_TRUE(c.WaitText("hello"));
        EXPECT_EQ(c.closed, 0);
    }
}

TEST(DdeServers, TwoServicesDoNotMix)
{
    const QString a = UniqueService("Ka_rs"), b = UniqueService("Ka_can");
    TDdeServerConv sa(a, Topic), sb(b, Topic);
    TDdeServerItem ia(Item, &sa), ib(Item, &sb);
    ia.SetText("from a");
    ib.SetText("from b");
    ASSERT_TRUE(sa.Open());
    ASSERT_TRUE(sb.Open());
    Client ca, cb;
    ASSERT_TRUE(ca.Open(a));
    ASSERT_TRUE(cb.Open(b));
    ASSERT_TRUE(ca.WaitText("from a"));
    ASSERT_TRUE(cb.WaitText("from b"));
    ia.SetText("a2");
    ib.SetText("b2");
    ASSERT_TRUE(ca.WaitText("a2"));
    ASSERT_TRUE(cb.WaitText("b2"));
    EXPECT_EQ(ca.texts, QStringList({"from a", "a2"}));
    EXPECT_EQ(cb.texts, QStringList({"from b", "b2"}));
}

TEST(DdeServers, OneServerPerServiceAndTopicAndStaleSocketsAreReplaced)
{
    const QString svc = UniqueService("ZeSim");
    {
        TDdeServerConv first(svc, Topic), second(svc.toUpper(), Topic);
        ASSERT_TRUE(first.Open());
        EXPECT_FALSE(second.Open());
        EXPECT_FALSE(second.ErrorString().isEmpty());
        // The refused second server left the first one's socket alone.
        Client c;
        EXPECT_TRUE(c.Open(svc));
        first.Close();
        EXPECT_TRUE(second.Open()) << second.ErrorString().toStdString();
    }
    // A server that died leaves its socket file behind; the next one replaces it.
    const QByteArray path = QFile::encodeName(DdeSocketPath(svc, Topic));
    int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_GE(fd, 0);
    sockaddr_un addr {};
    addr.sun_family = AF_UNIX;
    ASSERT_LT(size_t(path.size()), sizeof(addr.sun_path));
    memcpy(addr.sun_path, path.constData(), size_t(path.size()));
    ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof(addr)), 0);
    ::close(fd);
    ASSERT_TRUE(QFileInfo::exists(QFile::decodeName(path)));
    TDdeServerConv next(svc, Topic);
    TDdeServerItem it(Item, &next);
    it.SetText("alive");
    ASSERT_TRUE(next.Open()) << next.ErrorString().toStdString();
    Client c;
    ASSERT_TRUE(c.Open(svc));
    EXPECT_TRUE(c.WaitText("alive"));
}

TEST_F(DdeLink, SocketIsReachableByTheSameUserOnly)
{
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(server->SocketPath()).constData(), &st), 0);
    EXPECT_TRUE(S_ISSOCK(st.st_mode));
    EXPECT_EQ(st.st_mode & (S_IRWXG | S_IRWXO), 0u);
    EXPECT_EQ(st.st_uid, ::getuid());
    struct stat dir {};
    ASSERT_EQ(::stat(QFile::encodeName(QFileInfo(server->SocketPath()).absolutePath()).constData(), &dir), 0);
    EXPECT_EQ(dir.st_mode & (S_IRWXG | S_IRWXO), 0u);
    server->Close();
    EXPECT_FALSE(QFileInfo::exists(DdeSocketPath(service, Topic)));
}

TEST_F(DdeLink, EverythingButASubscriptionIsRefusedAndChangesNothing)
{
    item->SetText("genuine");
    Client watcher;
    ASSERT_TRUE(watcher.Open(service));
    ASSERT_TRUE(watcher.WaitText("genuine"));

    RawPeer peer;
    ASSERT_TRUE(peer.Connect(server->SocketPath()));
    ASSERT_TRUE(peer.WaitFrames(1));
    EXPECT_EQ(peer.frames[0].Kind, uint8_t(TDdeFrameKind::Welcome));
    EXPECT_EQ(peer.frames[0].Item, service);
    EXPECT_EQ(peer.frames[0].Data, Topic);

    const QByteArray requests[] = {
        DdeEncodeFrame(TDdeFrameKind::Poke, Item, "EVIL"),
        DdeEncodeFrame(TDdeFrameKind::Execute, "", "[Quit]"),
        DdeEncodeFrame(TDdeFrameKind::Text, Item, "FAKE"),   // a client posing as the server
        DdeEncodeFrame(TDdeFrameKind::Welcome, "Other", "Topic"),
        DdeEncodeFrame(TDdeFrameKind::Refusal, Item, "no"),
        DdeEncodeFrame(uint8_t(0), Item, "zero"),
        DdeEncodeFrame(uint8_t(0x7F), Item, "junk"),
    };
    size_t expected = peer.frames.size();
    for (const QByteArray& r : requests) {
        peer.Send(r);
        ++expected;
        ASSERT_TRUE(peer.WaitFrames(expected));
        const TDdeFrame& answer = peer.frames.back();
        EXPECT_EQ(answer.Kind, uint8_t(TDdeFrameKind::Refusal));
        EXPECT_FALSE(answer.Data.isEmpty());
        EXPECT_EQ(item->Text(), "genuine");
    }
    // The peer is still served normally and sees the genuine text.
    peer.Send(DdeEncodeFrame(TDdeFrameKind::Subscribe, Item));
    ASSERT_TRUE(peer.WaitFrames(expected + 1));
    EXPECT_EQ(peer.frames.back().Kind, uint8_t(TDdeFrameKind::Text));
    EXPECT_EQ(peer.frames.back().Data, "genuine");
    EXPECT_EQ(watcher.texts, QStringList({"genuine"}));
    EXPECT_EQ(server->ClientCount(), 2);
}

TEST_F(DdeLink, DamagedClientStreamDropsOnlyThatClient)
{
    item->SetText("t0");
    Client good;
    ASSERT_TRUE(good.Open(service));
    ASSERT_TRUE(good.WaitText("t0"));
    const QByteArray garbage[] = {
        QByteArray(4, char(0xFF)),                                  // absurd length
        QByteArray("\x02\x00\x00\x00SS", 6),                        // body too short
        QByteArray("\x70\x11\x01\x00", 4) + QByteArray(8, 'x'),   // 70000: over the client frame limit
    };
    for (const QByteArray& g : garbage) {
        SCOPED_TRACE(g.left(8).toHex().toStdString());
        RawPeer bad;
        ASSERT_TRUE(bad.Connect(server->SocketPath()));
        ASSERT_TRUE(PumpUntil([&] { return server->ClientCount() == 2; }));
        bad.Send(g);
        ASSERT_TRUE(bad.WaitGone());
        ASSERT_TRUE(PumpUntil([&] { return server->ClientCount() == 1; }));
    }
    item->SetText("t1");
    ASSERT_TRUE(good.WaitText("t1"));
    EXPECT_EQ(good.closed, 0);
}

TEST_F(DdeLink, UnknownItemIsRefusedAndTheLinkStays)
{
    item->SetText("value");
    Client c("NoSuchItem");
    ASSERT_TRUE(c.Open(service));
    ASSERT_TRUE(PumpUntil([&] { return !c.refusedItems.isEmpty(); }));
    EXPECT_EQ(c.refusedItems, QStringList({"NoSuchItem"}));
    EXPECT_TRUE(c.texts.isEmpty());
    EXPECT_TRUE(c.conv.IsOpen());
    c.item.SetDdeItem(Item);
    ASSERT_TRUE(c.WaitText("value"));
}

TEST_F(DdeLink, RebindingAnItemMovesTheSubscription)
{
    TDdeServerItem other("Other", server.get());
    item->SetText("main0");
    other.SetText("other0");
    Client c;
    ASSERT_TRUE(c.Open(service));
    ASSERT_TRUE(c.WaitText("main0"));
    c.item.SetDdeItem("Other");
    ASSERT_TRUE(c.WaitText("other0"));
    // The old item's texts stop: the second publication proves the first was passed over.
    item->SetText("main1");
    other.SetText("other1");
    ASSERT_TRUE(c.WaitText("other1"));
    EXPECT_EQ(c.texts, QStringList({"main0", "other0", "other1"}));
}

TEST_F(DdeLink, ServerGoneIsReportedAndTheClientLivesOn)
{
    item->SetText("before");
    Client c;
    ASSERT_TRUE(c.Open(service));
    ASSERT_TRUE(c.WaitText("before"));
    item->SetText("last words");
    server.reset();   // the server program ends right after a publication
    ASSERT_TRUE(PumpUntil([&] { return c.closed > 0; }));
    EXPECT_EQ(c.closed, 1);
    EXPECT_FALSE(c.conv.IsOpen());
    EXPECT_EQ(c.item.Text(), "last words");   // sent before the end, so still delivered
    EXPECT_FALSE(c.conv.OpenLink());
    EXPECT_FALSE(c.conv.ErrorString().isEmpty());
    EXPECT_FALSE(c.conv.CloseLink());

    // The server comes back: the same client links again.
    TDdeServerConv again(service, Topic);
    TDdeServerItem it(Item, &again);
    it.SetText("back");
    ASSERT_TRUE(again.Open());
    ASSERT_TRUE(c.conv.OpenLink());
    ASSERT_TRUE(c.WaitText("back"));
    EXPECT_EQ(c.closed, 1);
}

TEST(DdeClientAgainstScriptedServer, NonsenseFromTheServerClosesTheLink)
{
    struct Case { const char* name; std::function<QByteArray(const QString& svc)> bytes; bool close; };
    const Case cases[] = {
        {"half a frame, then gone",
         [](const QString& s) {
             return DdeEncodeFrame(TDdeFrameKind::Welcome, s, Topic)
                 + DdeEncodeFrame(TDdeFrameKind::Text, Item, "never whole").left(9);
         },
         true},
        {"absurd length",
         [](const QString& s) { return DdeEncodeFrame(TDdeFrameKind::Welcome, s, Topic) + QByteArray(4, char(0xFF)); },
         false},
        {"text before the greeting", [](const QString&) { return DdeEncodeFrame(TDdeFrameKind::Text, Item, "x"); }, false},
        {"greeting of another service",
         [](const QString&) { return DdeEncodeFrame(TDdeFrameKind::Welcome, "Impostor", Topic)
                                  + DdeEncodeFrame(TDdeFrameKind::Text, Item, "x"); },
         false},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        const QString svc = UniqueService("ZeSim");
        QLocalServer fake;
        fake.setSocketOptions(QLocalServer::UserAccessOption);
        ASSERT_TRUE(fake.listen(DdeSocketPath(svc, Topic)));
        Client c;
        ASSERT_TRUE(c.Open(svc));
        ASSERT_TRUE(PumpUntil([&] { return fake.hasPendingConnections(); }));
        QLocalSocket* s = fake.nextPendingConnection();
        s->write(k.bytes(svc));
        s->flush();
        if (k.close)
            s->disconnectFromServer();
        ASSERT_TRUE(PumpUntil([&] { return c.closed > 0; }));
        EXPECT_EQ(c.closed, 1);
        EXPECT_FALSE(c.conv.IsOpen());
        EXPECT_TRUE(c.texts.isEmpty());
        EXPECT_FALSE(c.conv.ErrorString().isEmpty());
    }
}

TEST_F(DdeLink, ClientGoneIsDroppedAndOthersStayServed)
{
    int disconnected = 0;
    QObject::connect(server.get(), &TDdeServerConv::clientDisconnected, [&] { ++disconnected; });
    item->SetText("a");
    auto leaving = std::make_unique<Client>();
    Client staying;
    ASSERT_TRUE(leaving->Open(service));
    ASSERT_TRUE(staying.Open(service));
    ASSERT_TRUE(leaving->WaitText("a"));
    ASSERT_TRUE(staying.WaitText("a"));
    ASSERT_EQ(server->ClientCount(), 2);
    leaving.reset();
    item->SetText("b");   // at once, before the server noticed
    ASSERT_TRUE(PumpUntil([&] { return server->ClientCount() == 1 && disconnected == 1; }));
    ASSERT_TRUE(staying.WaitText("b"));
    EXPECT_TRUE(PumpUntil([&] { return server->BufferedBytes() == 0; }));

    // A peer that leaves halfway through a request is dropped the same way.
    {
        RawPeer peer;
        ASSERT_TRUE(peer.Connect(server->SocketPath()));
        ASSERT_TRUE(PumpUntil([&] { return server->ClientCount() == 2; }));
        peer.Send(DdeEncodeFrame(TDdeFrameKind::Subscribe, Item).left(5));
    }
    ASSERT_TRUE(PumpUntil([&] { return server->ClientCount() == 1 && disconnected == 2; }));
    item->SetText("c");
    ASSERT_TRUE(staying.WaitText("c"));
}

TEST_F(DdeLink, SlowReaderCostsTheServerOneTextAndGetsTheNewest)
{
    auto textOf = [](int i) { return QStringLiteral("%1;").arg(i, 6, 10, QChar('0')) + QString(200, QChar('p')); };
    item->SetText(textOf(0));
    RawPeer slow;
    slow.sock.setReadBufferSize(256);   // reads almost nothing until told otherwise
    ASSERT_TRUE(slow.Connect(server->SocketPath()));
    slow.Send(DdeEncodeFrame(TDdeFrameKind::Subscribe, Item));
    ASSERT_TRUE(PumpUntil([&] { return server->ClientCount() == 1; }));

    const qint64 frameSize = DdeEncodeFrame(TDdeFrameKind::Text, Item, textOf(0)).size();
    const int count = 10000;
    qint64 most = 0;
    for (int i = 1; i <= count; ++i) {
        item->SetText(textOf(i));
        QCoreApplication::processEvents();
        most = std::max(most, server->BufferedBytes());
    }
    EXPECT_LE(most, 2 * frameSize);

    slow.sock.setReadBufferSize(0);
    ASSERT_TRUE(PumpUntil([&] {
        slow.Poll();
        return !slow.frames.empty() && slow.frames.back().Data == textOf(count);
    }, 10000));
    // Every text arrived whole and in order; most of the stale ones never left the server.
    int texts = 0, prev = -1;
    for (const TDdeFrame& f : slow.frames) {
        if (f.Kind != uint8_t(TDdeFrameKind::Text))
            continue;
        ++texts;
        const int n = f.Data.left(6).toInt();
        EXPECT_EQ(f.Data, textOf(n));
        EXPECT_GT(n, prev);
        prev = n;
    }
    EXPECT_LT(texts, count / 2);
    EXPECT_FALSE(slow.damaged);
    EXPECT_EQ(server->BufferedBytes(), 0);
}

// A client that acknowledges its texts is sent a window's worth of them ahead
// of its acknowledgements, however fast it reads, and then the next one only
// at its next acknowledgement, and then at once the newest: publications in
// between cost it nothing and reach it as one text.
TEST_F(DdeLink, AcknowledgingClientGetsTheNewestTextAtItsAcknowledgement)
{
    auto textOf = [](int i) { return QStringLiteral("%1;").arg(i, 6, 10, QChar('0')); };
    item->SetText(textOf(0));
    RawPeer peer;
    ASSERT_TRUE(peer.Connect(server->SocketPath()));
    peer.Send(DdeEncodeFrame(TDdeFrameKind::Subscribe, Item));
    ASSERT_TRUE(peer.WaitFrames(2));   // the greeting and the current text
    auto texts = [&] {
        QStringList t;
        for (const TDdeFrame& f : peer.frames)
            if (f.Kind == uint8_t(TDdeFrameKind::Text)) t << f.Data;
        return t;
    };
    auto readFor = [&](int ms) {
        QElapsedTimer t;
        t.start();
        while (t.elapsed() < ms) {
            QCoreApplication::processEvents();
            peer.Poll();
        }
    };
    const QByteArray ack = DdeEncodeFrame(TDdeFrameKind::Ack, Item);
    peer.Send(ack);
    readFor(50);
    item->SetText(textOf(1));
    ASSERT_TRUE(PumpUntil([&] { peer.Poll(); return texts().size() == 2; }));
    for (int i = 2; i <= 100; ++i) {
        item->SetText(textOf(i));
        QCoreApplication::processEvents();
        peer.Poll();   // reads everything at once: only its acknowledgements let texts come
    }
    QStringList ahead = {textOf(0)};
    for (int i = 1; i <= int(DdeAckWindow); ++i)
        ahead << textOf(i);
    // The window's worth comes (the sending thread takes its time on a busy
    // machine); a while more shows that nothing follows it.
    EXPECT_TRUE(PumpUntil([&] { peer.Poll(); return texts().size() >= ahead.size(); }));
    readFor(100);
    EXPECT_EQ(texts(), ahead) << "a window's worth after the last acknowledgement";
    peer.Send(ack);
    ASSERT_TRUE(PumpUntil([&] { peer.Poll(); return texts().size() == ahead.size() + 1; }));
    EXPECT_EQ(texts().back(), textOf(100)) << "the newest, not the next";
    for (int i = 0; i < int(DdeAckWindow); ++i)
        peer.Send(ack);
    readFor(100);
    EXPECT_EQ(texts().size(), ahead.size() + 1) << "nothing new: nothing more";
    for (const TDdeFrame& f : peer.frames)
        EXPECT_NE(f.Kind, uint8_t(TDdeFrameKind::Refusal));
    EXPECT_EQ(server->BufferedBytes(), 0);
}

// A client that stops reading: a plain socket, so nothing reads for it until the
// test does. What it finds when it reads again is one text at most from before
// and then the newest, however many were published meanwhile; a client that
// reads on gets every text; and the newest still arrives when publications
// have stopped before the stalled client read.
TEST_F(DdeLink, StalledClientGetsOnlyTheNewestText)
{
    auto textOf = [](int i) { return QStringLiteral("%1;").arg(i, 6, 10, QChar('0')) + QString(100, QChar('q')); };
    item->SetText(textOf(0));

    int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK, 0);
    ASSERT_GE(fd, 0);
    const QByteArray path = QFile::encodeName(server->SocketPath());
    sockaddr_un addr {};
    addr.sun_family = AF_UNIX;
    ASSERT_LT(size_t(path.size()), sizeof(addr.sun_path));
    memcpy(addr.sun_path, path.constData(), size_t(path.size()));
    ASSERT_EQ(::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof(addr)), 0);
    const QByteArray sub = DdeEncodeFrame(TDdeFrameKind::Subscribe, Item);
    ASSERT_EQ(::send(fd, sub.constData(), size_t(sub.size()), MSG_NOSIGNAL), sub.size());

    TDdeFrameReader reader;
    std::vector<TDdeFrame> texts;
    auto readAll = [&] {
        char buf[4096];
        ssize_t n;
        while ((n = ::recv(fd, buf, sizeof(buf), 0)) > 0)
            reader.Append(QByteArray(buf, int(n)));
        TDdeFrame f;
        while (reader.Next(f) == TDdeFrameReader::Frame)
            if (f.Kind == uint8_t(TDdeFrameKind::Text))
                texts.push_back(f);
    };
    ASSERT_TRUE(PumpUntil([&] { readAll(); return !texts.empty() && texts.back().Data == textOf(0); }));
    texts.clear();

    Client reading;
    ASSERT_TRUE(reading.Open(service));
    ASSERT_TRUE(reading.WaitText(textOf(0)));
    reading.texts.clear();

    // Stalled while 2000 texts go out, each with a turn of the event loop, and
    // more until the sending thread has had its turn for the reading client
    // (a loaded machine may hold it back longer than 2000 publications take).
    int count = 0;
    QElapsedTimer turns;
    turns.start();
    while (count < 2000 || (reading.texts.size() <= 1 && turns.elapsed() < 10000)) {
        item->SetText(textOf(++count));
        QCoreApplication::processEvents();
    }
    ASSERT_TRUE(reading.WaitText(textOf(count)));
    EXPECT_GT(reading.texts.size(), 1);   // the reading client was not held back by the stalled one

    // Publications have stopped; the stalled client reads now.
    ASSERT_TRUE(PumpUntil([&] { readAll(); return !texts.empty() && texts.back().Data == textOf(count); }));
    QCoreApplication::processEvents();
    readAll();
    ASSERT_LE(texts.size(), 2u);
    EXPECT_EQ(texts.back().Data, textOf(count));
    for (const TDdeFrame& f : texts)
        EXPECT_EQ(f.Data, textOf(f.Data.left(6).toInt()));   // whole
    EXPECT_FALSE(reader.IsDamaged());

    // Reading at once from now on, it is sent each new text.
    for (int i = count + 1; i <= count + 3; ++i) {
        item->SetText(textOf(i));
        ASSERT_TRUE(PumpUntil([&] { readAll(); return texts.back().Data == textOf(i); }));
    }
    ASSERT_TRUE(reading.WaitText(textOf(count + 3)));
    EXPECT_TRUE(PumpUntil([&] { return server->BufferedBytes() == 0; }));
    ::close(fd);
}

TEST(DdeClientConv, LinkSettingAndModes)
{
    const QString svc = UniqueService("Ka_rs");
    TDdeServerConv server(svc, Topic);
    TDdeServerItem item(Item, &server);
    item.SetText("x");
    ASSERT_TRUE(server.Open());

    Client c;
    EXPECT_FALSE(c.conv.OpenLink());                  // nothing set yet
    EXPECT_FALSE(c.conv.SetLink("", Topic));
    EXPECT_FALSE(c.conv.SetLink(svc, "  "));
    EXPECT_TRUE(c.conv.SetLink(svc, Topic));          // manual: set, not open
    EXPECT_FALSE(c.conv.IsOpen());
    EXPECT_TRUE(c.conv.OpenLink());
    EXPECT_TRUE(c.conv.OpenLink());                   // already open
    ASSERT_TRUE(c.WaitText("x"));
    EXPECT_TRUE(c.conv.CloseLink());
    EXPECT_EQ(c.closed, 1);
    EXPECT_FALSE(c.conv.CloseLink());
    EXPECT_EQ(c.item.Text(), "x");                    // the last text stays

    c.conv.SetConnectMode(ddeAutomatic);
    EXPECT_TRUE(c.conv.SetLink(svc.toLower(), Topic)); // automatic: set and open
    EXPECT_TRUE(c.conv.IsOpen());
    ASSERT_TRUE(PumpUntil([&] { return c.texts.size() == 2; }));
    EXPECT_FALSE(c.conv.SetLink(UniqueService("Missing"), Topic));
    EXPECT_FALSE(c.conv.IsOpen());
    EXPECT_EQ(c.closed, 2);                           // the open link was closed first
}

TEST_F(DdeLink, HandlerThatClosesTheLinkStopsTheDeliveries)
{
    item->SetText("t0");
    Client c;
    int seen = 0;
    QObject::connect(&c.item, &TDdeClientItem::onChange, [&](const QString&) {
        if (++seen == 2)
            c.conv.CloseLink();
    });
    ASSERT_TRUE(c.Open(service));
    ASSERT_TRUE(c.WaitText("t0"));
    for (const char* t : {"t1", "t2", "t3"})   // in one burst: the client gets the newest there is then
        item->SetText(t);
    ASSERT_TRUE(PumpUntil([&] { return c.closed == 1; }));
    ASSERT_TRUE(PumpUntil([&] { return server->ClientCount() == 0; }));
    for (const char* t : {"t4", "t5"})
        item->SetText(t);
    PumpUntil([] { return false; }, 100);
    ASSERT_EQ(c.texts.size(), 2);
    EXPECT_EQ(c.texts[0], "t0");
    EXPECT_TRUE(QStringList({"t1", "t2", "t3"}).contains(c.texts[1])) << c.texts[1].toStdString();
}

TEST_F(DdeLink, ItemsAndConversationsMayGoInAnyOrder)
{
    item->SetText("v");
    auto conv = std::make_unique<TDdeClientConv>();
    auto citem = std::make_unique<TDdeClientItem>();
    citem->SetDdeConv(conv.get());
    citem->SetDdeItem(Item);
    ASSERT_TRUE(conv->SetLink(service, Topic) && conv->OpenLink());
    ASSERT_TRUE(PumpUntil([&] { return citem->Text() == "v"; }));
    conv.reset();                       // the item outlives its conversation
    EXPECT_EQ(citem->DdeConv(), nullptr);
    EXPECT_EQ(citem->Text(), "v");
    item.reset();                       // the server item goes before its conversation
    EXPECT_EQ(server->FindItem(Item), nullptr);
    auto sitem = std::make_unique<TDdeServerItem>(Item, server.get());
    server.reset();                     // and a conversation before its item
    EXPECT_EQ(sitem->ServerConv(), nullptr);
    EXPECT_TRUE(sitem->SetText("still fine"));
}
