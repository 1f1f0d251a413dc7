// Opening files for reading, only when they are regular files. A FIFO would block the open (or
// the first read) until some other program writes to it, a device can be endless and a folder
// cannot be read as a file: a run folder holding such a thing under a data file's name must
// give an error that names it, never a hang.
#pragma once

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>

namespace vrd {

inline constexpr const char* kNotRegularFile = "Not a regular file";

struct FileCloser {
  void operator()(std::FILE* f) const { std::fclose(f); }
};
using UniqueFile = std::unique_ptr<std::FILE, FileCloser>;

// Opens `path` read-only (following symbolic links) when it is a regular file: the open itself
// never waits, and the type is checked on the opened descriptor, so nothing can swap the file
// between the check and the read. Returns the descriptor (close-on-exec), or -1 with `fault` set
// to the reason ("No such file or directory", kNotRegularFile, ...).
int OpenRegularFd(const std::filesystem::path& path, std::string& fault);

// The same as a stdio stream. Throws InOutError(kFileNotFound) when the file cannot be opened
// and InOutError(kNotRegularFile) when it is not a regular file, naming it.
UniqueFile OpenRegularFile(const std::filesystem::path& path);

// As OpenRegularFile, but a file that does not exist (or cannot be opened) gives null, for the
// callers that answer a missing file with a message of their own. Something that exists but is
// not a regular file still throws InOutError(kNotRegularFile).
UniqueFile TryOpenRegularFile(const std::filesystem::path& path);

// The size of an open file in bytes. Throws InOutError naming `path` when it cannot be
// determined: a size that is not known must never pass a check as a huge number.
std::uint64_t FileSize(std::FILE* file, const std::filesystem::path& path);

// The whole content of a regular file. Throws InOutError as OpenRegularFile does, and
// InOutError(kReadBeyondEnd) when the read fails.
std::string ReadWholeFile(const std::filesystem::path& path);

// The path as a message names it: absolute and without "." or ".." parts, so that the user
// can find the file whatever the program's current folder was. Never throws.
std::string FullPath(const std::filesystem::path& path);

}  // namespace vrd
