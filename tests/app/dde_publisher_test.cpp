// The published result text, its throttle and the server over a real socket.
#include "app/dde_publisher.h"
#include "common/format.h"
#include "device/measurement_decoder.h"
#include "device/tuner_state.h"
#include "test_clocks.h"
#include "platform/dde/dde_client_conv.h"
#include "platform/dde/dde_client_item.h"
#include "platform/ini_file.h"
#include "support/qstring_printer.h"
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <functional>
#include <iterator>
#include <limits>
#include "support/test_env.h"
#include "support/unique_service.h"
#include <gtest/gtest.h>

namespace {

using testenv::PumpUntil;

// A client of the published item that keeps every text it receives.
struct TextClient {
    TDdeClientConv conv;
    TDdeClientItem item;
    QStringList texts;

    bool Open(const QString& service)
    {
        item.SetDdeConv(&conv);
        item.SetDdeItem("ZeltoDdeItem");
        QObject::connect(&item, &TDdeClientItem::onChange, [this](const QString& t) { texts << t; });
        return conv.SetLink(service, "ZeltoDdeTopic") && conv.OpenLink();
    }
};

// A record whose every field has a distinct, hand-checked text.
TZresults KnownResult()
{
    TZresults r;
    r.ErrByte = 0;
    r.FreD = 2450e6;
    r.Mag_m = 0.25;
    r.Pha_m = 12.34;
    r.Mag_z = 0.1236;
    r.Pha_z = -170.06;
    r.Pinc = 1234.567;
    r.Prfl = 77.16049;
    r.Temp = 23.46;
    return r;
}

TDdeMotorData KnownMotors()
{
    TDdeMotorData m;
    m.StubPos = {0, 100, 250, -3};
    m.MmPerStep = 0.0125;
    m.MS1 = 5;
    m.MS2 = 130;
    return m;
}

const QStringList KnownFields = {"16",    "0",     "2450.000", "0.250", "12.3", "0.124", "-170.1", "1234.6",
                                 "77.16", "23.5",  "1.25",     "3.13",  "-0.04", "5",    "130"};

// Serving, on, and publishing every record with delimiter D.
::testing::AssertionResult PublishesEveryRecord(TDdePublisher& pub, TDdeDelim d)
{
    if (!pub.Open())
        return ::testing::AssertionFailure() << pub.ErrorString().toStdString();
    pub.SetDdeWait_ms(0);
    pub.SetDdeOn(true);
    pub.SetDdeDelim(d);
    return ::testing::AssertionSuccess();
}

QString Terminated(const QStringList& fields, const QString& d)
{
    QString s;
    for (const QString& f : fields)
        s += f + d;
    return s;
}

} // namespace

TEST(DdeText, FifteenFieldsEachFollowedByTheChosenDelimiter)
{
    const QString delims[] = {"\r\n", "\t", " ", ";"};
    for (int d = 0; d <= 3; ++d) {
        SCOPED_TRACE(d);
        EXPECT_EQ(DdeDelimiterText(d), delims[d]);
        const QString text = BuildDdeText(16, KnownResult(), KnownMotors(), d);
        EXPECT_EQ(text, Terminated(KnownFields, delims[d]));
        EXPECT_EQ(text.split(delims[d], Qt::SkipEmptyParts).size(), DdeFieldCount);
        EXPECT_TRUE(text.endsWith(delims[d]));
    }
    // Out of range falls back to CR LF rather than writing no separator at all.
    EXPECT_EQ(DdeDelimiterText(7), "\r\n");
    EXPECT_EQ(DdeDelimiterText(-1), "\r\n");
}

TEST(DdeText, FollowsTheProgramWideDecimalSeparator)
{
    ScopedDecimalSeparator comma(',');
    const QString text = BuildDdeText(0, KnownResult(), KnownMotors(), 3);
    EXPECT_TRUE(text.startsWith("0;0;2450,000;0,250;12,3;")) << text.toStdString();
    EXPECT_EQ(text.split(';', Qt::SkipEmptyParts).size(), DdeFieldCount);
}

