// links: device common platform
// Records decoded per second with the transform and the plane extension on.
#include "device/measurement_decoder.h"
#include <benchmark/benchmark.h>
#include <QFile>
#include <QTemporaryDir>

static void BM_DekodMerData(benchmark::State& state)
{
    QTemporaryDir dir;
    QString fn = dir.filePath(QStringLiteral("s.txt"));
    {
        QFile f(fn);
        f.open(QIODevice::WriteOnly);
        f.write("# MHZ S11.RE S11.IM S21.MAG S21.DEG S22.RE S22.IM\n");
        for (int i = 0; i <= 200; ++i)
            f.write(QByteArray::number(2300 + i) + " 0.05 0.01 0.98 " + QByteArray::number(i) +
                    " 0.02 0\n");
        f.write("END\n");
    }
    TBilinTransf bt;
    QString path;
    bt.LoadAndConvert(path, fn);
    TPlaneExt pe;
    pe.SetValue(25);
    TDekodEnv env{1.49896229e11 / 86.36, &pe, &bt};
    TMerObjekt mo = {0x40, 0x00, 0x03, 0xE8, 0x0A, 0xFF, 0x00, 0x0A, 0x00, 0x08, 0x00,
                     0x00, 0x40, 0x67, 0x9A, 0x0E, 0x00, 0x00, 0x00, 0x04, 0x64, 0x00};
    TZresults r;
    Word nmo = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(DekodMerData(mo, r, nmo, StoredMerPresence, env));
        benchmark::DoNotOptimize(r);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_DekodMerData);

BENCHMARK_MAIN();
