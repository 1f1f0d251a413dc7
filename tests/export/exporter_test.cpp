// Exports as files: PNG frames that repeat byte for byte, pictures drawn at twice the size, video
// files that ffprobe reads back, and exports stopped by a cancel, a killed encoder or a file size
// limit that leave nothing behind.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>

#include <QImage>
#include <QPainter>
#include <array>
#include <cstdio>
#include <fstream>
#include <sstream>

#include "../platform/pictures.h"
#include "export/qt/exporter.h"
#include "run/run.h"
#include "support/fixtures.h"

namespace vrd {
namespace {

namespace fs = std::filesystem;

// A sinusoidal sea, so that the sea line differs from frame to frame; steps 0.1 s apart.
class Export : public ::testing::Test {
 protected:
  void SetUp() override {
    const auto vrd = test::WriteRunFiles(dir.Path(), "R1", test::SampleRunInWaves(),
                                         test::SampleBoat(), test::SteadySteps(21, 0.1));
    Messages messages;
    run = std::make_unique<LoadedRun>(LoadRun(vrd, messages));
  }

  ExportResult Run(const ExportOptions& o, const std::atomic<bool>* cancel = nullptr,
                   const ExportProgressFn& progress = {}) {
    return ExportRun(*run, o, cancel, progress, log);
  }

  // Names in the run's folder other than the run's own files and `keep`.
  std::vector<std::string> Extra(const std::vector<std::string>& keep = {}) const {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(dir.Path())) {
      const std::string n = e.path().filename().string();
      if (n.rfind("R1.", 0) == 0 || n == "SAMPLE.BOT" ||
          std::find(keep.begin(), keep.end(), n) != keep.end()) {
        continue;
      }
      names.push_back(n);
    }
    return names;
  }

