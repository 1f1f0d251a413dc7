// Writes the seed corpora of the fuzz targets from the test fixtures' writers (the sample boat
// and run, steady and wavy time histories, polynomial offset tables) and, when a folder of demo
// runs is given, from every run in it with its history thinned to a few dozen steps. Nothing here
// is committed: scripts/fuzz writes the seeds afresh before every fuzz run.
//
//   vrd_fuzz_seeds OUT [DEMO_FOLDER]
//
// writes OUT/<target>/<seed> for the targets run_file, boat_file, offset_table, history, viewer,
// analysis and export_schedule.
#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "core/errors.h"
#include "files/data_files.h"
#include "files/history.h"
#include "files/names.h"
#include "harness.h"
#include "support/fixtures.h"
#include "support/tables.h"

namespace vrd::fuzz {
namespace {

namespace fs = std::filesystem;

// Steps kept of a demo run's history: enough for the track window and a few playback ticks,
// few enough that the fuzzer mutates a seed of a few kilobytes.
constexpr int kDemoSteps = 48;

std::string FileBytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class SeedWriter {
 public:
  explicit SeedWriter(fs::path out) : out_(std::move(out)) {}

  void Add(const std::string& target, const std::string& name, const std::string& bytes) {
    const fs::path folder = out_ / target;
    fs::create_directories(folder);
    std::ofstream(folder / name, std::ios::binary) << bytes;
    ++count_;
  }
  int Count() const { return count_; }

 private:
  fs::path out_;
  int count_ = 0;
};

// The files of one run, as bytes.
struct RunBytes {
  std::string name;
  std::string run, boat, history, table;
};

std::string RunFileBytes(const RunParams& run, bool oldLayout = false) {
  test::TempDir dir;
  WriteRunFile(dir / "R.VRD", run, oldLayout);
  return FileBytes(dir / "R.VRD");
}

std::string BoatBytes(const BoatRecord& boat) {
  test::TempDir dir;
  WriteBoatFile(dir / "B.BOT", boat);
  return FileBytes(dir / "B.BOT");
}

std::string HistoryBytes(const HistoryHeader& header, const std::vector<test::Step>& steps) {
  test::TempDir dir;
  test::WriteHistory(dir / "H.PTS", header, steps);
  return FileBytes(dir / "H.PTS");
}

// A boat that pitches and heaves in waves, speeding up and slowing down, with a surface tilt
// under the hull: every value a frame uses varies.
std::vector<test::Step> WavySteps(int n, double dt) {
  std::vector<test::Step> steps;
  double x = 0;
  for (int i = 0; i < n; ++i) {
    const double t = i * dt;
    const double speed = 30 + 4 * std::sin(0.7 * t);
    x += speed * dt;
    std::vector<float> v(12, 0.0f);
    v[0] = static_cast<float>(0.8 * std::sin(1.3 * t));          // ft
    v[2] = static_cast<float>(9 * std::cos(1.3 * t));            // ft/s^2
    v[3] = static_cast<float>(0.06 + 0.03 * std::sin(1.1 * t));  // rad
    v[6] = static_cast<float>(x);
    v[7] = static_cast<float>(speed);
    v[8] = 0.02f;
    v[9] = 4.0f;
    v[10] = 30.0f;
    steps.push_back(test::Step{i, t, v});
  }
  return steps;
}

RunParams RunIn(SeaState waves, bool head = true) {
  RunParams run = test::SampleRunInWaves(static_cast<std::int16_t>(waves));
  run.Head = head ? 1 : 0;
  run.RWvTdelay = 30;
  return run;
}

void FixtureSeeds(SeedWriter& seeds) {
  const SeaState seas[] = {SeaState::Random, SeaState::Flat, SeaState::Sinusoid, SeaState::Gerstner,
                           SeaState::Stokes};
  const char* seaNames[] = {"random", "flat", "sinusoid", "gerstner", "stokes"};

  // Run files: every sea state, following seas, the old layout.
  for (int i = 0; i < 5; ++i) {
    seeds.Add("run_file", std::string("sea-") + seaNames[i], RunFileBytes(RunIn(seas[i])));
  }
  seeds.Add("run_file", "stokes-following", RunFileBytes(RunIn(SeaState::Stokes, false)));
  seeds.Add("run_file", "old-layout", RunFileBytes(RunIn(SeaState::Sinusoid), true));

  // Parametric boats of every hull type, two special forms, and the spline boats and the
  // slope-table boat with their tables after the record.
  for (int type = 1; type <= 6; ++type) {
    BoatRecord boat = test::SampleBoat();
    boat.HullType = static_cast<std::int16_t>(type);
    seeds.Add("boat_file", "type-" + std::to_string(type), BoatBytes(boat));
  }
  BoatRecord exact = test::SampleBoat();
  exact.AA = 1;
  exact.DeckExpA = 1;
  seeds.Add("boat_file", "aa-one", BoatBytes(exact));
  BoatRecord bent = test::SampleBoat();
  bent.KeelBend = 0.1f;
  seeds.Add("boat_file", "keel-bend", BoatBytes(bent));

  const std::vector<double> hullX = test::SmallHullX();
  const std::vector<double> slopeX = {0, 8, 16, 24, 32, 40};  // the sample boat's length
  const std::string slopeTable = test::TableText(test::SlopeRows(slopeX));
  BoatRecord sloped = test::SampleBoat();
  sloped.HullType = 4;
  sloped.SlopeTables = 1;
  SetSplineFileName(sloped, "SLOPE.TXT");
  seeds.Add("boat_file", "slope-table", BoatBytes(sloped) + slopeTable);

  struct Variant {
    const char* name;
    SplineVariant variant;
    std::uint8_t flagA, flagB;
  };
  const Variant variants[] = {{"first", SplineVariant::First, 0, 0},
                              {"second", SplineVariant::Second, 1, 0},
                              {"third", SplineVariant::Third, 1, 1}};
  std::vector<BoatRecord> splineBoats;
  std::vector<std::string> splineTables;
  for (const Variant& v : variants) {
    BoatRecord boat = test::SampleBoat();
    boat.HullType = 7;
    boat.SplineFlagA = v.flagA;
    boat.SplineFlagB = v.flagB;
    SetSplineFileName(boat, "HULL.TXT");
    const std::string table = test::TableText(test::HullRows(v.variant, hullX));
    seeds.Add("boat_file", std::string("spline-") + v.name, BoatBytes(boat) + table);
    splineBoats.push_back(boat);
    splineTables.push_back(table);

    // The offset-table target: a selector byte, then the table.
    const char selector = static_cast<char>(&v - variants);
    seeds.Add("offset_table", std::string("spline-") + v.name, selector + table);
    std::vector<double> longX = {-0.75};
    for (int i = 0; i <= 20; ++i) {
      longX.push_back(i * 1.5);
    }
    seeds.Add("offset_table", std::string("spline-long-") + v.name,
              selector + test::TableText(test::HullRows(v.variant, longX)));
  }
  seeds.Add("offset_table", "slope", '\3' + slopeTable);

  // Time histories: shorter than the track window, longer with the smoothing running, steps
  // of several records, and stored indices that do not match.
  const auto wavy = WavySteps(40, 0.25);
  const HistoryHeader wavyHeader = test::MakeHeader(39, 11, 0.0, wavy.back().t);
  const std::string wavyBytes = HistoryBytes(wavyHeader, wavy);
  seeds.Add("history", "wavy", wavyBytes);
  seeds.Add("history", "short",
            HistoryBytes(test::MakeHeader(4, 11, 0.0, 0.4), test::SteadySteps(5, 0.1)));
  seeds.Add("history", "three-records",
            HistoryBytes(test::MakeHeader(39, 28, 0.0, wavy.back().t), wavy));
  auto shifted = wavy;
  shifted[7].jt = 70;
  seeds.Add("history", "jt-mismatch", HistoryBytes(wavyHeader, shifted));

  // Whole runs for the viewer: every sea state over the sample boat, the spline boats and the
  // slope-table boat.
  const std::string sample = BoatBytes(test::SampleBoat());
  for (int i = 0; i < 5; ++i) {
    seeds.Add("viewer", std::string("sample-") + seaNames[i],
              JoinParts({RunFileBytes(RunIn(seas[i])), sample, wavyBytes}));
  }
  for (std::size_t k = 0; k < splineBoats.size(); ++k) {
    seeds.Add("viewer", std::string("spline-") + variants[k].name,
              JoinParts({RunFileBytes(RunIn(SeaState::Gerstner)), BoatBytes(splineBoats[k]),
                         wavyBytes, splineTables[k]}));
  }
  seeds.Add("viewer", "slope-table",
            JoinParts({RunFileBytes(RunIn(SeaState::Stokes, false)), BoatBytes(sloped), wavyBytes,
                       slopeTable}));
  // The old run-file layout, steps of three records, stored indices that do not match.
  seeds.Add("viewer", "old-layout-three-records",
            JoinParts({RunFileBytes(RunIn(SeaState::Random), true), sample,
                       HistoryBytes(test::MakeHeader(39, 28, 0.0, wavy.back().t), wavy)}));
  seeds.Add("viewer", "jt-mismatch",
            JoinParts({RunFileBytes(RunIn(SeaState::Sinusoid)), sample,
                       HistoryBytes(wavyHeader, shifted)}));
}

// Appends the bytes of `v` to `out`.
template <typename T>
void Put(std::string& out, T v) {
  out.append(reinterpret_cast<const char*>(&v), sizeof v);
}

// An input of the analysis target (see fuzz_analysis.cpp): a mode byte (bit 0 raw times, bit 1 a
// raw range, bits 2-3 the sea), the range (two times, or two step indices as the doubles' bits),
// the unit exponent of the time increments, then each step's time (a double, or an increment
// of whole units) and its heave, acceleration, pitch, position and speed as singles.
std::string AnalysisSeed(std::uint8_t mode, double t0, double t1, std::uint8_t unitExponent,
                         const std::vector<test::Step>& steps, double unit) {
  std::string out;
  Put(out, mode);
  if ((mode & 2) != 0) {
    Put(out, t0);
    Put(out, t1);
  } else {
    Put(out, std::uint64_t{0});
    Put(out, std::uint64_t(steps.size() - 1));
  }
  Put(out, unitExponent);
  double before = 0;
  for (const test::Step& step : steps) {
    if ((mode & 1) != 0) {
      Put(out, step.t);
    } else {
      Put(out, static_cast<std::int16_t>(std::lround((step.t - before) / unit)));
      before = step.t;
    }
    for (const int k : {0, 2, 3, 6, 7}) {
      Put(out, step.values[std::size_t(k)]);
    }
  }
  return out;
}

// An input of the export-schedule target (see fuzz_export_schedule.cpp): a mode byte (bits 0-3:
// the start, end, rate and multiplier as raw doubles, else as hundredths in 32 bits; bit 4: raw
// step times, else increments of a hundredth in 16 bits), those four values, then the times.
std::string ScheduleSeed(double t0, double t1, double fps, double multiplier,
                         const std::vector<double>& times) {
  std::string out;
  Put(out, std::uint8_t{0});
  for (const double v : {t0, t1, fps, multiplier}) {
    Put(out, static_cast<std::int32_t>(std::lround(v * 100)));
  }
  double before = 0;
  for (const double t : times) {
    Put(out, static_cast<std::int16_t>(std::lround((t - before) * 100)));
    before = t;
  }
  return out;
}

void AnalysisSeeds(SeedWriter& seeds) {
  // 300 steps 0.01 s apart of the wavy boat: in a flat, a sinusoidal and a random sea, by
  // increments of 0.01 s (unit exponent 4: 1e-2 s) and as raw times over a raw range.
  const auto wavy = WavySteps(300, 0.01);
  const char* seaNames[] = {"flat", "sinusoid", "random"};
  for (std::uint8_t sea = 0; sea < 3; ++sea) {
    const auto bits = static_cast<std::uint8_t>(sea << 2);
    seeds.Add("analysis", std::string("even-") + seaNames[sea],
              AnalysisSeed(bits, 0, 0, 4, wavy, 0.01));
    seeds.Add("analysis", std::string("raw-") + seaNames[sea],
              AnalysisSeed(bits | 3, 0.5, 2.5, 4, wavy, 0.01));
  }
  // The hostile times: a gap at the end, a time that stands still, one that runs backwards.
  auto gap = wavy;
  gap.back().t = 2000.0;
  seeds.Add("analysis", "gap-at-the-end", AnalysisSeed(7, 0, 2000, 4, gap, 0.01));
  auto still = wavy;
  still[150].t = still[149].t;
  seeds.Add("analysis", "standing-still", AnalysisSeed(5, 0, 3, 4, still, 0.01));
  auto back = wavy;
  back[200].t -= 1.0;
  seeds.Add("analysis", "backwards", AnalysisSeed(5, 0, 3, 4, back, 0.01));

  // Schedules: 25 frames a second over 2 s of steps 0.01 s apart, in slow motion, and over
  // steps that stand still.
  std::vector<double> times;
  for (int i = 0; i <= 200; ++i) {
    times.push_back(i * 0.01);
  }
  seeds.Add("export_schedule", "25fps", ScheduleSeed(0, 2, 25, 1, times));
  seeds.Add("export_schedule", "slow-motion", ScheduleSeed(0.5, 1.5, 30, 4, times));
  auto standing = times;
  standing[100] = standing[99];
  seeds.Add("export_schedule", "standing-still", ScheduleSeed(0, 2, 10, 0.25, standing));
}

// A time history thinned to at most `steps` steps spread over the whole run (every k-th step,
// renumbered), so that a seed of a few kilobytes still spans the track window and the run's
// motion. The header's LastStep and EndTime follow; a file the reader refuses stays as it is.
std::string ThinHistory(const std::string& bytes, int steps) {
  HistoryHeader header;
  if (bytes.size() < kHistoryRecordSize) {
    return bytes;
  }
  std::memcpy(&header, bytes.data(), kHistoryRecordSize);
  if (header.LastValue < 0 || header.LastValue > kMaxLastValue || header.LastStep < 0) {
    return bytes;
  }
  const std::size_t stepBytes =
      static_cast<std::size_t>(BlocksPerStep(header.LastValue)) * kHistoryRecordSize;
  const std::int64_t total = std::int64_t{header.LastStep} + 1;
  if (bytes.size() < kHistoryRecordSize + static_cast<std::size_t>(total) * stepBytes) {
    return bytes;
  }
  const std::int64_t stride = (total + steps - 1) / steps;
  std::string thin(kHistoryRecordSize, '\0');
  std::int32_t kept = 0;
  double endTime = 0;
  for (std::int64_t jt = 0; jt < total; jt += stride, ++kept) {
    std::string step =
        bytes.substr(kHistoryRecordSize + static_cast<std::size_t>(jt) * stepBytes, stepBytes);
    std::memcpy(step.data(), &kept, sizeof kept);  // the step's JT: its new position
    std::memcpy(&endTime, step.data() + offsetof(HistorySampleRecord, T), sizeof endTime);
    thin += step;
  }
  header.LastStep = kept - 1;
  header.EndTime = endTime;
  std::memcpy(thin.data(), &header, kHistoryRecordSize);
  return thin;
}

// Every run of a folder of demo runs (run file, boat, offset table, history thinned).
int DemoSeeds(SeedWriter& seeds, const fs::path& folder) {
  int runs = 0;
  for (const auto& entry : fs::directory_iterator(folder)) {
    const fs::path& path = entry.path();
    std::string ext = path.extension().string();
    for (char& c : ext) {
      c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    }
    if (ext != ".VRD") {
      continue;
    }
    const std::string name = "demo-" + path.stem().string();
    RunParams run;
    BoatRecord boat;
    try {
      ReadRunFile(path, run);
      ReadBoatFile(ResolveName(folder, FileNameOnly(BoatFileName(run))), boat);
    } catch (const InOutError& e) {
      std::fprintf(stderr, "vrd_fuzz_seeds: %s skipped: %s\n", path.string().c_str(), e.what());
      continue;
    }
    const std::string runBytes = FileBytes(path);
    const std::string boatBytes = FileBytes(ResolveName(folder, FileNameOnly(BoatFileName(run))));
    const std::string tableName = FileNameOnly(SplineName(boat));
    const fs::path tablePath = tableName.empty() ? fs::path() : ResolveName(folder, tableName);
    std::error_code ec;
    const std::string table = fs::is_regular_file(tablePath, ec) ? FileBytes(tablePath) : "";
    const fs::path pts = ResolvePath(path.parent_path() / (path.stem().string() + ".PTS"));
    const std::string history = ThinHistory(FileBytes(pts), kDemoSteps);

    seeds.Add("run_file", name, runBytes);
    seeds.Add("boat_file", name, boatBytes + table);
    if (!table.empty()) {
      const char selector =
          boat.HullType >= 7 ? static_cast<char>(static_cast<int>(VariantOf(boat))) : '\3';
      seeds.Add("offset_table", name, selector + table);
    }
    seeds.Add("history", name, history);
    seeds.Add("viewer", name, JoinParts({runBytes, boatBytes, history, table}));
    ++runs;
  }
  return runs;
}

}  // namespace
}  // namespace vrd::fuzz

int main(int argc, char** argv) {
  if (argc < 2 || argc > 3) {
    std::fprintf(stderr, "usage: vrd_fuzz_seeds OUT [DEMO_FOLDER]\n");
    return 2;
  }
  vrd::fuzz::SeedWriter seeds{std::filesystem::path(argv[1])};
  vrd::fuzz::FixtureSeeds(seeds);
  vrd::fuzz::AnalysisSeeds(seeds);
  int demoRuns = 0;
  if (argc == 3) {
    demoRuns = vrd::fuzz::DemoSeeds(seeds, argv[2]);
  }
  std::printf("vrd_fuzz_seeds: %d seeds (%d demo runs) in %s\n", seeds.Count(), demoRuns, argv[1]);
  return 0;
}
