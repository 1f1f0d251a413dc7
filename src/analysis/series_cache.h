// The cache of the runs table: one entry per run file in the user's cache folder, holding the
// run's row and the state of every file it was computed from. An entry is used only when it is
// whole, was written by the same statistics version and all those files are unchanged; anything
// else is ignored and the row is computed (and written) again.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include "analysis/series.h"

namespace vrd {

// The cache folder of the runs table: $XDG_CACHE_HOME when it is an absolute path (a relative
// one is invalid and ignored), else `home`/.cache, then "vrdview2/series". Empty when neither
// gives an absolute folder.
std::filesystem::path SeriesCacheDir(const std::string& home, const std::string& xdgCacheHome);

// SeriesCacheDir of this process's HOME and XDG_CACHE_HOME.
std::filesystem::path DefaultSeriesCacheDir();

// The state of `wanted` now: the file it resolves to (ResolvePath), whether that exists, its
// size and modification time.
SourceStamp StampOf(const std::filesystem::path& wanted);

// The file of the entry of the run file `vrd` (an absolute path) in `dir`.
std::filesystem::path CacheEntryPath(const std::filesystem::path& dir,
                                     const std::filesystem::path& vrd);

// The row kept for the run file `vrd` (absolute), FromCache set, when its entry exists, is whole,
// names that run, was written with kStatsVersion and every source it lists is unchanged (the same
// file found under the same name, with the same size and modification time). Empty otherwise;
// never throws for what the entry holds.
std::optional<SeriesRow> ReadCachedRow(const std::filesystem::path& dir,
                                       const std::filesystem::path& vrd);

// Writes the entry of `row` (an Ok row with its sources) into `dir`, made when missing: under a
// temporary name, renamed over the entry once complete, so a reader sees the old entry or the
// new one, never a part. Returns false when it could not be written (the cache is only a help).
bool WriteCachedRow(const std::filesystem::path& dir, const SeriesRow& row);

}  // namespace vrd
