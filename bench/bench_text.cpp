// Lookup cost of the message catalogue: every label and accessible name of
// the canvas goes through it on each redraw.

#include <benchmark/benchmark.h>

#include "core/i18n/messages.h"

static void BM_TranslatePlain(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(geno::i18n::translate("commun.chargement"));
}
BENCHMARK(BM_TranslatePlain);

static void BM_TranslatePlural(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(geno::i18n::translate("foyer.compte", {{"n", 12}}));
}
BENCHMARK(BM_TranslatePlural);
