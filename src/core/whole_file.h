// Writing a file whole: the content goes to a new file beside the target, under a name no other
// writer uses, and is renamed over the target once complete, so that a reader sees the old file
// or the new one, never a part, and a failure (a full disk, a crash) leaves the old file as it was.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace vrd {

// A new, empty file ".<target's name>.partial-XXXXXX" beside `target`, created exclusively
// (never over an existing name) with the permissions a new file gets (0666 less the umask).
// Returns its path; empty, with the reason in `why`, when it cannot be created.
std::filesystem::path CreateFileBeside(const std::filesystem::path& target, std::string& why);

// The process's file creation mask (umask), read without changing it.
unsigned FileCreationMask();

struct WholeFileOptions {
  unsigned Mode = 0;  // the file's permissions (0755: executable); 0: those of a new file
  bool Sync = false;  // flushed to the disk before the rename (a file the user relies on)
};

// Writes `text` to `file` whole (above). Returns the reason when it could not be written (the
// system's text for the error: "No space left on device"), with nothing left beside the file;
// nothing on success.
std::optional<std::string> WriteFileWhole(const std::filesystem::path& file, std::string_view text,
                                          const WholeFileOptions& options = {});

}  // namespace vrd
