// The one pass over a time history's steps: consecutive ranges read at once on the machine's
// cores, each in large blocks handed to every filler; and the step-index mismatches a pass
// notes. See history.h.
#include <algorithm>
#include <exception>
#include <system_error>
#include <thread>

#include "core/errors.h"
#include "files/history.h"

namespace vrd {

namespace {

// Steps are read 16384 records (1 MiB) at a time per part: large enough that a read costs
// about what copying its bytes costs, small enough to stay in the caches next to the filler's
// output and to be nothing beside StepTimes.
constexpr std::size_t kPassBlockRecords = 16384;
// More threads than this gain nothing on a pass that the memory bus limits.
constexpr int kMaxParts = 8;

// Steps [a, b) of one part, in step order.
void ReadPart(const TimeHistory& h, int part, std::int64_t a, std::int64_t b,
              const std::vector<StepFiller>& fillers) {
  const auto blocks = static_cast<std::size_t>(h.BlocksPerStep);
  const std::size_t stepBytes = blocks * kHistoryRecordSize;
  const std::size_t stepsPerBlock = std::max<std::size_t>(1, kPassBlockRecords / blocks);
  std::vector<std::uint8_t> buffer(std::min<std::size_t>(
      stepsPerBlock * stepBytes, static_cast<std::size_t>(b - a) * stepBytes));
  for (std::int64_t jt = a; jt < b;) {
    const std::size_t n = std::min<std::size_t>(stepsPerBlock, static_cast<std::size_t>(b - jt));
    ReadAt(h, StepOffset(h, jt), buffer.data(), n * stepBytes);
    const StepBlock block{jt, n, buffer.data(), stepBytes, h.Header.LastValue, &h.Path};
    for (const StepFiller& f : fillers) {
      if (f.Fill) {
        f.Fill(part, block);
      }
    }
    jt += static_cast<std::int64_t>(n);
  }
}

}  // namespace

int AutoParts(std::int64_t steps) {
  const auto cores = static_cast<std::int64_t>(std::max(1u, std::thread::hardware_concurrency()));
  const std::int64_t byWork = steps / kMinStepsPerPart;
  return static_cast<int>(std::clamp<std::int64_t>(std::min(byWork, cores), 1, kMaxParts));
}

void PassSteps(const TimeHistory& h, std::int64_t first, std::int64_t last,
               const std::vector<StepFiller>& fillers, int parts) {
  if (first > last) {
    return;
  }
  if (!h.File || first < 0 || last > h.Header.LastStep) {
    throw InOutError(kReadBeyondEnd, h.Path.string());
  }
  const std::int64_t steps = last - first + 1;
  if (parts <= 0) {
    parts = AutoParts(steps);
  }
  parts = static_cast<int>(std::clamp<std::int64_t>(parts, 1, std::min<std::int64_t>(steps, 64)));
  for (const StepFiller& f : fillers) {
    if (f.Begin) {
      f.Begin(h, first, last, parts);
    }
  }
  std::vector<std::exception_ptr> errors(static_cast<std::size_t>(parts));
  auto run = [&](int part) {
    try {
      // Part p reads steps first + floor(steps p / parts) .. up to the next part's first.
      const std::int64_t a = first + steps * part / parts;
      const std::int64_t b = first + steps * (part + 1) / parts;
      ReadPart(h, part, a, b, fillers);
    } catch (...) {
      errors[static_cast<std::size_t>(part)] = std::current_exception();
    }
  };
  std::vector<std::thread> threads;
  threads.reserve(static_cast<std::size_t>(parts));
  for (int p = 1; p < parts; ++p) {
    try {
      threads.emplace_back(run, p);
    } catch (const std::system_error&) {
      run(p);  // no thread to be had: this part is read here, after the others started
    }
  }
  run(0);
  for (std::thread& t : threads) {
    t.join();
  }
  for (const std::exception_ptr& e : errors) {
    if (e) {
      std::rethrow_exception(e);
    }
  }
}

void JtMismatches::Note(std::int32_t found, std::int64_t jt) {
  if (First.size() < static_cast<std::size_t>(Messages::kBoxesPerKind)) {
    First.emplace_back(found, jt);
  }
  ++Count;
}

void JtMismatches::Append(const JtMismatches& later) {
  for (const auto& m : later.First) {
    if (First.size() >= static_cast<std::size_t>(Messages::kBoxesPerKind)) {
      break;
    }
    First.push_back(m);
  }
  Count += later.Count;
}

void JtMismatches::Report(Messages& messages) const {
  for (const auto& [found, jt] : First) {
    messages.Report(kJtError, kJtError + std::to_string(found) + " " + std::to_string(jt));
  }
  messages.ReportMore(kJtError, Count - First.size());
}

}  // namespace vrd