// The text is what the program-wide formatter writes for its fifteen fields,
// for records of every kind of value (halves, carries, both signs, huge, tiny,
// non-finite), every delimiter and both separators.
TEST(DdeText, SameTextAsTheFormatterWritesForEveryRecord)
{
    const double specials[] = {0.0, -0.0, 0.5, 2.5, 0.0015, 9.9995, 99.95, 12345.5, 99999.5, 1e-7, -1e-7, 1e15,
                               1e19, 1e300, -1e300, 5e-324, std::numeric_limits<double>::quiet_NaN(),
                               std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity()};
    const int n = int(std::size(specials));
    uint64_t x = 0x2545F4914F6CDD1Du;
    auto next = [&] {
        x ^= x << 13;
        x ^= x >> 7;
        x ^= x << 17;
        return x;
    };
    for (QChar sep : {QChar('.'), QChar(',')}) {
        ScopedDecimalSeparator use(sep);
        for (int i = 0; i < 3000; ++i) {
            // A special in each field by turns, the others everyday values with few decimals.
            auto value = [&](int field) {
                if ((i + field) % 4 == 0)
                    return specials[(i / 4 + field) % n];
                return double(int64_t(next() % 2000001) - 1000000) / double(1 << (next() % 12));
            };
            TZresults r;
            r.ErrByte = Byte(next());
            r.FreD = value(0) * 1e4;
            r.Mag_m = value(1);
            r.Pha_m = value(2);
            r.Mag_z = value(3);
            r.Pha_z = value(4);
            r.Pinc = value(5);
            r.Prfl = value(6);
            r.Temp = value(7);
            TDdeMotorData m;
            m.StubPos = {0, SmallInt(next()), SmallInt(next()), SmallInt(next())};
            m.MmPerStep = value(8);
            m.MS1 = Byte(next());
            m.MS2 = Byte(next());
            const Byte stat = Byte(next());
            const int delim = i % 4;
            const QString D = DdeDelimiterText(delim);
            const QString expected = Format(
                "%d%s%d%s%.3f%s%.3f%s%.1f%s%.3f%s%.1f%s%.5g%s%.5g%s%.1f%s%f%s%f%s%f%s%d%s%d%s",
                {int(stat), D, int(r.ErrByte), D, r.FreD / 1000000.0, D, r.Mag_m, D, r.Pha_m, D, r.Mag_z, D,
                 r.Pha_z, D, r.Pinc, D, r.Prfl, D, r.Temp, D, m.StubPos[1] * m.MmPerStep, D,
                 m.StubPos[2] * m.MmPerStep, D, m.StubPos[3] * m.MmPerStep, D, int(m.MS1), D, int(m.MS2), D});
            ASSERT_EQ(BuildDdeText(stat, r, m, delim), expected) << "record " << i;
            QByteArray bytes("head");
            AppendDdeText(bytes, stat, r, m, delim, sep);
            ASSERT_EQ(bytes, "head" + expected.toUtf8()) << "record " << i;
        }
    }
}

TEST(DdeText, MotorOnlyRecordRepeatsTheLastMeasuredValues)
{
    // Decoded by the real decoder: first a full record, then one with only motor data.
    TMerObjekt full{};
    full[0] = 0x00;
    full[1] = 0x00;
    full[2] = 0x03; full[3] = 0xE8; full[4] = 10;               // 1000 W
    full[5] = 0xE7; full[6] = 0x00;                              // 23.1 C
    full[8] = 0x00; full[9] = 0x04;                              // Rho_m 0.25 + 0j
    const int32_t fre = 245000000;                               // 2450 MHz in 10 Hz
    for (int k = 0; k < 4; ++k) full[12 + k] = Byte(fre >> (8 * k));
    TZresults res;
    Word nmo = 0;
    ASSERT_TRUE(DekodMerData(full, res, nmo, TMerPresence{true, false}, TDekodEnv{}));
    const QString first = BuildDdeText(full[0], res, KnownMotors(), 3);

    TMerObjekt motor{};
    motor[0] = msMotorPart | msMotorsDone;
    ASSERT_TRUE(DekodMerData(motor, res, nmo, TMerPresence{false, true}, TDekodEnv{}));
    const QStringList a = first.split(';', Qt::SkipEmptyParts);
    const QStringList b = BuildDdeText(motor[0], res, KnownMotors(), 3).split(';', Qt::SkipEmptyParts);
    ASSERT_EQ(b.size(), DdeFieldCount);
    EXPECT_EQ(b[0], QString::number(msMotorPart | msMotorsDone));
    EXPECT_EQ(b.mid(1, 9), a.mid(1, 9));
    EXPECT_EQ(a.mid(0, 3), (QStringList{"0", "0", "2450.000"}));
}

