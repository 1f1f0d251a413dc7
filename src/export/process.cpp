// Child processes; see process.h.
#include "export/process.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <map>
#include <system_error>

extern char** environ;

namespace vrd {

namespace {

// The child wrote through a duplicate of this descriptor, which shares its file offset, so reading
// starts with a seek back to 0. A read error ends the text just as the end of the file does.
std::string ReadAll(int fd) {
  std::string text;
  ::lseek(fd, 0, SEEK_SET);
  char buf[4096];
  ssize_t n = 0;
  while ((n = ::read(fd, buf, sizeof buf)) > 0) {
    text.append(buf, static_cast<std::size_t>(n));
  }
  return text;
}

}  // namespace

// argv is passed on whole, so its first element is the child's argv[0]. posix_spawn takes program
// as a path and does not search PATH.
pid_t SpawnProcess(const std::filesystem::path& program, const std::vector<std::string>& argv,
                   const SpawnOptions& o) {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // A negative descriptor means /dev/null. The dup2 copy loses the close-on-exec flag, so a
  // descriptor marked with it stays open in the child only under its target number.
  const auto attach = [&actions](int fd, int target, int mode) {
    if (fd >= 0) {
      posix_spawn_file_actions_adddup2(&actions, fd, target);
    } else {
      posix_spawn_file_actions_addopen(&actions, target, "/dev/null", mode, 0);
    }
  };
  attach(o.Stdin, 0, O_RDONLY);
  attach(o.Stdout, 1, O_WRONLY);
  attach(o.Stderr, 2, O_WRONLY);
  posix_spawnattr_t attr;
  posix_spawnattr_init(&attr);
  // Blocked and ignored signals are inherited through exec. An empty mask and default actions let
  // the child end on SIGPIPE, SIGINT or SIGTERM whatever this process has set for itself.
  sigset_t none;
  sigemptyset(&none);
  sigset_t defaults;
  sigemptyset(&defaults);
  sigaddset(&defaults, SIGPIPE);
  sigaddset(&defaults, SIGINT);
  sigaddset(&defaults, SIGTERM);
  posix_spawnattr_setsigmask(&attr, &none);
  posix_spawnattr_setsigdefault(&attr, &defaults);
  short flags = POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF;
  if (o.OwnProcessGroup) {
    // Group 0 makes the child leader of a new group numbered by its own pid.
    posix_spawnattr_setpgroup(&attr, 0);
    flags |= POSIX_SPAWN_SETPGROUP;
  }
  posix_spawnattr_setflags(&attr, flags);

  // posix_spawn wants mutable, null-terminated pointers. They point into this copy, which must
  // stay unchanged until the call returns.
  std::vector<std::string> text = argv;
  std::vector<char*> args;
  args.reserve(text.size() + 1);
  for (std::string& a : text) {
    args.push_back(a.data());
  }
  args.push_back(nullptr);
  pid_t pid = -1;
  // The error number is returned, not left in errno.
  const int rc = ::posix_spawn(&pid, program.c_str(), &actions, &attr, args.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attr);
  if (rc != 0) {
    throw std::system_error(rc, std::generic_category(), "cannot start " + program.string());
  }
  return pid;
}

void RunChildren(const std::filesystem::path& program,
                 const std::vector<std::vector<std::string>>& jobs, int parallel,
                 const std::atomic<bool>* stop,
                 const std::function<void(std::size_t job, const ChildOutcome& outcome)>& done) {
  struct Running {
    std::size_t Job = 0;
    int ErrFd = -1;
  };
  std::map<pid_t, Running> running;
  std::size_t next = 0;
  const auto stopped = [stop] { return stop != nullptr && stop->load(); };
  while (next < jobs.size() || !running.empty()) {
    // Setting stop only prevents new starts; children already running are still waited for and
    // reported.
    while (!stopped() && next < jobs.size() && static_cast<int>(running.size()) < parallel) {
      // The child's standard error goes to a file in memory, read once it has ended.
      const int errFd = ::memfd_create("child-stderr", MFD_CLOEXEC);
      if (errFd < 0) {
        throw std::system_error(errno, std::generic_category(), "cannot keep a child's output");
      }
      // Until the map holds the descriptor nothing else would close it, so a failed start does so
      // here.
      try {
        running[SpawnProcess(program, jobs[next], SpawnOptions{-1, -1, errFd, false})] =
            Running{next, errFd};
      } catch (...) {
        ::close(errFd);
        throw;
      }
      ++next;
    }
    if (running.empty()) {
      break;  // stopped before the rest were started
    }
    int status = 0;
    // This takes whichever child ends first, so done is called in order of ending, not of jobs. It
    // also reaps children started elsewhere in the process, which the lookup below then skips.
    const pid_t pid = ::waitpid(-1, &status, 0);
    if (pid < 0) {
      if (errno == EINTR) {
        continue;  // a Ctrl+C reached the children too: each cleans up and ends
      }
      throw std::system_error(errno, std::generic_category(), "waiting for the children");
    }
    const auto it = running.find(pid);
    if (it == running.end()) {
      continue;
    }
    ChildOutcome outcome;
    outcome.Stderr = ReadAll(it->second.ErrFd);
    ::close(it->second.ErrFd);
    // A child killed by a signal has no exit code and counts as failed.
    outcome.Ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    // The job number is copied out because erase invalidates the iterator.
    const std::size_t job = it->second.Job;
    running.erase(it);
    done(job, outcome);
  }
}

}  // namespace vrd
