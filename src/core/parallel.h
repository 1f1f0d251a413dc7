// Work spread over the machine's cores: items taken one at a time by a few threads, this one
// among them, with each item's exception kept for the caller to raise in item order.
#pragma once

#include <cstddef>
#include <exception>
#include <functional>
#include <vector>

namespace vrd {

// The machine's cores (at least 1).
std::size_t Cores();

// Runs body(i) for every i in 0 .. count-1 on up to `threads` threads (the calling one
// included; 0 means Cores()), each taking the next item not yet taken. Returns, per item, the
// exception body(i) raised (null when it ended normally). When no further thread can be had the
// ones running take the remaining items.
std::vector<std::exception_ptr> ForEachOnCores(std::size_t count, std::size_t threads,
                                               const std::function<void(std::size_t)>& body);

// Makes the calling thread background work: on Linux its nice value rises by
// kBackgroundNice, so that when the cores are busy the scheduler gives the user's thread, which
// draws and answers, about ten times the share of each such thread. Threads it starts inherit
// it. Elsewhere, and when the system refuses, nothing changes: the work is the same either way.
void RunInBackground();
inline constexpr int kBackgroundNice = 10;

// Raises the first exception of `errors`, if any.
void RethrowFirst(const std::vector<std::exception_ptr>& errors);

}  // namespace vrd
