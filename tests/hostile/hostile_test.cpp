// Hostile inputs: a good run spoilt one way per row (files cut short, fields that are not
// numbers, counts out of range, names reaching outside the run's folder, offset tables of the
// wrong size or syntax, times that do not rise). The headless viewer opens each, draws its
// first, middle and last step and plays a little; every row must give its message, nothing
// drawn may hold a non-finite number, and a good run must open afterwards.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <filesystem>
#include <functional>
#include <limits>
#include <string>
#include <tuple>
#include <vector>

#include "files/data_files.h"
#include "files/fields.h"
#include "files/history.h"
#include "support/tables.h"
#include "viewer/commands.h"
#include "viewer_fixture.h"

namespace vrd {
namespace {

namespace fs = std::filesystem;

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();
constexpr int kSteps = 40;  // 0.25 s apart: 9.75 s, longer than the 8 s track window
constexpr std::size_t kRecord = kHistoryRecordSize;

// The good run every row spoils: the sample boat pitching and heaving in a sinusoidal sea,
// with a surface tilt under the hull, so that every value a frame uses matters.
RunParams GoodRun() {
  return test::SampleRunInWaves();
}

std::vector<test::Step> GoodSteps() {
  std::vector<test::Step> steps;
  for (int i = 0; i < kSteps; ++i) {
    const double t = 0.25 * i;
    std::vector<float> v(12, 0.0f);
    v[0] = 0.5f;                          // ft, CG height
    v[2] = 3.0f;                          // ft/s^2
    v[3] = 0.05f;                         // rad, pitch
    v[6] = static_cast<float>(30.0 * t);  // ft
    v[7] = 30.0f;                         // ft/s
    v[8] = 0.02f;                         // surface tilt: slope, start, end
    v[9] = 4.0f;
    v[10] = 30.0f;
    steps.push_back(test::Step{i, t, v});
  }
  return steps;
}

// The files of run R1 in `dir`, and ways to spoil them.
struct RunFiles {
  fs::path dir;
  fs::path Vrd() const { return dir / "R1.VRD"; }
  fs::path Bot() const { return dir / "SAMPLE.BOT"; }
  fs::path Pts() const { return dir / "R1.PTS"; }
  fs::path Table() const { return dir / "HULL.TXT"; }

  void Truncate(const fs::path& path, std::size_t size) const { fs::resize_file(path, size); }

  template <typename T>
  void Patch(const fs::path& path, std::size_t offset, T value) const {
    auto bytes = test::ReadBytes(path);
    ASSERT_LE(offset + sizeof value, bytes.size());
    std::memcpy(bytes.data() + offset, &value, sizeof value);
    test::WriteBytes(path, bytes);
  }
  // Value k (0..11) or the time of step jt, in a history of one record per step.
  void PatchStep(int jt, int k, float v) const {
    Patch(Pts(), kRecord + jt * kRecord + offsetof(HistorySampleRecord, Values) + sizeof(float) * k,
          v);
  }
  void PatchTime(int jt, double t) const {
    Patch(Pts(), kRecord + jt * kRecord + offsetof(HistorySampleRecord, T), t);
  }

  void Rewrite(const RunParams& run) const { WriteRunFile(Vrd(), run); }
  void Rewrite(const BoatRecord& boat) const { WriteBoatFile(Bot(), boat); }
  void Rewrite(const std::vector<test::Step>& steps, HistoryHeader header) const {
    test::WriteHistory(Pts(), header, steps);
  }