  test::TempDir dir;
  std::unique_ptr<LoadedRun> run;
  std::vector<std::string> log;
};

ExportOptions Options(const fs::path& out, double fps = 25, int scale = 1) {
  ExportOptions o;
  o.Out = out;
  o.Format = FormatOfPath(out);
  o.Fps = fps;
  o.Scale = scale;
  return o;
}

std::string ReadText(const fs::path& p) {
  std::ifstream in(p);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// The PNG writer is lossless: a picture read back (by Qt's own reader) has every pixel of the one
// written, for a frame and for noise, whose rows differ wildly from the rows above them.
TEST(Png, ReadsBackEveryPixel) {
  QImage noise(37, 11, QImage::Format_RGB32);
  std::uint32_t seed = 12345;
  for (int y = 0; y < noise.height(); ++y) {
    for (int x = 0; x < noise.width(); ++x) {
      seed = seed * 1664525u + 1013904223u;
      noise.setPixel(x, y, 0xff000000u | (seed >> 8));
    }
  }
  QImage frame(620, 300, QImage::Format_RGB32);
  frame.fill(Qt::white);
  {
    QPainter p(&frame);
    p.setPen(Qt::blue);
    p.drawLine(0, 0, 619, 299);
    p.drawText(250, 20, "   12.000000");
  }
  for (const QImage& image : {noise, frame}) {
    const std::vector<std::uint8_t> png = EncodePng(image);
    QImage back;
    ASSERT_TRUE(back.loadFromData(png.data(), static_cast<int>(png.size()), "PNG"));
    EXPECT_EQ(back.convertToFormat(QImage::Format_RGB32), image);
  }
}

TEST_F(Export, PngFramesRepeatByteForByte) {
  const ExportResult a = Run(Options(dir / "a", 10));
  const ExportResult b = Run(Options(dir / "b", 10));
  ASSERT_EQ(a.Frames, 21);
  ASSERT_EQ(b.Frames, 21);
  std::size_t differing = 0;
  for (std::int64_t k = 0; k < a.Frames; ++k) {
    const std::string name =
        "frame_" + std::string(6 - std::to_string(k).size(), '0') + std::to_string(k) + ".png";
    const auto fa = test::ReadBytes(dir / "a" / name);
    ASSERT_FALSE(fa.empty()) << name;
    EXPECT_EQ(fa, test::ReadBytes(dir / "b" / name)) << name;
    if (k > 0 && fa != test::ReadBytes(dir / "a" / ("frame_" + std::string(5, '0') + "0.png"))) {
      ++differing;
    }
    // Each is a picture of the frame's size.
    QImage image(QString::fromStdString((dir / "a" / name).string()));
    EXPECT_EQ(image.size(), QSize(620, 300)) << name;
  }
  EXPECT_GT(differing, 0u) << "the waves move: frames must differ";
  // frames.csv: one line per frame, frame k on step k (10 fps over steps 0.1 s apart).
  const std::string csv = ReadText(dir / "a" / "frames.csv");
  EXPECT_EQ(csv.substr(0, csv.find('\n')), "frame,JT,T");
  EXPECT_NE(csv.find("\n3,3,0.30000000000000004\n"), std::string::npos) << csv;
  EXPECT_NE(csv.find("\n20,20,2\n"), std::string::npos) << csv;
  EXPECT_EQ(ReadText(dir / "b" / "frames.csv"), csv);
  EXPECT_EQ(Extra({"a", "b"}), std::vector<std::string>{});
}

// True when every aligned 2 x 2 block of `image` is one colour: what enlarging a picture of half
// the size by pixel doubling gives.
bool BlocksUniform(const QImage& image) {
  for (int y = 0; y + 1 < image.height(); y += 2) {
    for (int x = 0; x + 1 < image.width(); x += 2) {
      const QRgb c = image.pixel(x, y);
      if (image.pixel(x + 1, y) != c || image.pixel(x, y + 1) != c ||
          image.pixel(x + 1, y + 1) != c) {
        return false;
      }
    }
  }
  return true;
}

TEST_F(Export, ScaleTwoIsDrawnAtTwiceTheSizeNotEnlarged) {
  ExportOptions o = Options(dir / "big", 25, 2);
  o.To = 0.0;  // the first frame only
  ASSERT_EQ(Run(o).Frames, 1);
  const QImage big(QString::fromStdString((dir / "big" / "frame_000000.png").string()));
  ASSERT_EQ(big.size(), QSize(1240, 600));
  ExportOptions small = Options(dir / "small");
  small.To = 0.0;
  Run(small);
  const QImage one(QString::fromStdString((dir / "small" / "frame_000000.png").string()));
  ASSERT_EQ(one.size(), QSize(620, 300));
  // An enlarged picture repeats each pixel in a 2 x 2 block; the drawing at scale 2 has sloping
  // sea and hull lines and text whose edges fall inside blocks.
  EXPECT_TRUE(BlocksUniform(one.scaled(1240, 600)));
  EXPECT_FALSE(BlocksUniform(big));
  // The same picture all the same: as much ink, four times the pixels, within the line widths.
  auto ink = [](const QImage& image) {
    std::int64_t n = 0;
    for (int y = 0; y < image.height(); ++y) {
      for (int x = 0; x < image.width(); ++x) {
        n += image.pixel(x, y) != qRgb(255, 255, 255) ? 1 : 0;
      }
    }
    return n;
  };
  const double ratio = static_cast<double>(ink(big)) / static_cast<double>(ink(one));
  EXPECT_GT(ratio, 2.5);
  EXPECT_LT(ratio, 6.0);
}

// A caption writes the run's name and the step's time at the foot of the frame and leaves the
// rest of the picture as the viewer draws it.
TEST_F(Export, ACaptionIsWrittenAtTheFootOnly) {
  ExportOptions plain = Options(dir / "plain");
  plain.To = 0.0;
  ExportOptions captioned = Options(dir / "captioned");
  captioned.To = 0.0;
  captioned.Caption = "R1";
  ASSERT_EQ(Run(plain).Frames, 1);
  ASSERT_EQ(Run(captioned).Frames, 1);
  const QImage a(QString::fromStdString((dir / "plain" / "frame_000000.png").string()));
  const QImage b(QString::fromStdString((dir / "captioned" / "frame_000000.png").string()));
  ASSERT_EQ(a.size(), b.size());
  int lowest = a.height();
  int changed = 0;
  for (int y = 0; y < a.height(); ++y) {
    for (int x = 0; x < a.width(); ++x) {
      if (a.pixel(x, y) != b.pixel(x, y)) {
        lowest = std::min(lowest, y);
        ++changed;
      }
    }
  }
  EXPECT_GT(changed, 100);
  EXPECT_GT(lowest, a.height() - 40) << "the caption reaches up into the picture";
}

// A folder that already holds an earlier, longer export gets the new set: its frames replaced,
// those beyond the new count removed, other files left alone.
TEST_F(Export, AnExistingFolderGetsTheNewSet) {
  Run(Options(dir / "pics", 10));
  ASSERT_TRUE(fs::exists(dir / "pics" / "frame_000020.png"));
  std::ofstream(dir / "pics" / "notes.txt") << "mine";
  ExportOptions shorter = Options(dir / "pics", 10);
  shorter.To = 0.5;
  ASSERT_EQ(Run(shorter).Frames, 6);
  EXPECT_TRUE(fs::exists(dir / "pics" / "frame_000005.png"));
  EXPECT_FALSE(fs::exists(dir / "pics" / "frame_000006.png"));
  EXPECT_FALSE(fs::exists(dir / "pics" / "frame_000020.png"));
  EXPECT_EQ(ReadText(dir / "pics" / "notes.txt"), "mine");
  const std::string csv = ReadText(dir / "pics" / "frames.csv");
  EXPECT_EQ(std::count(csv.begin(), csv.end(), '\n'), 7);
  EXPECT_EQ(Extra({"pics"}), std::vector<std::string>{});
}

TEST_F(Export, CancelLeavesNoFile) {
  for (const char* name : {"frames", "cancel.mp4", "cancel.gif"}) {
    SCOPED_TRACE(name);
    std::atomic<bool> cancel{false};
    EXPECT_THROW(Run(Options(dir / name), &cancel,
                     [&cancel](std::int64_t done, std::int64_t) {
                       if (done == 5) {
                         cancel.store(true);
                       }
                     }),
                 ExportCancelled);
    EXPECT_EQ(Extra(), std::vector<std::string>{});
  }
}

// The pids of this process's children (the encoder).
std::vector<pid_t> Children() {
  std::vector<pid_t> pids;
  for (const auto& task : fs::directory_iterator("/proc/self/task")) {
    std::ifstream in(task.path() / "children");
    for (pid_t pid = 0; in >> pid;) {
      pids.push_back(pid);
    }
  }
  return pids;
}

TEST_F(Export, AKilledEncoderLeavesNoFileAndSaysSo) {
  try {
    Run(Options(dir / "killed.mp4"), nullptr, [](std::int64_t done, std::int64_t) {
      if (done == 5) {
        for (pid_t pid : Children()) {
          kill(pid, SIGKILL);
        }
      }
    });
    ADD_FAILURE() << "the export went on without its encoder";
  } catch (const ExportError& e) {
    EXPECT_NE(std::string(e.what()).find("ffmpeg was stopped by signal 9"), std::string::npos)
        << e.what();
  }
  EXPECT_EQ(Extra(), std::vector<std::string>{});
}

// A file size limit stands in for a full disk: writes past it fail.
class FileSizeLimit {
 public:
  explicit FileSizeLimit(rlim_t bytes) {
    getrlimit(RLIMIT_FSIZE, &old_);
    signal(SIGXFSZ, SIG_IGN);  // a write past the limit fails instead of ending the process
    rlimit limit = old_;
    limit.rlim_cur = bytes;
    setrlimit(RLIMIT_FSIZE, &limit);
  }
  ~FileSizeLimit() { setrlimit(RLIMIT_FSIZE, &old_); }

 private:
  rlimit old_{};
};

TEST_F(Export, AFullDiskLeavesNoFileAndSaysSo) {
  for (const char* name : {"full", "full.mp4"}) {
    SCOPED_TRACE(name);
    try {
      FileSizeLimit limit(1000);
      Run(Options(dir / name));
      ADD_FAILURE() << "the export reported success";
    } catch (const ExportError& e) {
      // The pictures' own write, or the encoder that could not write its file.
      const std::string what = e.what();
      EXPECT_TRUE(what.find("cannot write") != std::string::npos ||
                  what.find("ffmpeg") != std::string::npos)
          << what;
    }
    EXPECT_EQ(Extra(), std::vector<std::string>{});
  }
}

// ffprobe's answer for the first video stream: "codec,width,height,pix_fmt,frames".
std::string Probe(const fs::path& file) {
  const std::string cmd =
      "ffprobe -v error -count_frames -select_streams v:0 -show_entries "
      "stream=codec_name,width,height,pix_fmt,nb_read_frames -of csv=p=0 '" +
      file.string() + "'";
  std::FILE* p = popen(cmd.c_str(), "r");
  std::string out;
  std::array<char, 256> buf{};
  while (std::fgets(buf.data(), buf.size(), p) != nullptr) {
    out += buf.data();
  }
  pclose(p);
  while (!out.empty() && (out.back() == '\n' || out.back() == ',')) {
    out.pop_back();
  }
  return out;
}

TEST_F(Export, VideoFilesReadBackTheirFramesAndSize) {
  ASSERT_TRUE(FindProgram("ffmpeg")) << kNoFfmpeg;
  const struct {
    const char* name;
    int scale;
    std::string probe;
  } cases[] = {
      {"v.mp4", 1, "h264,620,300,yuv420p,51"},
      {"v.webm", 1, "vp9,620,300,yuv420p,51"},
      {"v.gif", 1, "gif,620,300,bgra,51"},
      {"v2.mp4", 2, "h264,1240,600,yuv420p,51"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const ExportResult r = Run(Options(dir / c.name, 25, c.scale));
    EXPECT_EQ(r.Frames, 51);
    EXPECT_EQ(Probe(dir / c.name), c.probe);
  }
  EXPECT_EQ(Extra({"v.mp4", "v.webm", "v.gif", "v2.mp4"}), std::vector<std::string>{});
}

TEST_F(Export, MissingEncoderIsOneLineNamingThePackage) {
  const std::string path = std::getenv("PATH");
  setenv("PATH", dir.Path().c_str(), 1);
  try {
    Run(Options(dir / "none.mp4"));
    ADD_FAILURE();
  } catch (const ExportError& e) {
    EXPECT_EQ(std::string(e.what()), kNoFfmpeg);
  }
  setenv("PATH", path.c_str(), 1);
  EXPECT_EQ(Extra(), std::vector<std::string>{});
  // Pictures need no encoder.
  setenv("PATH", dir.Path().c_str(), 1);
  ExportOptions o = Options(dir / "pics");
  o.To = 0.2;
  const ExportResult r = Run(o);
  setenv("PATH", path.c_str(), 1);
  EXPECT_EQ(r.Frames, 6);
}

// The largest scale of runs stacked keeps a frame within 4096 x 4096 pixels; a run alone keeps
// the scale asked for.
TEST(StackedScale, AFrameStaysWithin4096Pixels) {
  const struct {
    int requested;
    std::size_t panels;
    int scale;
  } cases[] = {{1, 1, 1}, {8, 1, 8}, {8, 2, 6}, {4, 3, 4}, {5, 3, 4}, {8, 8, 1}, {2, 8, 1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.requested) + " x " + std::to_string(c.panels));
    const int s = StackedScale(c.requested, c.panels);
    EXPECT_EQ(s, c.scale);
    if (c.panels > 1) {
      EXPECT_LE(620 * s, 4096);
      EXPECT_LE(300 * s * static_cast<int>(c.panels), 4096);
    }
    EXPECT_EQ(StackedScaleNote(c.requested, c.panels).empty(), s == c.requested);
  }
  EXPECT_EQ(StackedScaleNote(5, 3),
            "The scale was lowered from 5 to 4 so that the frame of 3 runs stacked stays within "
            "4096 x 4096 pixels: 2480 x 3600.");
}

// Two runs of different lengths stacked: A (2 s) above B (1 s, another speed). Every panel is the
// frame its run alone shows at that time, with the run's name; past B's end its panel holds B's
// last frame; frames.csv gives each run's step and time.
class StackedExport : public ::testing::Test {
 protected:
  void SetUp() override {
    Messages messages;
    a = std::make_unique<LoadedRun>(
        LoadRun(test::WriteRunFiles(dir.Path(), "A", test::SampleRunInWaves(), test::SampleBoat(),
                                    test::SteadySteps(21, 0.1)),
                messages));
    b = std::make_unique<LoadedRun>(
        LoadRun(test::WriteRunFiles(dir.Path(), "B", test::SampleRunInWaves(3), test::SampleBoat(),
                                    test::SteadySteps(11, 0.1, 30.0f, 0.4f)),
                messages));
  }

  ExportResult Export(const std::vector<const LoadedRun*>& runs, const ExportOptions& o) {
    return ExportRuns(runs, o, nullptr, {}, log);
  }

  QImage Picture(const std::string& folder, int k) const {
    char name[32];
    std::snprintf(name, sizeof name, "frame_%06d.png", k);
    return QImage(QString::fromStdString((dir / folder / name).string()))
        .convertToFormat(QImage::Format_RGB32);
  }

  test::TempDir dir;
  std::unique_ptr<LoadedRun> a;
  std::unique_ptr<LoadedRun> b;
  std::vector<std::string> log;
};

// The part of a panel that is the frame alone: everything but the name's corner, left of the
// text line and above the picture.
bool SameButTheName(const QImage& panel, const QImage& alone) {
  if (panel.size() != alone.size()) {
    return false;
  }
  for (int y = 0; y < panel.height(); ++y) {
    for (int x = y < 40 ? 250 : 0; x < panel.width(); ++x) {
      if (panel.pixel(x, y) != alone.pixel(x, y)) {
        return false;
      }
    }
  }
  return true;
}

bool RedIn(const QImage& image, const QRect& r) {
  for (int y = r.top(); y <= r.bottom(); ++y) {
    for (int x = r.left(); x <= r.right(); ++x) {
      if (image.pixel(x, y) == qRgb(255, 0, 0)) {
        return true;
      }
    }
  }
  return false;
}

TEST_F(StackedExport, PastTheShorterRunsEndItsPanelHoldsItsLastFrame) {
  ASSERT_EQ(Export({a.get(), b.get()}, Options(dir / "both", 10)).Frames, 21);
  ASSERT_EQ(Export({a.get()}, Options(dir / "a", 10)).Frames, 21);
  ASSERT_EQ(Export({b.get()}, Options(dir / "b", 10)).Frames, 11);
  EXPECT_TRUE(log.empty());

  const std::string csv = ReadText(dir / "both" / "frames.csv");
  EXPECT_EQ(csv.substr(0, csv.find('\n')), "frame,T,JT A,T A,JT B,T B");
  EXPECT_NE(csv.find("\n5,0.5,5,0.5,5,0.5\n"), std::string::npos) << csv;
  EXPECT_NE(csv.find("\n15,1.5,15,1.5,10,1\n"), std::string::npos) << csv;
  EXPECT_NE(csv.find("\n20,2,20,2,10,1\n"), std::string::npos) << csv;

  const QImage lastOfB = Picture("b", 10);
  for (const int k : {0, 5, 10, 15, 20}) {
    SCOPED_TRACE(k);
    const QImage both = Picture("both", k);
    ASSERT_EQ(both.size(), QSize(620, 600));
    const QImage top = both.copy(0, 0, 620, 300);
    const QImage bottom = both.copy(0, 300, 620, 300);
    EXPECT_TRUE(SameButTheName(top, Picture("a", k)));
    EXPECT_TRUE(SameButTheName(bottom, k <= 10 ? Picture("b", k) : lastOfB));
    // The names stand left of the text lines; a run alone has none there.
    EXPECT_TRUE(RedIn(top, QRect(0, 10, 240, 25)));
    EXPECT_TRUE(RedIn(bottom, QRect(0, 10, 240, 25)));
    EXPECT_FALSE(RedIn(Picture("a", k), QRect(0, 10, 240, 25)));
    if (::testing::Test::HasFailure()) {
      both.save(test::BesideTheProgram(QString("stacked-%1.png").arg(k)));
    }
  }
}

TEST_F(StackedExport, TheScaleIsLoweredWithANoteAndTheRangeIsTheRunsTogether) {
  ExportOptions o = Options(dir / "big", 10, 8);
  o.To = 0.0;
  const ExportResult r = Export({a.get(), b.get()}, o);
  EXPECT_EQ(r.Frames, 1);
  EXPECT_EQ(r.Note, StackedScaleNote(8, 2));
  EXPECT_EQ(Picture("big", 0).size(), QSize(620 * 6, 300 * 6 * 2));
  // From the start of either to the end of the longer; beyond it is refused.
  ExportOptions late = Options(dir / "late", 10);
  late.From = 1.5;
  EXPECT_EQ(Export({b.get(), a.get()}, late).Frames, 6);
  late.To = 2.5;
  EXPECT_THROW(Export({a.get(), b.get()}, late), std::invalid_argument);
  EXPECT_THROW(Export({}, Options(dir / "none", 10)), std::invalid_argument);
}

}  // namespace
}  // namespace vrd
