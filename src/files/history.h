// The time-history file (.PTS): a 64-byte header, then BlocksPerStep 64-byte records per step.
// The reader keeps the file open while a run is shown, holds the time of every step in
// StepTimes, and reads any step on demand, positioning directly at its first record. The open
// reads the file once, in one pass that fills StepTimes and whatever else its callers ask for
// (StepFiller), over all cores.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <utility>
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
// The kind of the message about a history that holds fewer steps than its header promises.
inline constexpr const char* kShortHistory = "steps its header promises";

// Records per step: the smallest number of 64-byte records that hold the step's index (one
// word), its time (two words) and Values 0..LastValue, counted as LastValue + 5 words.
int BlocksPerStep(int lastValue);

// The open time history. One instance, owned by the viewer.
struct TimeHistory {
  // Header of the open file; LastStep -1 when none opened. For a file that holds fewer steps
  // than its header promises (a run still being computed, a copy cut short), LastStep is the
  // last complete step it holds.
  HistoryHeader Header;
  std::int64_t PromisedSteps = 0;  // the steps the file's header promises (LastStep + 1)
  int BlocksPerStep = 0;           // records per step
  std::vector<double> StepTimes;   // s, T of every step 0..LastStep
  bool HistoryOpen = false;        // true from a successful open until the close
  std::string HistoryBase;         // base name the file was opened under; empty on failure
  std::filesystem::path Path;      // the file that is open
  UniqueFile File;
};

enum class OpenResult {
  Opened,     // StepTimes loaded
  NoFile,     // "No file" shown; HistoryBase empty, Header.LastStep -1
  OldFormat,  // "OLD PTH FILE FORMAT, MUST CONVERT" shown; the program must end
};

// One block of consecutive steps as they lie in the file, handed to a StepFiller by a pass.
struct StepBlock {
  std::int64_t First = 0;                       // index of the block's first step
  std::size_t Count = 0;                        // steps in the block
  const std::uint8_t* Data = nullptr;           // Count x StepBytes bytes
  std::size_t StepBytes = kHistoryRecordSize;   // BlocksPerStep x 64
  int LastValue = 0;                            // the header's LastValue, 0..109
  const std::filesystem::path* Path = nullptr;  // the file read, for the faults a filler finds

  // The file read, as a fault names it.
  std::string File() const { return Path != nullptr ? Path->string() : std::string(); }

  // The stored JT field of step First + i.
  std::int32_t StoredJT(std::size_t i) const {
    std::int32_t jt = 0;
    std::memcpy(&jt, Data + i * StepBytes, sizeof jt);
    return jt;
  }
  // T of step First + i, s.
  double T(std::size_t i) const {
    double t = 0;
    std::memcpy(&t, Data + i * StepBytes + offsetof(HistorySampleRecord, T), sizeof t);
    return t;
  }
  // Values[k] of step First + i, k within 0..109: 0..11 follow T in the step's first record,
  // every further record holds 16. A value beyond LastValue is 0, as in a step buffer that was
  // cleared before the step was read into it.
  float Value(std::size_t i, int k) const {
    if (k > LastValue) {
      return 0.0f;
    }
    const std::size_t at = k < 12 ? offsetof(HistorySampleRecord, Values) + 4 * std::size_t(k)
                                  : kHistoryRecordSize + 4 * std::size_t(k - 12);
    float v = 0;
    std::memcpy(&v, Data + i * StepBytes + at, sizeof v);
    return v;
  }
};

// Something a pass over the steps fills besides StepTimes: the smoothed track's inputs, and
// whatever else needs every step once (a plot's min/max pyramid). A pass splits its steps into
// `parts` consecutive ranges read at the same time on different threads: Fill gets the blocks
// of one part in step order, and blocks of different parts concurrently, so it writes only to
// slots of its own steps or to state kept per part, and never reports a message (it notes what
// it found; its owner reports it afterwards, on the calling thread).
struct StepFiller {
  // Before the pass, on the calling thread: the history (header checked, LastStep the last step
  // held), the pass's first and last step and its number of parts.
  std::function<void(const TimeHistory& h, std::int64_t first, std::int64_t last, int parts)> Begin;
  std::function<void(int part, const StepBlock& block)> Fill;
};

// Reads steps first..last of the open history once, in large blocks, in `parts` consecutive
// ranges on as many threads (0: as many as pay off for this many steps on this machine), and
// hands every block to every filler. Throws InOutError(kReadBeyondEnd) when the file ends early;
// an exception raised by a filler ends the pass and is raised again here (that of the earliest
// part first).
void PassSteps(const TimeHistory& h, std::int64_t first, std::int64_t last,
               const std::vector<StepFiller>& fillers, int parts = 0);

