// The delivered set of runs: which boat runs in which sea, how fast and for how long, what each
// case shows, and the writing of the whole set (boats, offset tables, run files, time
// histories and case descriptions) into one folder.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "demo/motion.h"
#include "sea/sea.h"

namespace vrd::demo {

struct DemoRunSpec {
  std::string Name;      // base name, 8.3 capitals: the files are Name.VRD, .PTS and .TXT
  std::string BoatFile;  // one of DemoBoats()
  std::string Title;     // first line of the case description
  SeaState Sea = SeaState::Flat;
  float WaveHeight = 0;     // ft (random sea: significant height)
  float WaveLength = 0;     // ft (random sea: significant length); steepness = height / length
  bool Head = true;         // head seas; false: following seas
  int Components = 0;       // random sea
  int StokesTerms = 0;      // Stokes sea
  float PriorDuration = 0;  // s, how long the random sea has been running at the start
  bool TankTest = false;    // the run is a towing-tank test
  bool OldLayout = false;   // write the run file in the old layout (no Version, DofMode)
  double Duration = 20;     // s
  double Dt = 0.01;         // s, time step
  MotionSettings Motion;
  std::string LookAt;  // what the case shows, for the case description
  // A run of the design series: its heave and pitch response is tuned (Motion.NaturalPeriod is
  // found, not given) so that the mean of its highest tenth of impacts is what
  // SeriesImpactA110G gives for its boat, speed, trim and sea.
  bool FollowsImpactRelation = false;
};

// The delivered runs, in the order of their names (D01... to D10...).
std::vector<DemoRunSpec> DemoRuns();

// The subfolder of the set that holds the design series, with the series' own boat file.
inline constexpr const char* kSeriesFolder = "series";

// The delivered design series, in the order of their names: one hull (SeriesBoatFile) in random
// head seas of 1, 2, 3 and 4 ft significant height at 15, 20, 25, 30 and 35 kt, each run long
// enough for at least 100 impacts ("H1FT15KT" ... "H4FT35KT").
std::vector<DemoRunSpec> SeriesRuns();
inline constexpr const char* kSeriesBoatFile = "PATROL40.BOT";

// What the mean of the highest tenth of a planing hull's impacts at its centre of gravity depends
// on in the empirical relation for planing hulls in irregular head seas (SeriesImpactA110G).
struct PlaningImpactCase {
  double SignificantHeightFt = 0;  // ft, H1/3
  double SpeedKnots = 0;           // kt, V
  double LengthFt = 0;             // ft, L
  double BeamFt = 0;               // ft, b, the chine beam
  double TrimDeg = 0;              // deg, tau, the running trim
  double DeadriseDeg = 0;          // deg, beta, at the transom
  double WeightLb = 0;             // lb, the displacement
};

// The mean of the highest tenth of the impacts at the centre of gravity, g, by Savitsky and
// Brown's empirical relation for planing hulls:
//   n_1/10 = 0.0104 (H1/3 / b + 0.084) (tau / 4) (5/3 - beta / 30) (V / sqrt(L))^2 (L / b) / C_D,
// with V in knots, L and b in ft, tau and beta in degrees and the load coefficient
// C_D = Delta / (w b^3), w = 64 lb/ft^3 (sea water).
double SeriesImpactA110G(const PlaningImpactCase& c);

// Index of the last step of a run: Duration / Dt, rounded.
int LastStepOf(const DemoRunSpec& spec);

struct WrittenRun {
  std::string Name;
  int Steps = 0;             // LastStep + 1
  std::uintmax_t Bytes = 0;  // of the run's .VRD, .PTS and .TXT together
  // A run of the design series: the A1/10 it was tuned to and the natural period that gives it.
  double TargetA110G = 0;     // g
  double NaturalPeriodS = 0;  // s
};

struct DemoSet {
  std::vector<std::string> Files;  // every file written, in order ("series/..." in the series)
  std::vector<WrittenRun> Runs;
  std::vector<WrittenRun> Series;  // the design series, in kSeriesFolder
};

// Writes the whole set into `folder` (created when missing): every sample boat with its table,
// then every run, then the design series with its boat into `folder`/kSeriesFolder. Deterministic:
// the same bytes on every call. Throws std::runtime_error when a run would make the viewer show a
// message (the set must open without one), InOutError when a file cannot be written.
DemoSet MakeDemo(const std::filesystem::path& folder);

}  // namespace vrd::demo
