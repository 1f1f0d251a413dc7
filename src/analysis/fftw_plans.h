// FFTW plans of in-place real transforms, kept per size and direction in one cache that every
// thread shares, and the aligned buffers they run on. Outside the analysis library, only
// DropRealPlansAbove is for use: after a job on long series.
#pragma once

#include <cstddef>
#include <functional>
#include <memory>

// FFTW's plan (fftw3.h: typedef struct fftw_plan_s* fftw_plan), named here so that callers
// that only drop plans need not see FFTW's header.
struct fftw_plan_s;

namespace vrd {

struct FftwFree {
  void operator()(void* p) const;  // fftw_free
};
using FftwBuffer = std::unique_ptr<double[], FftwFree>;

// A buffer of `count` doubles, aligned as FFTW plans on it. Throws std::bad_alloc when the memory
// cannot be had.
FftwBuffer AlignedBuffer(std::size_t count);

// Runs `f` holding the lock of FFTW's planner, which is not re-entrant: every plan made or
// destroyed anywhere in the program (kept here, or made by a job for itself) goes through it.
void WithPlannerLock(const std::function<void()>& f);

// The doubles of a buffer for an in-place real transform of m points: 2 (m/2 + 1), room for
// the m/2 + 1 complex bins that overwrite the m reals.
inline std::size_t InPlaceDoubles(std::size_t m) {
  return 2 * (m / 2 + 1);
}

// A buffer of InPlaceDoubles(m), aligned as FFTW plans on it. Throws std::bad_alloc when the
// memory cannot be had.
FftwBuffer InPlaceBuffer(std::size_t m);

enum class TransformDirection {
  Forward,   // m reals -> m/2 + 1 complex bins, X(k) = sum x[i] exp(-2 pi j i k / m)
  Backward,  // the reverse, unnormalised (m times the inverse)
};

// One in-place plan of m points. Executing it with the new-array interface on any
// InPlaceBuffer(m) is safe from several threads at once; it is destroyed under the planner's
// lock when its last user lets go.
struct RealPlan {
  fftw_plan_s* Plan = nullptr;
  std::size_t Size = 0;  // points
  TransformDirection Direction = TransformDirection::Forward;

  RealPlan() = default;
  RealPlan(const RealPlan&) = delete;
  RealPlan& operator=(const RealPlan&) = delete;
  ~RealPlan();
};

// The kept plan of m points (2 <= m <= INT_MAX) in one direction, planned with FFTW_ESTIMATE
// on first use. The caller bounds m: FFTW aborts inside its planner when an allocation of its
// own fails, so no size is asked for whose tables the caller would not allocate itself.
// Throws std::bad_alloc when FFTW cannot make the plan, std::length_error for a size outside
// the range.
std::shared_ptr<const RealPlan> RealPlanFor(std::size_t m, TransformDirection direction);

// Runs the plan on `buffer`, an InPlaceBuffer(plan.Size).
void ExecuteInPlace(const RealPlan& plan, double* buffer);

// Forgets the kept plans of more than `points` points, so that a job on a long series does not
// hold their tables for the rest of the session (plans still running live until their users
// let go). Returns how many were dropped.
std::size_t DropRealPlansAbove(std::size_t points);

// The plans kept now (all sizes and directions).
std::size_t KeptRealPlans();

}  // namespace vrd