// The parts a pass over `steps` steps uses when none is asked for: one for a short history,
// more (up to the machine's cores) when each would read at least kMinStepsPerPart steps.
inline constexpr std::int64_t kMinStepsPerPart = 1 << 16;
int AutoParts(std::int64_t steps);

// Step-index mismatches met by a pass, in step order: the first few as (stored JT, step) and
// how many in all, so that a file whose every index is wrong costs no memory per step.
struct JtMismatches {
  std::vector<std::pair<std::int32_t, std::int64_t>> First;  // up to Messages::kBoxesPerKind
  std::uint64_t Count = 0;

  void Note(std::int32_t found, std::int64_t jt);
  // Adds the mismatches of a later part of the same pass.
  void Append(const JtMismatches& later);
  // "PTH JT ERROR!" as ReadStep shows it for each of the first few, then the count of the rest.
  void Report(Messages& messages) const;
};

// Opens base + ".PTS" (letter case of the extension is not significant), checks the header,
// and reads every step once: StepTimes, and whatever `fillers` take from the same pass. A file
// that holds fewer complete steps than its header promises opens with the steps it holds after
// one message "<file> holds 1,500 of the 3,001 steps its header promises; showing those".
// A header that cannot hold a drawable history (LastValue above 109, LastStep negative, no
// complete step in the file, a file shorter than its header, a step time that is not a finite
// number) raises InOutError naming the file and the fault, and leaves the history closed.
// Nothing is allocated for steps the file does not hold. `parts` as for PassSteps.
OpenResult OpenHistory(TimeHistory& h, const std::string& base, Messages& messages,
                       const std::vector<StepFiller>& fillers = {}, int parts = 0);

// Reads step `jt` (0..LastStep): returns its time T and fills values[0..LastValue] of a buffer
// of kValuesPerStep singles. A stored JT that differs from `jt` shows "PTH JT ERROR!" followed
// by the index found, a blank and the index asked for; the step is used as read. Throws
// InOutError for a read past the end of the file.
double ReadStep(const TimeHistory& h, int jt, float* values, Messages& messages);

// Reads n bytes of the open history at `offset` with pread, which leaves the stream's position
// alone: reads of one open history may run on several threads at once (the viewer's frames
// beside an export or a statistics job). A file that ends early is InOutError(kReadBeyondEnd).
void ReadAt(const TimeHistory& h, std::uint64_t offset, void* dst, std::size_t n);

// The byte offset of step jt's first record: (jt x BlocksPerStep + 1) x 64, in 64 bits (2^31
// bytes are reached at 33,554,432 steps of one record).
std::uint64_t StepOffset(const TimeHistory& h, std::int64_t jt);

// The fault of a step value that is not a number: kInvalidNumber naming the step and the field
// ("T", "Values[7]"), e.g. "Invalid numeric input (step 12: Values[7] is nan)".
std::string StepValueFault(int jt, const std::string& field, double v);

// Raises InOutError(StepValueFault, the file) when `v` is not finite: for the step values that
// a frame draws or prints and that the track integrates, so that none reaches the picture.
void RequireFiniteStepValue(const TimeHistory& h, int jt, const std::string& field, double v);

// Reads steps first..last in order, in large blocks, calling `visit` for each with its time and
// values; the same checks and messages as ReadStep. For passes over a whole run.
using StepVisitor = std::function<void(int jt, double t, const float* values)>;
void ReadSteps(const TimeHistory& h, int first, int last, const StepVisitor& visit,
               Messages& messages);

// How the history file on disk stands against the one open: for a run still being computed, a
// viewer that follows it looks every second.
enum class HistoryChange {
  None,     // the same complete steps
  Grown,    // more complete steps, and a header that differs at most in LastStep and EndTime
  Changed,  // fewer complete steps, another header, or a file that cannot be read: open again
};
// Reads the header and the size of the open history's file again (a few bytes, not its steps).
HistoryChange LookAgain(const TimeHistory& h);

// Closes the file and frees StepTimes; the header keeps its contents.
void CloseHistory(TimeHistory& h);

// Writes a time history step by step (tests, benchmarks and the demo runs).
class HistoryWriter {
 public:
  // Writes the header; throws InOutError when the file cannot be created.
  HistoryWriter(const std::filesystem::path& path, const HistoryHeader& header);
  // Appends one step: JT, T and values[0..LastValue].
  void Add(std::int32_t jt, double t, const float* values);
  // Hands the steps written so far to the file (a reader sees them; a run being computed).
  void Flush();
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
