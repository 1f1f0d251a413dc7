// The sea elevation at the moving boat for a whole run, over all cores; see wave_at_boat.h.
#include "analysis/wave_at_boat.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <map>
#include <stdexcept>
#include <string>

#include "core/errors.h"
#include "core/parallel.h"

namespace vrd {
namespace {

// Samples per block of the random sea: the sums of one block stay in the first-level cache
// while every component is added to them, and the inner loops run a fixed count.
constexpr std::size_t kBlock = 256;
// Below this many sine evaluations (samples x components) one thread does the whole series.
constexpr std::size_t kThreadedTerms = std::size_t{1} << 16;

// pi = C1 + C2 + C3 to about 2^-120: C1 and C2 hold 33 significant bits each, so n C1 and
// n C2 are exact for |n| < 2^20, and C3 is the rest rounded to a double.
constexpr double kPiC1 = 0x1.921fb544p+1;
constexpr double kPiC2 = 0x1.0b4611a6p-33;
constexpr double kPiC3 = 0x1.3198a2e037073p-68;
constexpr double kInvPi = 0x1.45f306dc9c883p-2;
// 1.5 x 2^52: added to a value below 2^51 in magnitude, the sum's last mantissa bit is a unit,
// so the sum is the value rounded to the nearest integer, which its low bits hold.
constexpr double kRoundingShift = 0x1.8p52;
// |x| <= kFastSineLimit keeps |n| = |x / pi| below 2^19, well inside the exact range.
static_assert(kFastSineLimit / 3.14159 < double(1 << 19));

// sin x for |x| <= kFastSineLimit, written so that a loop of it compiles to vector code:
//   x = n pi + r,  n = the integer nearest x / pi,  |r| <= pi/2
//   r = ((x - n C1) - n C2) - n C3   (x - n C1 exact: both lie within a factor 2 of n pi)
//   sin x = (-1)^n sin r
//   sin r = r (1 - z/3! + z^2/5! - ... - z^10/21!),  z = r^2
// The first term left out, (pi/2)^23 / 23!, is 1.2e-18: the polynomial is exact to the
// rounding of its own evaluation, an ulp or two.
inline double FastSine(double x) {
  const double shifted = x * kInvPi + kRoundingShift;
  const double n = shifted - kRoundingShift;
  const double r = ((x - n * kPiC1) - n * kPiC2) - n * kPiC3;
  const double z = r * r;
  // 1/(2j+1)! with alternating signs, innermost first.
  double p = -1.0 / 51090942171709440000.0;  // -1/21!
  p = p * z + 1.0 / 121645100408832000.0;    // 1/19!
  p = p * z - 1.0 / 355687428096000.0;       // 1/17!
  p = p * z + 1.0 / 1307674368000.0;         // 1/15!
  p = p * z - 1.0 / 6227020800.0;            // 1/13!
  p = p * z + 1.0 / 39916800.0;              // 1/11!
  p = p * z - 1.0 / 362880.0;                // 1/9!
  p = p * z + 1.0 / 5040.0;                  // 1/7!
  p = p * z - 1.0 / 120.0;                   // 1/5!
  p = p * z + 1.0 / 6.0;                     // 1/3!
  const double sinR = r - (r * z) * p;
  // n odd: its lowest bit, moved to the sign bit, negates sin r.
  const std::uint64_t parity = std::bit_cast<std::uint64_t>(shifted) << 63;
  return std::bit_cast<double>(std::bit_cast<std::uint64_t>(sinR) ^ parity);
}

// The random sea's blocks are compiled for the widest vectors the processor has where the
// compiler can dispatch on it (x86-64 with GCC or Clang on an ELF system). This file is built
// without fused multiply-adds (CMakeLists.txt), so every variant rounds alike, and as the sea's
// formula does.
#if defined(__x86_64__) && defined(__ELF__) && (defined(__GNUC__) || defined(__clang__))
#define VRD_WIDEST_VECTORS __attribute__((target_clones("avx512f", "avx2", "default")))
#else
#define VRD_WIDEST_VECTORS
#endif

// The random sea at samples [0, count) of a block (count <= kBlock), as SeaElevation sums it:
//   tau = t + Td,  X' = DirSign xb,  eta = sum over D of A sin(w_D tau + k_D X')
// in the order D = 0, 1, ..., each argument formed exactly as there, so that only the sine
// differs.
VRD_WIDEST_VECTORS void RandomSeaBlock(const SeaModel& sea, const double* t, const double* xb,
                                       std::size_t count, double* out) {
  double tau[kBlock] = {};
  double Xp[kBlock] = {};
  double eta[kBlock] = {};
  // |w tau + k X'| <= |w| max|tau| + |k| max|X'| bounds every argument of the block; a NaN
  // among them sends the block to the library's sine, which hands it on to Finite.
  double maxTau = 0.0;
  double maxXp = 0.0;
  bool numbers = true;
  for (std::size_t j = 0; j < count; ++j) {
    tau[j] = t[j] + sea.Delay;
    Xp[j] = sea.DirSign * (xb[j] - 0.0);
    numbers = numbers && !std::isnan(tau[j]) && !std::isnan(Xp[j]);
    maxTau = std::max(maxTau, std::abs(tau[j]));
    maxXp = std::max(maxXp, std::abs(Xp[j]));
  }
  const int N = std::min<int>(sea.CompCount, kMaxComponents);
  const double A = sea.CompAmp;
  for (int D = 0; D < N; ++D) {
    const double w = sea.CompOmega[D];
    const double k = sea.CompWaveNum[D];
    if (numbers && std::abs(w) * maxTau + std::abs(k) * maxXp <= kFastSineLimit) {
      for (std::size_t j = 0; j < kBlock; ++j) {
        eta[j] += A * FastSine(w * tau[j] + k * Xp[j]);
      }
    } else {
      for (std::size_t j = 0; j < kBlock; ++j) {
        eta[j] += A * std::sin(w * tau[j] + k * Xp[j]);
      }
    }
  }
  for (std::size_t j = 0; j < count; ++j) {
    out[j] = Finite(eta[j]);
  }
}

// What the sea reported while one chunk was computed: each text's first few occurrences in
// order and how many there were in all. On these paths only the trochoid's solver reports,
// and its message is its own kind, so texts stand for kinds.
struct ChunkReports {
  std::vector<std::string> First;
  std::map<std::string, std::uint64_t> Count;

