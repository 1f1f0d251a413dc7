// What every fuzz target shares: a scratch folder for the files a reader needs, the policy that
// only our three error types may leave the code under test, the checks that nothing non-finite
// reaches a drawn record, and the sample scene the frames are drawn in.
#pragma once

#include <cstddef>
#include <cstdint>
#include <exception>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "core/errors.h"
#include "core/messages.h"
#include "files/records.h"
#include "hull/hull.h"
#include "platform/headless/headless.h"
#include "run/scene.h"
#include "sea/sea.h"
#include "video/frame.h"
#include "viewer/app.h"
#include "viewer/commands.h"

namespace vrd::fuzz {

// Reports a broken property and aborts, so that libFuzzer keeps the input as a crash.
[[noreturn]] void Fail(const std::string& what);

inline std::string_view AsText(const std::uint8_t* data, std::size_t size) {
  return {reinterpret_cast<const char*>(data), size};
}

// One folder per process (in /dev/shm when it exists: the readers take paths, and a memory
// file system keeps the thousands of writes a second off the disk). Emptied for every input,
// removed at exit.
class Scratch {
 public:
  static Scratch& Get();
  const std::filesystem::path& Folder() const { return folder_; }
  void Clear();
  std::filesystem::path Write(const std::string& name, std::string_view bytes);

 private:
  Scratch();
  ~Scratch();
  std::filesystem::path folder_;
};

// A name taken from a fuzzed data file that can be created in the scratch folder as it is
// (the viewer reduces such names with FileNameOnly first): not empty, no NUL, not "." or "..",
// within a file system's name length.
bool CreatableName(std::string_view name);

// Runs `body` and lets only InOutError, FloatError and RunError out of it: those are the
// answers the viewer gives to a bad file (a message, then the program goes on). Any other
// exception is a bug and fails the run.
template <typename Body>
void OnlyOurErrors(Body&& body) {
  try {
    body();
  } catch (const InOutError&) {
    throw;
  } catch (const FloatError&) {
    throw;
  } catch (const RunError&) {
    throw;
  } catch (const std::exception& e) {
    Fail(std::string("an exception other than InOutError, FloatError or RunError: ") + e.what());
  } catch (...) {
    Fail("an exception of unknown type");
  }
}

// OnlyOurErrors, ending the body quietly at one of our errors. Returns true when the body ran
// to its end.
template <typename Body>
bool OurErrorsOnly(Body&& body) {
  try {
    OnlyOurErrors(body);
    return true;
  } catch (const InOutError&) {
  } catch (const FloatError&) {
  } catch (const RunError&) {
  }
  return false;
}

// The checks of what is drawn. Each fails the run on a violation.
void CheckList(const DisplayList& list);        // every entry finite, a whole frame
void CheckSection(const HullSection& section);  // every field finite
void CheckStations(const StationTable& table);  // every entry, as the frame draws them all
void CheckText(std::string_view text);          // no "nan" or "inf" in a shown text
void CheckCanvas(const std::vector<platform::CanvasOp>& ops);  // its texts
void CheckLabels(const platform::HeadlessMainWindow& main);    // the six labels

// What the viewer shows after a command: the display list of the last frame, the station
// table while the video is set up, the frame's text line and the six labels.
void CheckShown(const App& app, const platform::HeadlessPlatform& platform);

// One command as the viewer runs it (RunCommand: its errors shown, the cursor normal again,
// the playback stopped), with only our errors allowed out of `body`; then CheckShown.
template <typename Body>
void ViewerCommand(App& app, const platform::HeadlessPlatform& platform, Body body) {
  RunCommand(app, "fuzzed command", [&] { OnlyOurErrors(body); });
  CheckShown(app, platform);
}

// The sample boat prepared and its stations filled, over a sea of the run: what the frame
// targets draw in when the fuzzed input is only one of the files.
struct SampleScene : RunScene {
  RunParams Run{};
};
// `waves` picks the sea state (sinusoidal by default, so that the time and place of a frame
// matter).
SampleScene MakeSampleScene(SeaState waves = SeaState::Sinusoid);

// Builds and renders the frames of a few fixed poses (level and pitched, at rest and moving,
// with and without surface tilt) and checks each display list and text line. A pose whose
// frame raises one of our errors is skipped, as the viewer would skip drawing it.
void DrawPoses(const Scene& scene, Messages& messages);

// Splits a viewer input into its files at kPartSeparator.
inline constexpr std::string_view kPartSeparator = "\n#VRD-PART#\n";
std::vector<std::string_view> SplitParts(std::string_view input);
std::string JoinParts(const std::vector<std::string>& parts);

}  // namespace vrd::fuzz
