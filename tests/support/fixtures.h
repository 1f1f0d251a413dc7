// Test fixtures written from field values: temporary folders, the sample boat, runs and time
// histories. Nothing here is a committed binary blob.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "files/history.h"
#include "files/records.h"

namespace vrd::test {

// A fresh folder under the system's temporary folder, removed with everything in it.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::filesystem::path& Path() const { return path_; }
  std::filesystem::path operator/(const std::string& name) const { return path_ / name; }

 private:
  std::filesystem::path path_;
};

// The sample boat used throughout the hull tests: HullType 2, Beam 12, KeelDepth 6, ... (the
// numbers 0.65, 0.3 and 0.1 as their nearest float32 values).
BoatRecord SampleBoat();

// A run over the sample boat: flat sea, 40 stations, boat file "SAMPLE.BOT".
RunParams SampleRun();

// The sample run in waves of sea state `waves` (the stored Waves: 0 random, 2 sinusoidal, 3
// trochoidal, 4 Stokes): 2 ft high and 40 ft long (steepness 0.05) in head seas; a random sea
// of 5 components, a Stokes sea of 5 terms. The sinusoidal sea by default, so that the sea line
// differs from frame to frame.
RunParams SampleRunInWaves(std::int16_t waves = 2);

// One step of a time history: its stored JT, time and values.
struct Step {
  std::int32_t jt = 0;
  double t = 0;
  std::vector<float> values;  // Values 0.. (missing ones are 0)
};

// A header for `lastStep` + 1 steps of `lastValue` + 1 values from `start` to `end` seconds.
HistoryHeader MakeHeader(int lastStep, int lastValue = 11, double start = 0, double end = 0);

// Writes a time history: the header, then the steps (each padded to BlocksPerStep records).
void WriteHistory(const std::filesystem::path& path, const HistoryHeader& header,
                  const std::vector<Step>& steps);

// A time history written block by block, as a simulation writes a run it is computing: the
// header (which may promise more steps than are ever written), then steps appended on request,
// each block handed to the file at once.
class GrowingHistory {
 public:
  GrowingHistory(const std::filesystem::path& path, const HistoryHeader& header);
  void Append(const std::vector<Step>& steps);

 private:
  HistoryWriter writer_;
};

// Steps 0..n-1 at `dt` apart, a level boat at `z` ft running at `speed` ft/s (Values[6] the
// position, Values[7] the speed, Values[8] 2000 so that no surface tilt applies).
std::vector<Step> SteadySteps(int n, double dt, float speed = 20.0f, float z = 0.0f);

// Writes a whole run `name` (.VRD, .BOT, .PTS, .TXT) into `dir`; returns the .VRD path.
std::filesystem::path WriteRunFiles(const std::filesystem::path& dir, const std::string& name,
                                    const RunParams& run, const BoatRecord& boat,
                                    const std::vector<Step>& steps,
                                    const std::string& caseText = "A test case.\n");

// Writes raw bytes (for truncated and hostile files).
void WriteBytes(const std::filesystem::path& path, const std::vector<std::uint8_t>& bytes);
std::vector<std::uint8_t> ReadBytes(const std::filesystem::path& path);

}  // namespace vrd::test
