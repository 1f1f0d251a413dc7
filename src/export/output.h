// An export's output under a temporary name in the target's own folder, renamed onto the
// target only when it is complete: an export that fails or is stopped leaves no partial file.
#pragma once

#include <cstdint>
#include <filesystem>

namespace vrd {

class PendingOutput {
 public:
  enum class Kind { File, Folder };
  // Creates the temporary file or folder ".<target name>.partial-XXXXXX" beside `target`
  // (exclusively: it never takes over an existing name). The target's folder must exist,
  // and a folder target must not be an existing file, nor a file target an existing folder;
  // otherwise ExportError naming it.
  PendingOutput(const std::filesystem::path& target, Kind kind);
  // Removes the temporary (with everything in it) unless it was committed.
  ~PendingOutput();
  PendingOutput(const PendingOutput&) = delete;
  PendingOutput& operator=(const PendingOutput&) = delete;

  const std::filesystem::path& Temp() const { return temp_; }
  const std::filesystem::path& Target() const { return target_; }

  // A file: renamed onto the target, replacing it. A folder: renamed onto the target when that
  // does not exist or is empty; otherwise its files are moved into the target one by one,
  // replacing files of the same name, and the target's frame_NNNNNN.png pictures numbered
  // `frameCount` or more (left from a longer export) are removed, so that the folder holds one
  // export's frames. Throws ExportError when a rename fails.
  void Commit(std::int64_t frameCount = 0);

 private:
  std::filesystem::path target_;
  std::filesystem::path temp_;
  Kind kind_;
  bool committed_ = false;
};

// A frame picture's name: frame_000000.png, ...
std::string FramePictureName(std::int64_t k);

}  // namespace vrd
