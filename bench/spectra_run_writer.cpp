// Writes the run the spectra benchmark reads: the demo's 40 ft patrol boat at 26 kt in a random
// head sea of 40 components, its motions from the demo runs' own motion model, 1,000,000 steps
// 0.01 s apart (or as many as asked). Usage: spectra_run_writer DIR [STEPS]; writes into DIR the
// boat PATROL40.BOT and the run SPEC40 (.VRD, .PTS, .TXT) and prints the run file's path.
#include <charconv>
#include <exception>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <numbers>
#include <string>
#include <vector>

#include "demo/boats.h"
#include "demo/motion.h"
#include "files/data_files.h"
#include "files/history.h"
#include "hull/hull.h"
#include "run/scene.h"

namespace {

namespace fs = std::filesystem;

constexpr double kDt = 0.01;                            // s
constexpr double kKnots = 26;                           // kt
constexpr double kKnotsPerFtS = 3600.0 / 6072.0;        // kt per ft/s
constexpr double kRadToDeg = 180.0 / std::numbers::pi;  // deg per rad

// Every message of the writing is a fault of this program's set-up.
void RequireNone(const std::vector<std::string>& log, const std::string& what) {
  if (!log.empty()) {
    throw std::runtime_error(what + ": " + log.front());
  }
}

// The run's record: the demo runs' settings of a random sea (significant height 2.5 ft, length
// 80 ft, 40 components that have been running for 15 minutes), head seas.
vrd::RunParams RunRecord(const vrd::BoatRecord& boat, int steps) {
  vrd::RunParams r{};
  r.Version = 88;
  r.DofMode = 1;
  vrd::SetBoatFileName(r, "PATROL40.BOT");
  r.WindV = 12;
  r.WHHS = 2.5f;
  r.WSteep = 2.5f / 80.0f;
  r.Head = 1;
  r.Waves = static_cast<std::int16_t>(vrd::SeaState::Random);
  r.RWvN = 40;
  r.RWvTdelay = 900;
  r.Tmax = static_cast<float>((steps - 1) * kDt);
  r.HyAeroCD = 0.6f;
  r.HyAeroCL = 0.05f;
  r.HyDens = 1.9905f;
  r.HyNu = 1.2817e-5f;
  r.ICV = static_cast<float>(kKnots);
  const float thrust = static_cast<float>(0.16 * boat.Weight);
  r.ThrustCount = 1;
  r.ThrustTable[0] = vrd::ThrustPoint{thrust, 0.0f};
  r.ThrustTable[1] = vrd::ThrustPoint{thrust, r.Tmax};
  r.StationCount = 40;
  return r;
}

void Write(const fs::path& folder, int steps) {
  fs::create_directories(folder);
  std::vector<std::string> log;
  vrd::Messages messages;
  messages.AttachLog(&log);

  // The boat as the simulation leaves it: prepared, its derived fields filled in.
  const std::vector<vrd::demo::DemoBoat> boats = vrd::demo::DemoBoats();
  const vrd::demo::DemoBoat& demoBoat = vrd::demo::FindBoat(boats, "PATROL40.BOT");
  const vrd::SplineSource source{folder, "", demoBoat.File};
  vrd::BoatRecord boat = demoBoat.Boat;
  vrd::SplineTables tables{};
  vrd::PrepareHull(boat, tables, source, messages);
  vrd::WriteBoatFile(folder / demoBoat.File, boat);

  vrd::RunParams run = RunRecord(boat, steps);
  vrd::BoatRecord read{};
  vrd::ReadBoatFile(folder / demoBoat.File, read);
  const vrd::RunScene scene = vrd::PrepareScene(run, read, source, messages);

  vrd::HistoryHeader header{};
  header.FormatMark = vrd::kFormatMark;
  header.LastValue = 11;
  header.LastStep = steps - 1;
  header.EndTime = (steps - 1) * kDt;
  vrd::HistoryWriter history(folder / "SPEC40.PTS", header);
  vrd::demo::MotionSettings settings;
  settings.SpeedKnots = kKnots;
  settings.TrimDeg = 3.8;
  settings.TransomImmersion = 1.1;
  const vrd::demo::MotionInputs in{&scene.Boat, &scene.Hull, &scene.Stations, &scene.Sea};
  const vrd::demo::InitialState initial = vrd::demo::SimulateMotion(
      in, settings, kDt, steps - 1,
      [&](int jt, double t, const float* values) { history.Add(jt, t, values); }, messages);
  history.Close();
  RequireNone(log, "SPEC40");

  run.ICZG = static_cast<float>(initial.Z);
  run.ICT = static_cast<float>(initial.Theta * kRadToDeg);
  run.ICV = static_cast<float>(initial.V * kKnotsPerFtS);
  vrd::WriteRunFile(folder / "SPEC40.VRD", run);
  std::ofstream(folder / "SPEC40.TXT")
      << "NAME: Spectra benchmark: 40 ft patrol boat in a random head sea of 40 components\n";
  std::cout << (folder / "SPEC40.VRD").string() << "\n";
}

}  // namespace

int main(int argc, char** argv) {
  int steps = 1000000;
  if (argc < 2 || argc > 3 ||
      (argc == 3 &&
       (std::from_chars(argv[2], argv[2] + std::string(argv[2]).size(), steps).ec != std::errc() ||
        steps < 2))) {
    std::cerr << "usage: spectra_run_writer DIR [STEPS]\n";
    return 2;
  }
  try {
    Write(argv[1], steps);
  } catch (const std::exception& e) {
    std::cerr << "spectra_run_writer: " << e.what() << "\n";
    return 1;
  }
  return 0;
}