TEST(DdeText, MotorFieldsComeFromTheTunerState)
{
    const auto saved = std::make_tuple(StubPos, TunSendPar.M_MmPerStep, MS1, MS2);
    StubPos = {0, 100, 250, -3};
    TunSendPar.M_MmPerStep = 0.0125;
    MS1 = 5;
    MS2 = 130;
    TDdePublisher pub(UniqueService());
    EXPECT_EQ(pub.BuildDdeText(16, KnownResult()), Terminated(KnownFields, "\r\n"));
    std::tie(StubPos, TunSendPar.M_MmPerStep, MS1, MS2) = saved;
}

// ---- publication period -------------------------------------------------------

TEST(DdePublication, AtMostOncePerPeriodOnTheInjectedClock)
{
    struct Case { int wait_ms; int step_ms; std::vector<int> published; };
    const Case cases[] = {
        {20, 5, {0, 4, 8, 12, 16, 20}},   // records every 5 ms, period 20 ms
        {7, 5, {0, 2, 4, 6, 8, 10, 12, 14, 16, 18, 20}},
        {0, 5, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20}},
        {10000, 5, {0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.wait_ms);
        FakeClock fake(1000);
        ScopedClock guard(&fake);
        TDdePublisher pub(UniqueService());
        pub.SetDdeWait_ms(c.wait_ms);
        pub.SetDdeOn(true);
        std::vector<int> published;
        TZresults r = KnownResult();
        for (int k = 0; k <= 20; ++k) {
            r.ErrByte = Byte(k);
            if (pub.PublishRecord(0, r, KnownMotors()))
                published.push_back(k);
            fake.AdvanceMs(c.step_ms);
        }
        EXPECT_EQ(published, c.published);
        // The item holds the last published text, not the last record.
        EXPECT_EQ(pub.ZeltoDdeItem.Text(), pub.DdeStr());
        EXPECT_TRUE(pub.DdeStr().startsWith(QStringLiteral("0\r\n%1\r\n").arg(c.published.back())));
    }
}

TEST(DdePublication, SwitchAndRunStartGoOutAtOnce)
{
    FakeClock fake;
    ScopedClock guard(&fake);
    TDdePublisher pub(UniqueService());
    pub.SetDdeWait_ms(50);
    TZresults r = KnownResult();
    EXPECT_FALSE(pub.PublishRecord(1, r, KnownMotors()));   // off by default
    EXPECT_TRUE(pub.DdeStr().isEmpty());
    pub.SetDdeOn(true);
    EXPECT_TRUE(pub.PublishRecord(2, r, KnownMotors()));
    fake.AdvanceMs(10);
    EXPECT_FALSE(pub.PublishRecord(3, r, KnownMotors()));
    pub.SetDdeOn(false);
    pub.SetDdeOn(true);                                      // switched on again: no wait
    EXPECT_TRUE(pub.PublishRecord(4, r, KnownMotors()));
    fake.AdvanceMs(10);
    EXPECT_FALSE(pub.PublishRecord(5, r, KnownMotors()));
    pub.SetDdeOn(true);                                      // already on: the period stands
    EXPECT_FALSE(pub.PublishRecord(6, r, KnownMotors()));
    pub.RunStarted();
    EXPECT_TRUE(pub.PublishRecord(7, r, KnownMotors()));
    EXPECT_TRUE(pub.DdeStr().startsWith("7\r\n"));
    pub.SetDdeOn(false);
    fake.AdvanceMs(1000);
    EXPECT_FALSE(pub.PublishRecord(8, r, KnownMotors()));
    EXPECT_TRUE(pub.ZeltoDdeItem.Text().startsWith("7\r\n"));   // the last text is kept
}

