// What the viewer does with a comma-decimal desktop, with files that are not regular files and
// with a fault of its own.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <clocale>
#include <stdexcept>

#include "core/errors.h"
#include "files/data_files.h"
#include "viewer/multiplier.h"
#include "viewer/time_nav.h"
#include "viewer_fixture.h"

namespace vrd {
namespace {

using platform::LabelId;
using test::ViewerTest;

// Sets the C locale for the scope: the Qt application does the same from the desktop's
// language at start.
class ScopedLocale {
 public:
  explicit ScopedLocale(const char* name) : before_(std::setlocale(LC_ALL, nullptr)) {
    ok_ = std::setlocale(LC_ALL, name) != nullptr;
  }
  ~ScopedLocale() { std::setlocale(LC_ALL, before_.c_str()); }
  ScopedLocale(const ScopedLocale&) = delete;
  ScopedLocale& operator=(const ScopedLocale&) = delete;
  bool Ok() const { return ok_; }

 private:
  std::string before_;
  bool ok_ = false;
};

TEST_F(ViewerTest, ACommaDecimalDesktopReadsAndWritesPoints) {
  ScopedLocale german("de_DE.UTF-8");
  ASSERT_TRUE(german.Ok()) << "the de_DE.UTF-8 locale is missing (scripts/install-deps makes it)";
  OpenSample(test::SteadySteps(50, 0.125));
  platform.main.onTimeBarScroll(10);
  EXPECT_EQ(platform.main.Label(LabelId::CurrentTime), "_T =    1.250000");
  EXPECT_EQ(platform.main.Label(LabelId::LastTime), "Hi _T =    6.125000");
  EXPECT_EQ(ShownText(), "    1.250000       11.86kt       0.000g");

  // The dialog shows "1.00"; OK on it unchanged keeps 1, and "2.5" is two and a half.
  platform.multipliers = {std::string(MultiplierText(1.0f)), std::string("2.5")};
  platform.main.Choose(platform::Command::VideoTimeAdj);
  platform.main.Choose(platform::Command::VideoTimeAdj);
  EXPECT_EQ(platform.multiplierShown.front(), "      1.00");
  EXPECT_TRUE(platform.messages.empty()) << platform.messages.front();
  EXPECT_EQ(app.Video.TimeMultiplier, 2.5f);
}

// A FIFO (or a folder) under the name of any file of a run ends the open with an error naming
// it, at once: opening a FIFO for reading would otherwise wait for a writer for ever.
TEST_F(ViewerTest, AFifoInPlaceOfAnyFileOfTheRunIsRefusedByName) {
  for (const char* ext : {".VRD", ".BOT", ".PTS", ".TXT", ".SLP"}) {
    SCOPED_TRACE(ext);
    const auto folder = dir / (std::string("run") + (ext + 1));
    std::filesystem::create_directory(folder);
    BoatRecord boat = test::SampleBoat();
    if (std::string(ext) == ".SLP") {
      boat.SlopeTables = 1;  // the sample boat's slope table: a fifth file of the run
      SetSplineFileName(boat, "R1.SLP");
    }
    const auto vrd =
        test::WriteRunFiles(folder, "R1", test::SampleRun(), boat, test::SteadySteps(5, 0.1));
    const auto victim =
        std::string(ext) == ".BOT" ? folder / "SAMPLE.BOT" : folder / (std::string("R1") + ext);
    std::filesystem::remove(victim);
    ASSERT_EQ(::mkfifo(victim.c_str(), 0600), 0);
    platform.messages.clear();
    Open(vrd);
    bool named = false;
    for (const auto& m : platform.messages) {
      named = named || (m.find("Not a regular file") != std::string::npos &&
                        m.find(victim.filename().string()) != std::string::npos);
    }
    EXPECT_TRUE(named) << (platform.messages.empty() ? "no message" : platform.messages.back());
    // Only the case description may be missing: the run opens without it.
    EXPECT_EQ(app.Shown.Any() && app.Shown.Run()->Base == (folder / "R1").string(),
              std::string(ext) == ".TXT");
  }
}

// A logic_error out of a command is a fault of the program: shown once as "Internal error",
// however often it happens, and the viewer goes on.
TEST_F(ViewerTest, AProgramFaultIsShownOnceAsAnInternalError) {
  for (int i = 0; i < 3; ++i) {
    RunCommand(app, "test", [] { throw std::out_of_range("step table index 7"); });
  }
  ASSERT_EQ(platform.messages.size(), 1u);
  EXPECT_EQ(platform.messages[0], "Internal error: step table index 7");
  RunCommand(app, "test", [] { throw InOutError(kReadBeyondEnd, "R1.PTS"); });
  EXPECT_EQ(platform.messages.back(), "Read beyond end of file: R1.PTS");
}

}  // namespace
}  // namespace vrd
