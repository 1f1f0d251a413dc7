// The shared cache of FFTW plans; see fftw_plans.h.
#include "analysis/fftw_plans.h"

#include <fftw3.h>

#include <climits>
#include <map>
#include <mutex>
#include <new>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace vrd {
namespace {

// FFTW's planner (making and destroying plans) is not re-entrant; executing existing plans on
// new arrays is. One lock guards the planner and the cache.
std::mutex& PlannerMutex() {
  static std::mutex m;
  return m;
}

using PlanKey = std::pair<std::size_t, TransformDirection>;

std::map<PlanKey, std::shared_ptr<const RealPlan>>& KeptPlans() {
  static std::map<PlanKey, std::shared_ptr<const RealPlan>> kept;
  return kept;
}

}  // namespace

void FftwFree::operator()(void* p) const {
  fftw_free(p);
}

FftwBuffer AlignedBuffer(std::size_t count) {
  FftwBuffer b(static_cast<double*>(fftw_malloc(sizeof(double) * count)));
  if (!b) {
    throw std::bad_alloc();
  }
  return b;
}

FftwBuffer InPlaceBuffer(std::size_t m) {
  return AlignedBuffer(InPlaceDoubles(m));
}

void WithPlannerLock(const std::function<void()>& f) {
  const std::lock_guard lock(PlannerMutex());
  f();
}

RealPlan::~RealPlan() {
  const std::lock_guard lock(PlannerMutex());
  fftw_destroy_plan(Plan);  // a null plan is ignored
}

std::shared_ptr<const RealPlan> RealPlanFor(std::size_t m, TransformDirection direction) {
  if (m < 2 || m > static_cast<std::size_t>(INT_MAX)) {
    throw std::length_error("a real transform of " + std::to_string(m) +
                            " points is outside 2 .. 2,147,483,647");
  }
  const std::lock_guard lock(PlannerMutex());
  auto& kept = KeptPlans();
  const PlanKey key{m, direction};
  if (const auto it = kept.find(key); it != kept.end()) {
    return it->second;
  }
  // Planned on a scratch buffer and run with the new-array interface on others of the same
  // alignment (fftw_malloc's) and the same in-place layout.
  const FftwBuffer scratch = InPlaceBuffer(m);
  auto* bins = reinterpret_cast<fftw_complex*>(scratch.get());
  const int n = static_cast<int>(m);
  fftw_plan p = direction == TransformDirection::Forward
                    ? fftw_plan_dft_r2c_1d(n, scratch.get(), bins, FFTW_ESTIMATE)
                    : fftw_plan_dft_c2r_1d(n, bins, scratch.get(), FFTW_ESTIMATE);
  if (p == nullptr) {
    throw std::bad_alloc();
  }
  // make_shared may throw before the plan has an owner: destroy it here then (the lock is
  // held, so ~RealPlan cannot be the one to do it).
  std::shared_ptr<RealPlan> plan;
  try {
    plan = std::make_shared<RealPlan>();
  } catch (...) {
    fftw_destroy_plan(p);
    throw;
  }
  plan->Plan = p;
  plan->Size = m;
  plan->Direction = direction;
  kept.emplace(key, plan);
  return plan;
}

void ExecuteInPlace(const RealPlan& plan, double* buffer) {
  auto* bins = reinterpret_cast<fftw_complex*>(buffer);
  if (plan.Direction == TransformDirection::Forward) {
    fftw_execute_dft_r2c(plan.Plan, buffer, bins);
  } else {
    fftw_execute_dft_c2r(plan.Plan, bins, buffer);
  }
}

std::size_t DropRealPlansAbove(std::size_t points) {
  // The dropped plans are destroyed after the lock is let go: ~RealPlan takes it.
  std::vector<std::shared_ptr<const RealPlan>> dropped;
  {
    const std::lock_guard lock(PlannerMutex());
    auto& kept = KeptPlans();
    for (auto it = kept.begin(); it != kept.end();) {
      if (it->first.first > points) {
        dropped.push_back(std::move(it->second));
        it = kept.erase(it);
      } else {
        ++it;
      }
    }
  }
  return dropped.size();
}

std::size_t KeptRealPlans() {
  const std::lock_guard lock(PlannerMutex());
  return KeptPlans().size();
}

}  // namespace vrd
