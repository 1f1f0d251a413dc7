// The time-history file (.PTS): a 64-byte header, then BlocksPerStep 64-byte records per step.
// The reader keeps the file open while a run is shown, holds the time of every step in
// StepTimes, and reads any step on demand, positioning directly at its first record.
#pragma once

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/messages.h"
#include "core/regular_file.h"
#include "files/records.h"

namespace vrd {

inline constexpr std::int16_t kFormatMark = 32000;
inline constexpr std::int16_t kMaxLastValue = kValuesPerStep - 1;  // 109

inline constexpr const char* kNoFile = "No file";
inline constexpr const char* kOldFormat = "OLD PTH FILE FORMAT, MUST CONVERT";
inline constexpr const char* kJtError = "PTH JT ERROR!";

// Records per step: the smallest number of 64-byte records that hold the step's index (one
// word), its time (two words) and Values 0..LastValue, counted as LastValue + 5 words.
int BlocksPerStep(int lastValue);

// The open time history. One instance, owned by the viewer.
struct TimeHistory {
  HistoryHeader Header;           // header of the open file; LastStep -1 when none opened
  int BlocksPerStep = 0;          // records per step
  std::vector<double> StepTimes;  // s, T of every step 0..LastStep
  bool HistoryOpen = false;       // true from a successful open until the close
  std::string HistoryBase;        // base name the file was opened under; empty on failure
  std::filesystem::path Path;     // the file that is open
  UniqueFile File;
};

enum class OpenResult {
  Opened,     // StepTimes loaded
  NoFile,     // "No file" shown; HistoryBase empty, Header.LastStep -1
  OldFormat,  // "OLD PTH FILE FORMAT, MUST CONVERT" shown; the program must end
};

// Opens base + ".PTS" (letter case of the extension is not significant), checks the header
// and loads StepTimes. A header that cannot hold a drawable history (LastValue above 109,
// LastStep negative, more steps promised than the file holds, a file shorter than its header, a
// step time that is not a finite number) raises InOutError naming the file and the fault, and
// leaves the history closed.
OpenResult OpenHistory(TimeHistory& h, const std::string& base, Messages& messages);

// Reads step `jt` (0..LastStep): returns its time T and fills values[0..LastValue] of a buffer
// of kValuesPerStep singles. A stored JT that differs from `jt` shows "PTH JT ERROR!" followed
// by the index found, a blank and the index asked for; the step is used as read. Throws
// InOutError for a read past the end of the file.
double ReadStep(TimeHistory& h, int jt, float* values, Messages& messages);

// The fault of a step value that is not a number: kInvalidNumber naming the step and the field
// ("T", "Values[7]"), e.g. "Invalid numeric input (step 12: Values[7] is nan)".
std::string StepValueFault(int jt, const std::string& field, double v);

// Raises InOutError(StepValueFault, the file) when `v` is not finite: for the step values that
// a frame draws or prints and that the track integrates, so that none reaches the picture.
void RequireFiniteStepValue(const TimeHistory& h, int jt, const std::string& field, double v);

// Reads steps first..last in order, in large blocks, calling `visit` for each with its time and
// values; the same checks and messages as ReadStep. For passes over a whole run.
using StepVisitor = std::function<void(int jt, double t, const float* values)>;
void ReadSteps(TimeHistory& h, int first, int last, const StepVisitor& visit, Messages& messages);

// Closes the file and frees StepTimes; the header keeps its contents.
void CloseHistory(TimeHistory& h);

// Writes a time history step by step (tests, benchmarks and the demo runs).
class HistoryWriter {
 public:
  // Writes the header; throws InOutError when the file cannot be created.
  HistoryWriter(const std::filesystem::path& path, const HistoryHeader& header);
  // Appends one step: JT, T and values[0..LastValue].
  void Add(std::int32_t jt, double t, const float* values);
  // Flushes and closes; throws InOutError on a write error.
  void Close();

 private:
  std::filesystem::path path_;
  UniqueFile file_;
  int lastValue_ = 0;
  int blocks_ = 1;
  std::vector<std::uint8_t> record_;
};

}  // namespace vrd
