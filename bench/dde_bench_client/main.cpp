// A DDE client for the benchmarks, in a process of its own: it links to the
// server's item as the monitor program does, splits every text at the
// delimiter as the monitor does, and reports its counts in a slot of a shared
// file that the benchmark reads without disturbing it.
//   dde_bench_client SERVICE TOPIC ITEM DELIM SLOTFILE SLOT [reads]
// DELIM is 0 CR LF, 1 Tab, 2 blank, 3 ";". With "reads" it reads every text and
// never acknowledges one (reading_link.h). The program ends when the link ends.
#include "bench_client_slot.h"
#include "reading_link.h"
#include "platform/dde/dde_client_conv.h"
#include "platform/dde/dde_client_item.h"
#include <QCoreApplication>
#include <QFile>
#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/prctl.h>
#include <unistd.h>

int main(int argc, char** argv)
{
    ::prctl(PR_SET_PDEATHSIG, SIGTERM);   // never outlives the benchmark
    QCoreApplication app(argc, argv);
    const QStringList a = app.arguments();
    if (a.size() != 7 && !(a.size() == 8 && a[7] == QLatin1String("reads"))) {
        std::fputs("usage: dde_bench_client SERVICE TOPIC ITEM DELIM SLOTFILE SLOT [reads]\n", stderr);
        return 2;
    }
    const QString delims[] = {QStringLiteral("\r\n"), QStringLiteral("\t"), QStringLiteral(" "), QStringLiteral(";")};
    const QString delim = delims[std::clamp(a[4].toInt(), 0, 3)];
    const int slot = a[6].toInt();
    const int fd = ::open(QFile::encodeName(a[5]).constData(), O_RDWR);
    if (fd < 0 || slot < 0 || slot >= BenchClientSlots)
        return 2;
    void* map = ::mmap(nullptr, sizeof(TBenchClientSlot) * BenchClientSlots, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    ::close(fd);
    if (map == MAP_FAILED)
        return 2;
    TBenchClientSlot& s = static_cast<TBenchClientSlot*>(map)[slot];

    uint64_t lastNs = 0, epoch = 0;
    const auto onText = [&](const QString& text) {
        const uint64_t now = uint64_t(std::chrono::duration_cast<std::chrono::nanoseconds>(
            std::chrono::steady_clock::now().time_since_epoch()).count());
        const uint64_t e = std::atomic_ref<uint64_t>(s.GapEpoch).load(std::memory_order_acquire);
        if (e != epoch) {   // measured afresh from here on
            epoch = e;
            std::atomic_ref<uint64_t>(s.LongestGapNs).store(0, std::memory_order_relaxed);
        } else if (lastNs != 0 && now - lastNs > std::atomic_ref<uint64_t>(s.LongestGapNs).load()) {
            std::atomic_ref<uint64_t>(s.LongestGapNs).store(now - lastNs, std::memory_order_relaxed);
        }
        lastNs = now;
        // As the monitor reads a text: trimmed, split, empty parts dropped, 10 or 15 fields.
        const QStringList parts = text.trimmed().split(delim, Qt::SkipEmptyParts);
        const bool ok = parts.size() == 15 || parts.size() == 10;
        if (!text.isEmpty())   // an item that has not been published yet holds no text
            Bump(ok ? s.Accepted : s.Broken);
        if (!ok && qEnvironmentVariableIsSet("DDE_BENCH_CLIENT_SHOW"))
            std::fprintf(stderr, "broken text (%d fields): [%s]\n", int(parts.size()), qPrintable(text));
        std::atomic_ref<uint64_t>(s.LastHash).store(BenchTextHash(text), std::memory_order_relaxed);
        Bump(s.Deliveries);   // last: the benchmark reads the counts after it
    };
    const auto closed = [] { QCoreApplication::exit(0); };
    TDdeClientConv conv;
    TDdeClientItem item;
    QLocalSocket reading;
    if (a.size() == 8) {
        if (!OpenReadingLink(reading, a[1], a[2], a[3], onText, closed))
            return 1;
    } else {
        item.SetDdeConv(&conv);
        item.SetDdeItem(a[3]);
        QObject::connect(&item, &TDdeClientItem::onChange, onText);
        QObject::connect(&conv, &TDdeClientConv::linkClosed, &app, closed);
        if (!conv.SetLink(a[1], a[2]) || !conv.OpenLink())
            return 1;
    }
    std::atomic_ref<uint64_t>(s.Ready).store(1, std::memory_order_release);
    return app.exec();
}
