// An export's output under a temporary name; see output.h.
#include "export/output.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <regex>
#include <string>
#include <system_error>
#include <vector>

#include "core/whole_file.h"
#include "export/encoder.h"

namespace vrd {

std::string FramePictureName(std::int64_t k) {
  char name[40];
  std::snprintf(name, sizeof name, "frame_%06lld.png", static_cast<long long>(k));
  return name;
}

PendingOutput::PendingOutput(const std::filesystem::path& target, Kind kind)
    : target_(std::filesystem::absolute(target)), kind_(kind) {
  if (target_.filename().empty()) {
    target_ = target_.parent_path();  // "out/" names the folder "out"
  }
  const auto dir = target_.parent_path();
  std::error_code ec;
  if (!std::filesystem::is_directory(dir, ec)) {
    throw ExportError("the folder does not exist: " + dir.string());
  }
  const auto status = std::filesystem::status(target_, ec);
  if (kind_ == Kind::Folder && std::filesystem::exists(status) &&
      !std::filesystem::is_directory(status)) {
    throw ExportError("not a folder: " + target_.string());
  }
  if (kind_ == Kind::File && std::filesystem::is_directory(status)) {
    throw ExportError("a folder has the name of the output file: " + target_.string());
  }
  if (kind_ == Kind::Folder) {
    std::string pattern = (dir / ("." + target_.filename().string() + ".partial-XXXXXX")).string();
    if (::mkdtemp(pattern.data()) == nullptr) {
      throw ExportError("cannot create a folder in " + dir.string() + ": " + std::strerror(errno));
    }
    // mkdtemp makes it private; the finished folder gets the permissions of any new folder.
    ::chmod(pattern.c_str(), 0777 & ~FileCreationMask());
    temp_ = pattern;
  } else {
    std::string why;
    temp_ = CreateFileBeside(target_, why);
    if (temp_.empty()) {
      throw ExportError("cannot create a file in " + dir.string() + ": " + why);
    }
  }
}

PendingOutput::~PendingOutput() {
  if (!committed_) {
    std::error_code ec;
    std::filesystem::remove_all(temp_, ec);
  }
}

void PendingOutput::Commit(std::int64_t frameCount) {
  std::error_code ec;
  if (kind_ == Kind::File || !std::filesystem::exists(target_, ec) ||
      std::filesystem::is_empty(target_, ec)) {
    // rename(2) replaces a file, or an empty folder, in one step.
    std::filesystem::rename(temp_, target_, ec);
    if (ec) {
      throw ExportError("cannot rename " + temp_.string() + " to " + target_.string() + ": " +
                        ec.message());
    }
    committed_ = true;
    return;
  }
  // An existing folder with files in it: the new export's files replace those of an earlier
  // one, and frames an earlier, longer export left beyond the new count go.
  std::vector<std::filesystem::path> moved;
  for (const auto& entry : std::filesystem::directory_iterator(temp_)) {
    moved.push_back(entry.path());
  }
  for (const auto& from : moved) {
    std::filesystem::rename(from, target_ / from.filename(), ec);
    if (ec) {
      throw ExportError("cannot move " + from.string() + " into " + target_.string() + ": " +
                        ec.message());
    }
  }
  static const std::regex kFrameName("frame_([0-9]{6,})\\.png");
  for (const auto& entry : std::filesystem::directory_iterator(target_)) {
    std::smatch m;
    const std::string name = entry.path().filename().string();
    if (std::regex_match(name, m, kFrameName) &&
        std::strtoll(m[1].str().c_str(), nullptr, 10) >= frameCount) {
      std::filesystem::remove(entry.path(), ec);
    }
  }
  std::filesystem::remove_all(temp_, ec);
  committed_ = true;
}

}  // namespace vrd
