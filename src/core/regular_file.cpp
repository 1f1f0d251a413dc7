// Regular files only; see regular_file.h.
#include "core/regular_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "core/errors.h"

namespace vrd {

namespace {

struct OpenOutcome {
  int fd = -1;
  std::string fault;  // why fd is -1
};

// On success the caller owns the returned descriptor and the fault is empty; on each failure fd
// stays -1 and a descriptor already opened is closed here.
OpenOutcome Open(const std::filesystem::path& path) {
  OpenOutcome out;
  // O_NONBLOCK: opening a FIFO for reading would otherwise wait for a writer.
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    // ENXIO: a socket, which cannot be opened as a file at all.
    out.fault = errno == EISDIR || errno == ENXIO ? kNotRegularFile : std::strerror(errno);
    return out;
  }
  struct stat st {};
  if (::fstat(fd, &st) != 0) {
    // The text is taken before close, which may overwrite errno.
    out.fault = std::strerror(errno);
    ::close(fd);
    return out;
  }
  // A folder usually gets this far, since opening one read-only succeeds on Linux.
  if (!S_ISREG(st.st_mode)) {
    out.fault = kNotRegularFile;
    ::close(fd);
    return out;
  }
  // Back to blocking reads: a regular file never blocks anyway, but stdio expects it.
  const int flags = ::fcntl(fd, F_GETFL);
  // If F_GETFL failed, flags is -1, and masking that would ask F_SETFL for nearly every flag.
  if (flags >= 0) {
    ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
  }
  out.fd = fd;
  return out;
}

// Takes over fd: it is closed here if fdopen fails, otherwise by fclose when the UniqueFile goes.
UniqueFile ToStream(int fd, const std::filesystem::path& path) {
  std::FILE* f = ::fdopen(fd, "rb");
  if (f == nullptr) {
    ::close(fd);
    throw InOutError(kFileNotFound, path.string());
  }
  return UniqueFile(f);
}

}  // namespace

int OpenRegularFd(const std::filesystem::path& path, std::string& fault) {
  OpenOutcome out = Open(path);
  fault = out.fault;
  return out.fd;
}

UniqueFile OpenRegularFile(const std::filesystem::path& path) {
  const OpenOutcome out = Open(path);
  if (out.fd < 0) {
    throw InOutError(out.fault == kNotRegularFile ? kNotRegularFile : kFileNotFound, path.string());
  }
  return ToStream(out.fd, path);
}

UniqueFile TryOpenRegularFile(const std::filesystem::path& path) {
  const OpenOutcome out = Open(path);
  if (out.fd < 0) {
    if (out.fault == kNotRegularFile) {
      throw InOutError(kNotRegularFile, path.string());
    }
    return nullptr;
  }
  return ToStream(out.fd, path);
}

std::uint64_t FileSize(std::FILE* file, const std::filesystem::path& path) {
  struct stat st {};
  // The null test comes first because fileno needs a valid stream.
  if (file == nullptr || ::fstat(::fileno(file), &st) != 0 || st.st_size < 0) {
    throw InOutError("Cannot determine the size of the file", path.string());
  }
  return static_cast<std::uint64_t>(st.st_size);
}

std::string ReadWholeFile(const std::filesystem::path& path) {
  const UniqueFile f = OpenRegularFile(path);
  std::string text;
  char buffer[65536];
  for (;;) {
    const std::size_t n = std::fread(buffer, 1, sizeof buffer, f.get());
    text.append(buffer, n);
    // A short count means end of file or an error, told apart after the loop. 150000 bytes arrive
    // as 65536, 65536 and 18928; a file of exactly 65536 takes a second read that returns 0.
    if (n < sizeof buffer) {
      break;
    }
  }
  if (std::ferror(f.get()) != 0) {
    throw InOutError(kReadBeyondEnd, path.string());
  }
  return text;
}

std::string FullPath(const std::filesystem::path& path) {
  std::error_code ec;
  const std::filesystem::path full = std::filesystem::absolute(path, ec);
  // If absolute fails, the path is normalised as given. This works on the text alone, so
  // "a/link/../b" becomes "a/b" even where link is a symbolic link.
  return (ec ? path : full).lexically_normal().string();
}

}  // namespace vrd
