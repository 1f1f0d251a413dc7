// Readers of the run file (.VRD, current and old layout) and the boat file (.BOT). Each file is
// opened, read whole and closed; a missing file or a short read is an InOutError naming it.
#pragma once

#include <filesystem>

#include "files/records.h"

namespace vrd {

// A first byte of kOldLayoutMaxByte or less marks the old layout, which has no Version and
// DofMode bytes: there the first byte is BoatFile's length byte (at most 85).
inline constexpr std::uint8_t kOldLayoutMaxByte = 87;

// Reads a run file of either layout. Throws InOutError; `run` is left as it was on failure.
void ReadRunFile(const std::filesystem::path& path, RunParams& run);

// Reads the first 402 bytes of a boat file into `boat`. Throws InOutError (kFileNotFound when
// the file cannot be opened); `boat` is left as it was on failure.
void ReadBoatFile(const std::filesystem::path& path, BoatRecord& boat);

// Writers for the same records (the demo maker and the tests write files; the viewer never
// does). `oldLayout` writes a run file without its Version and DofMode bytes.
void WriteRunFile(const std::filesystem::path& path, const RunParams& run, bool oldLayout = false);
void WriteBoatFile(const std::filesystem::path& path, const BoatRecord& boat);

// Sets the short-string BoatFile field of `run` (cut to 85 characters).
void SetBoatFileName(RunParams& run, std::string_view name);
// Sets the blank-padded SplineFile field of `boat` (cut to 48 characters).
void SetSplineFileName(BoatRecord& boat, std::string_view name);

}  // namespace vrd
