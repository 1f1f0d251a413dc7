// Writing the delivered set: the boats with their tables, then every run's run file, time
// history and case description; see demo.h. Each run is prepared exactly as the viewer prepares
// it (the boat read back from the written file, its tables read from the folder), so that the
// motion follows the very hull and sea that the viewer draws.
#include <algorithm>
#include <array>
#include <cmath>
#include <fstream>
#include <numbers>
#include <optional>
#include <stdexcept>

#include "analysis/run_plots.h"
#include "analysis/stats.h"
#include "core/errors.h"
#include "core/numbers.h"
#include "core/parallel.h"
#include "demo/boats.h"
#include "demo/demo.h"
#include "files/data_files.h"
#include "files/history.h"
#include "files/names.h"
#include "hull/hull.h"
#include "run/scene.h"

namespace vrd::demo {

namespace {

namespace fs = std::filesystem;

constexpr double kKnotsPerFtS = 3600.0 / 6072.0;
constexpr double kRadToDeg = 180.0 / std::numbers::pi;
constexpr std::uint8_t kCurrentLayout = 88;  // Version of a current-layout run file
constexpr int kLastValue = 11;               // Values 0..11: one 64-byte record per step
// Case descriptions are wrapped at this width. The viewer shows them in a proportional font
// in a box of about 90 characters, so lines carry no hanging indents that would not line up.
constexpr std::size_t kWrapColumn = 80;

// Water properties at 59 deg F: sea water for the runs at sea, fresh water in the tank.
constexpr float kSeaDensity = 1.9905f;         // slug/ft^3
constexpr float kFreshDensity = 1.9384f;       // slug/ft^3
constexpr float kSeaViscosity = 1.2817e-5f;    // ft^2/s
constexpr float kFreshViscosity = 1.2791e-5f;  // ft^2/s
// Thrust of a planing hull at speed: its resistance is about a sixth of its weight.
constexpr double kThrustPerWeight = 0.16;

void WriteText(const fs::path& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << text;
  out.close();
  if (!out) {
    throw InOutError("Cannot write file", path.string());
  }
}

// Fails the making of the set on the first message: a delivered run must open without one.
void RequireNoMessages(const std::vector<std::string>& log, const std::string& what) {
  if (!log.empty()) {
    throw std::runtime_error(what + " raises the message \"" + log.front() + "\"");
  }
}

// A run as the viewer prepares it: its record and the scene of the boat read from the folder.
struct PreparedRun {
  RunParams Run{};
  RunScene Scene;
};

RunParams RunRecord(const DemoRunSpec& spec, const BoatRecord& boat) {
  RunParams r{};
  r.Version = kCurrentLayout;
  r.DofMode = 1;  // three degrees of freedom, thrust prescribed
  SetBoatFileName(r, spec.BoatFile);
  const bool waves = spec.Sea != SeaState::Flat;
  r.WindV = waves ? 12.0f : 0.0f;
  r.WHHS = waves ? spec.WaveHeight : 0.0f;
  r.WSteep = waves ? ToSingle(Divide(spec.WaveHeight, spec.WaveLength)) : 0.0f;
  r.Head = spec.Head ? 1 : 0;
  r.TankT = spec.TankTest ? 1 : 0;
  r.Waves = static_cast<std::int16_t>(spec.Sea);
  r.Stokes = static_cast<std::int16_t>(spec.StokesTerms);
  r.Tmax = static_cast<float>(spec.Duration);
  r.RWvN = static_cast<std::int16_t>(spec.Components);
  r.HyAeroCD = 0.6f;
  r.HyAeroCL = 0.05f;
  r.HyDens = spec.TankTest ? kFreshDensity : kSeaDensity;
  r.HyNu = spec.TankTest ? kFreshViscosity : kSeaViscosity;
  r.RWvTdelay = spec.PriorDuration;
  r.ICV = static_cast<float>(spec.Motion.SpeedKnots);
  const float thrust = static_cast<float>(kThrustPerWeight * boat.Weight);
  r.ThrustCount = 1;
  r.ThrustTable[0] = ThrustPoint{thrust, 0.0f};
  r.ThrustTable[1] = ThrustPoint{thrust, r.Tmax};
  r.StationCount = kDrawnStations;
  return r;
}

PreparedRun Prepare(const fs::path& folder, const DemoRunSpec& spec, Messages& messages) {
  PreparedRun p;
  BoatRecord boat{};
  ReadBoatFile(folder / spec.BoatFile, boat);
  p.Run = RunRecord(spec, boat);
  p.Scene = PrepareScene(
      p.Run, boat, SplineSource{folder, FileNameOnly(SplineName(boat)), spec.BoatFile}, messages);
  return p;
}

// What a run turned out to show, for its case description.
struct RunFacts {
  double PitchMin = 1e300, PitchMax = -1e300;  // deg
  double ZMin = 1e300, ZMax = -1e300;          // ft
  double AccelMin = 1e300, AccelMax = -1e300;  // g
  double SpeedMin = 1e300, SpeedMax = -1e300;  // kt

