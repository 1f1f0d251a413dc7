// Test fixtures; see fixtures.h.
#include "support/fixtures.h"

#include <atomic>
#include <fstream>
#include <iterator>
#include <random>

#include "files/data_files.h"
#include "files/history.h"
#include "files/names.h"

namespace vrd::test {

namespace fs = std::filesystem;

TempDir::TempDir() {
  // The counter is shared by the whole process, so two folders made in one run get different names
  // even if the random number repeats.
  static std::atomic<int> counter{0};
  std::random_device rd;
  path_ = fs::temp_directory_path() /
          ("vrdtest-" + std::to_string(rd()) + "-" + std::to_string(counter++));
  fs::create_directories(path_);
}

TempDir::~TempDir() {
  // The error_code overloads report failure without throwing; an exception leaving a destructor
  // would end the test program.
  std::error_code ec;
  // A test may have taken rights away from the folder, and entries cannot be removed from a
  // directory without write and search permission, so this must come before remove_all.
  fs::permissions(path_, fs::perms::owner_all, fs::perm_options::add, ec);
  fs::remove_all(path_, ec);
}

BoatRecord SampleBoat() {
  BoatRecord b{};
  b.HullType = 2;
  b.Beam = 12;
  b.KeelDepth = 6;
  b.ChineDepth = 4;
  b.KeelExp = 5;
  b.ChineExp = 2;
  b.AA = 2;
  b.PlanExp = 0.65f;
  b.LCG = 24;
  b.VCG = 3;
  b.AftLength = 20;
  b.ForeLength = 20;
  b.TransomBeam = 10;
  b.ChineRunLength = 30;
  b.ChineExpA = 3;
  b.ChineExpB = 6;
  b.DeckOverhang = 0.5f;
  b.DeckExpA = 2;
  b.DeckExpB = 0.65f;
  b.SheerLow = 0;
  b.SheerBow = 1;
  b.SheerTransom = 1;
  b.SheerExpFwd = 2;
  b.SheerExpAft = 2;
  b.SheerLowX = 20;
  b.ChineTransomAngle = 5;
  b.DeckTransomAngle = 5;
  b.DeckFlare = 1;
  b.DeckFlareTransom = 1;
  b.DeadriseAft = 22;
  b.DeadriseBow = 60;
  b.DeadriseRunLength = 20;
  b.DeadriseBlend = 0.3f;
  b.DeadriseExpA = 2;
  b.DeadriseExpB = 4;
  b.KeelBend = 0;
  b.KeelBendExp = 12;
  b.BowOffsetRatio = 0.1f;
  b.SlopeTables = 0;
  SetSplineFileName(b, "");
  return b;
}

RunParams SampleRun() {
  RunParams r{};
  r.Version = 88;
  r.DofMode = 1;
  SetBoatFileName(r, "SAMPLE.BOT");
  r.WHHS = 0;
  r.WSteep = 0;
  r.Head = 1;
  r.Waves = 1;
  r.Stokes = 5;
  r.RWvN = 0;
  r.Tmax = 10;
  r.StationCount = 40;
  return r;
}

RunParams SampleRunInWaves(std::int16_t waves) {
  // Fields not set below keep the SampleRun values, among them Head 1 and Stokes 5.
  RunParams r = SampleRun();
  r.Waves = waves;
  r.WHHS = 2;
  r.WSteep = 0.05f;
  r.RWvN = 5;
  return r;
}

HistoryHeader MakeHeader(int lastStep, int lastValue, double start, double end) {
  HistoryHeader h{};
  h.FormatMark = kFormatMark;
  h.LastValue = static_cast<std::int16_t>(lastValue);
  h.StartTime = start;
  h.EndTime = end;
  // LastStep is an index, not a count: a history of 10 steps has LastStep 9.
  h.LastStep = lastStep;
  return h;
}

void WriteHistory(const fs::path& path, const HistoryHeader& header,
                  const std::vector<Step>& steps) {
  HistoryWriter w(path, header);
  float values[kValuesPerStep] = {};
  for (const Step& s : steps) {
    // Cleared for each step because the buffer is reused: a step of 3 values after one of 12 would
    // otherwise carry the older values 3 to 11. Values beyond kValuesPerStep are dropped by the
    // copy.
    std::fill(std::begin(values), std::end(values), 0.0f);
    std::copy_n(s.values.begin(), std::min<std::size_t>(s.values.size(), kValuesPerStep), values);
    w.Add(s.jt, s.t, values);
  }
  w.Close();
}

GrowingHistory::GrowingHistory(const fs::path& path, const HistoryHeader& header)
    : writer_(path, header) {}

void GrowingHistory::Append(const std::vector<Step>& steps) {
  float values[kValuesPerStep] = {};
  for (const Step& s : steps) {
    std::fill(std::begin(values), std::end(values), 0.0f);
    std::copy_n(s.values.begin(), std::min<std::size_t>(s.values.size(), kValuesPerStep), values);
    writer_.Add(s.jt, s.t, values);
  }
  // One flush for the whole batch, after its last step; the writer stays open for further calls.
  writer_.Flush();
}

std::vector<Step> SteadySteps(int n, double dt, float speed, float z) {
  std::vector<Step> steps;
  // n must not be negative: the cast would turn -1 into a huge size and reserve would throw.
  steps.reserve(static_cast<std::size_t>(n));
  for (int i = 0; i < n; ++i) {
    // Multiplied rather than summed, so rounding errors do not build up. With dt 0.5 and speed 20,
    // steps 0, 1 and 2 have Values[6] of 0, 10 and 20.
    const double t = i * dt;
    std::vector<float> v(12, 0.0f);
    v[0] = z;
    v[6] = static_cast<float>(speed * t);
    v[7] = speed;
    v[8] = 2000.0f;
    steps.push_back(Step{i, t, v});
  }
  return steps;
}

fs::path WriteRunFiles(const fs::path& dir, const std::string& name, const RunParams& run,
                       const BoatRecord& boat, const std::vector<Step>& steps,
                       const std::string& caseText) {
  const fs::path vrd = dir / (name + ".VRD");
  WriteRunFile(vrd, run);
  // The boat file is named by the run, not by `name`, so two runs from SampleRun in one folder
  // refer to the same SAMPLE.BOT.
  WriteBoatFile(dir / FileNameOnly(BoatFileName(run)), boat);
  // Without steps this is -1, and the end time falls back to 0 because back() needs a non-empty
  // vector.
  const int last = static_cast<int>(steps.size()) - 1;
  const double end = steps.empty() ? 0.0 : steps.back().t;
  WriteHistory(dir / (name + ".PTS"), MakeHeader(last, 11, 0.0, end), steps);
  std::ofstream(dir / (name + ".TXT")) << caseText;
  return vrd;
}

void WriteBytes(const fs::path& path, const std::vector<std::uint8_t>& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
}

std::vector<std::uint8_t> ReadBytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  // A file that cannot be opened gives an empty vector, just as an empty file does.
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

}  // namespace vrd::test
