// Writing a file whole; see whole_file.h.
#include "core/whole_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <system_error>

namespace vrd {

namespace fs = std::filesystem;

namespace {}  // namespace

unsigned FileCreationMask() {
  // umask(2) can only be read by setting it, which would race with other threads creating files.
  std::FILE* f = std::fopen("/proc/self/status", "re");
  unsigned mask = 022;
  if (f != nullptr) {
    char line[256];
    while (std::fgets(line, sizeof line, f) != nullptr) {
      if (std::sscanf(line, "Umask: %o", &mask) == 1) {
        break;
      }
    }
    std::fclose(f);
  }
  return mask;
}

namespace {

std::string ErrnoText(int error) {
  return std::error_code(error, std::generic_category()).message();
}

// Writes all of `text` to `fd`, through short writes and interruptions; 0 or the errno.
int WriteAll(int fd, std::string_view text) {
  while (!text.empty()) {
    const ssize_t n = ::write(fd, text.data(), text.size());
    if (n < 0) {
      if (errno == EINTR) {
        continue;
      }
      return errno;
    }
    text.remove_prefix(static_cast<std::size_t>(n));
  }
  return 0;
}

// The new file's descriptor, opened for writing, and its path.
int CreateBeside(const fs::path& target, fs::path& path, std::string& why) {
  std::string pattern =
      (target.parent_path() / ("." + target.filename().string() + ".partial-XXXXXX")).string();
  const int fd = ::mkostemp(pattern.data(), O_CLOEXEC);
  if (fd < 0) {
    why = ErrnoText(errno);
    return -1;
  }
  // mkostemp makes the file private; it gets the permissions of any new file.
  ::fchmod(fd, 0666 & ~FileCreationMask());
  path = pattern;
  return fd;
}

}  // namespace

fs::path CreateFileBeside(const fs::path& target, std::string& why) {
  fs::path path;
  const int fd = CreateBeside(target, path, why);
  if (fd < 0) {
    return {};
  }
  ::close(fd);
  return path;
}

std::optional<std::string> WriteFileWhole(const fs::path& file, std::string_view text,
                                          const WholeFileOptions& options) {
  std::string why;
  fs::path temp;
  const int fd = CreateBeside(file, temp, why);
  if (fd < 0) {
    return why;
  }
  int error = WriteAll(fd, text);
  if (error == 0 && options.Mode != 0 && ::fchmod(fd, options.Mode) != 0) {
    error = errno;
  }
  if (error == 0 && options.Sync && ::fsync(fd) != 0) {
    error = errno;
  }
  if (::close(fd) != 0 && error == 0) {
    error = errno;
  }
  if (error == 0 && ::rename(temp.c_str(), file.c_str()) != 0) {
    error = errno;
  }
  if (error != 0) {
    ::unlink(temp.c_str());
    return ErrnoText(error);
  }
  return std::nullopt;
}

}  // namespace vrd
