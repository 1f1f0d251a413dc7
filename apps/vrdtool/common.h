// Helpers shared by vrdtool's commands: records as text and JSON, the message log, and the
// loading of a run's files.
#pragma once

#include <filesystem>
#include <iosfwd>
#include <span>
#include <string>
#include <vector>

#include <CLI/CLI.hpp>

#include "analysis/json.h"
#include "analysis/series.h"
#include "core/messages.h"
#include "files/fields.h"
#include "files/history.h"
#include "run/run.h"

namespace vrd::tool {

using vrd::Json;

// Every message a command raises, kept in order (nothing is shown).
struct MessageLog {
  std::vector<std::string> log;
  Messages messages;
  MessageLog() { messages.AttachLog(&log); }
  MessageLog(const MessageLog&) = delete;
  MessageLog& operator=(const MessageLog&) = delete;
};

// The log of the command being run. A command that succeeds prints its messages with its
// output; when it fails, main() prints every message raised, in order, on stderr before the
// failure line, since they often explain it ("No Spline File for=..." before a division by
// zero).
MessageLog& ToolLog();

// A record's named fields, one per line: "  Name = value unit".
void PrintRecord(std::ostream& out, const std::string& title, const void* record,
                 std::span<const FieldInfo> fields);

// The shortest text that reads back as the same double.
std::string Num(double v);

// A failure of a command: printed on one line on stderr, exit status 1.
class ToolError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// A command line that asks for what no run can give (a negative step, --from after --to where
// no file is read, options that exclude each other, a criterion that cannot be read): printed as
// the parser's own errors are, on one line naming the command and the fault with "see vrdtool
// --help", exit status 2.
class UsageError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The rows of the runs of a folder (vrdtool series, limits): the folder as an absolute path
// (named without a trailing "/") and a row per run file in name order.
struct FolderRows {
  std::filesystem::path Folder;
  std::vector<SeriesRow> Rows;
};

// The rows of the runs in `folder`, computed on all cores, each from the user's cache when its
// entry holds (`noCache`: every row computed, the cache neither read nor written); every run's
// messages on stderr, in the order of the runs. Throws InOutError when the folder cannot be read.
FolderRows ComputeFolderRows(const std::string& folder, bool noCache);

// Loads the run of `vrd` as the viewer loads it (LoadRun) with the messages kept in `log`: a file
// that is not a .VRD (in any letter case) or is not found ends the command naming it; a run
// whose load ended after its message (a missing boat file or time history) or whose history has
// an old format ends the command with "the run cannot be shown: FILE", and an arithmetic fault
// (FloatError: a damaged boat's hull, a track over an absurd time) with "<fault>: FILE".
// `control` as LoadRun's.
LoadedRun LoadToolRun(const std::filesystem::path& vrd, MessageLog& log,
                      const LoadControl& control = {});

// Registration of each command with the command line.
void AddInfoCommand(CLI::App& app);
void AddFrameCommand(CLI::App& app);
void AddRenderCommand(CLI::App& app);
void AddExportCommand(CLI::App& app);
void AddStationsCommand(CLI::App& app);
void AddSeaCommand(CLI::App& app);
void AddTrackCommand(CLI::App& app);
void AddHistoryCommand(CLI::App& app);
void AddStatsCommand(CLI::App& app);
void AddMakeDemoCommand(CLI::App& app);
void AddCaseBookCommand(CLI::App& app);
void AddSeriesCommand(CLI::App& app);
void AddCompareCommand(CLI::App& app);
void AddLimitsCommand(CLI::App& app);
void AddSpectraCommand(CLI::App& app);

}  // namespace vrd::tool
