// links: device common platform
// Records decoded per second with the transform and the plane extension on.
// The records vary as a device's do while it sweeps: frequency, reflections,
// powers (with and without the reflected part), temperature, error and status
// bits; a pool of them is decoded in turn, so no branch or value repeats at once.
#include "device/measurement_decoder.h"
#include <benchmark/benchmark.h>
#include <QFile>
#include <QTemporaryDir>
#include <cmath>
#include <random>
#include <vector>

namespace {

void Put16(TMerObjekt& m, size_t At, int v)
{
    m[At] = Byte(v & 0xFF);
    m[At + 1] = Byte((v >> 8) & 0xFF);
}

// Point K of a sweep from 2300 to 2500 MHz over a load that turns on a circle,
// with noise; every eighth record carries the reflected power, every 97th has
// an error bit, every 31st a held frequency.
TMerObjekt VariedRecord(int K, std::mt19937& rng)
{
    std::normal_distribution<double> noise(0.0, 0.003);
    std::uniform_int_distribution<int> mant(1000, 65000);
    const double a = 2.0 * M_PI * (K % 201) / 201.0;
    TMerObjekt m{};
    const bool prfl = K % 8 == 0;
    m[0] = Byte((prfl ? 0x40 : 0x00) | (K % 31 == 0 ? 0x08 : 0x00));
    m[1] = Byte(K % 97 == 0 ? 1 << (K % 6) : 0);
    const int pinc = mant(rng);
    m[2] = Byte(pinc >> 8);
    m[3] = Byte(pinc & 0xFF);
    m[4] = Byte(10 - 3 + K % 4);   // mantissa times 1e-3 to 1
    Put16(m, 5, int(std::lround(250 + 40 * std::sin(a) + 1000 * noise(rng))));  // tenths of a degree
    m[7] = Byte(10 - 4 + K % 3);
    auto rho = [&](double Re) { return int(std::lround((Re + noise(rng)) * 4096)); };
    Put16(m, 8, rho(0.2 + 0.45 * std::cos(a)));
    Put16(m, 10, rho(-0.1 + 0.45 * std::sin(a)));
    const int32_t f = 230000000 + int32_t(K % 201) * 100000;   // 10 Hz units
    for (int k = 0; k < 4; ++k) m[size_t(12 + k)] = Byte(uint32_t(f) >> (8 * k));
    Put16(m, 16, rho(0.1 + 0.3 * std::cos(2 * a)));
    Put16(m, 18, rho(0.05 + 0.3 * std::sin(2 * a)));
    if (prfl) Put16(m, 20, mant(rng));
    return m;
}

void BM_DekodMerData(benchmark::State& state)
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
    std::mt19937 rng(2024);
    constexpr int pool = 4096;
    std::vector<TMerObjekt> recs;
    recs.reserve(pool);
    for (int k = 0; k < pool; ++k) recs.push_back(VariedRecord(k, rng));
    TZresults r;
    size_t k = 0;
    double sum = 0;
    for (auto _ : state) {
        Word nmo = 0;
        benchmark::DoNotOptimize(DekodMerData(recs[k++ & (pool - 1)], r, nmo, StoredMerPresence, env));
        sum += r.Mag_m + r.Pinc;
    }
    benchmark::DoNotOptimize(sum);
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_DekodMerData);

} // namespace

BENCHMARK_MAIN();