// A text is made when it is first wanted, which may be after the logging window
// has put the decimal point back or the delimiter was changed: it still shows
// what held when its record was published.
TEST(DdePublication, ATextReadLaterShowsWhatHeldWhenItWasPublished)
{
    TDdePublisher pub(UniqueService());
    pub.SetDdeWait_ms(0);
    pub.SetDdeOn(true);
    pub.SetDdeDelim(3);
    {
        ScopedDecimalSeparator comma(QChar(','));
        ASSERT_TRUE(pub.PublishRecord(16, KnownResult(), KnownMotors()));
    }
    pub.SetDdeDelim(1);
    const QString expected = "16;0;2450,000;0,250;12,3;0,124;-170,1;1234,6;77,16;23,5;1,25;3,13;-0,04;5;130;";
    EXPECT_EQ(pub.DdeStr(), expected);
    EXPECT_EQ(pub.ZeltoDdeItem.Text(), expected);
    // The next one has the point and the Tab of its own moment.
    ASSERT_TRUE(pub.PublishRecord(16, KnownResult(), KnownMotors()));
    EXPECT_EQ(pub.DdeStr(), Terminated(KnownFields, "\t"));
}

// A text that goes to a client before anyone reads it is made on the server's
// sending thread: still with the decimal separator of its publication, and
// leaving the separator of the publishing thread alone.
TEST(DdePublication, ATextSentLaterShowsTheSeparatorOfItsPublication)
{
    const QString service = UniqueService();
    TDdePublisher pub(service);
    ASSERT_TRUE(PublishesEveryRecord(pub, 3));
    TextClient client;
    ASSERT_TRUE(client.Open(service)) << client.conv.ErrorString().toStdString();
    QStringList& texts = client.texts;
    // Subscribed, and sent nothing: nothing has been published yet.
    ASSERT_TRUE(PumpUntil(
        [&] { return pub.ZeltoDdeTopic.SubscriberCount() == 1 && pub.ZeltoDdeTopic.BufferedBytes() == 0; }));
    EXPECT_TRUE(texts.isEmpty());
    {
        ScopedDecimalSeparator comma(QChar(','));
        ASSERT_TRUE(pub.PublishRecord(16, KnownResult(), KnownMotors()));
    }
    ASSERT_TRUE(PumpUntil([&] { return texts.size() == 1; }));
    EXPECT_EQ(texts[0], "16;0;2450,000;0,250;12,3;0,124;-170,1;1234,6;77,16;23,5;1,25;3,13;-0,04;5;130;");
    EXPECT_EQ(DecimalSeparator(), QChar('.'));
    ASSERT_TRUE(pub.PublishRecord(16, KnownResult(), KnownMotors()));
    ASSERT_TRUE(PumpUntil([&] { return texts.size() == 2; }));
    EXPECT_EQ(texts[1], Terminated(KnownFields, ";"));
}

TEST(DdePublication, SettingsAreClampedWhenSetAndRead)
{
    TDdePublisher pub(UniqueService());
    EXPECT_FALSE(pub.DdeOn());
    EXPECT_EQ(pub.DdeDelim(), 0);
    EXPECT_EQ(pub.DdeWait_ms(), 20);
    pub.SetDdeWait_ms(20000);
    EXPECT_EQ(pub.DdeWait_ms(), 10000);
    pub.SetDdeWait_ms(-5);
    EXPECT_EQ(pub.DdeWait_ms(), 0);
    pub.SetDdeDelim(9);
    EXPECT_EQ(pub.DdeDelim(), 3);

    QTemporaryDir dir;
    const QString path = dir.filePath("setup.ini");
    {
        TIniFile ini(path);
        ini.WriteString("ZeltoForm", "miDdeOn", "1");
        ini.WriteString("ZeltoForm", "DdeDelim", "-2");
        ini.WriteString("ZeltoForm", "DdeWait_ms", "123456");
        ASSERT_TRUE(ini.UpdateFile());
    }
    TIniFile ini(path);
    pub.ReadIni(ini, "ZeltoForm");
    EXPECT_TRUE(pub.DdeOn());
    EXPECT_EQ(pub.DdeDelim(), 0);
    EXPECT_EQ(pub.DdeWait_ms(), 10000);
    pub.SetDdeDelim(2);
    pub.WriteIni(ini, "ZeltoForm");
    TDdePublisher other(UniqueService());
    other.ReadIni(ini, "ZeltoForm");
    EXPECT_EQ(other.DdeDelim(), 2);
    EXPECT_TRUE(other.DdeOn());
    ini.DeleteKey("ZeltoForm", "DdeDelim");
    other.ReadIni(ini, "ZeltoForm");   // a missing key keeps the value in force
    EXPECT_EQ(other.DdeDelim(), 2);
}

