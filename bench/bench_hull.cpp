// Preparing a hull and filling its 41 drawn stations, as the open of a run does once: for the
// parametric sample boat and for a spline hull of each variant read from a 30-point table,
// next to a plain read of that table's file.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "bench_common.h"
#include "core/regular_file.h"
#include "files/data_files.h"
#include "files/names.h"
#include "hull/hull.h"
#include "hull/offset_files.h"
#include "support/fixtures.h"

namespace {

namespace fs = std::filesystem;

const fs::path& Folder() {
  static const fs::path kDir = [] {
    fs::path d = vrd::bench::Scratch("hull");
    fs::create_directories(d);
    return d;
  }();
  return kDir;
}

// A 40 ft hull in 30 points (point -1 at -0.5 ft, then 29 points from the bow to the transom),
// in the columns of `variant`.
std::string WriteTable(vrd::SplineVariant variant) {
  std::string name = "HULL" + std::to_string(static_cast<int>(variant) + 1) + ".TXT";
  std::ofstream out(Folder() / name);
  for (int i = -1; i <= 28; ++i) {
    const double x = i < 0 ? -0.5 : 40.0 * i / 28;
    const double keel = 3 - 0.1 * x + 0.0015 * x * x;
    const double chineH = 3 + 0.05 * x - 0.0005 * x * x;
    const double chineB = 4 * (1 - (1 - x / 40) * (1 - x / 40)) + 0.5;
    const double chine2B = 0.5 * chineB;
    const double chine2H = 3 + 0.02 * x;
    const double deckB = chineB + 0.5;
    const double sheer = 6 - 0.02 * x;
    const double keelRatio = 1 + x / 80;
    const double angle = 10 + 0.1 * x;
    char line[256];
    switch (variant) {
      case vrd::SplineVariant::First:
        std::snprintf(line, sizeof line, "%.7g %.7g %.7g %.7g %.7g %.7g %.7g 1\n", x, keel, chineB,
                      chineH, deckB, sheer, keelRatio);
        break;
      case vrd::SplineVariant::Second:
        std::snprintf(line, sizeof line, "%.7g %.7g %.7g %.7g %.7g %.7g %.7g %.7g %.7g 1\n", x,
                      keel, chine2B, chine2H, chineB, chineH, deckB, sheer, keelRatio);
        break;
      case vrd::SplineVariant::Third:
        std::snprintf(line, sizeof line, "%.7g %.7g %.7g %.7g %.7g %.7g %.7g %.7g %.7g 1\n", x,
                      keel, chine2B, chine2H, chineB, angle, deckB, sheer, keelRatio);
        break;
    }
    out << line;
  }
  return name;
}

void PrepareAndFill(benchmark::State& state, const vrd::BoatRecord& boat,
                    const vrd::SplineSource& source) {
  vrd::Messages messages;
  vrd::SplineTables tables;
  vrd::StationTable table;
  for (auto _ : state) {
    vrd::BoatRecord b = boat;
    vrd::PrepareHull(b, tables, source, messages);
    vrd::FillStationTable(b, tables, table, messages);
    benchmark::DoNotOptimize(table.data());
  }
  if (messages.CountThisCommand() != 0) {
    state.SkipWithError("messages raised");
  }
}

void BM_Parametric(benchmark::State& state) {
  PrepareAndFill(state, vrd::test::SampleBoat(), vrd::SplineSource{});
}

void BM_Spline(benchmark::State& state) {
  const auto variant = static_cast<vrd::SplineVariant>(state.range(0));
  vrd::BoatRecord boat{};
  boat.HullType = 7;
  boat.VCG = 3;
  boat.SplineFlagA = variant == vrd::SplineVariant::First ? 0 : 1;
  boat.SplineFlagB = variant == vrd::SplineVariant::Third ? 1 : 0;
  PrepareAndFill(state, boat, vrd::SplineSource{Folder(), WriteTable(variant), "BENCH.BOT"});
}

// The reference: reading the same 30-point file into memory, nothing else.
void BM_Reference_ReadTable(benchmark::State& state) {
  const fs::path path = Folder() / WriteTable(vrd::SplineVariant::Second);
  for (auto _ : state) {
    std::string text = vrd::ReadWholeFile(path);
    benchmark::DoNotOptimize(text.data());
  }
}

BENCHMARK(BM_Reference_ReadTable)->Unit(benchmark::kMicrosecond)->Repetitions(7);
BENCHMARK(BM_Parametric)->Unit(benchmark::kMicrosecond)->Repetitions(7);
BENCHMARK(BM_Spline)
    ->ArgName("variant")
    ->Arg(0)
    ->Arg(1)
    ->Arg(2)
    ->Unit(benchmark::kMicrosecond)
    ->Repetitions(7);

}  // namespace

BENCHMARK_MAIN();