  // The boat becomes a spline hull of the first variant whose table is `text`.
  void SplineHull(const std::string& text) const {
    BoatRecord boat = test::SampleBoat();
    boat.HullType = 7;
    SetSplineFileName(boat, "HULL.TXT");
    Rewrite(boat);
    test::WriteText(Table(), text);
  }
};

std::string GoodTable(int points) {
  std::vector<double> xs = {-0.5};
  for (int i = 0; i + 1 < points; ++i) {
    xs.push_back(2.0 * i);
  }
  return test::TableText(test::HullRows(SplineVariant::First, xs));
}

struct Hostile {
  const char* name;
  std::function<void(const RunFiles&)> spoil;
  const char* message;  // a fragment of a message it must give; "" when it must give none
};

const char* const kShort = "Read beyond end of file";
const char* const kInvalidOp = "Invalid floating point operation";

const Hostile kHostile[] = {
    // Every file cut short at several lengths.
    {"RunFileEmpty", [](const RunFiles& r) { r.Truncate(r.Vrd(), 0); }, kShort},
    {"RunFileOneByte", [](const RunFiles& r) { r.Truncate(r.Vrd(), 1); }, kShort},
    {"RunFileHalf", [](const RunFiles& r) { r.Truncate(r.Vrd(), 164); }, kShort},
    {"RunFile327Bytes", [](const RunFiles& r) { r.Truncate(r.Vrd(), 327); }, kShort},
    {"OldRunFileCutInItsName",
     [](const RunFiles& r) {
       WriteRunFile(r.Vrd(), GoodRun(), /*oldLayout=*/true);
       r.Truncate(r.Vrd(), 50);
     },
     kShort},
    {"OldRunFile300Bytes",
     [](const RunFiles& r) {
       WriteRunFile(r.Vrd(), GoodRun(), /*oldLayout=*/true);
       r.Truncate(r.Vrd(), 300);
     },
     kShort},
    {"BoatFileEmpty", [](const RunFiles& r) { r.Truncate(r.Bot(), 0); }, kShort},
    {"BoatFileHalf", [](const RunFiles& r) { r.Truncate(r.Bot(), 201); }, kShort},
    {"BoatFile401Bytes", [](const RunFiles& r) { r.Truncate(r.Bot(), 401); }, kShort},
    {"HistoryEmpty", [](const RunFiles& r) { r.Truncate(r.Pts(), 0); },
     "shorter than its 64-byte header"},
    {"HistoryCutInItsHeader", [](const RunFiles& r) { r.Truncate(r.Pts(), 63); },
     "shorter than its 64-byte header"},
    {"HistoryHeaderOnly", [](const RunFiles& r) { r.Truncate(r.Pts(), 64); },
     "promises 40 steps, the file holds 0"},
    // A history cut short shows the complete steps it holds, after one message.
    {"HistoryCutInAStep", [](const RunFiles& r) { r.Truncate(r.Pts(), 64 + 20 * 64 + 30); },
     "R1.PTS holds 20 of the 40 steps its header promises; showing those"},
    {"HistoryLastStepCut", [](const RunFiles& r) { r.Truncate(r.Pts(), 64 + 40 * 64 - 1); },
     "R1.PTS holds 39 of the 40 steps its header promises; showing those"},
    {"TableEmpty", [](const RunFiles& r) { r.SplineHull(""); }, "Offset table has 0 points"},
    {"TableCutInALine",
     [](const RunFiles& r) {
       const std::string text = GoodTable(7);
       r.SplineHull(text.substr(0, text.size() - 12));
     },
     // The numbers the end of the file cuts off read as 0: the transom's keel and chine meet.
     "Floating point division by zero"},
    {"TableCutToFourLines",
     [](const RunFiles& r) {
       const std::string text = GoodTable(7);
       std::size_t cut = 0;
       for (int i = 0; i < 4; ++i) {
         cut = text.find('\n', cut) + 1;
       }
       r.SplineHull(text.substr(0, cut));
     },
     "Offset table has 4 points, needs at least 5"},

    // NaN and infinities in every float field the drawing uses.
    {"WaveHeightNaN", [](const RunFiles& r) { r.Patch(r.Vrd(), offsetof(RunParams, WHHS), kNaN); },
     "WHHS nan"},
    {"WaveSteepnessInf",
     [](const RunFiles& r) { r.Patch(r.Vrd(), offsetof(RunParams, WSteep), kInf); }, "WSteep inf"},
    {"RandomSeaDelayNaN",
     [](const RunFiles& r) {
       RunParams run = GoodRun();
       run.Waves = 0;
       run.RWvN = 5;
       run.RWvTdelay = kNaN;
       r.Rewrite(run);
     },
     "RWvTdelay nan"},
    {"ForeLengthNaN",
     [](const RunFiles& r) { r.Patch(r.Bot(), offsetof(BoatRecord, ForeLength), kNaN); },
     kInvalidOp},
    {"AftLengthInf",
     [](const RunFiles& r) { r.Patch(r.Bot(), offsetof(BoatRecord, AftLength), kInf); },
     "Floating point overflow"},
    {"BeamNaN", [](const RunFiles& r) { r.Patch(r.Bot(), offsetof(BoatRecord, Beam), kNaN); },
     kInvalidOp},
    {"KeelDepthNaN",
     [](const RunFiles& r) { r.Patch(r.Bot(), offsetof(BoatRecord, KeelDepth), kNaN); },
     kInvalidOp},
    {"ChineDepthInf",
     [](const RunFiles& r) { r.Patch(r.Bot(), offsetof(BoatRecord, ChineDepth), kInf); },
     "Floating point overflow"},
    {"VCGNaN", [](const RunFiles& r) { r.Patch(r.Bot(), offsetof(BoatRecord, VCG), kNaN); },
     kInvalidOp},
    {"LCGInf", [](const RunFiles& r) { r.Patch(r.Bot(), offsetof(BoatRecord, LCG), kInf); },
     "Floating point overflow"},
    {"DeckOverhangNaN",
     [](const RunFiles& r) { r.Patch(r.Bot(), offsetof(BoatRecord, DeckOverhang), kNaN); },
     kInvalidOp},
    {"SheerBowNaN",
     [](const RunFiles& r) { r.Patch(r.Bot(), offsetof(BoatRecord, SheerBow), kNaN); }, kInvalidOp},
    {"SheerTransomInf",
     [](const RunFiles& r) { r.Patch(r.Bot(), offsetof(BoatRecord, SheerTransom), kInf); },
     kInvalidOp},
    {"StepTimeNaN", [](const RunFiles& r) { r.PatchTime(20, std::nan("")); },
     "Invalid numeric input (step 20: T is nan)"},
    {"StepTimeInf",
     [](const RunFiles& r) { r.PatchTime(39, std::numeric_limits<double>::infinity()); },
     "Invalid numeric input (step 39: T is inf)"},
    {"HeightNaNInTheMiddleStep", [](const RunFiles& r) { r.PatchStep(19, 0, kNaN); },
     "Invalid numeric input (step 19: Values[0] is nan)"},
    {"AccelerationInfInTheLastStep", [](const RunFiles& r) { r.PatchStep(39, 2, kInf); },
     "Invalid numeric input (step 39: Values[2] is inf)"},
    {"PitchNaNInTheFirstStep", [](const RunFiles& r) { r.PatchStep(0, 3, kNaN); },
     "Invalid numeric input (step 0: Values[3] is nan)"},
    {"PositionNaN", [](const RunFiles& r) { r.PatchStep(19, 6, kNaN); },
     "Invalid numeric input (step 19: Values[6] is nan)"},
    {"SpeedInf", [](const RunFiles& r) { r.PatchStep(5, 7, -kInf); },
     "Invalid numeric input (step 5: Values[7] is -inf)"},
    {"TiltSlopeNaN", [](const RunFiles& r) { r.PatchStep(19, 8, kNaN); },
     "Invalid numeric input (step 19: Values[8] is nan)"},
    {"TiltStartInf", [](const RunFiles& r) { r.PatchStep(39, 9, kInf); },
     "Invalid numeric input (step 39: Values[9] is inf)"},
    {"TiltEndNaN", [](const RunFiles& r) { r.PatchStep(0, 10, kNaN); },
     "Invalid numeric input (step 0: Values[10] is nan)"},
    {"UnusedValueNaN", [](const RunFiles& r) { r.PatchStep(20, 11, kNaN); }, ""},
    {"TableNaN",
     [](const RunFiles& r) {
       std::string text = GoodTable(7);
       text.replace(text.find(' '), 1, " nan ");
       r.SplineHull(text);
     },
     "Invalid numeric input"},

    // Step counts and value counts that the file cannot hold.
    {"LastStepMaxWithAShortFile",
     [](const RunFiles& r) { r.Patch(r.Pts(), offsetof(HistoryHeader, LastStep), 2147483647); },
     "R1.PTS holds 40 of the 2,147,483,648 steps its header promises; showing those"},
    {"LastStepNegative",
     [](const RunFiles& r) { r.Patch(r.Pts(), offsetof(HistoryHeader, LastStep), -5); },
     "has no steps (LastStep -5)"},
    {"LastValueMinusOne",
     [](const RunFiles& r) {
       r.Patch(r.Pts(), offsetof(HistoryHeader, LastValue), std::int16_t{-1});
     },
     "LastValue -1 is outside 0..109"},
    {"LastValue32767",
     [](const RunFiles& r) {
       r.Patch(r.Pts(), offsetof(HistoryHeader, LastValue), std::int16_t{32767});
     },
     "LastValue 32767 is outside 0..109"},
    {"RandomSeaOfHugeCount",
     [](const RunFiles& r) {
       RunParams run = GoodRun();
       run.Waves = 0;
       run.RWvN = 32767;
       r.Rewrite(run);
     },
     "RWvN 32767: a random sea has at most 40 components"},
    {"RandomSeaOfNegativeCount",
     [](const RunFiles& r) {
       RunParams run = GoodRun();
       run.Waves = 0;
       run.RWvN = -3;
       r.Rewrite(run);
     },
     ""},  // no components: a flat sea
    {"StokesSeriesOfNoTerms",
     [](const RunFiles& r) {
       RunParams run = GoodRun();
       run.Waves = 4;
       run.Stokes = 0;
       r.Rewrite(run);
     },
     "Stokes 0: the Stokes series has 1 to 9 terms"},
    {"StokesSeriesOfHugeCount",
     [](const RunFiles& r) {
       RunParams run = GoodRun();
       run.Waves = 4;
       run.Stokes = 32767;
       r.Rewrite(run);
     },
     "Stokes 32767"},
    {"SeaStateNegative",
     [](const RunFiles& r) { r.Patch(r.Vrd(), offsetof(RunParams, Waves), std::int16_t{-1}); },
     "Waves -1"},
    {"StationCountNegative",
     [](const RunFiles& r) {
       r.Patch(r.Vrd(), offsetof(RunParams, StationCount), std::int16_t{-5});
     },
     ""},  // the 41 drawn stations do not depend on it
    {"StationCountHuge",
     [](const RunFiles& r) {
       r.Patch(r.Vrd(), offsetof(RunParams, StationCount), std::int16_t{32767});
     },
     ""},
    {"HullTypeNegative",
     [](const RunFiles& r) { r.Patch(r.Bot(), offsetof(BoatRecord, HullType), std::int16_t{-7}); },
     "HullType = -7"},

    // Names stored in the data files that lead outside the run's folder: only the bare name is
    // looked up, in the run's folder, where there is nothing of that name.
    {"BoatFileInTheParentFolder",
     [](const RunFiles& r) {
       RunParams run = GoodRun();
       SetBoatFileName(run, "../ELSEWHERE.BOT");
       r.Rewrite(run);
       WriteBoatFile(r.dir.parent_path() / "ELSEWHERE.BOT", test::SampleBoat());
     },
     "Boat File Not Found!"},
    {"BoatFileAtAnAbsolutePath",
     [](const RunFiles& r) {
       RunParams run = GoodRun();
       SetBoatFileName(run, (r.dir.parent_path() / "ELSEWHERE.BOT").string());
       r.Rewrite(run);
     },
     "Boat File Not Found!"},
    {"SplineFileInTheParentFolder",
     [](const RunFiles& r) {
       r.SplineHull(GoodTable(7));
       BoatRecord boat = test::SampleBoat();
       boat.HullType = 7;
       SetSplineFileName(boat, "..\\..\\ELSEWHERE.TXT");
       r.Rewrite(boat);
       test::WriteText(r.dir.parent_path() / "ELSEWHERE.TXT", GoodTable(7));
     },
     "No Spline File for=SAMPLE.BOT"},

    // Offset tables of the wrong size or syntax.
    {"TableOf60Lines", [](const RunFiles& r) { r.SplineHull(GoodTable(60)); },
     "Offset table has 60 points, at most 30 fit"},
    {"TableOf2Lines", [](const RunFiles& r) { r.SplineHull(GoodTable(2)); },
     "Offset table has 2 points, needs at least 5"},
    {"TableWithACommaInANumber",
     [](const RunFiles& r) {
       std::string text = GoodTable(7);
       text.replace(text.find('.'), 1, ",");
       r.SplineHull(text);
     },
     "Invalid numeric input"},
    {"CaseDescriptionEmpty", [](const RunFiles& r) { r.Truncate(r.dir / "R1.TXT", 0); }, ""},
    {"TableWithTrailingBlankLines",
     [](const RunFiles& r) { r.SplineHull(GoodTable(7) + "\n\n  \n\n"); }, ""},

    // Step times that do not rise.
    {"StepTimesAllEqual",
     [](const RunFiles& r) {
       auto steps = GoodSteps();
       for (auto& s : steps) {
         s.t = 1.0;
       }
       r.Rewrite(steps, test::MakeHeader(kSteps - 1, 11, 0.0, 9.75));
     },
     ""},
    {"StepTimesFalling",
     [](const RunFiles& r) {
       auto steps = GoodSteps();
       for (auto& s : steps) {
         s.t = 9.75 - s.t;
       }
       r.Rewrite(steps, test::MakeHeader(kSteps - 1, 11, 0.0, 9.75));
     },
     ""},
    {"StepTimesJumpingBack",
     [](const RunFiles& r) {
       auto steps = GoodSteps();
       for (std::size_t i = 20; i < steps.size(); ++i) {
         steps[i].t -= 4.0;
       }
       r.Rewrite(steps, test::MakeHeader(kSteps - 1, 11, 0.0, 9.75));
     },
     ""},
};

void PrintTo(const Hostile& h, std::ostream* os) {
  *os << h.name;
}

std::string Joined(const std::vector<std::string>& messages) {
  std::string text;
  for (const std::string& m : messages) {
    text += "[" + m + "] ";
  }
  return messages.empty() ? "nothing" : text;
}

class HostileInput : public test::ViewerTest, public ::testing::WithParamInterface<Hostile> {
 protected:
  HostileInput() {
    platform.onMessage = [this](const std::string&) { CheckShown(); };
  }

