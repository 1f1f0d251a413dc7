// Child processes of the exports: one way to start a program (an argument vector, never a shell),
// and a pool that runs many at a time, each with its standard error kept to say why it failed.
#pragma once

#include <sys/types.h>

#include <atomic>
#include <cstddef>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace vrd {

// How a child starts. Descriptors of -1 are /dev/null.
struct SpawnOptions {
  int Stdin = -1;
  int Stdout = -1;
  int Stderr = -1;
  // A process group of its own, so that a Ctrl+C in the terminal reaches only the parent, which
  // then stops its children itself.
  bool OwnProcessGroup = false;
};

// Starts `program` with `argv` (argv[0] included) and the parent's environment, the signal mask
// cleared and SIGPIPE, SIGINT and SIGTERM at their defaults. Returns the child's pid; throws
// std::system_error naming the program when it cannot be started.
pid_t SpawnProcess(const std::filesystem::path& program, const std::vector<std::string>& argv,
                   const SpawnOptions& options);

// What a child of a pool did.
struct ChildOutcome {
  bool Ok = false;     // exited with status 0
  std::string Stderr;  // all it wrote on its standard error
};

// Runs `program` once for each argument vector of `jobs` (argv[0] included), at most `parallel`
// at a time; `done(i, outcome)` is called as job i ends, on the calling thread. Once `stop` is
// set no further job starts, and the call returns when those running have ended (a Ctrl+C
// reaches them too). Throws std::system_error when a child cannot be started or waited for.
void RunChildren(const std::filesystem::path& program,
                 const std::vector<std::vector<std::string>>& jobs, int parallel,
                 const std::atomic<bool>* stop,
                 const std::function<void(std::size_t job, const ChildOutcome& outcome)>& done);

}  // namespace vrd
