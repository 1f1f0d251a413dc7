// The cache of the runs table; see series_cache.h. An entry is one JSON object holding the row,
// the state of its sources and a checksum of everything else: a partial, damaged or foreign file
// fails the parse, a field or the checksum, and is not used.
#include "analysis/series_cache.h"

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <string_view>
#include <system_error>
#include <utility>

#include "analysis/json.h"
#include "core/regular_file.h"
#include "core/whole_file.h"
#include "files/names.h"

namespace vrd {

namespace fs = std::filesystem;

namespace {

constexpr std::string_view kMagic = "vrdview2 runs table cache";
// The layout of an entry; raised when fields are added, moved or removed. Entries of another
// layout (the line-based text of layout 1, the rows without their spectral figures of layout 2)
// are not read, and are replaced as rows are computed.
constexpr int kLayoutVersion = 3;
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

// The entry of `row`: its JSON (the row as vrdtool writes it, the statistics' range and notes,
// the messages and the sources), closed by the checksum of all before it. None when the row holds
// text that is not UTF-8 (a name from a foreign file system): such a row is not kept.
std::optional<std::string> EntryText(const SeriesRow& row) {
  Json e = Json::object();
  e["format"] = kMagic;
  e["layout"] = kLayoutVersion;
  e["stats_version"] = kStatsVersion;
  e["row"] = SeriesRowJson(row);
  const RunStats& s = row.Stats;
  e["range"] = {{"t0", s.T0},
                {"t1", s.T1},
                {"first_step", s.FirstStep},
                {"steps", s.Steps},
                {"notes", s.Notes}};
  e["messages"] = row.Messages;
  Json sources = Json::array();
  for (const SourceStamp& source : row.Sources) {
    sources.push_back({{"wanted", source.Wanted.string()},
                       {"found", source.Found.string()},
                       {"exists", source.Exists},
                       {"size", source.Size},
                       {"modified_ns", source.ModifiedNs}});
  }
  e["sources"] = std::move(sources);
  try {
    const std::string text = e.dump();
    e["check"] = Hex(Fnv1a(text));
    return e.dump() + "\n";
  } catch (const Json::exception&) {
    return std::nullopt;  // not UTF-8
  }
}

// The row an entry holds, when it is whole and of this version, for the run `vrd`; its sources
// are not checked here. Every number reads back as the double that was written (the JSON holds
// each in its shortest exact text).
std::optional<SeriesRow> ParseEntry(std::string_view text, const fs::path& vrd) {
  Json e = Json::parse(text, nullptr, /*allow_exceptions=*/false);
  if (!e.is_object() || !e.contains("check")) {
    return std::nullopt;
  }
  try {
    const Json check = e.at("check");
    e.erase("check");
    if (!check.is_string() || check.get<std::string>() != Hex(Fnv1a(e.dump())) ||
        e.at("format") != kMagic || e.at("layout") != kLayoutVersion ||
        e.at("stats_version") != kStatsVersion) {
      return std::nullopt;
    }
    const Json& range = e.at("range");
    RunStats stats;
    stats.T0 = range.at("t0").get<double>();
    stats.T1 = range.at("t1").get<double>();
    stats.FirstStep = range.at("first_step").get<std::int64_t>();
    stats.Steps = range.at("steps").get<std::int64_t>();
    stats.Notes = range.at("notes").get<std::vector<std::string>>();
    std::optional<SeriesRow> row = SeriesRowFromJson(e.at("row"), stats);
    if (!row || row->File != vrd || !row->Ok) {
      return std::nullopt;
    }
    row->Messages = e.at("messages").get<std::vector<std::string>>();
    const Json& sources = e.at("sources");
    if (!sources.is_array() || sources.empty() || sources.size() > 16) {
      return std::nullopt;
    }
    for (const Json& source : sources) {
      SourceStamp stamp;
      stamp.Wanted = source.at("wanted").get<std::string>();
      stamp.Found = source.at("found").get<std::string>();
      stamp.Exists = source.at("exists").get<bool>();
      stamp.Size = source.at("size").get<std::uintmax_t>();
      stamp.ModifiedNs = source.at("modified_ns").get<std::int64_t>();
      row->Sources.push_back(std::move(stamp));
    }
    row->FromCache = true;
    return row;
  } catch (const Json::exception&) {
    return std::nullopt;  // a field missing or of another kind
  }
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
  std::string text;
  try {
    text = ReadWholeFile(entry);
  } catch (const std::exception&) {
    return std::nullopt;
  }
  std::optional<SeriesRow> row = ParseEntry(text, vrd);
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
  const std::optional<std::string> text = EntryText(row);
  return text && !WriteFileWhole(CacheEntryPath(dir, row.File), *text);
}

}  // namespace vrd
