// The DDE server's clients are served by a thread of the server's own: what
// reaches them while the publishing thread is blocked or busy, the order and
// wholeness of what they get at different speeds, and a close or a vanished
// client while texts are under way. The clients are threads of this test on
// plain local sockets, so they read on whatever the test's own thread does.
#include "dde_thread_peer.h"
#include "platform/dde/dde_names.h"
#include "platform/dde/dde_server_client.h"
#include "platform/dde/dde_server_conv.h"
#include "platform/dde/dde_server_item.h"
#include "platform/event_wait.h"
#include "support/test_env.h"
#include "support/unique_service.h"
#include <QCoreApplication>
#include <QElapsedTimer>
#include <algorithm>
#include <gtest/gtest.h>
#include <memory>

namespace {

using testenv::PumpUntil;

const QString Topic = QStringLiteral("ZeltoDdeTopic");
const QString Item = QStringLiteral("ZeltoDdeItem");

// Text N: its number, then a body that tells a torn or mixed text apart.
QString TextOf(int n, int size = 120)
{
    const QString head = QStringLiteral("%1;").arg(n, 6, 10, QChar('0'));
    return head + QString(size, QChar('a' + n % 26));
}

// Waits without turning the event loop, as a thread busy painting would.
bool BlockedUntil(const std::function<bool()>& done, int ms = 10000)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (!done()) {
        if (std::chrono::steady_clock::now() > end)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

// What a peer got is whole, in publication order, and ends with text Last.
void ExpectInOrderAndWhole(TDdeThreadPeer& p, int last, int size = 120)
{
    EXPECT_FALSE(p.Damaged());
    int prev = -1;
    for (const QString& t : p.TextsSeen()) {
        const int n = t.left(6).toInt();
        ASSERT_EQ(t, TextOf(n, size)) << "a torn or mixed text";
        ASSERT_GT(n, prev) << "out of order";
        prev = n;
    }
    EXPECT_EQ(prev, last);
}

class DdeSendingThread : public ::testing::Test {
protected:
    void SetUp() override
    {
        server = std::make_unique<TDdeServerConv>(UniqueService(QStringLiteral("ZelSend")), Topic);
        item = std::make_unique<TDdeServerItem>(Item, server.get());
        item->SetText(TextOf(0));
        ASSERT_TRUE(server->Open()) << server->ErrorString().toStdString();
    }
    std::unique_ptr<TDdeServerConv> server;
    std::unique_ptr<TDdeServerItem> item;
};

} // namespace

// A client acknowledges late, while the publisher is blocked (a long repaint):
// the newest text reaches it then, not when the publisher comes back.
TEST_F(DdeSendingThread, NewestTextArrivesWhileThePublisherIsBlocked)
{
    TDdeThreadPeer late({.HoldAckOfText = 2});
    ASSERT_TRUE(late.Start(server->SocketPath(), Item));
    ASSERT_TRUE(PumpUntil([&] { return late.Texts() == 1; }));
    item->SetText(TextOf(1));
    ASSERT_TRUE(PumpUntil([&] { return late.LastSeq() == 1; }));
    // It holds text 1: those after the window's worth that follow it wait for it.
    for (int i = 2; i <= 100; ++i)
        item->SetText(TextOf(i));
    late.Release();
    EXPECT_TRUE(BlockedUntil([&] { return late.LastSeq() == 100; }))
        << "the client got text " << late.LastSeq() << " while the publisher was blocked";
    // 0, 1, those that filled its window behind 1, and the newest.
    EXPECT_EQ(late.Texts(), 2 + int(DdeAckWindow - 1) + 1);
    ExpectInOrderAndWhole(late, 100);
}

// A publisher that never turns its event loop (a run taking records as fast
// as they come): clients of every speed see newer and newer texts all along.
TEST_F(DdeSendingThread, ClientsOfEverySpeedSeeNewerTextsFromABusyPublisher)
{
    struct Kind { const char* name; TDdeThreadPeer::Options opt; };
    const Kind kinds[] = {
        {"fast", {}},
        {"slow", {.WorkUsPerText = 3000}},
        {"not acknowledging", {.Acks = false}},
        {"slow, not acknowledging", {.Acks = false, .WorkUsPerText = 2000}},
    };
    std::vector<std::unique_ptr<TDdeThreadPeer>> peers;
    for (const Kind& k : kinds) {
        peers.push_back(std::make_unique<TDdeThreadPeer>(k.opt));
        ASSERT_TRUE(peers.back()->Start(server->SocketPath(), Item)) << k.name;
    }
    ASSERT_TRUE(PumpUntil([&] {
        for (auto& p : peers)
            if (p->Texts() < 1) return false;
        return server->SubscriberCount() == int(peers.size());
    }));
    // Published on and on, never a turn of the event loop, until every client
    // has seen ten more texts.
    int n = 0;
    const auto allSawTen = [&] {
        for (auto& p : peers)
            if (p->Texts() < 11) return false;
        return true;
    };
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!allSawTen() && std::chrono::steady_clock::now() < end) {
        item->SetText(TextOf(++n));
        std::this_thread::sleep_for(std::chrono::microseconds(50));
    }
    for (size_t i = 0; i < peers.size(); ++i)
        EXPECT_GE(peers[i]->Texts(), 11) << kinds[i].name;
    // Still without the event loop, the last text reaches everyone.
    EXPECT_TRUE(BlockedUntil([&] {
        for (auto& p : peers)
            if (p->LastSeq() != n) return false;
        return true;
    }));
    for (size_t i = 0; i < peers.size(); ++i) {
        SCOPED_TRACE(kinds[i].name);
        ExpectInOrderAndWhole(*peers[i], n);
    }
    EXPECT_TRUE(BlockedUntil([&] { return server->BufferedBytes() == 0; }));
}