  // Nothing drawn holds a non-finite number: the display list of the last frame, the station
  // table while the video is set up, the frame's text line and the labels.
  void CheckShown() {
    for (const Frame& panel : app.Video.Current.Panels) {
      for (int i = 0; i < panel.List.Count; ++i) {
        const DisplayPoint& p = panel.List.Entries[static_cast<std::size_t>(i)];
        ASSERT_TRUE(std::isfinite(p.x) && std::isfinite(p.y)) << "display list entry " << i;
      }
    }
    if (app.Video.Ready) {
      for (const HullSection& s : app.Shown.Run()->Scene.Stations) {
        for (const double v : {s.KeelZ, s.ChineZ, s.SheerZ}) {
          ASSERT_TRUE(std::isfinite(v));
        }
      }
    }
    std::vector<std::string> texts;
    for (const auto* ops : {&platform.video.frames[0].ops, &platform.video.shown}) {
      for (const auto& op : *ops) {
        if (op.kind == platform::CanvasOp::Text) {
          texts.push_back(op.text);
        }
      }
    }
    for (const auto& [id, text] : platform.main.labels) {
      texts.push_back(text);
    }
    for (const std::string& text : texts) {
      EXPECT_EQ(text.find("nan"), std::string::npos) << text;
      EXPECT_EQ(text.find("inf"), std::string::npos) << text;
    }
  }
};

TEST_P(HostileInput, GivesItsMessageDrawsNothingNonFiniteAndTheViewerGoesOn) {
  const Hostile& c = GetParam();
  test::TempDir runs;  // the hostile run in a folder of its own, beside nothing else of its
  const fs::path folder = runs / "run";
  fs::create_directories(folder);
  const RunFiles r{folder};
  test::WriteRunFiles(folder, "R1", GoodRun(), test::SampleBoat(), GoodSteps());
  c.spoil(r);

  Open(r.Vrd());
  CheckShown();
  if (app.Video.Ready) {
    const int last = app.Shown.Run()->LastStep();
    for (const int jt : {0, last / 2, last, 0}) {
      platform.main.onTimeBarScroll(jt);
      CheckShown();
    }
    platform.main.Choose(platform::Command::Go);
    for (int tick = 0; tick < 12; ++tick) {
      platform.Advance(250);
      CheckShown();
    }
    platform.main.Choose(platform::Command::Stop);
    CheckShown();
  }

  const auto& shown = platform.messages;
  if (std::string(c.message).empty()) {
    EXPECT_TRUE(shown.empty()) << Joined(shown);
    EXPECT_TRUE(app.Video.Ready);
  } else {
    EXPECT_TRUE(std::any_of(shown.begin(), shown.end(),
                            [&](const std::string& m) { return m.find(c.message) != m.npos; }))
        << "expected \"" << c.message << "\", shown: " << Joined(shown);
  }
  EXPECT_FALSE(platform.terminated);
  EXPECT_EQ(platform.cursor, platform::Cursor::Normal);

  // The viewer goes on: a good run opens and shows its first frame without a message.
  platform.messages.clear();
  test::TempDir good;
  Open(test::WriteRunFiles(good.Path(), "GOOD", GoodRun(), test::SampleBoat(), GoodSteps()));
  EXPECT_TRUE(platform.messages.empty()) << Joined(platform.messages);
  EXPECT_TRUE(app.Video.Ready);
  CheckShown();
}

INSTANTIATE_TEST_SUITE_P(Table, HostileInput, ::testing::ValuesIn(kHostile),
                         [](const ::testing::TestParamInfo<Hostile>& info) {
                           return std::string(info.param.name);
                         });

// What a run shows: the messages, and every frame presented and label set while it is opened,
// its first, middle and last step drawn and a second played.
struct Shown {
  std::vector<std::string> messages;
  std::vector<std::string> drawing;  // one line per canvas call and label
};

Shown Show(const fs::path& vrd) {
  platform::HeadlessPlatform platform;
  App app(platform);
  ConnectCommands(app);
  Shown shown;
  const auto record = [&] {
    for (const platform::CanvasOp& op : platform.video.shown) {
      shown.drawing.push_back(std::to_string(op.kind) + " " + std::to_string(op.x) + " " +
                              std::to_string(op.y) + " " + std::to_string(op.color) + " " +
                              op.text);
    }
    for (const auto& [id, text] : platform.main.labels) {
      shown.drawing.push_back(text);
    }
  };
  platform.runFiles.push_back(vrd.string());
  platform.main.Choose(platform::Command::Open);
  record();
  if (app.Video.Ready) {
    const int last = app.Shown.Run()->LastStep();
    for (const int jt : {0, last / 2, last, 0}) {
      platform.main.onTimeBarScroll(jt);
      record();
    }
    platform.main.Choose(platform::Command::Go);
    for (int tick = 0; tick < 4; ++tick) {
      platform.Advance(250);
      record();
    }
  }
  shown.messages = platform.messages;
  return shown;
}

bool NonFiniteShown(const Shown& shown) {
  return std::any_of(shown.drawing.begin(), shown.drawing.end(), [](const std::string& line) {
    return line.find("nan") != std::string::npos || line.find("inf") != std::string::npos;
  });
}

// Every float field of the run and boat records, NaN and infinite in turn, over hull types
// that between them use every hull field: the run gives a message, or the field is one the
// viewer does not use and everything shown is what the good run shows. A field that is not a
// number never changes the picture silently.
TEST(EveryFloatField, NotANumberGivesAMessageOrChangesNothing) {
  const float bad[] = {kNaN, kInf};
  for (const int hullType : {1, 2, 4}) {
    BoatRecord boat = test::SampleBoat();
    boat.HullType = static_cast<std::int16_t>(hullType);
    test::TempDir dir;
    const fs::path vrd = test::WriteRunFiles(dir.Path(), "R1", GoodRun(), boat, GoodSteps());
    const Shown good = Show(vrd);
    ASSERT_TRUE(good.messages.empty()) << Joined(good.messages);
    const auto runBytes = test::ReadBytes(vrd);
    const auto boatBytes = test::ReadBytes(dir / "SAMPLE.BOT");

    for (const auto& [fields, path, bytes] :
         {std::tuple{RunParamsFields(), vrd, runBytes},
          std::tuple{BoatRecordFields(), dir / "SAMPLE.BOT", boatBytes}}) {
      for (const FieldInfo& f : fields) {
        if (f.type != FieldInfo::F32) {
          continue;
        }
        for (const float v : bad) {
          SCOPED_TRACE(testing::Message()
                       << "hull type " << hullType << ", " << f.name << " = " << v);
          auto spoilt = bytes;
          std::memcpy(spoilt.data() + f.offset, &v, sizeof v);
          test::WriteBytes(path, spoilt);
          const Shown shown = Show(vrd);
          EXPECT_FALSE(NonFiniteShown(shown));
          if (shown.messages.empty()) {
            EXPECT_EQ(shown.drawing, good.drawing) << "changed the picture without a message";
          }
        }
        test::WriteBytes(path, bytes);
      }
    }
  }
}

}  // namespace
}  // namespace vrd