  void Add(const float* v) {
    PitchMin = std::min(PitchMin, v[3] * kRadToDeg);
    PitchMax = std::max(PitchMax, v[3] * kRadToDeg);
    ZMin = std::min<double>(ZMin, v[0]);
    ZMax = std::max<double>(ZMax, v[0]);
    AccelMin = std::min(AccelMin, v[2] / kGravity);
    AccelMax = std::max(AccelMax, v[2] / kGravity);
    SpeedMin = std::min(SpeedMin, v[7] * kKnotsPerFtS);
    SpeedMax = std::max(SpeedMax, v[7] * kKnotsPerFtS);
  }
};

// Words of `text` in lines of at most kWrapColumn characters.
std::string Wrap(const std::string& text) {
  std::string out, line;
  std::size_t pos = 0;
  while (pos <= text.size()) {
    const std::size_t end = std::min(text.find(' ', pos), text.size());
    const std::string word = text.substr(pos, end - pos);
    pos = end + 1;
    if (line.empty()) {
      line = word;
    } else if (line.size() + 1 + word.size() > kWrapColumn) {
      out += line + "\n";
      line = word;
    } else {
      line += " " + word;
    }
  }
  return out + line + "\n";
}

std::string SeaText(const DemoRunSpec& spec, const PreparedRun& p) {
  const double L = p.Scene.Boat.Length;
  const std::string direction = spec.Head
                                    ? "head seas: the waves run against the boat"
                                    : "following seas: the waves run the same way as the boat";
  const std::string size = Fixed(spec.WaveHeight, 1) + " ft high and " + Fixed(spec.WaveLength, 0) +
                           " ft long (" + Fixed(spec.WaveLength / L, 1) + " boat lengths)";
  switch (spec.Sea) {
    case SeaState::Flat:
      return "flat water.";
    case SeaState::Random:
      return "random sea of " + std::to_string(spec.Components) +
             " component waves, significant height " + Fixed(spec.WaveHeight, 1) +
             " ft, significant length " + Fixed(spec.WaveLength, 0) + " ft, running for " +
             Fixed(spec.PriorDuration, 0) + " s before the run starts; " + direction + ".";
    case SeaState::Sinusoid:
      return "sinusoidal waves " + size + "; " + direction + ".";
    case SeaState::Gerstner:
      return "trochoidal (Gerstner) waves " + size + "; " + direction + ".";
    case SeaState::Stokes:
      return "Stokes waves of " + std::to_string(spec.StokesTerms) + " terms, " + size + "; " +
             direction + ".";
  }
  return "";
}

// Time between two crests met by the boat, s: the wavelength over the speed of the boat
// relative to the crests (V + c in head seas, |V - c| in following seas); 0 when there is no
// single wave to meet.
double EncounterPeriod(const DemoRunSpec& spec, const PreparedRun& p) {
  double c = 0;  // ft/s, phase speed of the crests
  switch (spec.Sea) {
    case SeaState::Sinusoid:
      c = p.Scene.Sea.WaveOmega / p.Scene.Sea.WaveNum;
      break;
    case SeaState::Gerstner:
    case SeaState::Stokes:
      c = std::abs(p.Scene.Sea.PhaseSpeed);
      break;
    case SeaState::Flat:
    case SeaState::Random:
      return 0;
  }
  const double V = spec.Motion.SpeedKnots / kKnotsPerFtS;
  const double relative = spec.Head ? V + c : std::abs(V - c);
  return relative > 0 ? p.Scene.Sea.WaveLength / relative : 0;
}

// The hull as the case descriptions and the impact relation measure it: its chine beam (the
// widest drawn section) and its deadrise at the transom.
struct HullMeasures {
  double BeamFt = 0;
  double DeadriseDeg = 0;
};

HullMeasures MeasureHull(const PreparedRun& p) {
  HullMeasures m;
  for (const HullSection& s : p.Scene.Stations) {
    m.BeamFt = std::max(m.BeamFt, 2 * s.ChineHalfBreadth);
  }
  const HullSection& transom = p.Scene.Stations[kDrawnStations];
  m.DeadriseDeg =
      std::atan2(transom.KeelZ - transom.Chine2Z, transom.Chine2HalfBreadth) * kRadToDeg;
  return m;
}

// The A1/10 the impact relation gives a run of the design series: its boat, speed, running trim
// and sea.
double RelationA110(const DemoRunSpec& spec, const PreparedRun& p) {
  const HullMeasures hull = MeasureHull(p);
  return SeriesImpactA110G(PlaningImpactCase{spec.WaveHeight, spec.Motion.SpeedKnots,
                                             p.Scene.Boat.Length, hull.BeamFt, spec.Motion.TrimDeg,
                                             hull.DeadriseDeg, p.Scene.Boat.Weight});
}

// The steps of a run simulated in memory: a trial of its tuning, and what is written once its
// trial is accepted.
struct SimulatedRun {
  InitialState Initial;
  std::vector<std::array<float, kLastValue + 1>> Steps;  // Values 0..11 of every step
  double A110 = 0;                                       // g, as the statistics read it
};

// The run simulated with its settings as they stand, its steps kept, its accelerations read as
// the statistics read them (PlotQuantities) for its A1/10.
SimulatedRun Simulate(const PreparedRun& p, const DemoRunSpec& spec, Messages& messages) {
  SimulatedRun r;
  const int lastStep = LastStepOf(spec);
  RunSeries series;
  r.Steps.reserve(static_cast<std::size_t>(lastStep) + 1);
  for (std::vector<double>* v :
       {&series.T, &series.SpeedKt, &series.HeaveFt, &series.PitchDeg, &series.AccelG}) {
    v->reserve(static_cast<std::size_t>(lastStep) + 1);
  }
  const MotionInputs in{&p.Scene.Boat, &p.Scene.Hull, &p.Scene.Stations, &p.Scene.Sea};
  r.Initial = SimulateMotion(
      in, spec.Motion, spec.Dt, lastStep,
      [&](int, double t, const float* values) {
        std::copy_n(values, kLastValue + 1, r.Steps.emplace_back().begin());
        const auto q = PlotQuantities(values);
        series.T.push_back(t);
        series.SpeedKt.push_back(q[0]);
        series.HeaveFt.push_back(q[1]);
        series.PitchDeg.push_back(q[2]);
        series.AccelG.push_back(q[3]);
      },
      messages);
  r.A110 = ComputeRunStats(series).Impacts.A1_10G.value_or(0.0);
  return r;
}

// Tolerance of a tuned A1/10 and the trials it may take: the A1/10 of a run of 300 s is itself
// uncertain by a few per cent, so 2 % is as close as is worth having.
constexpr double kTuneTolerance = 0.02;
constexpr int kMaxTrials = 10;
// The natural periods tried, s: from a response stiffer than a planing hull's at its top speed
// to one softer than at its lowest.
constexpr double kShortestPeriod = 0.2;
constexpr double kLongestPeriod = 8;

// Where the search for a run's natural period starts: the run tuned before it in the same sea,
// one speed slower, whose period and the power of the A1/10 in it carry over, or T = 1 s and the
// power -2 for the first.
struct TuneStart {
  double PeriodS = 1.0;  // s
  double TargetG = 0;    // g, the A1/10 that period gave (0: no run before)
  double Power = -2.0;   // d ln A1/10 / d ln T
};

// Sets spec.Motion.NaturalPeriod so that the run's A1/10 is `target` g, and returns the trial
// that gives it (its steps are the run's); `start` becomes the start of the next run's search. A
// softer response (a longer natural period) follows the waves less and is thrown about less, so
// the A1/10 falls as the period grows, roughly as a power p of it (A ~ T^p), which the search
// follows: from the run before, T = T_before (target / A_before)^(1/p), then secant steps on
// ln A1/10 against ln T. Throws std::runtime_error when no period within kShortestPeriod ..
// kLongestPeriod gives it.
SimulatedRun TunePeriod(const PreparedRun& p, DemoRunSpec& spec, double target, TuneStart& start,
                        Messages& messages) {
  const auto close = [&](const SimulatedRun& r) {
    return std::abs(r.A110 / target - 1) <= kTuneTolerance;
  };
  // The period where A1/10 reaches the target from a trial (t, a) along the power `power`;
  // where a slope between trials is not negative (a resonance between them, or no impacts) the
  // power the search has stands in for it.
  double power = start.Power;
  const auto towards = [&](double t, double a) {
    return std::clamp(t * std::exp((std::log(target) - std::log(std::max(a, 1e-6))) / power),
                      kShortestPeriod, kLongestPeriod);
  };
  double t0 = start.TargetG > 0 ? towards(start.PeriodS, start.TargetG) : start.PeriodS;
  spec.Motion.NaturalPeriod = t0;
  SimulatedRun r0 = Simulate(p, spec, messages);
  for (int trial = 1; trial < kMaxTrials && !close(r0); ++trial) {
    const double t1 = towards(t0, r0.A110);
    spec.Motion.NaturalPeriod = t1;
    SimulatedRun r1 = Simulate(p, spec, messages);
    const double a0 = r0.A110, a1 = r1.A110;
    if (a0 > 0 && a1 > 0 && a1 != a0 && t1 != t0) {
      const double slope = std::log(a1 / a0) / std::log(t1 / t0);
      power = slope < -0.1 ? slope : power;
    }
    t0 = t1;
    r0 = std::move(r1);
  }
  if (!close(r0)) {
    throw std::runtime_error(spec.Name + ": no natural period gives the A1/10 of " +
                             Fixed(target, 3) + " g that the impact relation asks for");
  }
  spec.Motion.NaturalPeriod = t0;
  start = TuneStart{t0, r0.A110, power};
  return r0;
}

std::string CaseText(const DemoRunSpec& spec, const DemoBoat& demoBoat, const PreparedRun& p,
                     const RunFacts& f) {
  const BoatRecord& b = p.Scene.Boat;
  const HullMeasures hull = MeasureHull(p);
  const double beam = hull.BeamFt;
  const double deadrise = hull.DeadriseDeg;
  const int lastStep = LastStepOf(spec);

  std::string boat = spec.BoatFile + ", " + demoBoat.Title + ": length " + Fixed(b.Length, 1) +
                     " ft, chine beam " + Fixed(beam, 1) + " ft, deadrise " + Fixed(deadrise, 0) +
                     " deg at the transom";
  if (!demoBoat.TableFile.empty()) {
    boat += (HullFormOf(b) == HullForm::Spline ? "; hull from the offset table "
                                               : "; bottom shape from the slope table ") +
            demoBoat.TableFile;
  }
  const std::string speed =
      Accelerates(spec.Motion)
          ? "accelerating from " + Fixed(spec.Motion.StartKnots, 0) + " kt to a top speed of " +
                Fixed(spec.Motion.SpeedKnots, 0) + " kt (hump at " +
                Fixed(kHumpFroude * std::sqrt(kGravity * b.Length) * kKnotsPerFtS, 1) +
                " kt, trim there " + Fixed(spec.Motion.HumpTrimDeg, 1) + " deg, planing trim " +
                Fixed(spec.Motion.TrimDeg, 1) + " deg)"
          : Fixed(spec.Motion.SpeedKnots, 0) + " kt";
  std::string run = speed + ", " + Fixed(spec.Duration, 0) + " s at steps of " + Fixed(spec.Dt, 3) +
                    " s (" + GroupThousands(static_cast<std::uint64_t>(lastStep) + 1) + " steps).";
  if (const double te = EncounterPeriod(spec, p); te > 0) {
    run += " A crest is met every " + Fixed(te, 1) + " s.";
  }
  if (spec.TankTest) {
    run += " Towing-tank test in fresh water.";
  }
  if (spec.OldLayout) {
    run += " Run file in the old layout.";
  }
  if (spec.FollowsImpactRelation) {
    const double load = b.Weight / (64 * beam * beam * beam);
    run += " Running trim " + Fixed(spec.Motion.TrimDeg, 1) + " deg, load coefficient " +
           Fixed(load, 3) + ": the relation gives an A1/10 of " + Fixed(RelationA110(spec, p), 3) +
           " g, which a natural period of heave and pitch of " +
           Fixed(spec.Motion.NaturalPeriod, 3) + " s gives this run.";
  }
  const std::string motion = "pitch " + Fixed(f.PitchMin, 1) + " to " + Fixed(f.PitchMax, 1) +
                             " deg (bow up), centre of gravity " + Fixed(f.ZMin, 2) + " to " +
                             Fixed(f.ZMax, 2) + " ft above mean sea level, vertical acceleration " +
                             Fixed(f.AccelMin, 2) + " to " + Fixed(f.AccelMax, 2) + " g, speed " +
                             Fixed(f.SpeedMin, 1) + " to " + Fixed(f.SpeedMax, 1) + " kt.";

  // What to look at comes first: the viewer's box shows the first seven lines or so.
  std::string text = spec.Name + ": " + spec.Title + "\n\n";
  text += Wrap(spec.LookAt) + "\n";
  text += Wrap("Boat: " + boat + ".");
  text += Wrap("Sea: " + SeaText(spec, p));
  text += Wrap("Run: " + run);
  text += Wrap("Motion: " + motion);
  return text;
}

// Writes a boat's table and its record, the record as the simulation leaves it: prepared, with
// the derived fields (and, for a spline hull, the dimensions taken from its table) filled in.
void WriteBoat(const fs::path& folder, const DemoBoat& demoBoat, const std::string& prefix,
               DemoSet& set) {
  if (!demoBoat.TableFile.empty()) {
    WriteText(folder / demoBoat.TableFile, demoBoat.TableText);
    set.Files.push_back(prefix + demoBoat.TableFile);
  }
  std::vector<std::string> log;
  Messages messages;
  messages.AttachLog(&log);
  BoatRecord boat = demoBoat.Boat;
  SplineTables tables{};
  PrepareHull(boat, tables, SplineSource{folder, demoBoat.TableFile, demoBoat.File}, messages);
  RequireNoMessages(log, demoBoat.File);
  WriteBoatFile(folder / demoBoat.File, boat);
  set.Files.push_back(prefix + demoBoat.File);
}

// Creates `folder` when missing.
void MakeFolder(const fs::path& folder) {
  std::error_code ec;
  fs::create_directories(folder, ec);
  if (ec) {
    throw InOutError("Cannot create folder", folder.string() + " (" + ec.message() + ")");
  }
}

// Writes one run into `folder`, its files' names (after `prefix`) appended to `files`; a run of
// the design series starts the search for its period at `start` and leaves there the next's.
WrittenRun WriteRun(const fs::path& folder, DemoRunSpec spec, const std::vector<DemoBoat>& boats,
                    const std::string& prefix, std::vector<std::string>& files, TuneStart& start) {
  std::vector<std::string> log;
  Messages messages;
  messages.AttachLog(&log);
  PreparedRun p = Prepare(folder, spec, messages);
  const int lastStep = LastStepOf(spec);
  WrittenRun written;
  // A run of the design series is simulated in its trials, the last of which it is.
  std::optional<SimulatedRun> tuned;
  if (spec.FollowsImpactRelation) {
    written.TargetA110G = RelationA110(spec, p);
    tuned = TunePeriod(p, spec, written.TargetA110G, start, messages);
    written.NaturalPeriodS = spec.Motion.NaturalPeriod;
  }

  HistoryHeader header{};
  header.FormatMark = kFormatMark;
  header.LastValue = kLastValue;
  header.StartTime = 0;
  header.EndTime = lastStep * spec.Dt;
  header.LastStep = lastStep;
  const std::string title = "VRDView2 demo run " + spec.Name;
  header.HeaderText[0] = static_cast<std::uint8_t>(std::min<std::size_t>(title.size(), 31));
  std::copy_n(title.begin(), header.HeaderText[0], header.HeaderText + 1);

  const fs::path pts = folder / (spec.Name + ".PTS");
  HistoryWriter history(pts, header);
  RunFacts facts;
  const auto write = [&](int jt, double t, const float* values) {
    history.Add(jt, t, values);
    facts.Add(values);
  };
  InitialState initial;
  if (tuned) {
    for (int jt = 0; jt <= lastStep; ++jt) {
      // At the time SimulateMotion gave the step.
      write(jt, jt * spec.Dt, tuned->Steps[static_cast<std::size_t>(jt)].data());
    }
    initial = tuned->Initial;
  } else {
    const MotionInputs in{&p.Scene.Boat, &p.Scene.Hull, &p.Scene.Stations, &p.Scene.Sea};
    initial = SimulateMotion(in, spec.Motion, spec.Dt, lastStep, write, messages);
  }
  history.Close();
  RequireNoMessages(log, spec.Name);

  RunParams run = p.Run;
  run.ICZG = ToSingle(initial.Z);
  run.ICT = ToSingle(initial.Theta * kRadToDeg);
  run.ICV = ToSingle(initial.V * kKnotsPerFtS);
  const fs::path vrd = folder / (spec.Name + ".VRD");
  WriteRunFile(vrd, run, spec.OldLayout);
  const fs::path txt = folder / (spec.Name + ".TXT");
  WriteText(txt, CaseText(spec, FindBoat(boats, spec.BoatFile), p, facts));
  for (const char* ext : {".VRD", ".PTS", ".TXT"}) {
    files.push_back(prefix + spec.Name + ext);
  }
  written.Name = spec.Name;
  written.Steps = lastStep + 1;
  written.Bytes = fs::file_size(vrd) + fs::file_size(pts) + fs::file_size(txt);
  return written;
}

}  // namespace

DemoSet MakeDemo(const fs::path& folder) {
  MakeFolder(folder);
  DemoSet set;
  const std::vector<DemoBoat> boats = DemoBoats();
  for (const DemoBoat& b : boats) {
    WriteBoat(folder, b, "", set);
  }
  for (const DemoRunSpec& spec : DemoRuns()) {
    TuneStart none;
    set.Runs.push_back(WriteRun(folder, spec, boats, "", set.Files, none));
  }

  // The design series beside them, with its own boat file (boats are looked up in the run's
  // folder). Its runs are tuned by trials: the seas on all cores, the runs of a sea one after
  // another in rising speed, each search starting from the run before. Their files are listed in
  // the order of the runs whichever finishes first.
  const fs::path seriesFolder = folder / kSeriesFolder;
  const std::string prefix = std::string(kSeriesFolder) + "/";
  MakeFolder(seriesFolder);
  WriteBoat(seriesFolder, FindBoat(boats, kSeriesBoatFile), prefix, set);
  const std::vector<DemoRunSpec> series = SeriesRuns();
  set.Series.resize(series.size());
  std::vector<std::vector<std::string>> files(series.size());
  std::vector<std::size_t> seas;  // the first run of each sea
  for (std::size_t i = 0; i < series.size(); ++i) {
    if (i == 0 || series[i].WaveHeight != series[i - 1].WaveHeight) {
      seas.push_back(i);
    }
  }
  RethrowFirst(ForEachOnCores(seas.size(), 0, [&](std::size_t k) {
    const std::size_t end = k + 1 < seas.size() ? seas[k + 1] : series.size();
    TuneStart start;
    for (std::size_t i = seas[k]; i < end; ++i) {
      set.Series[i] = WriteRun(seriesFolder, series[i], boats, prefix, files[i], start);
    }
  }));
  for (const std::vector<std::string>& f : files) {
    set.Files.insert(set.Files.end(), f.begin(), f.end());
  }
  return set;
}

}  // namespace vrd::demo