  Messages Collector() {
    return Messages([this](const std::string& text) {
      if (++Count[text] <= static_cast<std::uint64_t>(Messages::kBoxesPerKind)) {
        First.push_back(text);
      }
    });
  }
  void ReportTo(Messages& messages) const {
    for (const std::string& text : First) {
      messages.Report(text);
    }
    for (const auto& [text, n] : Count) {
      if (n > static_cast<std::uint64_t>(Messages::kBoxesPerKind)) {
        messages.ReportMore(text, n - Messages::kBoxesPerKind);
      }
    }
  }
};

// Samples [begin, end) of the wave.
void WaveChunk(const SeaModel& sea, std::span<const double> t, std::span<const double> xb,
               std::size_t begin, std::size_t end, double* eta, ChunkReports& reports) {
  if (sea.Flat) {
    std::fill(eta + begin, eta + end, 0.0);  // what SeaElevation gives a flat sea
    return;
  }
  if (sea.State == SeaState::Random) {
    for (std::size_t i = begin; i < end; i += kBlock) {
      RandomSeaBlock(sea, t.data() + i, xb.data() + i, std::min(kBlock, end - i), eta + i);
    }
    return;
  }
  Messages messages = reports.Collector();
  const Tilt off{0.0, kTiltOff, kTiltOff + 1.0};
  for (std::size_t i = begin; i < end; ++i) {
    eta[i] = SeaElevation(sea, t[i], xb[i], 0.0, off, messages);
  }
}

}  // namespace

std::vector<double> WaveAtBoat(const SeaModel& sea, std::span<const double> t,
                               std::span<const double> xb, Messages& messages) {
  if (t.size() != xb.size()) {
    throw std::invalid_argument(
        "the wave at the boat needs a position for every time: " + std::to_string(t.size()) +
        " times, " + std::to_string(xb.size()) + " positions");
  }
  const std::size_t n = t.size();
  std::vector<double> eta(n);
  const std::size_t terms =
      n * static_cast<std::size_t>(std::max<int>(1, std::min<int>(sea.CompCount, kMaxComponents)));
  const std::size_t chunks = terms >= kThreadedTerms ? std::min(Cores(), n) : 1;
  std::vector<ChunkReports> reports(chunks);
  const auto errors = ForEachOnCores(chunks, chunks, [&](std::size_t c) {
    WaveChunk(sea, t, xb, n * c / chunks, n * (c + 1) / chunks, eta.data(), reports[c]);
  });
  // In sample order: what the chunks before a failing one reported, then its error.
  for (std::size_t c = 0; c < chunks; ++c) {
    reports[c].ReportTo(messages);
    if (errors[c]) {
      std::rethrow_exception(errors[c]);
    }
  }
  return eta;
}

}  // namespace vrd