TEST(DdePublication, ClientOfTheLayerReceivesPublishedTextsOnly)
{
    FakeClock fake;
    ScopedClock guard(&fake);
    const QString service = UniqueService();
    TDdePublisher pub(service);
    ASSERT_TRUE(pub.Open()) << pub.ErrorString().toStdString();
    pub.SetDdeWait_ms(0);
    pub.SetDdeOn(true);
    TZresults r = KnownResult();
    ASSERT_TRUE(pub.PublishRecord(1, r, KnownMotors()));

    TextClient client;
    ASSERT_TRUE(client.Open(service)) << client.conv.ErrorString().toStdString();
    QStringList& texts = client.texts;
    // Connecting outside a run gets the text last published.
    ASSERT_TRUE(PumpUntil([&] { return texts.size() == 1; }));
    EXPECT_EQ(texts[0], pub.DdeStr());

    pub.SetDdeOn(false);
    EXPECT_FALSE(pub.PublishRecord(2, r, KnownMotors()));
    pub.SetDdeOn(true);
    ASSERT_TRUE(pub.PublishRecord(3, r, KnownMotors()));
    ASSERT_TRUE(PumpUntil([&] { return texts.size() >= 2; }));
    // Texts travel in order on one link: had record 2 gone out it would be here.
    EXPECT_TRUE(texts[1].startsWith("3\r\n"));
    EXPECT_EQ(texts.size(), 2);
}

// Records published as fast as a run takes them, to two clients of the layer
// at once: each text that arrives is the whole text of one record, the records
// come in order, and the last one arrives, whether the text was made on the
// publishing thread or on the sending thread and whatever memory the texts
// before it were made in.
TEST(DdePublication, AStreamOfRecordsArrivesWholeAndInOrderAtEveryClient)
{
    const QString service = UniqueService();
    TDdePublisher pub(service);
    ASSERT_TRUE(PublishesEveryRecord(pub, 3));
    auto recordOf = [](int n) {
        TZresults r = KnownResult();
        r.Temp = n;   // the record's number, written "n.0"
        r.Mag_m = 0.001 * (n % 1000);
        return r;
    };
    ASSERT_TRUE(pub.PublishRecord(1, recordOf(0), KnownMotors()));
    TextClient a, b;
    ASSERT_TRUE(a.Open(service));
    ASSERT_TRUE(b.Open(service));
    ASSERT_TRUE(PumpUntil([&] { return a.texts.size() == 1 && b.texts.size() == 1; }));
    constexpr int Count = 3000;
    // A client gets the newest text when it has room, which a busy machine may
    // give it only once the stream has ended: every few hundred records the
    // stream waits until both have had one of them, so that texts from its
    // middle arrive however the threads are scheduled.
    const auto hasHad = [](const TextClient& c, int n) {
        return c.texts.back().section(';', 9, 9).section('.', 0, 0).toInt() >= n;
    };
    for (int n = 1; n <= Count; ++n) {
        ASSERT_TRUE(pub.PublishRecord(Byte(n), recordOf(n), KnownMotors()));
        if (n % 3 == 0)
            QCoreApplication::processEvents();
        if (n % 500 == 0) {
            ASSERT_TRUE(PumpUntil([&] { return hasHad(a, n) && hasHad(b, n); }));
        }
    }
    const QString last = BuildDdeText(Byte(Count), recordOf(Count), KnownMotors(), 3);
    for (TextClient* c : {&a, &b}) {
        ASSERT_TRUE(PumpUntil([&] { return c->texts.back() == last; }));
        int prev = -1;
        for (const QString& t : c->texts) {
            const int n = t.section(';', 9, 9).section('.', 0, 0).toInt();
            ASSERT_EQ(t, BuildDdeText(Byte(n == 0 ? 1 : n), recordOf(n), KnownMotors(), 3)) << "a torn or mixed text";
            ASSERT_GT(n, prev) << "out of order";
            prev = n;
        }
        EXPECT_GT(c->texts.size(), 2);
    }
}
