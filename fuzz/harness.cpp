// The shared fuzz harness; see harness.h.
#include "harness.h"

#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>

#include "support/fixtures.h"
#include "video/render.h"
#include "viewer/playback_control.h"

namespace vrd::fuzz {

namespace fs = std::filesystem;

// Holds the helpers the fuzz targets share, and turns a broken property into an abort. Fuzzed
// bytes go through SplitParts into parts, and Scratch puts bytes into files for readers that need
// a path. CheckShown walks what the viewer holds after a command and passes it to the narrower
// checks for lists, stations and texts, which end in Fail. DrawPoses applies the same list and
// text checks to frames it builds itself. Fail never returns, so code after a failed check may
// rely on the property.
void Fail(const std::string& what) {
  std::fprintf(stderr, "\n*** vrd fuzz property broken: %s\n", what.c_str());
  std::fflush(stderr);
  std::abort();
}

// The folder is made on the first call and removed when the static is destroyed at normal exit. An
// abort runs no destructors, so after Fail the folder and its files stay.
Scratch& Scratch::Get() {
  static Scratch scratch;
  return scratch;
}

Scratch::Scratch() {
  std::error_code ec;
  // With an error code, is_directory answers false instead of throwing, so a system without
  // /dev/shm falls back to the temporary folder.
  const fs::path base =
      fs::is_directory("/dev/shm", ec) ? fs::path("/dev/shm") : fs::temp_directory_path();
  // The process id keeps fuzz processes running side by side out of each other's files.
  folder_ = base / ("vrd-fuzz-" + std::to_string(::getpid()));
  fs::create_directories(folder_);
}

Scratch::~Scratch() {
  std::error_code ec;
  fs::remove_all(folder_, ec);
}

// Only the contents go. The folder itself must stay, because the constructor alone creates it and
// Write expects it.
void Scratch::Clear() {
  std::error_code ec;
  for (fs::directory_iterator it(folder_, ec), end; !ec && it != end; it.increment(ec)) {
    fs::remove_all(it->path(), ec);
  }
}

// The name is joined to the folder as it stands, so one taken from fuzzed data should pass
// CreatableName first. An existing file of that name is replaced.
fs::path Scratch::Write(const std::string& name, std::string_view bytes) {
  fs::path path = folder_ / name;
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!out) {
    Fail("cannot write the scratch file " + path.string());
  }
  return path;
}

bool CreatableName(std::string_view name) {
  // A slash would make the name a path into another folder. The length limit is in bytes: 199
  // pass, 200 do not.
  return !name.empty() && name.size() < 200 && name != "." && name != ".." &&
         name.find('\0') == std::string_view::npos && name.find('/') == std::string_view::npos;
}

void CheckList(const DisplayList& list) {
  // The count is checked before the loop because it bounds the indexing of Entries.
  if (list.Count != kFrameEntries) {
    Fail("a display list of " + std::to_string(list.Count) + " entries, a frame has " +
         std::to_string(kFrameEntries));
  }
  for (int i = 0; i < list.Count; ++i) {
    const DisplayPoint& p = list.Entries[static_cast<std::size_t>(i)];
    if (!std::isfinite(p.x) || !std::isfinite(p.y)) {
      Fail("display list entry " + std::to_string(i) + " is not finite");
    }
  }
}

void CheckSection(const HullSection& s) {
  // The failure message gives an index into this order, for example 3 for ChineZ and 10 for
  // BottomC1. A field added to HullSection is checked only once it is listed here.
  const double fields[] = {
      s.ChineHalfBreadth, s.Chine2HalfBreadth, s.KeelZ,       s.ChineZ,          s.Chine2Z,
      s.KeelSlope,        s.ChineSlope,        s.Chine2Slope, s.DeckHalfBreadth, s.SheerZ,
      s.BottomC1,         s.BottomC2,          s.BottomC3};
  for (std::size_t i = 0; i < std::size(fields); ++i) {
    if (!std::isfinite(fields[i])) {
      Fail("hull section field " + std::to_string(i) + " is not finite");
    }
  }
}

void CheckStations(const StationTable& table) {
  for (const HullSection& s : table) {
    CheckSection(s);
  }
}

