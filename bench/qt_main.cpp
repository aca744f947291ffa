// The main of the benchmark programs that need Qt: an offscreen application
// (QApplication for those that show widgets, QGuiApplication for those that
// only paint), then the benchmarks.

#include <benchmark/benchmark.h>

#include <cstdlib>

#ifdef GENOGRAMME_BENCH_WIDGETS
#include <QApplication>
using BenchApplication = QApplication;
#else
#include <QGuiApplication>
using BenchApplication = QGuiApplication;
#endif

int main(int argc, char** argv) {
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  BenchApplication application(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
