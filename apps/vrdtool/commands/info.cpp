// vrdtool info FILE: every named field of a run file, boat file or time history, with units;
// for a run file also its boat file and its time history.
#include <algorithm>
#include <iostream>

#include "analysis/run_figures.h"
#include "common.h"
#include "core/errors.h"
#include "core/text.h"
#include "files/data_files.h"
#include "files/history.h"
#include "files/names.h"

namespace vrd::tool {

namespace {

// Needs a history with at least one step, since front() and back() are undefined on an empty list.
// PrintHistory has the same precondition and shows the same fields, so a field added to one
// belongs in the other too.
Json HistoryJson(const TimeHistory& h) {
  Json j = RecordJson(&h.Header, HistoryHeaderFields());
  j["BlocksPerStep"] = h.BlocksPerStep;
  j["StepCount"] = h.StepTimes.size();
  j["PromisedSteps"] = h.PromisedSteps;
  j["FirstTime"] = h.StepTimes.front();
  j["LastTime"] = h.StepTimes.back();
  return j;
}

void PrintHistory(const TimeHistory& h) {
  PrintRecord(std::cout, "HistoryHeader (" + h.Path.string() + ")", &h.Header,
              HistoryHeaderFields());
  std::cout << "  BlocksPerStep = " << h.BlocksPerStep << "\n"
            << "  StepCount = " << h.StepTimes.size() << "\n"
            << "  PromisedSteps = " << h.PromisedSteps << "\n"
            << "  FirstTime = " << Num(h.StepTimes.front()) << " s\n"
            << "  LastTime = " << Num(h.StepTimes.back()) << " s\n";
}

void Info(const std::filesystem::path& file, bool json) {
  RequireFileOfKind(file, {".VRD", ".BOT", ".PTS"});
  // Upper case lets "run.vrd" take the same branch as "run.VRD".
  const std::string ext = Upper(file.extension().string());
  MessageLog& log = ToolLog();
  Json out = Json::object();
  if (ext == ".VRD") {
    RunParams run;
    ReadRunFile(ResolvePath(file), run);
    // The run file has to be read first, because its record supplies the boat file's name. That
    // name is looked up from the run file's own folder.
    const auto boatPath = ResolveName(file.parent_path(), FileNameOnly(BoatFileName(run)));
    BoatRecord boat;
    ReadBoatFile(boatPath, boat);
    TimeHistory h;
    // The history is opened before anything is printed, so an exception from any of the three
    // reads leaves no partial output on stdout.
    OpenHistoryOrThrow(h, RunBase(file.string()), log.messages);
    if (json) {
      out["RunParams"] = RecordJson(&run, RunParamsFields());
      out["BoatRecord"] = RecordJson(&boat, BoatRecordFields());
      out["HistoryHeader"] = HistoryJson(h);
    } else {
      PrintRecord(std::cout, "RunParams (" + file.string() + ")", &run, RunParamsFields());
      PrintRecord(std::cout, "BoatRecord (" + boatPath.string() + ")", &boat, BoatRecordFields());
      PrintHistory(h);
    }
  } else if (ext == ".BOT") {
    BoatRecord boat;
    ReadBoatFile(ResolvePath(file), boat);
    if (json) {
      out["BoatRecord"] = RecordJson(&boat, BoatRecordFields());
    } else {
      PrintRecord(std::cout, "BoatRecord (" + file.string() + ")", &boat, BoatRecordFields());
    }
  } else {  // .PTS
    TimeHistory h;
    OpenHistoryOrThrow(h, RunBase(file.string()), log.messages);
    if (json) {
      out["HistoryHeader"] = HistoryJson(h);
    } else {
      PrintHistory(h);
    }
  }
  // The messages come last, once the reading that may add to the log is done. With --json they go
  // inside the object, so stdout holds a single JSON value; otherwise they follow the records as
  // lines of text.
  if (json) {
    out["messages"] = log.log;
    std::cout << out.dump(2) << "\n";
  } else {
    for (const auto& m : log.log) {
      std::cout << "message: " << MessageLine(m) << "\n";
    }
  }
}

}  // namespace

void AddInfoCommand(CLI::App& app) {
  auto* cmd = app.add_subcommand("info", "Show every field of a .VRD, .BOT or .PTS file");
  // Shared with the callback, which runs after this function has returned; the options write
  // straight into the pointed-to values, so these must outlive the local pointers.
  auto file = std::make_shared<std::string>();
  auto json = std::make_shared<bool>(false);
  cmd->add_option("FILE", *file, "run file (.VRD), boat file (.BOT) or time history (.PTS)")
      ->required();
  cmd->add_flag("--json", *json, "print one JSON object");
  cmd->callback([file, json] { Info(*file, *json); });
}

}  // namespace vrd::tool