void CheckText(std::string_view text) {
  std::string lower(text);
  // The cast to unsigned char matters: tolower is undefined for negative values other than EOF,
  // which bytes above 127 can be where char is signed.
  std::transform(lower.begin(), lower.end(), lower.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  // This is a substring search, so "-nan" and "Infinity" are caught, and an ordinary word such as
  // "info" fails too.
  if (lower.find("nan") != std::string::npos || lower.find("inf") != std::string::npos) {
    Fail("a non-finite number is shown: \"" + std::string(text) + "\"");
  }
}

void CheckCanvas(const std::vector<platform::CanvasOp>& ops) {
  for (const platform::CanvasOp& op : ops) {
    if (op.kind == platform::CanvasOp::Text) {
      CheckText(op.text);
    }
  }
}

void CheckLabels(const platform::HeadlessMainWindow& main) {
  for (const auto& [id, text] : main.labels) {
    CheckText(text);
  }
}

void CheckShown(const App& app, const platform::HeadlessPlatform& platform) {
  for (const Frame& panel : app.Video.Current.Panels) {
    // An empty list is passed over, as CheckList accepts nothing but a whole frame.
    if (panel.List.Count > 0) {
      CheckList(panel.List);
    }
  }
  if (app.Video.Ready) {
    CheckStations(app.Shown.Run()->Scene.Stations);
  }
  CheckCanvas(platform.video.frames[0].ops);
  CheckCanvas(platform.video.shown);
  CheckLabels(platform.main);
}

SampleScene MakeSampleScene(SeaState waves) {
  SampleScene s;
  s.Run = test::SampleRunInWaves(static_cast<std::int16_t>(waves));
  Messages quiet;
  // The assignment goes through the base reference, so it replaces the RunScene part and leaves
  // Run, filled just before, untouched.
  static_cast<RunScene&>(s) = PrepareScene(s.Run, test::SampleBoat(), SplineSource{}, quiet);
  return s;
}

void DrawPoses(const Scene& scene, Messages& messages) {
  struct Pose {
    double T;     // s
    float s;      // boat lengths
    float xb;     // ft
    float z;      // ft
    float theta;  // rad
    Tilt tilt;
  };
  static const Pose kPoses[] = {
      {0.0, 0.0f, 0.0f, 0.0f, 0.0f, Tilt{}},
      {2.5, 0.1f, 57.0f, 1.5f, 0.08f, Tilt{0.02f, 5.0f, 30.0f}},
      {1234.5, -0.3f, -4000.0f, -3.0f, -0.3f, Tilt{0.0f, 0.0f, 1.0f}},
  };
  for (const Pose& p : kPoses) {
    // Each pose gets a fresh frame and canvas, so nothing drawn for one can hide a fault in the
    // next.
    Frame frame;
    frame.T = p.T;
    frame.Speed = 20.0f;
    platform::RecordingCanvas canvas;
    // Only BuildFrame is guarded. The list is checked when it ran to its end, since an error may
    // leave it partly filled; an error from RenderFrame leaves DrawPoses.
    if (OurErrorsOnly([&] {
          BuildFrame(scene, p.T, p.s, p.xb, p.z, p.theta, p.tilt, frame.List, messages);
        })) {
      CheckList(frame.List);
      RenderFrame(frame, canvas, messages);
      CheckCanvas(canvas.ops);
    }
  }
}

// The parts are views into the input, which must outlive them. There is one part more than
// separators, so empty input gives a single empty part.
std::vector<std::string_view> SplitParts(std::string_view input) {
  std::vector<std::string_view> parts;
  for (;;) {
    const auto cut = input.find(kPartSeparator);
    // Without a further separator cut is npos, and substr then takes the whole remainder as the
    // last part.
    parts.push_back(input.substr(0, cut));
    if (cut == std::string_view::npos) {
      return parts;
    }
    input.remove_prefix(cut + kPartSeparator.size());
  }
}

// SplitParts undoes this as long as no part contains the separator. Empty parts keep their place.
std::string JoinParts(const std::vector<std::string>& parts) {
  std::string joined;
  for (std::size_t i = 0; i < parts.size(); ++i) {
    if (i > 0) {
      joined += kPartSeparator;
    }
    joined += parts[i];
  }
  return joined;
}

}  // namespace vrd::fuzz
