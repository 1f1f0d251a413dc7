// File names and look-ups; see names.h.
#include "files/names.h"

#include <algorithm>
#include <cctype>
#include <system_error>

#include "core/errors.h"
#include "core/text.h"

namespace vrd {

// Turns record fields and paths into file names and finds those names on disk. The text functions
// work on their arguments alone; only the look-ups touch the disk. ResolvePath splits a path for
// ResolveName, and RequireFileOfKind tests the extension first, then looks for the file through
// ResolvePath.
std::string FileNameOnly(std::string_view path) {
  const auto cut = path.find_last_of("\\/:");
  if (cut == std::string_view::npos) {
    return std::string(path);
  }
  return std::string(path.substr(cut + 1));
}

std::string RunBase(std::string_view runFilePath) {
  const std::string name = FileNameOnly(runFilePath);
  const auto dot = name.rfind('.');
  // The dot is sought in the bare name, so one in a folder's name is not taken for an extension; a
  // name that only starts with a dot stays whole.
  if (dot == std::string::npos || dot == 0) {
    return std::string(runFilePath);
  }
  // For "/runs/R12.VRD" the name has 7 characters and its dot is at 3, so the last 4 go.
  return std::string(runFilePath.substr(0, runFilePath.size() - (name.size() - dot)));
}

std::string SplineName(const BoatRecord& boat) {
  std::string name(boat.SplineFile, sizeof boat.SplineFile);
  while (!name.empty() && name.back() == ' ') {
    name.pop_back();
  }
  // A NUL ends a name written by a C program; nothing after it is part of the name.
  if (const auto nul = name.find('\0'); nul != std::string::npos) {
    name.resize(nul);
  }
  return name;
}

std::string BoatFileName(const RunParams& run) {
  return ShortString(run.BoatFile, 85);
}

std::string ShortString(const std::uint8_t* field, std::size_t capacity) {
  // A length byte of 200 with capacity 85 gives 85 characters, which keeps the read inside the
  // field.
  const std::size_t len = std::min<std::size_t>(field[0], capacity);
  return std::string(reinterpret_cast<const char*>(field + 1), len);
}

std::filesystem::path ResolveName(const std::filesystem::path& folder, std::string_view name) {
  namespace fs = std::filesystem;
  fs::path exact = folder / std::string(name);
  std::error_code ec;
  if (name.empty() || fs::exists(exact, ec)) {
    return exact;
  }
  // An empty folder cannot be listed, so "." is scanned, yet the result is still built on the
  // empty folder.
  const fs::path dir = folder.empty() ? fs::path(".") : folder;
  // An error ends the scan without throwing, and the exact path is returned.
  for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
    if (SameButCase(it->path().filename().string(), name)) {
      return folder / it->path().filename();
    }
  }
  return exact;
}

std::filesystem::path ResolvePath(const std::filesystem::path& path) {
  return ResolveName(path.parent_path(), path.filename().string());
}

void RequireFileOfKind(const std::filesystem::path& file,
                       std::initializer_list<std::string_view> extensions) {
  const std::string ext = Upper(file.extension().string());
  if (std::find(extensions.begin(), extensions.end(), ext) == extensions.end()) {
    // ".VRD", ".VRD or .PTS", ".VRD, .BOT or .PTS"
    std::string kinds;
    std::size_t i = 0;
    for (const std::string_view e : extensions) {
      kinds += (i == 0 ? "" : i + 1 == extensions.size() ? " or " : ", ") + std::string(e);
      ++i;
    }
    throw InOutError("not a " + kinds + " file", file.string());
  }
  std::error_code ec;
  if (!std::filesystem::exists(ResolvePath(file), ec)) {
    throw InOutError(kFileNotFound, file.string());
  }
}

}  // namespace vrd
