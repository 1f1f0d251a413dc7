// File names: bare names of stored paths, run base names, spline names, letter case on disk.
#include <gtest/gtest.h>

#include <fstream>

#include "files/data_files.h"
#include "files/names.h"
#include "support/fixtures.h"

namespace vrd {
namespace {

// The name starts after the last backslash, slash or colon, whichever system the path came from,
// even when they are mixed. A path that ends in a separator gives an empty name.
TEST(Names, FileNameOnly) {
  const struct {
    const char* in;
    const char* out;
  } cases[] = {
      {"C:\\BOATS\\HULL1.BOT", "HULL1.BOT"},
      {"C:HULL1.BOT", "HULL1.BOT"},
      {"/home/u/boats/HULL1.BOT", "HULL1.BOT"},
      {"..\\..\\etc/passwd", "passwd"},
      {"HULL1.BOT", "HULL1.BOT"},
      {"D:\\", ""},
      {"", ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(FileNameOnly(c.in), c.out) << c.in;
  }
}

TEST(Names, RunBaseKeepsTheWholePath) {
  EXPECT_EQ(RunBase("C:\\RUNS\\R12.VRD"), "C:\\RUNS\\R12");
  EXPECT_EQ(RunBase("/runs/R12.vrd"), "/runs/R12");
  const std::string deep = "/home/user/" + std::string(200, 'd') + "/R1.VRD";
  // Only the four characters of .VRD go; the 200-character folder must not be shortened.
  EXPECT_EQ(RunBase(deep), deep.substr(0, deep.size() - 4));
  // A dot in a folder name does not start an extension.
  EXPECT_EQ(RunBase("/runs.d/NOEXT"), "/runs.d/NOEXT");
}

TEST(Names, SplineNameDropsTrailingBlanksOnly) {
  BoatRecord b{};
  SetSplineFileName(b, "HULL7");
  EXPECT_EQ(SplineName(b), "HULL7");
  SetSplineFileName(b, "");
  EXPECT_EQ(SplineName(b), "");
  SetSplineFileName(b, "MY HULL.PTS");
  EXPECT_EQ(SplineName(b), "MY HULL.PTS");
}

TEST(Names, ResolveNameAcceptsAnotherLetterCase) {
  test::TempDir dir;
  // The temporary stream closes at the end of this statement, so the file is complete on disk
  // before it is looked up.
  std::ofstream(dir / "r12.pts") << "x";
  EXPECT_EQ(ResolveName(dir.Path(), "R12.PTS"), dir / "r12.pts");
  EXPECT_EQ(ResolvePath(dir / "R12.PTS"), dir / "r12.pts");
  EXPECT_EQ(ResolveName(dir.Path(), "R13.PTS"), dir / "R13.PTS");  // missing: unchanged
}

}  // namespace
}  // namespace vrd