// Texts too big for a socket's buffer go out in pieces; closing the server or
// a client leaving meanwhile loses no whole text of another client and leaves
// nothing behind.
TEST_F(DdeSendingThread, CloseAndLeavingWhileLargeTextsAreUnderWay)
{
    constexpr int Big = 1 << 20;   // far more than a local socket holds
    item->SetText(TextOf(0, Big));
    int gone = 0;
    QObject::connect(server.get(), &TDdeServerConv::clientDisconnected, [&] { ++gone; });
    TDdeThreadPeer reader({});
    TDdeThreadPeer leaver({.LeaveAfterTexts = 2});
    TDdeThreadPeer stalled({.ReadsNothing = true});
    for (TDdeThreadPeer* p : {&reader, &leaver, &stalled})
        ASSERT_TRUE(p->Start(server->SocketPath(), Item));
    ASSERT_TRUE(PumpUntil([&] { return server->SubscriberCount() == 3; }));
    int n = 0;
    ASSERT_TRUE(PumpUntil([&] {
        if (reader.LastSeq() == n)
            item->SetText(TextOf(++n, Big));
        return leaver.Ended() && gone == 1 && reader.Texts() >= 3;
    }, 20000));
    EXPECT_EQ(server->ClientCount(), 2);
    ASSERT_TRUE(PumpUntil([&] { return reader.LastSeq() == n; }, 20000));
    ExpectInOrderAndWhole(reader, n, Big);

    // Closed while most of a text is still to go to the stalled client.
    item->SetText(TextOf(++n, Big));
    ASSERT_TRUE(PumpUntil([&] { return reader.LastSeq() == n; }, 20000));
    ASSERT_GT(server->BufferedBytes(), 0);
    server->Close();
    EXPECT_EQ(server->ClientCount(), 0);
    EXPECT_EQ(server->BufferedBytes(), 0);
    EXPECT_TRUE(BlockedUntil([&] { return reader.Ended(); }, 20000));
    EXPECT_TRUE(stalled.ReadToEnd());
    EXPECT_FALSE(stalled.Damaged());
    EXPECT_EQ(stalled.Texts(), 0);   // its one text never arrived whole

    // Open again, it serves as before; then it goes while a text is under way.
    ASSERT_TRUE(server->Open()) << server->ErrorString().toStdString();
    TDdeThreadPeer again({});
    ASSERT_TRUE(again.Start(server->SocketPath(), Item));
    ASSERT_TRUE(PumpUntil([&] { return again.LastSeq() == n; }, 20000));
    item->SetText(TextOf(++n, Big));
    server.reset();
    EXPECT_TRUE(BlockedUntil([&] { return again.Ended(); }, 20000));
    EXPECT_FALSE(again.Damaged());
    EXPECT_TRUE(item->SetText(TextOf(++n)));   // the item outlives its server
}

