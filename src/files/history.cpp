// Time-history reader and writer; see history.h.
#include "files/history.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <string>

#include "core/errors.h"
#include "core/large_array.h"
#include "core/numbers.h"
#include "files/names.h"

namespace vrd {

namespace {

// Large sequential reads: 16384 records (1 MiB) per block keeps the open of a long run close
// to a plain read of the file while its buffer stays small next to StepTimes.
constexpr std::size_t kBlockRecords = 16384;

}  // namespace

// Opens a time history, works out how many complete steps the file really holds, and serves steps
// by computed offset; it also writes such files. OpenHistory sets the header, BlocksPerStep and
// File that ReadStep and ReadSteps depend on, so it must succeed first. Those two fetch raw
// records through ReadAt and share DecodeStep, while LookAgain opens the file anew by name and
// changes nothing in the history. A writer puts out the header when constructed, then steps
// through Add, and Close comes last.
void ReadAt(const TimeHistory& h, std::uint64_t offset, void* dst, std::size_t n) {
  if (!h.File) {
    throw InOutError(kReadBeyondEnd, h.Path.string());
  }
  const int fd = ::fileno(h.File.get());
  auto* out = static_cast<std::uint8_t*>(dst);
  while (n > 0) {
    const ssize_t got = ::pread(fd, out, n, static_cast<off_t>(offset));
    // A signal arrived before any byte was read; nothing has moved, so the same read is repeated.
    if (got < 0 && errno == EINTR) {
      continue;
    }
    // Zero is the end of the file and a negative result a read error; both raise the same fault.
    if (got <= 0) {
      throw InOutError(kReadBeyondEnd, h.Path.string());
    }
    // pread may deliver less than was asked for, so the loop goes on behind the bytes it got until
    // n reaches 0.
    const auto k = static_cast<std::size_t>(got);
    out += k;
    n -= k;
    offset += k;
  }
}

namespace {

// Decodes one step from its BlocksPerStep records; reports a JT mismatch. Returns T.
double DecodeStep(const TimeHistory& h, const std::uint8_t* records, int jt, float* values,
                  Messages& messages) {
  HistorySampleRecord first;
  std::memcpy(&first, records, kHistoryRecordSize);
  // A wrong index is only reported; the step is still decoded from the place where it was
  // expected.
  if (first.JT != jt) {
    messages.Report(kJtError, kJtError + std::to_string(first.JT) + " " + std::to_string(jt));
  }
  const int last = h.Header.LastValue;  // 0..109, checked at open
  // Values 0..11 lie in the first record after JT and T; every further record holds 16.
  const int inFirst = std::min(last + 1, 12);
  std::memcpy(values, records + offsetof(HistorySampleRecord, Values),
              static_cast<std::size_t>(inFirst) * sizeof(float));
  // With LastValue 20 this copies 9 values, 12 to 20, from byte 64 on. Entries of `values` beyond
  // LastValue are not touched.
  if (last >= 12) {
    std::memcpy(values + 12, records + kHistoryRecordSize,
                static_cast<std::size_t>(last - 11) * sizeof(float));
  }
  return first.T;
}

// Puts the history into its closed state and then throws, so it never returns. OpenHistory sends
// its later faults through here because HistoryOpen is already true by then.
void Fail(TimeHistory& h, const std::string& fault) {
  const std::string file = h.Path.string();
  h.File.reset();
  h.HistoryOpen = false;
  h.HistoryBase.clear();
  h.StepTimes = {};
  throw InOutError(fault, file);
}

}  // namespace

// The 1 stands for the header, which takes up exactly one record. With 3 records per step, step 2
// starts at (2 x 3 + 1) x 64 = 448.
std::uint64_t StepOffset(const TimeHistory& h, std::int64_t jt) {
  return (static_cast<std::uint64_t>(jt) * static_cast<std::uint64_t>(h.BlocksPerStep) + 1) *
         kHistoryRecordSize;
}

// LastValue 11 gives 15 / 16 + 1 = 1 record and 12 gives 2, matching the 12 values DecodeStep
// takes from the first record. The largest, 109, gives 113 / 16 + 1 = 8.
int BlocksPerStep(int lastValue) {
  return (lastValue + 4) / 16 + 1;
}

// Closes the previous history first, so that one is gone even if this open fails. A missing file
// and an old format are return values; the faults found after that are thrown.
OpenResult OpenHistory(TimeHistory& h, const std::string& base, Messages& messages,
                       const std::vector<StepFiller>& fillers, int parts) {
  CloseHistory(h);
  h.Path = ResolvePath(base + ".PTS");
  UniqueFile opened = TryOpenRegularFile(h.Path);
  if (!opened) {
    messages.Report(kNoFile, std::string(kNoFile) + "\n" + FullPath(h.Path));
    // CloseHistory leaves the base name and the header alone, so without these two lines the
    // previous run's would remain.
    h.HistoryBase.clear();
    h.Header.LastStep = -1;
    return OpenResult::NoFile;
  }
  std::FILE* f = opened.get();
  h.File = std::move(opened);
  // Set before the checks, so each way out below that refuses the file has to clear it again.
  h.HistoryOpen = true;
  std::uint64_t size = 0;
  try {
    size = FileSize(f, h.Path);
  } catch (const InOutError& e) {
    Fail(h, e.Fault());
  }
  HistoryHeader header;
  if (size < kHistoryRecordSize) {
    Fail(h, "Time history shorter than its 64-byte header");
  }
  ReadAt(h, 0, &header, kHistoryRecordSize);
  h.Header = header;
  if (header.FormatMark != kFormatMark) {
    messages.Report(kOldFormat);
    h.File.reset();
    h.HistoryOpen = false;
    return OpenResult::OldFormat;
  }
  // Comes before any step is decoded: the value buffers have 110 places and ReadStep's record
  // buffer has room for 8 records.
  if (header.LastValue < 0 || header.LastValue > kMaxLastValue) {
    Fail(h, "Time history LastValue " + std::to_string(header.LastValue) +
                " is outside 0..109, the values a step can hold");
  }
  if (header.LastStep < 0) {
    Fail(h, "Time history has no steps (LastStep " + std::to_string(header.LastStep) + ")");
  }
  h.BlocksPerStep = BlocksPerStep(header.LastValue);
  // The size the header promises against the file, before anything is allocated: a run still
  // being computed (or a copy cut short) shows the complete steps it holds; a file without one
  // complete step has nothing to show.
  const std::uint64_t promised = static_cast<std::uint64_t>(header.LastStep) + 1;
  const std::uint64_t stepBytes = static_cast<std::uint64_t>(h.BlocksPerStep) * kHistoryRecordSize;
  // The division drops an unfinished step at the end: with 128-byte steps, a file of 1000 bytes
  // holds 936 / 128 = 7.
  const std::uint64_t held = (size - kHistoryRecordSize) / stepBytes;
  if (held == 0) {
    Fail(h,
         "Time history header promises " + std::to_string(promised) + " steps, the file holds 0");
  }
  h.PromisedSteps = static_cast<std::int64_t>(promised);
  if (held < promised) {
    messages.Report(kShortHistory, FullPath(h.Path) + " holds " + GroupThousands(held) +
                                       " of the " + GroupThousands(promised) + " " + kShortHistory +
                                       "; showing those");
    // If 3001 steps are promised and 1500 held, LastStep becomes 1499, while PromisedSteps keeps
    // 3001.
    h.Header.LastStep = static_cast<std::int32_t>(held - 1);  // held < promised <= 2^31
  }
  // Steps in the file beyond the promised number are ignored.
  const auto steps = static_cast<std::int64_t>(std::min(held, promised));
  h.HistoryBase = base;

  // LoadStepTimes: the T of every step's first record, in the same pass as the callers'
  // fillers. A time that is not a number refuses the file rather than be shown as "nan": the
  // labels, the track and the playback's pace are all made of step times.
  std::vector<std::int64_t> firstBadTime;
  std::vector<StepFiller> all;
  all.reserve(fillers.size() + 1);
  all.push_back(StepFiller{[&](const TimeHistory&, std::int64_t, std::int64_t, int n) {
                             // Sized once before the blocks arrive, so the threads write into
                             // memory that no longer moves. Each part gets its own slot for its
                             // first bad step, with -1 for none.
                             ResizeLarge(h.StepTimes, static_cast<std::size_t>(steps));
                             firstBadTime.assign(static_cast<std::size_t>(n), -1);
                           },
                           [&](int part, const StepBlock& b) {
                             // A block fills only the entries of its own steps, so parts running
                             // at the same time need no lock.
                             double* out = h.StepTimes.data() + b.First;
                             bool finite = true;
                             for (std::size_t i = 0; i < b.Count; ++i) {
                               out[i] = b.T(i);
                               finite &= std::isfinite(out[i]);
                             }
                             std::int64_t& bad = firstBadTime[static_cast<std::size_t>(part)];
                             // The first loop only notes that something was not finite; this one
                             // looks for the place. As a part's blocks come in step order, keeping
                             // the first hit keeps its earliest step.
                             if (!finite && bad < 0) {
                               for (std::size_t i = 0; i < b.Count; ++i) {
                                 if (!std::isfinite(out[i])) {
                                   bad = b.First + static_cast<std::int64_t>(i);
                                   break;
                                 }
                               }
                             }
                           }});
  all.insert(all.end(), fillers.begin(), fillers.end());
  try {
    PassSteps(h, 0, steps - 1, all, parts);
  } catch (const InOutError& e) {
    Fail(h, e.Fault());
  }
  // The parts are consecutive ranges, so the first entry that is not -1 is the earliest bad step
  // of the file.
  for (const std::int64_t bad : firstBadTime) {
    if (bad >= 0) {
      const double T = h.StepTimes[static_cast<std::size_t>(bad)];
      Fail(h, StepValueFault(static_cast<int>(bad), "T", T));
    }
  }
  return OpenResult::Opened;
}

double ReadStep(const TimeHistory& h, int jt, float* values, Messages& messages) {
  std::uint8_t records[8 * kHistoryRecordSize];  // BlocksPerStep is at most 8 (LastValue 109)
  const std::size_t n = static_cast<std::size_t>(h.BlocksPerStep) * kHistoryRecordSize;
  // LastStep is the one fixed at open, so a step added to the file since then is refused until the
  // history is opened again.
  if (!h.File || jt < 0 || jt > h.Header.LastStep || n > sizeof records) {
    throw InOutError(kReadBeyondEnd, h.Path.string());
  }
  ReadAt(h, StepOffset(h, jt), records, n);
  return DecodeStep(h, records, jt, values, messages);
}

void ReadSteps(const TimeHistory& h, int first, int last, const StepVisitor& visit,
               Messages& messages) {
  // An empty range is no error, even when no history is open.
  if (first > last) {
    return;
  }
  if (!h.File || first < 0 || last > h.Header.LastStep) {
    throw InOutError(kReadBeyondEnd, h.Path.string());
  }
  const std::size_t stepBytes = static_cast<std::size_t>(h.BlocksPerStep) * kHistoryRecordSize;
  // With 3 records per step a block holds 16384 / 3 = 5461 steps; a pass over 12000 steps then
  // reads 5461, 5461 and 1078.
  const std::size_t stepsPerBlock = std::max<std::size_t>(1, kBlockRecords / h.BlocksPerStep);
  std::vector<std::uint8_t> block(stepsPerBlock * stepBytes);
  // One buffer serves all the steps, so a visitor must copy what it wants to keep. It starts as
  // zeros, and the entries beyond LastValue stay so.
  float values[kValuesPerStep] = {};
  // 64-bit step counter: `last` may be INT_MAX, which an int counter could not pass.
  for (std::int64_t jt = first; jt <= last;) {
    const std::size_t n =
        std::min<std::size_t>(stepsPerBlock, static_cast<std::size_t>(last - jt) + 1);
    ReadAt(h, StepOffset(h, jt), block.data(), n * stepBytes);
    // The inner loop advances jt, which is why the outer one has no increment.
    for (std::size_t i = 0; i < n; ++i, ++jt) {
      const int step = static_cast<int>(jt);
      const double t = DecodeStep(h, block.data() + i * stepBytes, step, values, messages);
      visit(step, t, values);
    }
  }
}

std::string StepValueFault(int jt, const std::string& field, double v) {
  return std::string(kInvalidNumber) + " (step " + std::to_string(jt) + ": " + field + " is " +
         std::to_string(v) + ")";
}

// Infinities are refused as well as NaN.
void RequireFiniteStepValue(const TimeHistory& h, int jt, const std::string& field, double v) {
  if (!std::isfinite(v)) {
    throw InOutError(StepValueFault(jt, field, v), h.Path.string());
  }
}

HistoryChange LookAgain(const TimeHistory& h) {
  if (!h.HistoryOpen) {
    return HistoryChange::Changed;
  }
  // A fresh look at the file by its name: the one open may have been replaced.
  std::string fault;
  const int fd = OpenRegularFd(h.Path, fault);
  if (fd < 0) {
    return HistoryChange::Changed;
  }
  HistoryHeader header;
  struct stat st {};
  // A file too short to hold a whole header counts as unreadable, hence Changed.
  const bool read = ::fstat(fd, &st) == 0 &&
                    ::pread(fd, &header, sizeof header, 0) == static_cast<ssize_t>(sizeof header);
  ::close(fd);
  if (!read) {
    return HistoryChange::Changed;
  }
  // The header of a growing run changes only in its last step and end time.
  HistoryHeader before = h.Header;
  // The open header's LastStep may have been lowered to what the file held, so it can differ even
  // when the file has not changed. All the other bytes, the header text included, must be equal.
  before.LastStep = header.LastStep;
  before.EndTime = header.EndTime;
  if (std::memcmp(&before, &header, sizeof header) != 0) {
    return HistoryChange::Changed;
  }
  const std::uint64_t stepBytes = static_cast<std::uint64_t>(h.BlocksPerStep) * kHistoryRecordSize;
  const auto size = static_cast<std::uint64_t>(st.st_size);
  const std::uint64_t held =
      size < kHistoryRecordSize ? 0 : (size - kHistoryRecordSize) / stepBytes;
  // The steps usable now, by the same rule as at open. If 1500 are shown, 3001 promised and the
  // file has come to hold 1600, this is 1600 and the answer is Grown.
  const std::uint64_t complete =
      std::min<std::uint64_t>(held, static_cast<std::uint64_t>(std::max(header.LastStep, -1) + 1));
  const auto shown = static_cast<std::uint64_t>(h.Header.LastStep) + 1;
  if (complete == shown) {
    return HistoryChange::None;
  }
  return complete > shown ? HistoryChange::Grown : HistoryChange::Changed;
}

// Path and HistoryBase stay as they were, so HistoryOpen is what tells whether a history is open.
// Calling it with nothing open does no harm.
void CloseHistory(TimeHistory& h) {
  h.File.reset();
  h.PromisedSteps = 0;
  h.StepTimes = {};
  h.HistoryOpen = false;
}

// The members are initialised in the order they are declared, and each of the last three needs the
// one before: lastValue_ gives blocks_, which gives the size of record_. The header is written
// once and Add does not update it, so its LastStep is a promise made in advance.
HistoryWriter::HistoryWriter(const std::filesystem::path& path, const HistoryHeader& header)
    : path_(path),
      file_(std::fopen(path.string().c_str(), "wb")),
      lastValue_(std::clamp<int>(header.LastValue, 0, kMaxLastValue)),
      blocks_(BlocksPerStep(lastValue_)),
      record_(static_cast<std::size_t>(blocks_) * kHistoryRecordSize) {
  if (!file_) {
    throw InOutError("Cannot write file", path.string());
  }
  if (std::fwrite(&header, 1, kHistoryRecordSize, file_.get()) != kHistoryRecordSize) {
    throw InOutError("Cannot write file", path.string());
  }
}

// Steps are simply appended and jt is stored without choosing the position, so they must be added
// in order from 0 or a reader will report index mismatches. Not to be called after Close.
void HistoryWriter::Add(std::int32_t jt, double t, const float* values) {
  // Clears what the previous step left, so the words that carry no value are written as zero.
  std::fill(record_.begin(), record_.end(), 0);
  std::memcpy(record_.data(), &jt, 4);
  // T follows the 4-byte index directly, without padding, and the values start at byte 12.
  std::memcpy(record_.data() + 4, &t, 8);
  const int inFirst = std::min(lastValue_ + 1, 12);
  std::memcpy(record_.data() + 12, values, static_cast<std::size_t>(inFirst) * 4);
  if (lastValue_ >= 12) {
    std::memcpy(record_.data() + 64, values + 12, static_cast<std::size_t>(lastValue_ - 11) * 4);
  }
  if (std::fwrite(record_.data(), 1, record_.size(), file_.get()) != record_.size()) {
    throw InOutError("Cannot write file", path_.string());
  }
}

void HistoryWriter::Flush() {
  if (file_ && std::fflush(file_.get()) != 0) {
    throw InOutError("Cannot write file", path_.string());
  }
}

void HistoryWriter::Close() {
  if (!file_) {
    return;
  }
  // Ownership is given up before fclose, so a failed close is not tried again by the destructor
  // and a second Close does nothing. Buffered steps may reach the disk only here, so a late write
  // error shows up in this result.
  std::FILE* f = file_.release();
  if (std::fclose(f) != 0) {
    throw InOutError("Cannot write file", path_.string());
  }
}

}  // namespace vrd
