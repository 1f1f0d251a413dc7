// The cache of the runs table; see series_cache.h. An entry is text, one "key<TAB>value" line a
// field in a fixed order, with tabs, line ends and backslashes in values escaped, and a last line
// holding a checksum of everything before it: a partial, damaged or foreign file fails the read
// of some line or the checksum and is not used.
#include "analysis/series_cache.h"

#include <charconv>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <random>
#include <sstream>
#include <string_view>
#include <system_error>
#include <thread>
#include <utility>

#include "core/numbers.h"
#include "files/names.h"

namespace vrd {

namespace fs = std::filesystem;

namespace {

constexpr std::string_view kMagic = "vrdview2 runs table cache";
// The layout of an entry; raised when fields are added, moved or removed.
constexpr int kLayoutVersion = 1;
// No entry is this large (a row with a few hundred messages is tens of kilobytes): a larger file
// under an entry's name is not read.
constexpr std::uintmax_t kMaxEntryBytes = 8u << 20;

// FNV-1a, 64 bits: h = (h XOR byte) * 1099511628211 from h = 14695981039346656037. A checksum
// against damage and a short name for a path, not a defence against a crafted file (the entries
// are the user's own).
std::uint64_t Fnv1a(std::string_view bytes) {
  std::uint64_t h = 14695981039346656037ull;
  for (const char c : bytes) {
    h ^= static_cast<unsigned char>(c);
    h *= 1099511628211ull;
  }
  return h;
}

std::string Hex(std::uint64_t v) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string s(16, '0');
  for (int i = 15; i >= 0; --i, v >>= 4) {
    s[static_cast<std::size_t>(i)] = kDigits[v & 15];
  }
  return s;
}

// The lines of an entry as they are written.
class EntryWriter {
 public:
  void Text(std::string_view key, std::string_view value) {
    out_.append(key).push_back('\t');
    for (const char c : value) {
      switch (c) {
        case '\\':
          out_ += "\\\\";
          break;
        case '\t':
          out_ += "\\t";
          break;
        case '\n':
          out_ += "\\n";
          break;
        case '\r':
          out_ += "\\r";
          break;
        default:
          out_ += c;
      }
    }
    out_.push_back('\n');
  }
  void Integer(std::string_view key, std::int64_t v) { Text(key, std::to_string(v)); }
  void Number(std::string_view key, double v) { Text(key, ShortestText(v)); }
  // An empty figure is "-", which no number reads as.
  void Number(std::string_view key, const std::optional<double>& v) {
    Text(key, v ? ShortestText(*v) : "-");
  }
  void Lines(std::string_view countKey, std::string_view key, const std::vector<std::string>& v) {
    Integer(countKey, static_cast<std::int64_t>(v.size()));
    for (const std::string& line : v) {
      Text(key, line);
    }
  }
  // Everything written, closed by the checksum of it.
  std::string Finish() {
    const std::uint64_t sum = Fnv1a(out_);
    Text("check", Hex(sum));
    return std::move(out_);
  }

 private:
  std::string out_;
};

// The lines of an entry read back in the order they were written; the first line that is not
// what the order expects fails the reader, and every read after it fails too.
class EntryReader {
 public:
  explicit EntryReader(std::string_view text) : text_(text) {}

  bool Ok() const { return ok_; }

  std::string Text(std::string_view key) {
    if (!ok_) {
      return {};
    }
    const std::size_t end = text_.find('\n', at_);
    const std::size_t tab = text_.find('\t', at_);
    if (end == std::string_view::npos || tab == std::string_view::npos || tab > end ||
        text_.substr(at_, tab - at_) != key) {
      return Fail();
    }
    std::string value;
    for (std::size_t i = tab + 1; i < end; ++i) {
      if (text_[i] != '\\') {
        value += text_[i];
        continue;
      }
      if (++i == end) {
        return Fail();
      }
      switch (text_[i]) {
        case '\\':
          value += '\\';
          break;
        case 't':
          value += '\t';
          break;
        case 'n':
          value += '\n';
          break;
        case 'r':
          value += '\r';
          break;
        default:
          return Fail();
      }
    }
    at_ = end + 1;
    return value;
  }
  std::int64_t Integer(std::string_view key) {
    const std::string t = Text(key);
    std::int64_t v = 0;
    const auto [end, ec] = std::from_chars(t.data(), t.data() + t.size(), v);
    if (ec != std::errc() || end != t.data() + t.size() || t.empty()) {
      Fail();
    }
    return v;
  }
  double Number(std::string_view key) {
    const std::optional<double> v = ParseDecimal(Text(key));
    if (!v) {
      Fail();
    }
    return v.value_or(0.0);
  }
  std::optional<double> Maybe(std::string_view key) {
    const std::string t = Text(key);
    if (t == "-") {
      return std::nullopt;
    }
    const std::optional<double> v = ParseDecimal(t);
    if (!v) {
      Fail();
    }
    return v;
  }
  std::vector<std::string> Lines(std::string_view countKey, std::string_view key) {
    const std::int64_t n = Integer(countKey);
    std::vector<std::string> out;
    // Each line takes at least its key and two more bytes: a count beyond that is damage.
    if (n < 0 || static_cast<std::uint64_t>(n) > text_.size()) {
      Fail();
      return out;
    }
    for (std::int64_t i = 0; i < n && ok_; ++i) {
      out.push_back(Text(key));
    }
    return out;
  }
  // The checksum line closes the text, and it is the checksum of everything before it.
  bool Finish() {
    const std::size_t before = at_;
    const std::string sum = Text("check");
    return ok_ && at_ == text_.size() && sum == Hex(Fnv1a(text_.substr(0, before)));
  }

