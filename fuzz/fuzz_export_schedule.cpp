// Fuzz target: the export's frame schedule. Arbitrary rates, multipliers, ranges and step times
// (standing still, running backwards, astronomical) through MakeSchedule, FrameTime and
// StepOfFrame: a schedule is refused with std::invalid_argument or holds 1 .. kMaxExportFrames
// frames whose times rise within the range, and every frame shows a step of the run, the right
// one when the step times do not fall.
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <exception>
#include <stdexcept>
#include <string>
#include <vector>

#include "export/schedule.h"
#include "harness.h"

using namespace vrd;

namespace {

class Input {
 public:
  Input(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
  template <typename T>
  T Take() {
    T v{};
    if (at_ + sizeof v <= size_) {
      std::memcpy(&v, data_ + at_, sizeof v);
    }
    at_ += sizeof v;
    return v;
  }
  bool Left(std::size_t bytes) const { return at_ + bytes <= size_; }

 private:
  const std::uint8_t* data_;
  std::size_t size_;
  std::size_t at_ = 0;
};

// A value the fuzzer picks either as raw bits (any double, NaN and infinities too) or as a
// small decimal (a count of hundredths), so that sensible rates and ranges are reached as often
// as absurd ones.
double Pick(Input& in, bool raw) {
  return raw ? in.Take<double>() : double(in.Take<std::int32_t>()) / 100.0;
}

// The frames checked of a schedule: all of a short one, else the first, the last and a few
// around the middle.
std::vector<std::int64_t> FramesToCheck(std::int64_t count) {
  constexpr std::int64_t kAll = 2048;
  std::vector<std::int64_t> ks;
  if (count <= kAll) {
    for (std::int64_t k = 0; k < count; ++k) {
      ks.push_back(k);
    }
    return ks;
  }
  for (std::int64_t k = 0; k < 8; ++k) {
    ks.push_back(k);
    ks.push_back(count / 2 - 4 + k);
    ks.push_back(count - 8 + k);
  }
  std::sort(ks.begin(), ks.end());
  return ks;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  Input in(data, size);
  const auto mode = in.Take<std::uint8_t>();
  const double t0 = Pick(in, (mode & 1) != 0);
  const double t1 = Pick(in, (mode & 2) != 0);
  const double fps = Pick(in, (mode & 4) != 0);
  const double multiplier = Pick(in, (mode & 8) != 0);
  const bool rawTimes = (mode & 16) != 0;
  std::vector<double> stepTimes;
  double t = 0;
  while (in.Left(rawTimes ? sizeof(double) : sizeof(std::int16_t))) {
    // Raw times as they lie in a file, or increments of a hundredth of a second that may stand
    // still or run backwards.
    t = rawTimes ? in.Take<double>() : t + double(in.Take<std::int16_t>()) / 100.0;
    // The history reader refuses a time that is not a number.
    if (!std::isfinite(t)) {
      return 0;
    }
    stepTimes.push_back(t);
  }

  FrameSchedule s;
  try {
    s = MakeSchedule(t0, t1, fps, multiplier, stepTimes);
  } catch (const std::invalid_argument&) {
    return 0;  // a refusal naming the value (which may be the "inf" the user typed)
  } catch (const std::exception& e) {
    fuzz::Fail(std::string("MakeSchedule threw other than std::invalid_argument: ") + e.what());
  }

  if (s.Count < 1 || s.Count > kMaxExportFrames) {
    fuzz::Fail("a frame count outside 1 .. kMaxExportFrames");
  }
  if (!(std::isfinite(s.T0) && std::isfinite(s.T1) && s.T0 <= s.T1)) {
    fuzz::Fail("a schedule whose range is not finite and ordered");
  }
  // The last frame lies at or before the range's end, but for the billionth of a frame period
  // that keeps a range of exactly n periods from losing its last frame, and the rounding of
  // the times themselves.
  const double period = 1.0 / (s.Fps * s.Multiplier);  // s
  const double slack =
      1e-9 * period + 1e-12 * std::max({1.0, std::abs(s.T0), std::abs(s.T1), s.T1 - s.T0});
  const bool timesRise = std::is_sorted(stepTimes.begin(), stepTimes.end());
  double before = -HUGE_VAL;
  std::int64_t stepBefore = 0;
  for (const std::int64_t k : FramesToCheck(s.Count)) {
    const double tk = FrameTime(s, k);
    if (!std::isfinite(tk) || tk < s.T0 || tk > s.T1 + slack) {
      fuzz::Fail("frame " + std::to_string(k) + " lies outside the range");
    }
    if (tk < before) {
      fuzz::Fail("frame " + std::to_string(k) + " comes before the frame checked before it");
    }
    before = tk;
    const int step = StepOfFrame(stepTimes, tk);
    if (step < 0 || std::size_t(step) >= stepTimes.size()) {
      fuzz::Fail("frame " + std::to_string(k) + " shows no step of the run");
    }
    if (!timesRise) {
      continue;
    }
    // The step shown is the last at or before the frame (within the on-step tolerance), and the
    // steps shown never go back while the frames go on.
    const double limit = tk + kOnStepTolerance * std::max(1.0, std::abs(tk));
    const auto i = std::size_t(step);
    if ((stepTimes[i] > limit && i != 0) ||
        (i + 1 < stepTimes.size() && stepTimes[i + 1] <= limit)) {
      fuzz::Fail("frame " + std::to_string(k) + " shows a step other than the last one before it");
    }
    if (step < stepBefore) {
      fuzz::Fail("frame " + std::to_string(k) + " shows an earlier step than the frame before");
    }
    stepBefore = step;
  }
  return 0;
}
