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
};

// The delivered runs, in the order of their names (D01... to D10...).
std::vector<DemoRunSpec> DemoRuns();

// Index of the last step of a run: Duration / Dt, rounded.
int LastStepOf(const DemoRunSpec& spec);

struct WrittenRun {
  std::string Name;
  int Steps = 0;             // LastStep + 1
  std::uintmax_t Bytes = 0;  // of the run's .VRD, .PTS and .TXT together
};

struct DemoSet {
  std::vector<std::string> Files;  // every file written, in order
  std::vector<WrittenRun> Runs;
};

// Writes the whole set into `folder` (created when missing): every sample boat with its table,
// then every run. Deterministic: the same bytes on every call. Throws std::runtime_error when a
// run would make the viewer show a message (the set must open without one), InOutError when a
// file cannot be written.
DemoSet MakeDemo(const std::filesystem::path& folder);

}  // namespace vrd::demo