// Clients that stop reading beside one that reads: the reader gets every text,
// each costing the sending thread one pass at most (its acknowledgement, or
// the sign that it has read), and the stalled ones cost it none, whatever
// kind they are. Counted in handler passes, which a fixed script fixes. Once
// the publisher has stopped, each stalled client that reads again gets the
// newest text, from the sending thread alone.
TEST_F(DdeSendingThread, StalledClientsCostTheSenderNothingAndGetTheNewestWhenTheyRead)
{
    struct Kind { const char* name; TDdeThreadPeer::Options opt; };
    const Kind readers[] = {
        {"acknowledging reader", {}},
        {"reader that does not acknowledge", {.Acks = false}},
    };
    int n = 0;
    for (const Kind& r : readers) {
        SCOPED_TRACE(r.name);
        TDdeThreadPeer reader(r.opt);
        TDdeThreadPeer silent({.Acks = false, .ReadsNothing = true});   // never a byte read
        TDdeThreadPeer mute({.ReadsNothing = true});                     // would acknowledge, reads nothing
        TDdeThreadPeer holding({.HoldAckOfText = 2});                    // acknowledged one, holds the next
        for (TDdeThreadPeer* p : {&reader, &silent, &mute, &holding})
            ASSERT_TRUE(p->Start(server->SocketPath(), Item));
        ASSERT_TRUE(PumpUntil([&] { return server->SubscriberCount() == 4 && reader.LastSeq() == n; }));
        item->SetText(TextOf(++n));   // the one text that the holding client takes
        ASSERT_TRUE(PumpUntil([&] { return reader.LastSeq() == n && holding.LastSeq() == n; }));
        const int first = n + 1;

        // What the clients said about the texts before is handled before the count:
        // on a busy machine it comes late. The sending thread is then still.
        for (uint64_t seen = ~uint64_t(0); seen != server->SenderPasses();) {
            seen = server->SenderPasses();
            PumpEventsFor(100);
        }
        constexpr int Count = 200;
        const uint64_t passesBefore = server->SenderPasses();
        // A pause in the stream as long as half the quiet deadline may let the
        // deadline end one pass: a busy machine makes a few.
        int pauses = 0;
        QElapsedTimer sinceText;
        for (int i = 0; i < Count; ++i) {
            if (i > 0 && sinceText.elapsed() >= QuietDeadlineMs / 2) ++pauses;
            item->SetText(TextOf(++n));
            sinceText.start();
            ASSERT_TRUE(PumpUntil([&] { return reader.LastSeq() == n; })) << "text " << n;
        }
        const uint64_t passes = server->SenderPasses() - passesBefore;
        // The holding client takes a window's worth before it stalls: while it
        // has room, a text finds two clients ready, and a reader that does not
        // acknowledge is served apart from it. A few more: on a busy machine a
        // wake-up now and then comes in two. A stalled client that cost passes
        // would cost hundreds here.
        EXPECT_LE(passes, uint64_t(Count) + uint64_t(DdeAckWindow) + 4 + uint64_t(pauses))
            << "sender passes for " << Count << " texts, " << pauses << " pauses";
        int seen = 0;
        for (const QString& t : reader.TextsSeen())
            seen += t.left(6).toInt() >= first;
        EXPECT_EQ(seen, Count) << "the reader missed texts";
        ExpectInOrderAndWhole(reader, n);

        // The publisher stops and turns no event loop; the stalled read again.
        holding.Release();
        silent.Resume();
        mute.Resume();
        EXPECT_TRUE(BlockedUntil([&] {
            return silent.LastSeq() == n && mute.LastSeq() == n && holding.LastSeq() == n;
        })) << silent.LastSeq() << " " << mute.LastSeq() << " " << holding.LastSeq();
        // The greeting lay unread when these subscribed: the newest text is their first.
        EXPECT_EQ(silent.Texts(), 1);
        EXPECT_EQ(mute.Texts(), 1);
        // The subscription's, the held one, those that filled its window
        // behind it, the newest; one more when its reading told the server it
        // had taken the held one before its first acknowledgement did.
        EXPECT_LE(holding.Texts(), 2 + int(DdeAckWindow - 1) + 1 + 1);
        for (TDdeThreadPeer* p : {&silent, &mute, &holding})
            ExpectInOrderAndWhole(*p, n);
        for (TDdeThreadPeer* p : {&reader, &silent, &mute, &holding})
            p->Stop();
        ASSERT_TRUE(PumpUntil([&] { return server->ClientCount() == 0; }));
    }
}