 private:
  std::string Fail() {
    ok_ = false;
    return {};
  }

  std::string_view text_;
  std::size_t at_ = 0;
  bool ok_ = true;
};

void WriteSeries(EntryWriter& w, const char* name, const SeriesStats& s) {
  const std::string p = std::string(name) + "_";
  w.Number(p + "mean", s.Mean);
  w.Number(p + "std", s.Std);
  w.Number(p + "min", s.Min);
  w.Number(p + "t_min", s.TMin);
  w.Number(p + "max", s.Max);
  w.Number(p + "t_max", s.TMax);
}

SeriesStats ReadSeries(EntryReader& r, const char* name) {
  const std::string p = std::string(name) + "_";
  SeriesStats s;
  s.Mean = r.Number(p + "mean");
  s.Std = r.Number(p + "std");
  s.Min = r.Number(p + "min");
  s.TMin = r.Number(p + "t_min");
  s.Max = r.Number(p + "max");
  s.TMax = r.Number(p + "t_max");
  return s;
}

void WriteCycles(EntryWriter& w, const char* name, const CycleStats& c) {
  const std::string p = std::string(name) + "_";
  w.Integer(p + "n", c.N);
  w.Number(p + "mean_double_amplitude", c.MeanDoubleAmplitude);
  w.Number(p + "significant_double_amplitude", c.SignificantDoubleAmplitude);
  w.Number(p + "mean_period", c.MeanPeriod);
}

CycleStats ReadCycles(EntryReader& r, const char* name) {
  const std::string p = std::string(name) + "_";
  CycleStats c;
  c.N = r.Integer(p + "n");
  c.MeanDoubleAmplitude = r.Maybe(p + "mean_double_amplitude");
  c.SignificantDoubleAmplitude = r.Maybe(p + "significant_double_amplitude");
  c.MeanPeriod = r.Maybe(p + "mean_period");
  return c;
}

void WriteStats(EntryWriter& w, const RunStats& s) {
  w.Number("t0", s.T0);
  w.Number("t1", s.T1);
  w.Integer("first_step", s.FirstStep);
  w.Integer("stats_steps", s.Steps);
  WriteSeries(w, "speed", s.SpeedKt);
  WriteSeries(w, "heave", s.HeaveFt);
  WriteSeries(w, "pitch", s.PitchDeg);
  WriteSeries(w, "accel", s.AccelG);
  WriteCycles(w, "heave_cycles", s.HeaveCycles);
  WriteCycles(w, "pitch_cycles", s.PitchCycles);
  const ImpactStats& i = s.Impacts;
  w.Integer("impacts_n", i.N);
  w.Number("impacts_per_minute", i.PerMinute);
  w.Number("impacts_max", i.MaxG);
  w.Number("impacts_a1_3", i.A1_3G);
  w.Number("impacts_a1_10", i.A1_10G);
  w.Number("impacts_a1_100", i.A1_100G);
  const ExposureStats& e = s.Exposure;
  w.Number("rms_wk", e.RmsWk);
  w.Number("crest_factor", e.CrestFactor);
  w.Number("vdv", e.Vdv);
  w.Number("msdv", e.Msdv);
  w.Number("minutes_to_action", e.MinutesToAction);
  w.Number("minutes_to_limit", e.MinutesToLimit);
  w.Lines("notes", "note", s.Notes);
}

RunStats ReadStats(EntryReader& r) {
  RunStats s;
  s.T0 = r.Number("t0");
  s.T1 = r.Number("t1");
  s.FirstStep = r.Integer("first_step");
  s.Steps = r.Integer("stats_steps");
  s.SpeedKt = ReadSeries(r, "speed");
  s.HeaveFt = ReadSeries(r, "heave");
  s.PitchDeg = ReadSeries(r, "pitch");
  s.AccelG = ReadSeries(r, "accel");
  s.HeaveCycles = ReadCycles(r, "heave_cycles");
  s.PitchCycles = ReadCycles(r, "pitch_cycles");
  ImpactStats& i = s.Impacts;
  i.N = r.Integer("impacts_n");
  i.PerMinute = r.Maybe("impacts_per_minute");
  i.MaxG = r.Maybe("impacts_max");
  i.A1_3G = r.Maybe("impacts_a1_3");
  i.A1_10G = r.Maybe("impacts_a1_10");
  i.A1_100G = r.Maybe("impacts_a1_100");
  ExposureStats& e = s.Exposure;
  e.RmsWk = r.Maybe("rms_wk");
  e.CrestFactor = r.Maybe("crest_factor");
  e.Vdv = r.Maybe("vdv");
  e.Msdv = r.Maybe("msdv");
  e.MinutesToAction = r.Maybe("minutes_to_action");
  e.MinutesToLimit = r.Maybe("minutes_to_limit");
  s.Notes = r.Lines("notes", "note");
  return s;
}

std::string EntryText(const SeriesRow& row) {
  EntryWriter w;
  w.Text("format", std::string(kMagic) + " " + std::to_string(kLayoutVersion));
  w.Integer("stats_version", kStatsVersion);
  w.Text("run", row.File.string());
  w.Integer("sources", static_cast<std::int64_t>(row.Sources.size()));
  for (const SourceStamp& s : row.Sources) {
    w.Text("wanted", s.Wanted.string());
    w.Text("found", s.Found.string());
    w.Integer("exists", s.Exists ? 1 : 0);
    w.Integer("size", static_cast<std::int64_t>(s.Size));
    w.Integer("modified_ns", s.ModifiedNs);
  }
  w.Text("name", row.Name);
  w.Lines("messages", "message", row.Messages);
  w.Integer("has_case", row.Case ? 1 : 0);
  w.Text("case", row.Case.value_or(""));
  w.Text("boat_file", row.BoatFile);
  w.Integer("hull_type", row.HullType);
  w.Number("length_ft", row.LengthFt);
  w.Number("weight_lb", row.WeightLb);
  w.Text("sea_state", row.SeaStateName);
  w.Number("wave_height_ft", row.WaveHeightFt);
  w.Integer("heading", !row.Heading ? 0 : *row.Heading == SeaHeading::Head ? 1 : 2);
  w.Number("duration_s", row.DurationS);
  w.Integer("steps", row.Steps);
  WriteStats(w, row.Stats);
  return w.Finish();
}

// The row an entry holds, when it is whole and of this version, for the run `vrd`; its sources
// are not checked here.
std::optional<SeriesRow> ParseEntry(std::string_view text, const fs::path& vrd) {
  EntryReader r(text);
  if (r.Text("format") != std::string(kMagic) + " " + std::to_string(kLayoutVersion) ||
      r.Integer("stats_version") != kStatsVersion || r.Text("run") != vrd.string() || !r.Ok()) {
    return std::nullopt;
  }
  SeriesRow row;
  row.File = vrd;
  row.Ok = true;
  row.FromCache = true;
  const std::int64_t sources = r.Integer("sources");
  if (sources <= 0 || sources > 16) {
    return std::nullopt;
  }
  for (std::int64_t k = 0; k < sources && r.Ok(); ++k) {
    SourceStamp s;
    s.Wanted = r.Text("wanted");
    s.Found = r.Text("found");
    s.Exists = r.Integer("exists") != 0;
    s.Size = static_cast<std::uintmax_t>(r.Integer("size"));
    s.ModifiedNs = r.Integer("modified_ns");
    row.Sources.push_back(std::move(s));
  }
  row.Name = r.Text("name");
  row.Messages = r.Lines("messages", "message");
  const bool hasCase = r.Integer("has_case") != 0;
  const std::string caseText = r.Text("case");
  if (hasCase) {
    row.Case = caseText;
  }
  row.BoatFile = r.Text("boat_file");
  row.HullType = static_cast<int>(r.Integer("hull_type"));
  row.LengthFt = r.Number("length_ft");
  row.WeightLb = r.Number("weight_lb");
  row.SeaStateName = r.Text("sea_state");
  row.WaveHeightFt = r.Maybe("wave_height_ft");
  const std::int64_t heading = r.Integer("heading");
  if (heading == 1 || heading == 2) {
    row.Heading = heading == 1 ? SeaHeading::Head : SeaHeading::Following;
  }
  row.DurationS = r.Number("duration_s");
  row.Steps = r.Integer("steps");
  row.Stats = ReadStats(r);
  if (!r.Finish()) {
    return std::nullopt;
  }
  return row;
}

bool SameState(const SourceStamp& recorded, const SourceStamp& now) {
  return recorded.Found == now.Found && recorded.Exists == now.Exists &&
         (!now.Exists || (recorded.Size == now.Size && recorded.ModifiedNs == now.ModifiedNs));
}

}  // namespace

