#pragma once
// The main() of the benchmark programs that need Qt's application object App
// (QCoreApplication, or QApplication for those that paint). Painting runs on
// the offscreen platform unless the caller has chosen one. Arguments that
// neither Qt nor Google Benchmark knows end the program with 1.
#include <QtGlobal>
#include <benchmark/benchmark.h>

template <typename App>
int RunBenchmarks(int argc, char** argv, bool Paints = false)
{
    if (Paints && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    App app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
