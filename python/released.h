// Long work of the Python package done without the interpreter's lock, and stopped by Ctrl+C: the
// work runs on a thread of its own while the calling thread waits, waking a few times a second
// to let Python run its signal handlers and to report progress.
#pragma once

#include <pybind11/pybind11.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <exception>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>
#include <utility>

namespace vrd::python {

namespace py = pybind11;

// How often the waiting thread looks for a signal and reports progress: often enough that Ctrl+C
// answers at once to a person, rarely enough to cost nothing.
inline constexpr std::chrono::milliseconds kWakeEvery{50};

// Runs `work` (C++ only: it never touches a Python object) on a thread of its own and returns
// its result. Called with the interpreter's lock held; the lock is released while the work runs,
// so other Python threads go on, and taken again at each wake to run Python's signal handlers
// (PyErr_CheckSignals: a Ctrl+C becomes KeyboardInterrupt there) and `tick` (the caller's
// progress report, which may raise). When either raises, `cancel` is set, the work is waited for
// (it stops at its next look at `cancel`), and that Python error is raised rather than the
// work's cancellation. An exception of the work itself is raised here as it is.
template <typename Work>
auto RunReleased(Work&& work, std::atomic<bool>& cancel, const std::function<void()>& tick = {})
    -> decltype(work()) {
  using Result = decltype(work());
  std::optional<Result> result;
  std::exception_ptr failure;
  std::mutex mutex;
  std::condition_variable finished;
  bool done = false;
  std::thread worker([&] {
    try {
      result.emplace(work());
    } catch (...) {
      failure = std::current_exception();
    }
    const std::lock_guard<std::mutex> lock(mutex);
    done = true;
    finished.notify_one();
  });
  std::optional<py::error_already_set> interrupted;
  for (bool over = false; !over;) {
    {
      py::gil_scoped_release release;
      std::unique_lock<std::mutex> lock(mutex);
      over = finished.wait_for(lock, kWakeEvery, [&] { return done; });
    }
    if (interrupted) {
      continue;
    }
    try {
      if (PyErr_CheckSignals() != 0) {
        throw py::error_already_set();
      }
      if (tick) {
        tick();
      }
    } catch (py::error_already_set& e) {
      interrupted.emplace(std::move(e));
      cancel.store(true);
    }
  }
  {
    py::gil_scoped_release release;
    worker.join();
  }
  if (interrupted) {
    throw std::move(*interrupted);
  }
  if (failure) {
    std::rethrow_exception(failure);
  }
  return std::move(*result);
}

}  // namespace vrd::python