fs::path SeriesCacheDir(const std::string& home, const std::string& xdgCacheHome) {
  fs::path root;
  if (!xdgCacheHome.empty() && fs::path(xdgCacheHome).is_absolute()) {
    root = xdgCacheHome;
  } else if (!home.empty() && fs::path(home).is_absolute()) {
    root = fs::path(home) / ".cache";
  } else {
    return {};
  }
  return root / "vrdview2" / "series";
}

fs::path DefaultSeriesCacheDir() {
  const char* home = std::getenv("HOME");
  const char* xdg = std::getenv("XDG_CACHE_HOME");
  return SeriesCacheDir(home != nullptr ? home : "", xdg != nullptr ? xdg : "");
}

SourceStamp StampOf(const fs::path& wanted) {
  SourceStamp s;
  s.Wanted = wanted;
  s.Found = ResolvePath(wanted);
  std::error_code ec;
  const fs::file_status status = fs::status(s.Found, ec);
  if (ec || !fs::is_regular_file(status)) {
    return s;
  }
  const std::uintmax_t size = fs::file_size(s.Found, ec);
  if (ec) {
    return s;
  }
  const fs::file_time_type modified = fs::last_write_time(s.Found, ec);
  if (ec) {
    return s;
  }
  s.Exists = true;
  s.Size = size;
  s.ModifiedNs =
      std::chrono::duration_cast<std::chrono::nanoseconds>(modified.time_since_epoch()).count();
  return s;
}

