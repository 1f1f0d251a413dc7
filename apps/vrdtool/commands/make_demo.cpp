// vrdtool make-demo DIR: writes the delivered runs into DIR: the sample boats with their offset
// and slope tables, for every run its run file, time history and case description (the same
// bytes on every call), the case book Cases.pdf of the set, and the design series in DIR/series.
#include <iostream>

#include "analysis/stats.h"
#include "common.h"
#include "demo/demo.h"
#include "export/qt/case_book.h"
#include "export/qt/offscreen.h"

namespace vrd::tool {

namespace {

void MakeDemo(const std::string& dir) {
  const demo::DemoSet set = demo::MakeDemo(dir);
  std::uintmax_t total = 0;
  for (const demo::WrittenRun& r : set.Runs) {
    std::cout << r.Name << ": " << r.Steps << " steps, " << r.Bytes << " bytes\n";
    total += r.Bytes;
  }
  std::uintmax_t seriesTotal = 0;
  for (const demo::WrittenRun& r : set.Series) {
    std::cout << demo::kSeriesFolder << "/" << r.Name << ": " << r.Steps << " steps, " << r.Bytes
              << " bytes, A1/10 " << FixedFigure(r.TargetA110G, 3) << " g with a natural period of "
              << FixedFigure(r.NaturalPeriodS, 3) << " s\n";
    seriesTotal += r.Bytes;
  }
  std::cout << "wrote " << set.Files.size() << " files (" << set.Runs.size() << " runs, " << total
            << " bytes of runs; a design series of " << set.Series.size() << " runs, "
            << seriesTotal << " bytes, in " << demo::kSeriesFolder << "/) into " << dir << "\n";
  const auto gui = OffscreenWidgets();
  const std::filesystem::path book = std::filesystem::path(dir) / "Cases.pdf";
  const CaseBookResult r = WriteCaseBook(dir, book);
  if (r.Failed > 0 || !r.Messages.empty()) {
    // The delivered runs open without a message: anything else is a fault of the set.
    throw ToolError("the case book of the demo runs reports " + std::to_string(r.Failed) +
                    " runs that cannot be opened and " + std::to_string(r.Messages.size()) +
                    " messages");
  }
  std::cout << "wrote " << book.string() << " (" << r.Pages << " pages)\n";
}

}  // namespace

void AddMakeDemoCommand(CLI::App& app) {
  auto* cmd = app.add_subcommand("make-demo",
                                 "Write the delivered demo runs and their case book into a folder");
  auto dir = std::make_shared<std::string>();
  cmd->add_option("DIR", *dir, "folder to write into (created when missing)")->required();
  cmd->callback([dir] { MakeDemo(*dir); });
}

}  // namespace vrd::tool
