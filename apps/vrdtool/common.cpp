// Helpers shared by vrdtool's commands; see common.h.
#include "common.h"

#include <algorithm>
#if defined(__GLIBC__)
#include <malloc.h>
#endif
#include <iostream>
#include <ostream>

#include "analysis/series_cache.h"
#include "core/errors.h"
#include "core/numbers.h"
#include "files/names.h"

namespace vrd::tool {

MessageLog& ToolLog() {
  static MessageLog log;
  return log;
}

std::string Num(double v) {
  return ShortestText(v);
}

void PrintRecord(std::ostream& out, const std::string& title, const void* record,
                 std::span<const FieldInfo> fields) {
  out << title << "\n";
  for (const FieldInfo& f : fields) {
    out << "  " << f.name << " = ";
    if (IsTextField(f)) {
      out << '"' << FieldText(record, f) << '"';
    } else {
      out << FieldText(record, f);
      if (*f.unit != '\0') {
        out << " " << f.unit;
      }
    }
    out << "\n";
  }
}

namespace {

// Each worker loads one run after another, each taking and freeing some tens of MB. By default
// the C library hands blocks that large back to the system at once, and the next run gets them
// again as fresh pages, each faulted in and zeroed: half the time of a folder went there. Kept in
// the process's heap instead, they are reused run after run; the peak stays that of the runs in
// flight (each worker's heap holds at most one run's memory at a time).
void ReuseFreedMemory() {
#if defined(__GLIBC__)
  mallopt(M_MMAP_THRESHOLD, 256 << 20);
  mallopt(M_TRIM_THRESHOLD, 1 << 30);
#endif
}

}  // namespace

FolderRows ComputeFolderRows(const std::string& folder, bool noCache) {
  ReuseFreedMemory();
  FolderRows r;
  r.Folder = SeriesFolder(folder);
  const std::vector<std::filesystem::path> files = RunFilesIn(r.Folder);
  SeriesOptions options;
  if (!noCache) {
    options.CacheDir = DefaultSeriesCacheDir();
  }
  r.Rows = ComputeSeries(files, options);
  for (const SeriesRow& row : r.Rows) {
    for (const std::string& m : row.Messages) {
      std::cerr << "vrdtool: message: " << m << "\n";
    }
  }
  return r;
}

LoadedRun LoadToolRun(const std::filesystem::path& vrd, MessageLog& log,
                      const LoadControl& control) {
  RequireFileOfKind(vrd, {".VRD"});
  try {
    return LoadRun(vrd, log.messages, control);
  } catch (const RunNotLoaded&) {
    throw ToolError("the run cannot be shown: " + vrd.string());
  } catch (const OldHistoryFormat&) {
    throw ToolError("the run cannot be shown: " + vrd.string());
  } catch (const FloatError& e) {
    // An arithmetic fault (the hull of a damaged boat, a track over an absurd time) names no
    // file of its own; the run it ended is named as a file's fault is: "<fault>: <file>".
    throw ToolError(std::string(e.what()) + ": " + vrd.string());
  }
}

}  // namespace vrd::tool