fs::path CacheEntryPath(const fs::path& dir, const fs::path& vrd) {
  return dir / (Hex(Fnv1a(vrd.string())) + ".row");
}

std::optional<SeriesRow> ReadCachedRow(const fs::path& dir, const fs::path& vrd) {
  const fs::path entry = CacheEntryPath(dir, vrd);
  std::error_code ec;
  const std::uintmax_t size = fs::file_size(entry, ec);
  if (ec || size > kMaxEntryBytes || !fs::is_regular_file(entry, ec)) {
    return std::nullopt;
  }
  std::ifstream in(entry, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  if (!in && !in.eof()) {
    return std::nullopt;
  }
  std::optional<SeriesRow> row = ParseEntry(text.str(), vrd);
  if (!row) {
    return std::nullopt;
  }
  for (const SourceStamp& recorded : row->Sources) {
    if (!SameState(recorded, StampOf(recorded.Wanted))) {
      return std::nullopt;
    }
  }
  return row;
}

bool WriteCachedRow(const fs::path& dir, const SeriesRow& row) {
  if (!row.Ok || row.Sources.empty()) {
    return false;
  }
  std::error_code ec;
  fs::create_directories(dir, ec);
  if (ec) {
    return false;
  }
  const fs::path entry = CacheEntryPath(dir, row.File);
  // A name no other writer uses at the same time (another thread, another vrdtool).
  thread_local std::mt19937_64 random{std::random_device{}() ^
                                      std::hash<std::thread::id>{}(std::this_thread::get_id())};
  fs::path temp = entry;
  temp += ".tmp-" + Hex(random());
  const std::string text = EntryText(row);
  {
    std::ofstream out(temp, std::ios::binary | std::ios::trunc);
    out.write(text.data(), static_cast<std::streamsize>(text.size()));
    out.close();
    if (!out) {
      fs::remove(temp, ec);
      return false;
    }
  }
  fs::rename(temp, entry, ec);
  if (ec) {
    fs::remove(temp, ec);
    return false;
  }
  return true;
}

}  // namespace vrd