// Texts larger than a socket takes at once go out from the publishing thread
// and the sending thread in turn, while the sending thread also answers what
// the client pokes at it: every frame still arrives whole and in order.
TEST_F(DdeSendingThread, RefusalsWhileLargeTextsAreUnderWayLeaveEveryFrameWhole)
{
    constexpr int Big = 300 * 1024;   // more than a local socket holds
    item->SetText(TextOf(0, Big));
    TDdeThreadPeer poking({.PokesAlong = true});
    TDdeThreadPeer quiet({.Acks = false});
    ASSERT_TRUE(poking.Start(server->SocketPath(), Item));
    ASSERT_TRUE(quiet.Start(server->SocketPath(), Item));
    ASSERT_TRUE(PumpUntil([&] { return poking.Texts() == 1 && quiet.Texts() == 1; }, 20000));
    int n = 0;
    ASSERT_TRUE(PumpUntil([&] {
        if (poking.LastSeq() == n && quiet.LastSeq() == n)
            item->SetText(TextOf(++n, Big));
        return n == 30 || poking.Damaged() || poking.Ended();
    }, 30000));
    ASSERT_TRUE(PumpUntil([&] { return poking.LastSeq() == n && quiet.LastSeq() == n; }, 20000));
    EXPECT_GT(poking.Refusals(), 0);
    EXPECT_FALSE(poking.Ended());
    ExpectInOrderAndWhole(poking, n, Big);
    ExpectInOrderAndWhole(quiet, n, Big);
    EXPECT_EQ(poking.Texts(), n + 1);
    EXPECT_EQ(quiet.Texts(), n + 1);
}

// A reader that acknowledges each text before the next is published costs the
// sending thread no pass: the publisher reads its acknowledgement and sends
// the next text itself. What it asks for, while texts flow and after the last
// one, is still answered without a publication or a turn of the publisher's
// event loop, and its leaving is seen.
TEST_F(DdeSendingThread, KeepingUpCostsTheSenderNothingAndRequestsAreStillAnswered)
{
    const QString other = QStringLiteral("OtherItem");
    TDdeServerItem second(other, server.get());
    second.SetText(TextOf(900));
    TDdeThreadPeer reader({});
    ASSERT_TRUE(reader.Start(server->SocketPath(), Item));
    ASSERT_TRUE(PumpUntil([&] { return reader.Acknowledged() == 1; }));
    int n = 0;
    item->SetText(TextOf(++n));   // its first acknowledgement tells the sender how it takes texts
    ASSERT_TRUE(PumpUntil([&] { return reader.Acknowledged() == 2; }));

    constexpr int Count = 100;
    const uint64_t passesBefore = server->SenderPasses();
    for (int i = 0; i < Count; ++i) {
        item->SetText(TextOf(++n));
        ASSERT_TRUE(PumpUntil([&] { return reader.Acknowledged() == n + 1; })) << "text " << n;
    }
    // A few for the clients' quiet running out where the test's thread lags.
    EXPECT_LE(server->SenderPasses() - passesBefore, uint64_t(Count / 10)) << "sender passes for " << Count << " texts";
    ExpectInOrderAndWhole(reader, n);

    // Asked while texts flow, the request lies beside acknowledgements that
    // the publisher or, once texts stop, the sending thread reads; asked after
    // the last text, nothing but the sending thread reads it.
    struct Ask { const char* name; bool textFollows; int otherText; };
    const Ask asks[] = {{"while texts flow", true, 900}, {"after the last text", false, 901}};
    for (const Ask& a : asks) {
        SCOPED_TRACE(a.name);
        second.SetText(TextOf(a.otherText));   // reaches no one: the client has not asked for the item yet
        ASSERT_TRUE(reader.Ask(TDdeFrameKind::Subscribe, other));
        if (a.textFollows)
            item->SetText(TextOf(++n));
        // The publisher blocked, as in a long repaint: the sending thread answers.
        const auto saw = [&](int seq) {
            const std::vector<QString> texts = reader.TextsSeen();
            return std::any_of(texts.begin(), texts.end(), [&](const QString& t) { return t == TextOf(seq); });
        };
        EXPECT_TRUE(BlockedUntil([&] { return saw(a.otherText) && reader.LastSeq() >= n; })) << reader.LastSeq();
        ASSERT_TRUE(reader.Ask(TDdeFrameKind::Unsubscribe, other));
        const int refusals = reader.Refusals();
        ASSERT_TRUE(reader.Ask(TDdeFrameKind::Poke, Item));
        EXPECT_TRUE(BlockedUntil([&] { return reader.Refusals() == refusals + 1; }));
    }
    // Texts flow again to it alone, and its leaving after the last is seen.
    for (int i = 0; i < 3; ++i) {
        const int acked = reader.Acknowledged();
        item->SetText(TextOf(++n));
        ASSERT_TRUE(PumpUntil([&] { return reader.Acknowledged() == acked + 1; })) << "text " << n;
    }
    EXPECT_EQ(reader.LastSeq(), n);
    EXPECT_FALSE(reader.Damaged());
    reader.Stop();
    EXPECT_TRUE(BlockedUntil([&] { return server->ClientCount() == 0; }));
}
