// Only regular files are opened: a FIFO, a folder or a missing name gives an error at once
// (never a hang), and a size that cannot be known is an error, not a huge number.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>

#include "core/errors.h"
#include "core/regular_file.h"
#include "support/fixtures.h"

namespace vrd {
namespace {

TEST(RegularFile, OnlyRegularFilesOpen) {
  test::TempDir dir;
  const auto file = dir / "RUN.PTS";
  std::ofstream(file) << "12345";
  const auto fifo = dir / "FIFO.PTS";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  const auto folder = dir / "DIR.PTS";
  std::filesystem::create_directory(folder);
  const auto missing = dir / "NONE.PTS";

  EXPECT_EQ(ReadWholeFile(file), "12345");
  EXPECT_EQ(FileSize(OpenRegularFile(file).get(), file), 5u);
  EXPECT_NE(TryOpenRegularFile(file), nullptr);
  EXPECT_EQ(TryOpenRegularFile(missing), nullptr);

  const struct {
    std::filesystem::path path;
    const char* fault;
  } refused[] = {{fifo, kNotRegularFile}, {folder, kNotRegularFile}, {missing, kFileNotFound}};
  for (const auto& c : refused) {
    SCOPED_TRACE(c.path.string());
    try {
      ReadWholeFile(c.path);
      ADD_FAILURE() << "opened";
    } catch (const InOutError& e) {
      EXPECT_EQ(e.Fault(), c.fault);
      EXPECT_EQ(e.File(), c.path.string());
    }
    std::string fault;
    EXPECT_EQ(OpenRegularFd(c.path, fault), -1);
    EXPECT_FALSE(fault.empty());
  }
  EXPECT_THROW(TryOpenRegularFile(fifo), InOutError);
  EXPECT_THROW(TryOpenRegularFile(folder), InOutError);
}

TEST(RegularFile, AnUnknownSizeIsAnError) {
  test::TempDir dir;
  const auto file = dir / "RUN.PTS";
  std::ofstream(file) << "12345";
  UniqueFile f = OpenRegularFile(file);
  // The descriptor under the stream is gone: fstat fails.
  ::close(::fileno(f.get()));
  EXPECT_THROW(FileSize(f.get(), file), InOutError);
  EXPECT_THROW(FileSize(nullptr, file), InOutError);
}

}  // namespace
}  // namespace vrd
