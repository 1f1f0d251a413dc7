// Run and boat file readers and writers; see data_files.h.
#include "files/data_files.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>

#include "core/errors.h"
#include "core/regular_file.h"

namespace vrd {

namespace {

// Moves run and boat records between disk and memory as raw bytes, so the struct layout is the
// file layout. Readers fill a local record and assign it to the caller's only after the last read
// has succeeded. Both layouts of a run file have the same size and agree from offset 88 on; only
// the bytes before that are shifted.
void ReadExactly(std::FILE* in, void* dst, std::size_t n, const std::filesystem::path& path) {
  if (std::fread(dst, 1, n, in) != n) {
    throw InOutError(kReadBeyondEnd, path.string());
  }
}

void WriteBytes(const std::filesystem::path& path, const void* src, std::size_t n) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(static_cast<const char*>(src), static_cast<std::streamsize>(n));
  if (!out) {
    throw InOutError("Cannot write file", path.string());
  }
}

}  // namespace

void ReadRunFile(const std::filesystem::path& path, RunParams& run) {
  const UniqueFile file = OpenRegularFile(path);
  std::FILE* in = file.get();
  std::uint8_t first = 0;
  ReadExactly(in, &first, 1, path);
  // The byte just tested is part of the record, so the read starts again from offset 0.
  std::rewind(in);
  RunParams read{};
  auto* bytes = reinterpret_cast<std::uint8_t*>(&read);
  if (first <= kOldLayoutMaxByte) {
    // Old layout: BoatFile at file offset 0, two bytes skipped, then the current layout's
    // fields from offset 88 on. Version 255 and DofMode 1 (thrust prescribed) stand in.
    read.Version = 255;
    read.DofMode = 1;
    ReadExactly(in, bytes + offsetof(RunParams, BoatFile), 86, path);
    std::uint8_t skipped[2];
    ReadExactly(in, skipped, 2, path);
    ReadExactly(in, bytes + 88, kRunParamsSize - 88, path);
  } else {
    ReadExactly(in, bytes, kRunParamsSize, path);
  }
  run = read;
}

void ReadBoatFile(const std::filesystem::path& path, BoatRecord& boat) {
  const UniqueFile file = OpenRegularFile(path);
  BoatRecord read{};
  ReadExactly(file.get(), &read, kBoatRecordSize, path);
  boat = read;
}

void WriteRunFile(const std::filesystem::path& path, const RunParams& run, bool oldLayout) {
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(&run);
  if (!oldLayout) {
    WriteBytes(path, bytes, kRunParamsSize);
    return;
  }
  // Bytes 86 and 87 stay zero, the two that ReadRunFile skips. Version and DofMode are dropped, so
  // they read back as 255 and 1 whatever `run` held.
  std::uint8_t file[kRunParamsSize] = {};
  std::memcpy(file, bytes + 2, 86);
  std::memcpy(file + 88, bytes + 88, kRunParamsSize - 88);
  WriteBytes(path, file, kRunParamsSize);
}

void WriteBoatFile(const std::filesystem::path& path, const BoatRecord& boat) {
  WriteBytes(path, &boat, kBoatRecordSize);
}

void SetBoatFileName(RunParams& run, std::string_view name) {
  // The length byte and 85 characters fill the 86 bytes of the field. The limit also keeps an
  // old-layout file's first byte within kOldLayoutMaxByte.
  const std::size_t n = std::min<std::size_t>(name.size(), 85);
  std::memset(run.BoatFile, 0, sizeof run.BoatFile);
  run.BoatFile[0] = static_cast<std::uint8_t>(n);
  std::memcpy(run.BoatFile + 1, name.data(), n);
}

void SetSplineFileName(BoatRecord& boat, std::string_view name) {
  // Blanks go in first, so a 10-character name is followed by 38 of them; a 48-character name has
  // no terminator.
  std::memset(boat.SplineFile, ' ', sizeof boat.SplineFile);
  std::memcpy(boat.SplineFile, name.data(), std::min(name.size(), sizeof boat.SplineFile));
}

}  // namespace vrd
