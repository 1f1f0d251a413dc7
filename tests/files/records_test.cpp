// Run and boat file readers: both run-file layouts, short files, field offsets on disk.
#include <gtest/gtest.h>

#include <cstring>

#include "core/errors.h"
#include "files/data_files.h"
#include "files/names.h"
#include "support/fixtures.h"

namespace vrd {
namespace {

using test::TempDir;

// A 328-byte file image with recognisable bytes: byte i holds i mod 251 unless set below.
std::vector<std::uint8_t> Pattern(std::size_t n) {
  // The period 251 is odd and below 256, so data read a few bytes or 256 bytes out of place does
  // not match the pattern.
  std::vector<std::uint8_t> b(n);
  for (std::size_t i = 0; i < n; ++i) {
    b[i] = static_cast<std::uint8_t>(i % 251);
  }
  return b;
}

// memcpy allows offsets that are not aligned for T, such as 234 for a 32-bit integer. The caller
// must keep offset + sizeof(T) within the vector.
template <typename T>
T At(const std::vector<std::uint8_t>& bytes, std::size_t offset) {
  T v;
  std::memcpy(&v, bytes.data() + offset, sizeof v);
  return v;
}

TEST(RunFile, CurrentLayoutMapsEveryByteToItsField) {
  TempDir dir;
  auto bytes = Pattern(328);
  // A first byte of 88 selects the current layout. The pattern's own byte 1 supplies the DofMode
  // of 1 checked below.
  bytes[0] = 88;
  test::WriteBytes(dir / "R.VRD", bytes);
  RunParams run;
  ReadRunFile(dir / "R.VRD", run);
  EXPECT_EQ(run.Version, 88);
  EXPECT_EQ(run.DofMode, 1);
  EXPECT_EQ(std::memcmp(&run, bytes.data(), 328), 0);
  // Spot-check fields at their documented offsets.
  // Packed fields are copied before the comparison: EXPECT_EQ binds references, and a
  // reference to a misaligned field is undefined behaviour.
  EXPECT_EQ(std::int16_t{run.Waves}, (At<std::int16_t>(bytes, 106)));
  EXPECT_EQ(std::int16_t{run.StationCount}, (At<std::int16_t>(bytes, 326)));
  EXPECT_EQ(std::int32_t{run.ThrustCount}, (At<std::int32_t>(bytes, 234)));
  EXPECT_EQ(std::memcmp(&run.RWvTdelay, bytes.data() + 170, 4), 0);
}

// The old layout has no Version or DofMode, so BoatFile starts at byte 0 instead of 2. Skipping
// file bytes 86 and 87 absorbs that shift: from 88 on, file and record offsets agree, and the
// remaining 240 bytes end at 328.
TEST(RunFile, OldLayoutSkipsTwoBytesAndSetsVersionAndDofMode) {
  TempDir dir;
  auto bytes = Pattern(328);
  bytes[0] = 87;  // BoatFile's length byte in the old layout
  test::WriteBytes(dir / "R.VRD", bytes);
  RunParams run;
  ReadRunFile(dir / "R.VRD", run);
  EXPECT_EQ(run.Version, 255);
  EXPECT_EQ(run.DofMode, 1);
  EXPECT_EQ(std::memcmp(run.BoatFile, bytes.data(), 86), 0);    // file 0..85
  EXPECT_EQ(std::memcmp(&run.WindV, bytes.data() + 88, 4), 0);  // file 88..91
  EXPECT_EQ(std::memcmp(reinterpret_cast<std::uint8_t*>(&run) + 88, bytes.data() + 88, 240), 0);
}

TEST(RunFile, ShortOrMissingFileIsAnInOutErrorAndKeepsTheRecord) {
  TempDir dir;
  auto bytes = Pattern(327);
  bytes[0] = 88;
  test::WriteBytes(dir / "S.VRD", bytes);
  // The record starts with known contents, so the comparison after the failed read would reveal a
  // partial overwrite.
  RunParams run = test::SampleRun();
  const RunParams before = run;
  try {
    ReadRunFile(dir / "S.VRD", run);
    FAIL() << "a 327-byte run file must not be read";
  } catch (const InOutError& e) {
    EXPECT_EQ(e.Fault(), kReadBeyondEnd);
    EXPECT_NE(std::string(e.what()).find("S.VRD"), std::string::npos);
  }
  EXPECT_EQ(std::memcmp(&run, &before, sizeof run), 0);
  EXPECT_THROW(ReadRunFile(dir / "NONE.VRD", run), InOutError);
  // An empty file lacks even the byte that tells the layouts apart.
  test::WriteBytes(dir / "E.VRD", {});
  EXPECT_THROW(ReadRunFile(dir / "E.VRD", run), InOutError);
}

TEST(RunFile, WriterRoundTripsBothLayouts) {
  TempDir dir;
  RunParams run = test::SampleRun();
  run.WHHS = 4;
  WriteRunFile(dir / "A.VRD", run);
  WriteRunFile(dir / "B.VRD", run, /*oldLayout=*/true);
  RunParams a, b;
  ReadRunFile(dir / "A.VRD", a);
  ReadRunFile(dir / "B.VRD", b);
  EXPECT_EQ(std::memcmp(&a, &run, sizeof run), 0);
  // The old layout cannot store Version, so the reader supplies 255 and b is compared by field,
  // not as a whole. StationCount, in the last two bytes, shows that the tail lines up.
  EXPECT_EQ(b.Version, 255);
  EXPECT_EQ(BoatFileName(b), "SAMPLE.BOT");
  EXPECT_EQ(float{b.WHHS}, 4.0f);
  EXPECT_EQ(std::int16_t{b.StationCount}, 40);
}

TEST(BoatFile, ReadsFirst402BytesAndRejects401) {
  TempDir dir;
  // The file is longer than the record; the bytes after the first 402 are ignored.
  auto bytes = Pattern(500);
  test::WriteBytes(dir / "L.BOT", bytes);
  BoatRecord boat;
  ReadBoatFile(dir / "L.BOT", boat);
  EXPECT_EQ(std::memcmp(&boat, bytes.data(), 402), 0);
  EXPECT_EQ(std::memcmp(&boat.SlopeTables, bytes.data() + 401, 1), 0);
  EXPECT_EQ(std::memcmp(&boat.PlanSlopeScale, bytes.data() + 396, 4), 0);

  // This drops just the last byte of the record, the one at offset 401 where SlopeTables lies. The
  // failed read must leave kept as it was, with its Beam of 12.
  bytes.resize(401);
  test::WriteBytes(dir / "S.BOT", bytes);
  BoatRecord kept = test::SampleBoat();
  EXPECT_THROW(ReadBoatFile(dir / "S.BOT", kept), InOutError);
  EXPECT_EQ(float{kept.Beam}, 12.0f);
}

}  // namespace
}  // namespace vrd
